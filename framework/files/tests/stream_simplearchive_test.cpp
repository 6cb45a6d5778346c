/*
 * Writes small objects through FSimpleArchive into a memory stream, then checks the exact bytes
 * and what a second archive reads back. A class is spelled out at its first use as a tag, a name
 * and a version; later uses of it, and of shared objects, are four-byte numbers. Tests that write
 * first rewind the stream before they open the reader, since both work at the stream's position.
 * Other tests build the bytes by hand to reach numbers and depths that a writer would not produce.
 */
#include "framework/files/fsimplearchive.h"
#include "framework/files/tests/stream_test_support.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = std::vector<uint8_t>;

// Counts default constructions of SimpleItem. The constructor that takes a value leaves it alone,
// so items the tests build themselves do not disturb the count.
int gSimpleCreated = 0;

class SimpleItem : public CmObject
{
    CM_DECLARE_CLASS(SimpleItem, CmObject)
public:
    SimpleItem() { ++gSimpleCreated; }
    explicit SimpleItem(int32_t v)
        : value(v)
    {
    }
    bool store(FArchive& archive) const override { return archive.getStream()->writeInt32(value); }
    bool load(FArchive& archive) override
    {
        loadedVersion = archive.getClassVersion();
        return archive.getStream()->readInt32(value);
    }
    int32_t value = 0;
    // Starts at -5 so that a load that never ran cannot pass for one that saw a real version.
    int32_t loadedVersion = -5;
};
// The 2 given here appears in the stream as the bytes 2, 0 after the class name.
CM_IMPLEMENT_CLASS_VERSION(SimpleItem, CmObject, 2)

class SimpleOther : public CmObject
{
    CM_DECLARE_CLASS(SimpleOther, CmObject)
public:
    SimpleOther() = default;
};
CM_IMPLEMENT_CLASS(SimpleOther, CmObject)

class SimpleGone : public CmObject
{
    CM_DECLARE_CLASS(SimpleGone, CmObject)
public:
    SimpleGone() = default;
};
CM_IMPLEMENT_CLASS(SimpleGone, CmObject)

TEST(StreamSimpleArchive, SharedObjectIsWrittenOnceThenByNumber)
{
    SimpleItem item(0x0A0B0C0D);
    FMemoryStream s;
    {
        FSimpleArchive w(&s, true);
        EXPECT_TRUE(w.writeObject(&item, true));
        EXPECT_TRUE(w.writeObject(&item, true));
    }
    Bytes expected;
    // The tag -1 announces a new class, and 11 is the ten letters of SimpleItem plus the
    // terminating zero.
    appendInt32(expected, -1);
    appendInt32(expected, 11);
    for (char c : std::string("SimpleItem"))
        expected.push_back(uint8_t(c));
    expected.push_back(0);
    expected.push_back(2);
    expected.push_back(0);
    appendInt32(expected, 0x0A0B0C0D);
    appendInt32(expected, 2); // the class took number 1
    EXPECT_EQ(contentOf(s), expected);

    s.rewind();
    FSimpleArchive r(&s, false);
    CmObject* a = r.readObject(nullptr, true);
    CmObject* b = r.readObject(nullptr, true);
    ASSERT_NE(a, nullptr);
    // Number 2 must lead back to the object already read, not to a second copy with the same
    // value.
    EXPECT_EQ(a, b);
    EXPECT_EQ(cmCast<SimpleItem>(a)->value, 0x0A0B0C0D);
    EXPECT_EQ(cmCast<SimpleItem>(a)->loadedVersion, 2);
    EXPECT_EQ(a->getRefCount(), 3); // one for each answer and the archive's own
    a->release();
    b->release();
}

