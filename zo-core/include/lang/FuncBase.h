#ifndef LANG_FUNCBASE_H
#define LANG_FUNCBASE_H

namespace lang
{

/** A call bound to its object (and arguments), run by a thread. Not reference-counted. */
class FuncBase
{
public:
	virtual void operator()() = 0;

	/** A new heap copy of the concrete call object. */
	virtual FuncBase* clone() const = 0;

	virtual ~FuncBase() {}
};

} // lang

#endif
