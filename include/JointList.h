#ifndef JOINTLIST_H
#define JOINTLIST_H

#include <lang/HashTable.h>
#include <lang/String.h>
#include <lua/LuaTable.h>

class b2Joint;

/** One named joint of the game world; a JointList keeps it. */
struct JointRecord
{
	lang::String name;
	lang::String end1;
	lang::String end2;
	b2Joint* joint = nullptr;
	/** With 2 the per-frame update leaves the mirrored anchors alone. */
	int coordType = 0;
	/** A distance joint's spring, kept because the physics library keeps only stiffness and damping. */
	float frequency = 0.f;
	float dampingRatio = 0.f;
	/**
	 * Whether the joint is the newest of its name, the one objects.joints[name]
	 * stands for: its parameters and anchors go to whatever table the scripts
	 * keep there. An older namesake writes only its own mirror.
	 */
	bool newestOfName = false;
	/**
	 * The joint's own table: the mirror it was made with, or the table its name
	 * held when a namesake made later took the name. Handed back to
	 * objects.joints[name] when that namesake goes first.
	 */
	lua::LuaTable mirror;

	/** The next joint in creation order, or null. */
	JointRecord* next() const { return m_next; }
	/** The next joint of the same name in creation order, or null. */
	JointRecord* nextOfName() const { return m_nextOfName; }

private:
	friend class JointList;
	JointRecord* m_previous = nullptr;
	JointRecord* m_next = nullptr;
	JointRecord* m_previousOfName = nullptr;
	JointRecord* m_nextOfName = nullptr;
};

/**
 * The joints of the game world in creation order. Names need not be unique; the
 * joints of one name are linked in creation order too, and a name is found through
 * a lang::Hashtable, whose long chains keep an ordered index: finding, adding and
 * removing a joint cost the same however many joints there are and whatever their
 * names. The list owns its records, each at one address from add to remove; a
 * record's physics joint carries the record as its user data, so the joints of a
 * body are found through the body.
 */
class JointList
{
public:
	JointList() = default;
	~JointList();

	/**
	 * Appends a copy of record (whose joint must be set), the newest of its name,
	 * and hands the copy to its physics joint. Throws lang::OutOfMemoryException
	 * with nothing added.
	 */
	JointRecord* add(const JointRecord& record);
	/** Takes a record of the list out and frees it; its physics joint is the caller's. */
	void remove(JointRecord* record);
	/** Frees every record. */
	void clear();

	/** The oldest joint, or null. */
	JointRecord* first() const { return m_first; }
	/** The oldest joint of the name, or null. */
	JointRecord* firstOfName(const lang::String& name) const;
	/** The newest joint of the name, or null. */
	JointRecord* lastOfName(const lang::String& name) const;
	int size() const { return m_size; }
	bool empty() const { return m_size == 0; }

	/** The record of a physics joint, or null for a joint the list never held. */
	static JointRecord* of(b2Joint* joint);

private:
	/** The oldest and the newest joint of one name. */
	struct Namesakes
	{
		JointRecord* first = nullptr;
		JointRecord* last = nullptr;
	};

	lang::Hashtable<lang::String, Namesakes, lang::Hash<lang::String> > m_names;
	JointRecord* m_first = nullptr;
	JointRecord* m_last = nullptr;
	int m_size = 0;

	JointList(const JointList&) = delete;
	JointList& operator=(const JointList&) = delete;
};

#endif
