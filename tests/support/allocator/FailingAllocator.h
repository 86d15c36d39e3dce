#ifndef ZO_TESTS_SUPPORT_FAILINGALLOCATOR_H
#define ZO_TESTS_SUPPORT_FAILINGALLOCATOR_H

namespace testsupport
{

/**
 * Fails one allocation of the C++ allocator, counted from its making, while it lives: the
 * one of the given count (0 for the first). A program that links it (the target
 * zo-failing-allocator) has its operator new and delete in place of the library's; as
 * long as no FailingAllocation lives, they only take memory from malloc and give it back.
 * Box2D takes its memory from operator new, so that a test fails each allocation of a
 * step in turn, as SQLite tests its own.
 */
class FailingAllocation
{
public:
	explicit FailingAllocation(long failAt);
	~FailingAllocation();

	FailingAllocation(const FailingAllocation&) = delete;
	FailingAllocation& operator=(const FailingAllocation&) = delete;

	/** How many allocations were made since it was made. */
	long made() const;

	/**
	 * From now on, as long as it lives, the memory the C++ allocator holds cannot grow
	 * past what it holds now, as on a machine whose memory has run out: an allocation
	 * gets only what was given back since.
	 */
	void runOut();

	/**
	 * From the failed allocation on, as long as it lives, no allocation succeeds, not even
	 * of memory given back since: what the failure unwinds through may take none.
	 */
	void staysOutOnceFailed();
};

} // namespace testsupport

#endif
