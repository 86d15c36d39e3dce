/*
 * Stores an object's class id and supplies no-op default locking, with a scope guard that pairs
 * lock() with unlock() and accepts null.
 */
#include <gr/ContextObject.h>

namespace gr
{

ContextObject::ContextObject(ClassId classId) : m_classId(classId)
{
}

ContextObject::~ContextObject()
{
}

void ContextObject::lock(LockType)
{
}

void ContextObject::unlock()
{
}

ContextObject::LockType ContextObject::locked() const
{
	return LOCK_READWRITE;
}

ContextObject::Lock::Lock(ContextObject* obj, LockType type) : m_obj(obj)
{
	if (m_obj)
		m_obj->lock(type);
}

ContextObject::Lock::~Lock()
{
	if (m_obj)
		m_obj->unlock();
}

} // gr
