/*
 * Checks a byte block that carries two numbers, its allocated size and a fill position that writes
 * move forward. The tests follow both through growth, shrinking, shifting and copying, and then
 * through the handover of the block to another buffer or to the caller. Refused calls are checked
 * by their false result.
 */
#include "framework/core/ftypesbuffer.h"
#include "framework/core/ftypesstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using FTypes::Buffer;

namespace {

// Takes the length from the fill position, so the bytes need no terminating zero.
std::string contents(const Buffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.getData()), b.getFillSize());
}

} // namespace

TEST(Buffer, PutCharOnEmptyBufferGrowsByOneStep)
{
    Buffer b;
    EXPECT_EQ(b.getData(), nullptr);
    EXPECT_TRUE(b.putChar('x'));
    EXPECT_EQ(b.getSize(), 4096u);
    EXPECT_EQ(b.getFillSize(), 1u);
    EXPECT_EQ(*b.at(0), 'x');
}

TEST(Buffer, PutIntoFullBufferGrowsBySizePlusStep)
{
    Buffer b(100);
    ASSERT_TRUE(b.setFillSize(100));
    char ten[10] = {};
    EXPECT_TRUE(b.put(ten, 10));
    // 100 bytes held + 10 to write + a step of 4096 = 4206.
    EXPECT_EQ(b.getSize(), 4206u);
    EXPECT_EQ(b.getFillSize(), 110u);
    EXPECT_FALSE(b.put(nullptr, 1));
}

TEST(Buffer, SizeAndPosition)
{
    Buffer b(16, 0xAB);
    EXPECT_EQ(*b.at(15), 0xAB);
    EXPECT_EQ(*b.at(16), 0); // past the end reads zero
    EXPECT_EQ(*b.at(uint32_t(-1)), 0);
    EXPECT_FALSE(b.setFillSize(17));
    EXPECT_TRUE(b.setFillSize(10));
    b.setSize(4); // moves the position down
    EXPECT_EQ(b.getFillSize(), 4u);
    // Keeps the four old bytes and fills the new ones, 4 to 7, with 0x11.
    b.setSizeFilled(8, 0x11, false);
    EXPECT_EQ(*b.at(3), 0xAB);
    EXPECT_EQ(*b.at(4), 0x11);
    b.fillRest(0x22);
    EXPECT_EQ(*b.at(4), 0x22);
    b.setSize(0);
    EXPECT_EQ(b.getData(), nullptr);
    EXPECT_EQ(b.getSize(), 0u);
    EXPECT_EQ(b.getFillSize(), 0u);
}

TEST(Buffer, PrependAndCopyWithin)
{
    Buffer b;
    b.putText("cd");
    // Cuts the block to the two characters, so that the prepend has to grow it.
    b.setSize(2);
    EXPECT_TRUE(b.prependText("ab"));
    EXPECT_EQ(contents(b), "abcd");
    EXPECT_EQ(b.getFillSize(), 4u);
    EXPECT_FALSE(b.prependText(""));
    EXPECT_TRUE(b.prependChar('_'));
    EXPECT_EQ(contents(b), "_abcd");

    Buffer c("abcd", 4);
    c.setFillSize(4);
    // Source 0-2 and target 1-3 overlap: a plain forward byte copy would give "aaaa".
    EXPECT_TRUE(c.copyWithin(0, 1, 3));
    EXPECT_EQ(contents(c), "aabc");
    // The source would end at 2 + 3 = 5, past the size of 4.
    EXPECT_FALSE(c.copyWithin(2, 0, 3));
    EXPECT_FALSE(c.copyWithin(0, 0, 0));
    EXPECT_TRUE(c.copyWithin(0, 4, 2)); // grows to fit
    EXPECT_EQ(c.getSize(), 6u);

    // A target whose end lies past 32 bits is refused with the bytes kept.
    EXPECT_FALSE(c.copyWithin(0, 0xFFFFFFFEu, 3));
    // In 32 bits 0xFFFFFFFE + 3 wraps to 1, which a plain comparison with the size would let
    // through.
    EXPECT_EQ(c.getSize(), 6u);
    EXPECT_EQ(std::memcmp(c.getData(), "aabcaa", 6), 0);
}

TEST(Buffer, EqualityIgnoresPosition)
{
    Buffer a("xyz", 3), b("xyz", 3);
    a.setFillSize(1);
    b.setFillSize(3);
    EXPECT_TRUE(a == b);
    Buffer c("xyw", 3);
    EXPECT_FALSE(a == c);
}

TEST(Buffer, CopyTakeAndDetach)
{
    Buffer a;
    a.putString(FTypes::String("hi"));
    EXPECT_EQ(a.getFillSize(), 3u); // with the terminating zero
    Buffer copy(a);
    EXPECT_TRUE(copy == a);
    EXPECT_EQ(copy.getFillSize(), 3u);
    Buffer taken;
    taken.take(copy);
    EXPECT_EQ(copy.getData(), nullptr);
    EXPECT_EQ(copy.getSize(), 0u);
    EXPECT_EQ(std::strcmp(reinterpret_cast<char*>(taken.getData()), "hi"), 0);
    void* raw = taken.detach();
    EXPECT_EQ(taken.getData(), nullptr);
    // The detached block belongs to the caller, who returns it with free.
    free(raw);
    Buffer empty;
    EXPECT_TRUE(empty.putString(FTypes::String()));
    EXPECT_EQ(empty.getFillSize(), 1u);
}
