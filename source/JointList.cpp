/*
 * Keeps heap-allocated joint records in two doubly linked chains at once: one through the whole
 * list in order of adding, and one per name, whose ends sit in a map. Adding appends to both and
 * stores the record's address in its Box2D joint, which leads back from joint to record. Removing
 * unlinks from both before freeing.
 */
#include <JointList.h>

#include <box2d/b2_joint.h>

#include <cstdint>

JointList::~JointList()
{
	clear();
}

JointRecord* JointList::add(const JointRecord& record)
{
	JointRecord* added = new JointRecord(record);
	// The copy brings along the links of the record it was made from.
	added->m_previous = added->m_next = added->m_previousOfName = added->m_nextOfName = nullptr;
	Namesakes* namesakes;
	// The map may throw while making an entry, so this comes before any linking: on failure both
	// chains are untouched.
	try
	{
		namesakes = &m_names[added->name];
	}
	catch (...)
	{
		delete added;
		throw;
	}
	added->m_previous = m_last;
	(m_last ? m_last->m_next : m_first) = added;
	m_last = added;
	added->m_previousOfName = namesakes->last;
	(namesakes->last ? namesakes->last->m_nextOfName : namesakes->first) = added;
	namesakes->last = added;
	++m_size;
	added->joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(added);
	return added;
}

void JointList::remove(JointRecord* record)
{
	(record->m_previous ? record->m_previous->m_next : m_first) = record->m_next;
	(record->m_next ? record->m_next->m_previous : m_last) = record->m_previous;
	Namesakes* namesakes = m_names.find(record->name);
	(record->m_previousOfName ? record->m_previousOfName->m_nextOfName : namesakes->first) = record->m_nextOfName;
	(record->m_nextOfName ? record->m_nextOfName->m_previousOfName : namesakes->last) = record->m_previousOfName;
	// With two records of one name, removing the first leaves the entry pointing at the second;
	// removing that one too empties the chain, and the entry goes.
	if (!namesakes->first)
		m_names.remove(record->name);
	--m_size;
	// Freed last, as its name is the key used above.
	delete record;
}

void JointList::clear()
{
	for (JointRecord* record = m_first; record;)
	{
		JointRecord* next = record->m_next;
		delete record;
		record = next;
	}
	m_first = m_last = nullptr;
	m_size = 0;
	m_names.clear();
}

JointRecord* JointList::firstOfName(const lang::String& name) const
{
	const Namesakes* namesakes = m_names.find(name);
	return namesakes ? namesakes->first : nullptr;
}

JointRecord* JointList::lastOfName(const lang::String& name) const
{
	const Namesakes* namesakes = m_names.find(name);
	return namesakes ? namesakes->last : nullptr;
}

JointRecord* JointList::of(b2Joint* joint)
{
	// Holds only for a joint whose user data add has set; a zero there gives null.
	return reinterpret_cast<JointRecord*>(joint->GetUserData().pointer);
}
