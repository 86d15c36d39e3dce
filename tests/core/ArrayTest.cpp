/*
 * Exercises the growable array from outside: how many slots it allocates, when it grows, and what
 * is left in slots it no longer uses. The capacity checks run through a helper that adds default
 * elements one by one, while later tests read past size() through data() or watch reference counts
 * to see that freed slots let go of their values.
 */
#include <lang/Array.h>
#include <lang/Object.h>
#include <lang/OutOfMemoryException.h>
#include <lang/Ptr.h>
#include <lang/String.h>

#include <gtest/gtest.h>

#include <vector>

using lang::Array;
using lang::String;

namespace
{

struct Vec3
{
	float x, y, z;
};

struct Record80
{
	char bytes[80];
};

/** Capacity after each add, recorded only where it changes. */
template <class T>
std::vector<int> capacitySteps(int adds)
{
	Array<T> a;
	std::vector<int> steps;
	for (int i = 0; i < adds; ++i)
	{
		a.add(T());
		// The emptiness test comes first because back() on an empty vector is undefined.
		if (steps.empty() || steps.back() != a.capacity())
			steps.push_back(a.capacity());
	}
	return steps;
}

TEST(ArrayTest, FirstBlockHoldsThirtyTwoBytesThenDoubles)
{
	EXPECT_EQ(capacitySteps<int>(17), (std::vector<int>{8, 16, 32}));
	EXPECT_EQ(capacitySteps<String>(5), (std::vector<int>{2, 4, 8}));
	EXPECT_EQ(capacitySteps<char>(33), (std::vector<int>{32, 64}));
	// The first block is rounded up to whole elements: 32 bytes hold two 12-byte Vec3 and a part,
	// so it gets 3 slots, and an 80-byte record gets 1.
	EXPECT_EQ(capacitySteps<Vec3>(4), (std::vector<int>{3, 6}));
	EXPECT_EQ(capacitySteps<Record80>(3), (std::vector<int>{1, 2, 4}));
}

TEST(ArrayTest, CapacityChangesExactlyAtTheNinthAdd)
{
	Array<int> a;
	for (int i = 0; i < 8; ++i)
		a.add(i);
	EXPECT_EQ(a.capacity(), 8);
	a.add(8);
	EXPECT_EQ(a.capacity(), 16);
	for (int i = 0; i < a.size(); ++i)
		EXPECT_EQ(a[i], i);
}

TEST(ArrayTest, ResizeFillsAndResets)
{
	Array<int> a;
	a.resize(5, 7);
	EXPECT_EQ(a.capacity(), 8);
	EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{7, 7, 7, 7, 7}));
	a.resize(2, 9);
	EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{7, 7}));
	EXPECT_EQ(a.capacity(), 8);
	// Shrinking must reset slots 2 to 4 to the default value, not to the fill value 9 passed with
	// it.
	for (int i = 2; i < 5; ++i)
		EXPECT_EQ(a.data()[i], 0) << "slot " << i;
	a.resize(3, 4);
	EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{7, 7, 4}));
}

TEST(ArrayTest, InsertsAndRemoves)
{
	Array<String> a;
	a.add("a");
	a.add("b");
	// The two strings fill the first block, so this insertion has to grow the array and shift "b"
	// at once.
	a.add(1, "x");
	ASSERT_EQ(a.size(), 3);
	EXPECT_EQ(a[0], "a");
	EXPECT_EQ(a[1], "x");
	EXPECT_EQ(a[2], "b");
	a.add(3, "end");
	a.add(0, "start");
	EXPECT_EQ(a[0], "start");
	EXPECT_EQ(a[4], "end");

	Array<String> b;
	b.add("a");
	b.add("b");
	b.add("c");
	b.remove(0);
	ASSERT_EQ(b.size(), 2);
	EXPECT_EQ(b[0], "b");
	EXPECT_EQ(b[1], "c");
	EXPECT_EQ(b.data()[2], "");
	EXPECT_EQ(b.capacity(), 4);
}

class Tracked : public lang::Object
{
};

TEST(ArrayTest, FreedSlotsReleaseWhatTheyHeld)
{
	lang::Ptr<Tracked> a = new Tracked, b = new Tracked, c = new Tracked;
	Array<lang::Ptr<Tracked>> list;
	list.add(a);
	list.add(b);
	list.add(c);
	EXPECT_EQ(c->referenceCount(), 2);
	list.remove(0);
	EXPECT_EQ(a->referenceCount(), 1);
	// The list is now b, c, with c moved down from slot 2.
	EXPECT_EQ(c->referenceCount(), 2); // moved, not shared with the freed slot
	list.resize(1);
	EXPECT_EQ(c->referenceCount(), 1);
	EXPECT_EQ(b->referenceCount(), 2);
	// Growth moves the elements: the old block holds no extra references.
	for (int i = 0; i < 20; ++i)
		list.add(a);
	EXPECT_EQ(b->referenceCount(), 2);
	EXPECT_EQ(a->referenceCount(), 21);
	list.clear();
	EXPECT_EQ(a->referenceCount(), 1);
	EXPECT_EQ(b->referenceCount(), 1);
}

TEST(ArrayTest, AppendsOwnElementWhenFull)
{
	Array<String> a;
	a.add("first element, long enough for the heap");
	a.add("second");
	ASSERT_EQ(a.size(), a.capacity());
	// The argument lives in the block that growth replaces, so its value must outlast the move.
	a.add(a[0]);
	ASSERT_EQ(a.size(), 3);
	EXPECT_EQ(a[2], "first element, long enough for the heap");
	// Shifting puts "second" into slot 2; reading the argument after that would insert the wrong
	// text.
	a.add(1, a[2]);
	EXPECT_EQ(a[1], a[3]);
}

TEST(ArrayTest, CopiesAreIndependent)
{
	Array<String> a;
	a.add("x");
	a.add("y");
	Array<String> b(a);
	b[0] = "changed";
	EXPECT_EQ(a[0], "x");
	Array<String> c;
	c.add("1");
	c.add("2");
	c.add("3");
	c = a;
	ASSERT_EQ(c.size(), 2);
	EXPECT_EQ(c[1], "y");
	EXPECT_EQ(c.data()[2], "");
	// Self-assignment must not clear the source before copying it.
	c = c;
	EXPECT_EQ(c.size(), 2);
}

TEST(ArrayTest, RefusesImpossibleSizes)
{
	Array<int> a;
	EXPECT_THROW(a.resize(-1), lang::OutOfMemoryException);
	EXPECT_THROW(Array<Record80>::newArray(0x7FFFFFFF), lang::OutOfMemoryException);
	EXPECT_THROW(Array<int>::newArray(-5), lang::OutOfMemoryException);
	EXPECT_EQ(a.size(), 0);
}

} // namespace
