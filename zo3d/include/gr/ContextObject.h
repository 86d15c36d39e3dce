#ifndef GR_CONTEXTOBJECT_H
#define GR_CONTEXTOBJECT_H

#include <lang/Object.h>
#include <lang/Ptr.h>

namespace gr
{

/**
 * Base of every object a rendering context creates. Writers bracket their
 * access with lock/unlock (most conveniently through ContextObject::Lock) so a
 * back end can upload the data when the lock ends.
 */
class ContextObject : public lang::Object
{
public:
	/** Kind code fixed at construction (3 is not used). */
	enum ClassId : int
	{
		CLASSID_PRIMITIVE = 0,
		CLASSID_SHADER = 1,
		CLASSID_TEXTURE = 2,
		CLASSID_PALETTE = 4,
		CLASSID_IMAGE = 5,
	};

	/** Access bits announced by a lock. */
	enum LockType : int
	{
		LOCK_NONE = 0,
		LOCK_READ = 1,
		LOCK_WRITE = 2,
		LOCK_READWRITE = 3,
		/** With LOCK_WRITE: only vertex data changed, the index data need not be uploaded again. */
		LOCK_VERTICESONLY = 4,
	};

	/** Scope object: locks the object for its lifetime and holds a reference to it. */
	class Lock
	{
	public:
		Lock(ContextObject* obj, LockType type);
		~Lock();

		Lock(const Lock&) = delete;
		Lock& operator=(const Lock&) = delete;

	private:
		lang::Ptr<ContextObject> m_obj;
	};

	explicit ContextObject(ClassId classId);
	~ContextObject() override;

	/** The base does nothing. */
	virtual void lock(LockType type);

	/** The base does nothing. */
	virtual void unlock();

	/** The base answers LOCK_READWRITE. */
	virtual LockType locked() const;

	ClassId classId() const { return m_classId; }

private:
	ClassId m_classId;
};

} // gr

#endif
