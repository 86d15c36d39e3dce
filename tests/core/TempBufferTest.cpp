/*
 * Checks a stack-like arena for short-lived buffers by reading its bookkeeping directly. The first
 * buffer creates a record in a global slot; later ones take the next bytes and the next entry of
 * that record, and go to the heap when either runs out. Destroying a buffer gives its space back,
 * though only from the top of the stack down. The fixture deletes the record around each test, so
 * buffers have to be gone by then.
 */
#include <lang/Exception.h>
#include <lang/Globals.h>
#include <lang/TempBuffer.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

using lang::ByteTempBuffer;
using lang::GlobalStorage;
using lang::lang_Globals;

namespace
{

// Every test starts as a fresh process would: no record in the slot.
class TempBufferTest : public testing::Test
{
protected:
	void SetUp() override { drop(); }
	void TearDown() override { drop(); }

	static void drop()
	{
		// A reference to the slot itself, so that the null below reaches the global storage and a
		// second drop() deletes nothing.
		void*& slot = GlobalStorage::sm_instance.m_slots[GlobalStorage::SLOT_LANG];
		delete static_cast<lang_Globals*>(slot);
		slot = nullptr;
	}

	static lang_Globals* record()
	{
		return static_cast<lang_Globals*>(GlobalStorage::sm_instance.m_slots[GlobalStorage::SLOT_LANG]);
	}

