#ifndef GR_GRAPHICSEXCEPTION_H
#define GR_GRAPHICSEXCEPTION_H

#include <lang/Exception.h>

namespace gr
{

/** Failure of the rendering layer, thrown through lang::throwError. */
class GraphicsException : public lang::Exception
{
public:
	GraphicsException() {}
	GraphicsException(const lang::Format& msg) : lang::Exception(msg) {}
};

} // gr

#endif