// The item named two is written unshared and takes no number, so SimpleOther gets 3 and its object
// 4. Had two been counted, they would be 4 and 5.
TEST(StreamSimpleArchive, ClassesAndSharedObjectsShareOneNumbering)
{
    SimpleItem one(1), two(2);
    SimpleOther other;
    FMemoryStream s;
    {
        FSimpleArchive w(&s, true);
        w.writeObject(&one, true);   // class 1, object 2
        w.writeObject(&two, false);  // class reference 1
        w.writeObject(&other, true); // class 3, object 4
        w.writeObject(&other, true); // reference 4
    }
    Bytes content = contentOf(s);
    // Size of the first object: tag 4, name length 4, name with its zero 11, version 2 and value
    // 4, so the second object starts at byte 25.
    size_t first = 4 + 4 + 11 + 2 + 4;
    // A class reference is the class number with the top bit set: class 1 becomes 0x80000001,
    // stored low byte first.
    EXPECT_EQ(Bytes(content.begin() + first, content.begin() + first + 4), (Bytes { 1, 0, 0, 0x80 }));
    EXPECT_EQ(Bytes(content.end() - 4, content.end()), (Bytes { 4, 0, 0, 0 }));

    s.rewind();
    FSimpleArchive r(&s, false);
    CmObject* a = r.readObject(nullptr, true);
    CmObject* b = r.readObject(nullptr, false);
    CmObject* c = r.readObject(nullptr, true);
    CmObject* d = r.readObject(nullptr, true);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(cmCast<SimpleItem>(b)->value, 2);
    EXPECT_NE(cmCast<SimpleOther>(c), nullptr);
    EXPECT_EQ(c, d);
    EXPECT_EQ(r.getError(), 0);
    // Each answer carries its own reference, so the object behind both c and d is released twice.
    for (CmObject* o : { a, b, c, d })
        o->release();
}

// The stream holds no length for an object's data, so a reader that cannot create the class cannot
// find where the next object begins. The second read therefore answers null too, although
// SimpleItem is registered.
TEST(StreamSimpleArchive, UnregisteredClassCannotBeSkipped)
{
    SimpleGone gone;
    SimpleItem after(3);
    FMemoryStream s;
    {
        FSimpleArchive w(&s, true);
        w.writeObject(&gone, true);
        w.writeObject(&after, true);
    }
    s.rewind();
    // The registry is global, so the class must be added again at the end or later tests would run
    // without it.
    gClassRegistry->remove(&SimpleGone::classInfo);
    FSimpleArchive r(&s, false);
    EXPECT_EQ(r.readObject(nullptr, true), nullptr);
    EXPECT_EQ(r.getError(), kArchiveUnexpected);
    EXPECT_EQ(r.readObject(nullptr, true), nullptr);
    gClassRegistry->add(&SimpleGone::classInfo);
}

// Each input is a single number with nothing before it, so the reader has no items yet and no
// number can refer to one.
TEST(StreamSimpleArchive, BadNumbersAnswerUnexpected)
{
    std::vector<Bytes> inputs;
    {
        Bytes b; // a class number beyond the items read
        appendInt32(b, int32_t(0x80000000u | 5));
        inputs.push_back(b);
    }
    {
        Bytes b; // an object number beyond the items read
        appendInt32(b, 3);
        inputs.push_back(b);
    }
    for (Bytes& b : inputs) {
        FMemoryStream s(b.data(), int32_t(b.size()));
        FSimpleArchive r(&s, false);
        EXPECT_EQ(r.readObject(nullptr, true), nullptr);
        EXPECT_EQ(r.getError(), kArchiveUnexpected);
    }
}

