/*
 * Exercises the 128-bit interface ids, the reference-counted objects that are queried by them, the
 * variant that can hold such objects or text, and the atomic helpers. Impl counts its own
 * destruction in an int owned by the test, which is how the object and variant cases prove that
 * the last release, and no earlier one, deletes it.
 */
#include "framework/core/funknown.h"
#include "framework/core/fvariant.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(FUID, WordsAreStoredMostSignificantByteFirst)
{
    FUID id(1, 2, 3, 4);
    const uint8_t expected[16] = { 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4 };
    EXPECT_EQ(std::memcmp(id.getBytes(), expected, 16), 0);
    // Words are counted from 1, so 2 asks for the second one.
    EXPECT_EQ(id.getLong(2), 2u);
    EXPECT_FALSE(FUID().isValid());
    EXPECT_TRUE(id.isValid());
}

TEST(FUID, TextFormsOfFUnknownsId)
{
    // 32 hex digits, or 38 characters with braces and dashes, plus the closing zero.
    char plain[33], braced[39];
    FUnknown::iid.toString(plain);
    EXPECT_STREQ(plain, "0000000000000000C000000000000046");
    FUnknown::iid.toRegistryString(braced);
    EXPECT_STREQ(braced, "{00000000-0000-0000-C000-000000000046}");

    FUID a, b;
    EXPECT_TRUE(a.fromString(plain));
    EXPECT_EQ(a, FUnknown::iid);
    EXPECT_TRUE(b.fromRegistryString(braced));
    EXPECT_EQ(b, FUnknown::iid);
    EXPECT_TRUE(b.fromRegistryString("{00000000-0000-0000-c000-000000000046}")); // lower case reads too
    EXPECT_EQ(b, FUnknown::iid);
}

TEST(FUID, MalformedTexts)
{
    FUID id(1, 2, 3, 4);
    FUID before = id;
    EXPECT_FALSE(id.fromString("0000000000000000C00000000000004")); // 31 characters
    EXPECT_EQ(id, before);
    EXPECT_FALSE(id.fromString(nullptr));
    EXPECT_FALSE(id.fromRegistryString("{0000}"));
    // The right length is enough to be accepted: 32 characters that are not hex digits return
    // true, yet the id they give is not valid.
    EXPECT_TRUE(id.fromString(std::string(32, 'z').c_str()));
    EXPECT_FALSE(id.isValid());
}

TEST(FUID, RoundTripsAGeneratedId)
{
    FUID id;
    ASSERT_TRUE(id.generate());
    char text[39];
    id.toRegistryString(text);
    FUID back;
    ASSERT_TRUE(back.fromRegistryString(text));
    EXPECT_EQ(back, id);
}

TEST(FUID, PrintStyles)
{
    FUID id(0x1, 0xABCDEF01, 0, 0xFFFFFFFF);
    char out[128];
    id.print(out, 2);
    EXPECT_STREQ(out, "FUID (0x00000001, 0xABCDEF01, 0x00000000, 0xFFFFFFFF)");
    id.print(out, 7);
    EXPECT_STREQ(out, "DECLARE_CLASS_IID (Interface, 0x00000001, 0xABCDEF01, 0x00000000, 0xFFFFFFFF)");
    id.print(nullptr, 0);
}

namespace {

class ITest : public FUnknown
{
public:
    virtual int32_t value() = 0;
    static constexpr FUID iid { 0x11111111, 0x22222222, 0x33333333, 0x44444444 };
};

// Starts with one reference, which belongs to the code that called new and is given up with
// release(). The int must outlive the object, since the destructor writes to it.
class Impl : public FUnknownImplementation<ITest>
{
public:
    explicit Impl(int* deleted)
        : deleted(deleted)
    {
    }
    ~Impl() override { ++*deleted; }
    int32_t value() override { return 7; }
    int* deleted;
};

} // namespace

TEST(FUnknownImplementation, QueriesAndCounts)
{
    int deleted = 0;
    auto* impl = new Impl(&deleted);
    // A marker that is not null, so that an output left alone can be told from one set to null.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(impl->queryInterface(FUID(9, 9, 9, 9), &out), kNoInterface);
    EXPECT_EQ(out, reinterpret_cast<void*>(0x1)); // untouched
    EXPECT_EQ(impl->getRefCount(), 1);
    EXPECT_EQ(impl->queryInterface(kCastQueryId, &out), kNoInterface); // no cast query here
    ASSERT_EQ(impl->queryInterface(ITest::iid, &out), kResultOk);
    EXPECT_EQ(static_cast<ITest*>(out)->value(), 7);
    ASSERT_EQ(impl->queryInterface(FUnknown::iid, &out), kResultOk);
    // Each of the two successful queries added a reference to the first; the failed ones added
    // none. release answers the count that is left, so the third call deletes the object.
    EXPECT_EQ(impl->getRefCount(), 3);
    EXPECT_EQ(impl->release(), 2);
    EXPECT_EQ(impl->release(), 1);
    EXPECT_EQ(impl->release(), 0);
    EXPECT_EQ(deleted, 1);
}

TEST(FVariant, CopiesOwnTheirText)
{
    FVariant a;
    a.setString("hello");
    FVariant b(a);
    // The buffers differ, so clearing a cannot free the text that b still points to.
    EXPECT_NE(a.string, b.string);
    a.clear();
    EXPECT_EQ(a.type, FVariant::kEmpty);
    EXPECT_STREQ(b.string, "hello");
    EXPECT_EQ(b.type, FVariant::kString | FVariant::kOwner);

    FVariant n(int64_t(42));
    FVariant m;
    m = n;
    EXPECT_EQ(m.type, FVariant::kInteger);
    EXPECT_EQ(m.intValue, 42);
}

TEST(FVariant, HoldsAReferenceOnItsObject)
{
    int deleted = 0;
    auto* impl = new Impl(&deleted);
    {
        FVariant v;
        v.setObject(impl);
        EXPECT_EQ(impl->getRefCount(), 2);
        FVariant w(v);
        EXPECT_EQ(impl->getRefCount(), 3);
    }
    EXPECT_EQ(impl->getRefCount(), 1);
    impl->release();
    EXPECT_EQ(deleted, 1);
}

// Setting a variant from what it already holds: its own text, or an object
// that only it keeps alive.
TEST(FVariant, SettingItsOwnValueAgainKeepsIt)
{
    FVariant text;
    text.setString("again");
    // The argument is the very buffer being replaced, so its text must not be freed before it has
    // been taken over.
    text.setString(text.string);
    EXPECT_STREQ(text.string, "again");

    int deleted = 0;
    auto* impl = new Impl(&deleted);
    FVariant v;
    v.setObject(impl);
    impl->release(); // the variant holds the only reference
    // The new reference has to be taken before the old one is dropped; the other way round the
    // count would reach 0 and delete the object being set.
    v.setObject(impl);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(impl->getRefCount(), 1);
    v.clear();
    EXPECT_EQ(deleted, 1);
}

TEST(Atomics, ReturnTheValueBefore)
{
    int32_t v = 5;
    EXPECT_EQ(atomicIncrement(&v), 5);
    EXPECT_EQ(atomicDecrement(&v), 6);
    EXPECT_EQ(atomicAdd(&v, 10), 5);
    // v is 15 by now: 5 + 1 - 1 + 10. The second argument is the value expected and the third the
    // one to store; the next swap finds 1 instead of 15 and changes nothing.
    EXPECT_TRUE(atomicCompareAndSwap(&v, 15, 1));
    EXPECT_FALSE(atomicCompareAndSwap(&v, 15, 2));
    EXPECT_EQ(v, 1);
}
