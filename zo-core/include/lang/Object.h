#ifndef LANG_OBJECT_H
#define LANG_OBJECT_H

#include <atomic>
#include <cstdint>

namespace lang
{

/**
 * Base of every reference-counted object. The count starts at 0 and is
 * changed only by lang::Ptr; an object that no Ptr ever held may live on the
 * stack or inside another object.
 *
 * The count is atomic: the audio output thread drops references to clips that
 * the main thread still holds.
 */
class Object
{
public:
	Object() : m_refs(0) {}

	/** A copy is a new object that nobody owns yet: its count is 0. */
	Object(const Object&) : m_refs(0) {}

	/** The count belongs to the object, never to its value. */
	Object& operator=(const Object&) { return *this; }

	virtual ~Object();

	/** Adds one reference. Used by lang::Ptr. */
	void addReference() const { m_refs.fetch_add(1, std::memory_order_relaxed); }

	/** Drops one reference and deletes the object when it was the last. Used by lang::Ptr. */
	void release() const
	{
		if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
			delete this;
	}

	/** Current number of lang::Ptr references (for diagnostics and tests). */
	int32_t referenceCount() const { return m_refs.load(std::memory_order_relaxed); }

private:
	mutable std::atomic<int32_t> m_refs;
};

} // lang

#endif