TEST(StreamSimpleArchive, ClassReferenceToAnObjectNumberIsNoClass)
{
    SimpleItem item(1);
    FMemoryStream s;
    {
        FSimpleArchive w(&s, true);
        w.writeObject(&item, true); // class 1, object 2
    }
    // Number 2 is in range but belongs to the item. With the top bit set it claims to be a class,
    // so a range check alone would not catch it.
    s.writeInt32(int32_t(0x80000000u | 2));
    s.rewind();
    FSimpleArchive r(&s, false);
    CmObject* a = r.readObject(nullptr, true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(r.readObject(nullptr, true), nullptr);
    EXPECT_EQ(r.getError(), kArchiveUnexpected);
    a->release();
}

TEST(StreamSimpleArchive, WrongKindIsNotCreated)
{
    SimpleItem item(1);
    FMemoryStream s;
    {
        FSimpleArchive w(&s, true);
        w.writeObject(&item, true);
        w.writeObject(&item, true);
    }
    s.rewind();
    // Taken just before reading: the kind has to be checked before construction, so the count must
    // not move even for a moment.
    int32_t created = gSimpleCreated;
    FSimpleArchive r(&s, false);
    EXPECT_EQ(r.readObject("SimpleOther", true), nullptr);
    EXPECT_EQ(r.getError(), kArchiveWrongKind);
    EXPECT_EQ(gSimpleCreated, created);
}

TEST(StreamSimpleArchive, WriteClassAndReadClass)
{
    FMemoryStream s;
    {
        FSimpleArchive w(&s, true);
        EXPECT_TRUE(w.writeClass(&SimpleItem::classInfo));
        EXPECT_TRUE(w.writeClass(&SimpleItem::classInfo));
        EXPECT_TRUE(w.writeObject(nullptr, true));
    }
    // The first class takes 4 + 4 + 11 + 2 bytes, its repeat is a 4-byte reference and the null
    // object a 4-byte number, 29 in all.
    EXPECT_EQ(s.getSize(), 4 + 4 + 11 + 2 + 4 + 4);
    s.rewind();
    FSimpleArchive r(&s, false);
    EXPECT_EQ(r.readClass(), &SimpleItem::classInfo);
    EXPECT_EQ(r.readClass(), &SimpleItem::classInfo);
    EXPECT_EQ(r.readObject(nullptr, true), nullptr);
    EXPECT_EQ(r.getError(), 0);
    EXPECT_EQ(r.getClassVersion("SimpleItem"), 0);
    EXPECT_FALSE(r.keepObject(nullptr));
}

TEST(StreamSimpleArchive, DrawingValuesOnAStream)
{
    for (int16_t swap : { 0, 1 }) {
        FMemoryStream s;
        s.setByteSwap(swap);
        URect rect(1, -2, 300, 400);
        UPoint point(-7, 8);
        EXPECT_TRUE(streamWriteRect(s, rect));
        EXPECT_EQ(s.getSize(), 16);
        EXPECT_TRUE(streamWritePoint(s, point));
        EXPECT_EQ(s.getSize(), 16 + 8);
        Bytes content = contentOf(s);
        // The first field is 1, so its four bytes show whether the swap setting reaches the fields
        // of a rectangle.
        Bytes left = swap ? Bytes { 0, 0, 0, 1 } : Bytes { 1, 0, 0, 0 };
        EXPECT_EQ(Bytes(content.begin(), content.begin() + 4), left);

        s.rewind();
        URect r2;
        UPoint p2;
        EXPECT_TRUE(streamReadRect(s, r2));
        EXPECT_TRUE(streamReadPoint(s, p2));
        EXPECT_TRUE(r2 == static_cast<const FTypes::Rect&>(rect));
        EXPECT_EQ(p2.x, -7);
        EXPECT_EQ(p2.y, 8);
    }
}

} // namespace

namespace {

// Holds a child object, written shared.
class SimpleHolder : public CmObject
{
    CM_DECLARE_CLASS(SimpleHolder, CmObject)
public:
    SimpleHolder() = default;
    ~SimpleHolder() override
    {
        if (child)
            child->release();
    }
    bool store(FArchive& archive) const override { return archive.writeObject(child, true); }
    bool load(FArchive& archive) override
    {
        // The reference readObject answers becomes the holder's own, and the destructor releases
        // it.
        child = archive.readObject(nullptr, true);
        // An error further down stays set in the archive, so every enclosing holder fails in turn.
        return archive.getError() == 0;
    }
    CmObject* child = nullptr;
};
CM_IMPLEMENT_CLASS(SimpleHolder, CmObject)

TEST(StreamSimpleArchive, DeeplyNestedObjectsFailInsteadOfExhaustingTheStack)
{
    // Holders nested depth deep, the innermost holding no object.
    auto nested = [](int32_t depth) {
        // The class is spelled out once for the outermost holder, each further holder is only the
        // reference 0x80000001, and a 0 ends the chain. Depth 3 gives the class header, two
        // references and the 0.
        Bytes b;
        appendInt32(b, -1);
        appendInt32(b, int32_t(strlen("SimpleHolder")) + 1);
        for (const char* c = "SimpleHolder"; *c; ++c)
            b.push_back(uint8_t(*c));
        b.push_back(0);
        b.push_back(0);
        b.push_back(0);
        for (int32_t i = 1; i < depth; ++i)
            appendInt32(b, int32_t(0x80000001u));
        appendInt32(b, 0);
        return b;
    };
    {
        // Exactly the limit must still load, which pins the boundary from below.
        Bytes b = nested(FArchive::kMaxNesting);
        FMemoryStream s(b.data(), int32_t(b.size()));
        FSimpleArchive r(&s, false);
        CmObject* root = r.readObject("SimpleHolder", false);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(r.getError(), 0);
        root->release();
    }
    // One level more pins it from above. Since load and readObject call each other for each level,
    // 500000 levels would need that many nested calls if nothing stopped them.
    for (int32_t depth : { FArchive::kMaxNesting + 1, 500000 }) {
        Bytes b = nested(depth);
        FMemoryStream s(b.data(), int32_t(b.size()));
        FSimpleArchive r(&s, false);
        EXPECT_EQ(r.readObject("SimpleHolder", false), nullptr) << depth;
        EXPECT_NE(r.getError(), 0) << depth;
    }
}

} // namespace