	// Means something only for arena buffers; a heap buffer does not point into the same block.
	static std::ptrdiff_t offset(const ByteTempBuffer& b)
	{
		return static_cast<char*>(b.get()) - static_cast<char*>(record()->m_arena);
	}
};

TEST_F(TempBufferTest, FirstBufferCreatesTheArena)
{
	ASSERT_EQ(record(), nullptr);
	ByteTempBuffer b(10);
	ASSERT_NE(record(), nullptr);
	EXPECT_EQ(record()->m_arenaSize, 65536);
	EXPECT_EQ(b.get(), record()->m_arena);
}

TEST_F(TempBufferTest, SizesRoundUpToSixteenAndEachTakesASlot)
{
	const struct
	{
		int request;
		// Sizes go up to the next multiple of 16. A request for 0 takes an entry but no bytes, so
		// the buffer after it starts at the same offset.
		int size;
	} cases[] = {{1, 16}, {16, 16}, {17, 32}, {0, 0}, {100, 112}};
	// The optionals let a test end each buffer at a moment of its choosing instead of at the end
	// of the scope.
	std::vector<std::optional<ByteTempBuffer>> live(5);
	int used = 0;
	for (std::size_t i = 0; i < live.size(); ++i)
	{
		live[i].emplace(cases[i].request);
		EXPECT_EQ(live[i]->size(), cases[i].size) << cases[i].request;
		EXPECT_EQ(offset(*live[i]), used) << cases[i].request;
		EXPECT_EQ(offset(*live[i]) % 16, 0);
		EXPECT_FALSE(live[i]->isHeap());
		used += cases[i].size;
		EXPECT_EQ(record()->m_used, used);
		EXPECT_EQ(record()->m_slotCount, static_cast<int>(i) + 1);
	}
	// Counts down from 4 to 0 with an unsigned index: the test comes before the decrement, so the
	// loop ends at 0 without wrapping into the body.
	for (std::size_t i = live.size(); i-- > 0;)
		live[i].reset();
	EXPECT_EQ(record()->m_used, 0);
	EXPECT_EQ(record()->m_slotCount, 0);
}

TEST_F(TempBufferTest, OutOfOrderReturnStaysReservedUntilLaterBuffersReturn)
{
	std::optional<ByteTempBuffer> a(std::in_place, 20);
	std::optional<ByteTempBuffer> b(std::in_place, 40);
	std::optional<ByteTempBuffer> c(std::in_place, 5);
	void* const bPtr = b->get();

	b.reset();
	// The three requests round to 32, 48 and 16. The middle one is not on top, so its entry only
	// loses its pointer and all 96 bytes stay taken.
	EXPECT_EQ(record()->m_used, 32 + 48 + 16);
	EXPECT_EQ(record()->m_slotCount, 3);
	EXPECT_EQ(record()->m_slots[1].ptr, nullptr);

	c.reset();
	// Returning the top buffer also removes the already returned one beneath it: 96 - 16 - 48 =
	// 32.
	EXPECT_EQ(record()->m_used, 32);
	EXPECT_EQ(record()->m_slotCount, 1);

	// The reclaimed space is handed out again from the same place.
	ByteTempBuffer again(40);
	EXPECT_EQ(again.get(), bPtr);
	a.reset();
	EXPECT_EQ(record()->m_used, 32 + 48);
	EXPECT_EQ(record()->m_slotCount, 2);
}

TEST_F(TempBufferTest, InOrderReturnReclaimsEverything)
{
	{
		// Locals are destroyed in reverse order, so b leaves the top of the stack before a.
		ByteTempBuffer a(100);
		ByteTempBuffer b(200);
		std::memset(a.get(), 1, 100);
		std::memset(b.get(), 2, 200);
	}
	EXPECT_EQ(record()->m_used, 0);
	EXPECT_EQ(record()->m_slotCount, 0);
}

TEST_F(TempBufferTest, EmptyBufferChangesNothing)
{
	ByteTempBuffer taken(16);
	{
		// Owns no entry, so its destructor must not take the one belonging to taken off the stack.
		ByteTempBuffer empty;
		EXPECT_EQ(empty.get(), nullptr);
		EXPECT_EQ(empty.size(), 0);
	}
	EXPECT_EQ(record()->m_used, 16);
	EXPECT_EQ(record()->m_slotCount, 1);
}

TEST_F(TempBufferTest, RequestBeyondTheArenaComesFromTheHeap)
{
	ByteTempBuffer whole(65536 - 32);
	EXPECT_FALSE(whole.isHeap());

	// 17 bytes round to 48 > 32 left: heap, and the arena is untouched.
	ByteTempBuffer over(33);
	EXPECT_TRUE(over.isHeap());
	std::memset(over.get(), 0x5a, 33);
	EXPECT_EQ(record()->m_used, 65536 - 32);
	EXPECT_EQ(record()->m_slotCount, 1);

	// Exactly fills the 32 bytes left; an earlier heap fallback does not close the arena to
	// requests that fit.
	ByteTempBuffer fits(32);
	EXPECT_FALSE(fits.isHeap());
	EXPECT_EQ(record()->m_used, 65536);

	ByteTempBuffer huge(1 << 20);
	EXPECT_TRUE(huge.isHeap());
	std::memset(huge.get(), 0, 1 << 20);
}

TEST_F(TempBufferTest, ThirtyThirdLiveBufferComesFromTheHeap)
{
	std::vector<std::optional<ByteTempBuffer>> live(34);
	for (int i = 0; i < 34; ++i)
	{
		// Each buffer takes just 16 bytes, so here the 32 entries run out long before the space
		// does.
		live[i].emplace(1);
		EXPECT_EQ(live[i]->isHeap(), i >= 32) << i;
	}
	EXPECT_EQ(record()->m_slotCount, 32);
	EXPECT_EQ(record()->m_used, 32 * 16);
	// Heap buffers returned in any order leave the arena's stack alone.
	live[32].reset();
	EXPECT_EQ(record()->m_slotCount, 32);
	for (int i = 33; i >= 0; --i)
		live[i].reset();
	EXPECT_EQ(record()->m_slotCount, 0);
	EXPECT_EQ(record()->m_used, 0);
}

TEST_F(TempBufferTest, InvalidSizesAreRejected)
{
	EXPECT_THROW(ByteTempBuffer(-1), lang::Exception);
	// The element count fits an int, but four bytes for each of them does not.
	EXPECT_THROW(lang::TempBuffer<std::int32_t>(0x7fffffff), lang::Exception);
	EXPECT_THROW(lang::TempBuffer<short>(-5), lang::Exception);
}

TEST_F(TempBufferTest, TypedBufferHoldsItsElements)
{
	lang::TempBuffer<short> units(9);
	EXPECT_EQ(units.size(), 9);
	for (int i = 0; i < units.size(); ++i)
		units[i] = static_cast<short>(i * 1000);
	for (int i = 0; i < units.size(); ++i)
		EXPECT_EQ(units[i], i * 1000);
	// Nine shorts are 18 bytes, rounded up to 32, while size() above counts elements.
	EXPECT_EQ(record()->m_used, 32);
}

TEST_F(TempBufferTest, InitReplacesTheRecord)
{
	{
		// The inner scope returns the buffer before init() puts a new record in the slot.
		ByteTempBuffer b(64);
	}
	lang_Globals::init();
	ASSERT_NE(record(), nullptr);
	EXPECT_EQ(record()->m_used, 0);
	EXPECT_EQ(record()->m_slotCount, 0);
	EXPECT_EQ(record()->m_arenaSize, 65536);
}

} // namespace
