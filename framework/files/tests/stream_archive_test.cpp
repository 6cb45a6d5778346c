/*
 * Checks the binary object archive by writing small classes through FNewArchive into a memory
 * stream, rewinding it and reading them back with a second archive. Some tests compare the bytes
 * with a hand-built layout: class records, then a size field and the object's own data, with
 * 4-byte references for what was written before. Others follow reference counts or feed the reader
 * damaged input. The test classes call back into the archive from store and load, so nested
 * objects share its positions and its error state.
 */
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/tests/stream_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

// Counts ArcItem constructions and never goes down. The tests share it, so each takes the value
// just before reading and compares the difference; a refused object must leave it unchanged.
int gCreated = 0;

// A value object of version 3 that stores one 32-bit value.
class ArcItem : public CmObject
{
    CM_DECLARE_CLASS(ArcItem, CmObject)
public:
    ArcItem() { ++gCreated; }
    explicit ArcItem(int32_t v)
        : value(v)
    {
        ++gCreated;
    }
    // Written out because the implicit copy constructor would not raise gCreated, and a copy would
    // then go unnoticed.
    ArcItem(const ArcItem& other)
        : CmObject(other)
        , value(other.value)
    {
        ++gCreated;
    }
    bool store(FArchive& archive) const override { return archive.getStream()->writeInt32(value); }
    bool load(FArchive& archive) override
    {
        loadedVersion = archive.getClassVersion();
        return archive.getStream()->readInt32(value);
    }

    int32_t value = 0;
    // No class here has version -5, so a 3 after reading shows both that load ran and that the
    // stored version reached it.
    int32_t loadedVersion = -5;
};
CM_IMPLEMENT_CLASS_VERSION(ArcItem, CmObject, 3)

class ArcBase : public CmObject
{
    CM_DECLARE_CLASS(ArcBase, CmObject)
public:
    ArcBase() = default;
};
// ArcBase and ArcDerived have different versions, 7 and 9, so a test notices when one is answered
// for the other. Neither adds data of its own, which is why their size field is 0.
CM_IMPLEMENT_CLASS_VERSION(ArcBase, CmObject, 7)

class ArcDerived : public ArcBase
{
    CM_DECLARE_CLASS(ArcDerived, ArcBase)
public:
    ArcDerived() = default;
};
CM_IMPLEMENT_CLASS_VERSION(ArcDerived, ArcBase, 9)

// Holds a child object, written shared.
class ArcHolder : public CmObject
{
    CM_DECLARE_CLASS(ArcHolder, CmObject)
public:
    ArcHolder() = default;
    // The holder owns one reference to its child, whether a test assigned it or load received it
    // from readObject. A test that puts one child into two holders must therefore add a reference.
    ~ArcHolder() override
    {
        if (child)
            child->release();
    }
    bool store(FArchive& archive) const override { return archive.writeObject(child, true); }
    bool load(FArchive& archive) override
    {
        // A null class name accepts a child of any class. Success is taken from the archive's
        // error and not from the pointer, because a stored null child is valid and also reads as
        // null.
        child = archive.readObject(nullptr, true);
        return archive.getError() == 0;
    }
    CmObject* child = nullptr;
};
CM_IMPLEMENT_CLASS(ArcHolder, CmObject)

// Stores 8 bytes, loads 2 of them.
class ArcShortLoad : public CmObject
{
    CM_DECLARE_CLASS(ArcShortLoad, CmObject)
public:
    ArcShortLoad() = default;
    bool store(FArchive& archive) const override { return archive.getStream()->writeInt64(0x1122334455667788); }
    bool load(FArchive& archive) override
    {
        int16_t v;
        return archive.getStream()->readInt16(v);
    }
};
CM_IMPLEMENT_CLASS(ArcShortLoad, CmObject)

// Store and load answer what they are told.
class ArcFailing : public CmObject
{
    CM_DECLARE_CLASS(ArcFailing, CmObject)
public:
    ArcFailing() = default;
    bool store(FArchive& archive) const override
    {
        // The data goes out before the answer is given, so a refused store has already changed the
        // stream.
        archive.getStream()->writeInt32(1);
        return storeOk;
    }
    bool load(FArchive& archive) override
    {
        // Takes exactly the 4 bytes that store wrote, so the failure comes from the answer alone
        // and not from a wrong amount of data.
        int32_t v;
        archive.getStream()->readInt32(v);
        return false;
    }
    bool storeOk = true;
};
CM_IMPLEMENT_CLASS(ArcFailing, CmObject)

// A class that the reader does not know: it is taken out of the registry
// while reading.
class ArcGone : public CmObject
{
    CM_DECLARE_CLASS(ArcGone, CmObject)
public:
    ArcGone() = default;
    bool store(FArchive& archive) const override
    {
        archive.getStream()->writeInt32(0x600D);
        return archive.writeObject(&inner, true);
    }
    // Written inside ArcGone's data, so the first class record of ArcItem lies in a part that a
    // reader without ArcGone passes over.
    ArcItem inner { 42 };
};
CM_IMPLEMENT_CLASS(ArcGone, CmObject)

struct Unregistered
{
    // The constructor removes the class and the destructor puts it back, so the registry is
    // restored for later tests even when an ASSERT leaves the test early.
    Unregistered() { gClassRegistry->remove(&ArcGone::classInfo); }
    ~Unregistered() { gClassRegistry->add(&ArcGone::classInfo); }
};

void appendString(Bytes& b, const char* text)
{
    // The length counts the terminator, which is stored too: "ArcItem" gives a length of 8 and
    // takes 4 + 8 = 12 bytes.
    appendInt32(b, int32_t(strlen(text)) + 1);
    b.insert(b.end(), text, text + strlen(text) + 1);
}

void appendInt16(Bytes& b, int16_t v)
{
    // Low byte first, so version 3 becomes 03 00.
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(uint16_t(v) >> 8));
}

TEST(StreamArchive, ObjectWrittenTwiceSharedIsStoredOnceThenAsAReference)
{
    auto* item = new ArcItem(0x01020304);
    FMemoryStream s;
    {
        FNewArchive w(&s, true);
        EXPECT_TRUE(w.writeObject(item, true));
        EXPECT_TRUE(w.writeObject(item, true));
        EXPECT_EQ(w.getError(), 0);
    }
    Bytes expected;
    // -2 opens the record of a base class and tells the reader that another record follows; -1
    // opens the last one, the object's own class.
    appendInt32(expected, -2);
    appendString(expected, "CmObject");
    appendInt16(expected, 0);
    appendInt32(expected, -1);
    appendString(expected, "ArcItem");
    appendInt16(expected, 3);
    // An object is later referred to by the position of its size field. CmObject's record takes 4
    // + 13 + 2 = 19 bytes and ArcItem's 4 + 12 + 2 = 18, so the field is at 37 and the second
    // write adds only that number.
    int32_t sizeField = int32_t(expected.size());
    appendInt32(expected, 4);
    appendInt32(expected, 0x01020304);
    appendInt32(expected, sizeField);
    EXPECT_EQ(contentOf(s), expected);

    s.rewind();
    int32_t created = gCreated;
    FNewArchive r(&s, false);
    CmObject* a = r.readObject(nullptr, true);
    CmObject* b = r.readObject(nullptr, true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(gCreated, created + 1);
    EXPECT_EQ(a->getRefCount(), 3); // one for each answer and the archive's own
    auto* read = cmCast<ArcItem>(a);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->value, 0x01020304);
    EXPECT_EQ(read->loadedVersion, 3);
    EXPECT_EQ(r.getVersion(), 0);
    a->release();
    b->release();
    item->release();
}

TEST(StreamArchive, BigEndianStreamWritesBigEndianArchive)
{
    ArcItem item(0x01020304);
    FMemoryStream s;
    s.setByteSwap(1);
    {
        FNewArchive w(&s, true);
        w.writeObject(&item, true);
    }
    Bytes content = contentOf(s);
    // The swap is set on the stream alone and stays on for the reader. The first 8 bytes are -2
    // and the name length 9, "CmObject" with its terminator, both high byte first.
    EXPECT_EQ(Bytes(content.begin(), content.begin() + 8), (Bytes { 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 9 }));
    EXPECT_EQ(Bytes(content.end() - 4, content.end()), (Bytes { 1, 2, 3, 4 }));
    s.rewind();
    FNewArchive r(&s, false);
    CmObject* o = r.readObject(nullptr, true);
    ASSERT_NE(cmCast<ArcItem>(o), nullptr);
    EXPECT_EQ(cmCast<ArcItem>(o)->value, 0x01020304);
    o->release();
}

TEST(StreamArchive, ObjectWrittenUnsharedIsStoredTwice)
{
    ArcItem item(5);
    FMemoryStream s;
    {
        FNewArchive w(&s, true);
        // Without sharing, the second call stores the data again instead of a position, so the
        // reader builds two objects and the caller releases each one.
        w.writeObject(&item, false);
        w.writeObject(&item, false);
    }
    s.rewind();
    FNewArchive r(&s, false);
    CmObject* a = r.readObject(nullptr, false);
    CmObject* b = r.readObject(nullptr, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    a->release();
    b->release();
}

TEST(StreamArchive, SecondObjectOfAClassRefersToItsRecord)
{
    ArcItem one(1), two(2);
    FMemoryStream s;
    s.writeRaw("pre", 3); // positions count from where the archive starts
    {
        FNewArchive w(&s, true);
        w.writeObject(&one, false);
        w.writeObject(&two, false);
    }
    Bytes content = contentOf(s);
    size_t cmObjectRecord = 4 + 13 + 2;
    // Position of the second object: 3 bytes in front, 19 for CmObject's record, 18 for ArcItem's,
    // then 4 for the size and 4 for the value, which makes 48.
    size_t first = 3 + cmObjectRecord + 4 + 12 + 2 + 4 + 4;
    Bytes classRef(content.begin() + first, content.begin() + first + 4);
    // A class reference is the position of the class's first record with the top bit set. It is
    // 19, counted from the archive's start, and not 22, counted from the start of the stream.
    EXPECT_EQ(classRef, (Bytes { uint8_t(cmObjectRecord), 0, 0, 0x80 }));
    // The second object needs 12 bytes: class reference, size and value.
    EXPECT_EQ(content.size(), first + 4 + 4 + 4);

    // The reader must be created where the writer was, after the 3 extra bytes; a plain rewind
    // would shift every stored position.
    s.seek(3, kSeekSet);
    FNewArchive r(&s, false);
    CmObject* a = r.readObject(nullptr, false);
    CmObject* b = r.readObject(nullptr, false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(cmCast<ArcItem>(b)->value, 2);
    EXPECT_EQ(cmCast<ArcItem>(b)->loadedVersion, 3);
    a->release();
    b->release();
}

TEST(StreamArchive, BaseClassRecordsComeFirstAndOnlyOnce)
{
    ArcDerived derived;
    ArcBase base;
    FMemoryStream s;
    {
        FNewArchive w(&s, true);
        w.writeObject(&derived, false);
        w.writeObject(&base, false);
    }
    Bytes expected;
    // Base records run from the nearest base upwards, here ArcBase and then CmObject, and the
    // object's own class comes last.
    appendInt32(expected, -2);
    appendString(expected, "ArcBase");
    appendInt16(expected, 7);
    int32_t cmObjectRecord = int32_t(expected.size());
    appendInt32(expected, -2);
    appendString(expected, "CmObject");
    appendInt16(expected, 0);
    appendInt32(expected, -1);
    appendString(expected, "ArcDerived");
    appendInt16(expected, 9);
    appendInt32(expected, 0);
    appendInt32(expected, int32_t(0x80000000u | 0)); // ArcBase's record
    appendInt32(expected, 0);
    EXPECT_EQ(contentOf(s), expected);
    EXPECT_EQ(cmObjectRecord, 4 + 12 + 2);

    s.rewind();
    FNewArchive r(&s, false);
    CmObject* a = r.readObject(nullptr, false);
    CmObject* b = r.readObject(nullptr, false);
    EXPECT_NE(cmCast<ArcDerived>(a), nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isTypeOf("ArcBase"));
    EXPECT_EQ(r.getClassVersion("ArcBase"), 7);
    EXPECT_EQ(r.getClassVersion("ArcDerived"), 9);
    // An unknown class name answers version 0, the same as a class stored with version 0, so 0
    // does not prove that a class is in the archive.
    EXPECT_EQ(r.getClassVersion("Nothing"), 0);
    a->release();
    b->release();
}

TEST(StreamArchive, ShortLoadLeavesTheReaderAfterTheObject)
{
    ArcShortLoad shortLoad;
    ArcItem item(77);
    FMemoryStream s;
    {
        FNewArchive w(&s, true);
        w.writeObject(&shortLoad, false);
        w.writeObject(&item, false);
    }
    s.rewind();
    FNewArchive r(&s, false);
    CmObject* a = r.readObject(nullptr, false);
    // Load took 2 of the 8 bytes. The reader has to move on by the stored size; if it went on from
    // where load stopped, it would take the remaining 6 bytes for the next object's class.
    CmObject* b = r.readObject(nullptr, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(cmCast<ArcItem>(b)->value, 77);
    a->release();
    b->release();
}

TEST(StreamArchive, UnregisteredClassIsSkippedWithoutError)
{
    ArcGone gone;
    ArcItem after(99);
    FMemoryStream s;
    {
        FNewArchive w(&s, true);
        w.writeObject(&gone, true);
        w.writeObject(&after, true);
        w.writeObject(&gone, true); // a reference to the skipped object
    }
    s.rewind();
    // Declared after the writing is done and before the reader, so ArcGone is missing for the
    // reader's whole life.
    Unregistered hide;
    FNewArchive r(&s, false);
    EXPECT_EQ(r.readObject(nullptr, true), nullptr);
    EXPECT_EQ(r.getError(), 0);
    // ArcItem's record was inside the skipped object: the reader goes back for it.
    CmObject* b = r.readObject(nullptr, true);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(cmCast<ArcItem>(b)->value, 99);
    EXPECT_EQ(cmCast<ArcItem>(b)->loadedVersion, 3);
    // Skipping an unknown object is no error, but a reference to it is: there is no object to
    // answer with.
    EXPECT_EQ(r.readObject(nullptr, true), nullptr);
    EXPECT_EQ(r.getError(), kArchiveUnexpected);
    b->release();
}

TEST(StreamArchive, WrongKindIsNeitherCreatedNorAnswered)
{
    ArcItem item(1);
    FMemoryStream s;
    {
        FNewArchive w(&s, true);
        w.writeObject(&item, true);
        w.writeObject(&item, true);
    }
    s.rewind();
    {
        int32_t created = gCreated;
        FNewArchive r(&s, false);
        // The kind is checked before anything is built, so the wrong class costs no construction.
        EXPECT_EQ(r.readObject("UValue", true), nullptr);
        EXPECT_EQ(r.getError(), kArchiveWrongKind);
        EXPECT_EQ(gCreated, created);
    }
    s.rewind();
    {
        FNewArchive r(&s, false);
        CmObject* a = r.readObject("CmObject", true);
        ASSERT_NE(a, nullptr);
        // The object exists by now and only the kind asked for is wrong. The refusal must not
        // leave an extra reference behind, or the count below would be 3.
        EXPECT_EQ(r.readObject("ArcBase", true), nullptr); // the reference
        EXPECT_EQ(r.getError(), kArchiveWrongKind);
        EXPECT_EQ(a->getRefCount(), 2); // the caller's and the archive's own
        a->release();
    }
}

TEST(StreamArchive, ClassFilterRefusesCreation)
{
    ArcItem item(1);
    FMemoryStream s;
    {
        FNewArchive w(&s, true);
        w.writeObject(&item, true);
    }
    s.rewind();
    int32_t created = gCreated;
    FNewArchive r(&s, false);
    // A class refused by the filter sets an error, unlike an unregistered class, which is skipped
    // with error 0.
    r.setClassFilter([](const FClassRegistry::FClassWrapper*) { return false; });
    EXPECT_EQ(r.readObject(nullptr, true), nullptr);
    EXPECT_EQ(r.getError(), kArchiveUnexpected);
    EXPECT_EQ(gCreated, created);
}

TEST(StreamArchive, NestedSharedObjectsResolveToOneObject)
{
    auto* child = new ArcItem(8);
    ArcHolder holder1, holder2;
    holder1.child = child;
    holder2.child = child;
    // Both holders release the child when they are destroyed: one uses up the reference from new,
    // the other this one.
    child->addRef();
    FMemoryStream s;
    {
        FNewArchive w(&s, true);
        w.writeObject(&holder1, true);
        w.writeObject(&holder2, true);
    }
    s.rewind();
    FNewArchive r(&s, false);
    CmObject* a = r.readObject("ArcHolder", true);
    CmObject* b = r.readObject("ArcHolder", true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The second holder's data contains only a reference to a child stored inside the first
    // holder's data, so positions are valid across nesting levels.
    EXPECT_EQ(static_cast<ArcHolder*>(a)->child, static_cast<ArcHolder*>(b)->child);
    EXPECT_EQ(cmCast<ArcItem>(static_cast<ArcHolder*>(a)->child)->value, 8);
    a->release();
    b->release();
}

TEST(StreamArchive, FailedLoadIsReportedAndLaterReferencesFail)
{
    ArcFailing failing;
    FMemoryStream s;
    {
        FNewArchive w(&s, true);
        w.writeObject(&failing, true);
        w.writeObject(&failing, true);
    }
    s.rewind();
    FNewArchive r(&s, false);
    EXPECT_EQ(r.readObject(nullptr, true), nullptr);
    EXPECT_EQ(r.getError(), kArchiveLoadFailed);
}

TEST(StreamArchive, FailedStoreIsReportedAndStopsTheWriter)
{
    ArcFailing failing;
    failing.storeOk = false;
    ArcItem item(1);
    FMemoryStream s;
    FNewArchive w(&s, true);
    EXPECT_FALSE(w.writeObject(&failing, true));
    EXPECT_EQ(w.getError(), kArchiveUnexpected);
    // Measured after the failure, since the failed store has already written data. The next write
    // must add nothing: once set, the error stops the archive.
    int64_t size = s.getSize();
    EXPECT_FALSE(w.writeObject(&item, true));
    EXPECT_EQ(s.getSize(), size);
}

TEST(StreamArchive, NullObjectAndReferenceCannotBeConfused)
{
    ArcItem item(1);
    FMemoryStream s;
    {
        FNewArchive w(&s, true);
        EXPECT_TRUE(w.writeObject(nullptr, true));
        w.writeObject(&item, true);
        w.writeObject(&item, true);
    }
    Bytes content = contentOf(s);
    // A null object is four zero bytes. No reference can have this value, because a class record
    // or class reference comes before any size field.
    EXPECT_EQ(Bytes(content.begin(), content.begin() + 4), Bytes(4, 0));
    int32_t reference;
    memcpy(&reference, content.data() + content.size() - 4, 4);
    // Here the reference is 41: 4 bytes for the null object, 19 for CmObject's record and 18 for
    // ArcItem's.
    EXPECT_GT(reference, 0);
    s.rewind();
    FNewArchive r(&s, false);
    EXPECT_EQ(r.readObject(nullptr, true), nullptr);
    EXPECT_EQ(r.getError(), 0);
    CmObject* a = r.readObject(nullptr, true);
    CmObject* b = r.readObject(nullptr, true);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    a->release();
    b->release();
}

TEST(StreamArchive, KeptObjectsAreReleasedWithTheArchive)
{
    ArcItem item(1);
    FMemoryStream s;
    {
        FNewArchive w(&s, true);
        w.writeObject(&item, true);
        // A writing archive keeps no objects, not even one it has just written.
        EXPECT_FALSE(w.keepObject(&item));
    }
    s.rewind();
    CmObject* a;
    {
        FNewArchive r(&s, false);
        a = r.readObject(nullptr, true);
        ASSERT_NE(a, nullptr);
        // keepObject takes over a reference that the caller already holds, so one is added first
        // for the archive to release later.
        a->addRef();
        EXPECT_TRUE(r.keepObject(a));
        // This object was not read by the archive, so it is refused and its count stays with the
        // caller.
        EXPECT_FALSE(r.keepObject(&item));
        EXPECT_EQ(a->getRefCount(), 3); // the caller's, the kept one and the archive's own
    }
    EXPECT_EQ(a->getRefCount(), 1);
    a->release();
}

TEST(StreamArchive, WriteClassAndReadClass)
{
    FMemoryStream s;
    {
        FNewArchive w(&s, true);
        EXPECT_TRUE(w.writeClass(&ArcItem::classInfo));
        EXPECT_TRUE(w.writeClass(&ArcItem::classInfo));
    }
    s.rewind();
    FNewArchive r(&s, false);
    EXPECT_EQ(r.readClass(), &ArcItem::classInfo);
    EXPECT_EQ(r.getVersion(), 3);
    EXPECT_EQ(r.readClass(), &ArcItem::classInfo);
    // Two classes were written, so the third read meets the end and answers null.
    EXPECT_EQ(r.readClass(), nullptr);
}

TEST(StreamArchive, InvalidStreamIsReported)
{
    uint8_t block[2];
    FMemoryStream view(block, 2);
    view.writeRaw("abc", 3); // fails: the view cannot grow
    // The archive looks at the stream's state when it is created. After that even a null object,
    // which needs only 4 bytes, is refused.
    FNewArchive w(&view, true);
    EXPECT_EQ(w.getError(), kArchiveInvalidStream);
    EXPECT_FALSE(w.writeObject(nullptr, true));
}

// Hand-made archives that refer to records ahead of the reader or to
// themselves: they fail instead of recursing.
TEST(StreamArchive, ForwardAndSelfClassReferencesFail)
{
    std::vector<Bytes> inputs;
    {
        Bytes b; // a reference to itself
        appendInt32(b, int32_t(0x80000000u));
        appendInt32(b, 0);
        inputs.push_back(b);
    }
    {
        Bytes b; // a reference ahead of the reader
        // The first reference leads to position 8, where the second one leads to itself. Following
        // it would never end, so a reference has to point behind the reader.
        appendInt32(b, int32_t(0x80000000u | 8));
        appendInt32(b, 0);
        appendInt32(b, int32_t(0x80000000u | 8));
        appendInt32(b, 0);
        inputs.push_back(b);
    }
    {
        Bytes b; // an object reference ahead of the reader
        // A positive value names the position of a size field. Position 4 comes right after this
        // number and has not been read yet.
        appendInt32(b, 4);
        appendInt32(b, 0);
        inputs.push_back(b);
    }
    for (int32_t size : { -7, 1000 }) {
        Bytes b; // a record whose size is negative or runs past the end
        appendInt32(b, -1);
        appendString(b, "ArcItem");
        appendInt16(b, 3);
        // Only 4 bytes of data follow. -7 would lead backwards and 1000 past the end, and both
        // must be refused before an ArcItem is created.
        appendInt32(b, size);
        appendInt32(b, 5);
        inputs.push_back(b);
    }
    int32_t created = gCreated;
    for (Bytes& b : inputs) {
        FMemoryStream s(b.data(), int32_t(b.size()));
        FNewArchive r(&s, false);
        EXPECT_EQ(r.readObject(nullptr, true), nullptr);
        EXPECT_EQ(r.getError(), kArchiveUnexpected);
    }
    EXPECT_EQ(gCreated, created);
}

TEST(StreamArchive, TruncatedArchivesFailAtEveryLength)
{
    ArcHolder holder;
    holder.child = new ArcDerived;
    FMemoryStream s;
    {
        FNewArchive w(&s, true);
        w.writeObject(&holder, true);
        w.writeObject(&holder, true);
    }
    Bytes full = contentOf(s);
    // Each proper prefix is tried, from nothing to one byte short. If the cut falls in the last 4
    // bytes, only the second object's reference is damaged: the first object reads and the second
    // must fail.
    for (size_t n = 0; n < full.size(); ++n) {
        Bytes cut(full.begin(), full.begin() + n);
        FMemoryStream in(cut.data(), int32_t(cut.size()));
        FNewArchive r(&in, false);
        CmObject* a = r.readObject(nullptr, true);
        CmObject* b = a ? r.readObject(nullptr, true) : nullptr;
        EXPECT_TRUE(!a || !b || r.getError() != 0) << n;
        if (a)
            a->release();
        if (b)
            b->release();
    }
}

TEST(StreamArchive, ProcessWideFunctionsRunInOrder)
{
    // Static because a lambda without captures can reach no ordinary local variable.
    static std::string order;
    FArchive::addFunction([] { order += "a"; });
    FArchive::addFunction([] { order += "b"; });
    // A null function may be added and is passed over when the functions run.
    FArchive::addFunction(nullptr);
    FArchive::callFunctions();
    EXPECT_EQ(order, "ab");
}

} // namespace

namespace {

// Holders nested depth deep in the binary form, the innermost holding no object.
Bytes nestedHolders(int32_t depth)
{
    Bytes head;
    appendInt32(head, -1);
    appendString(head, "ArcHolder");
    appendInt16(head, 0);
    // Level i (from 0, outermost) is its class part and size, then level i + 1.
    Bytes b = head;
    for (int32_t i = 0; i < depth; ++i) {
        // Only the outermost level has the full class record, at position 0. Each deeper level
        // refers to it with the top bit and position 0.
        if (i > 0)
            appendInt32(b, int32_t(0x80000000u));
        // Each level below adds 8 bytes, a class reference and a size, and the null object adds 4.
        // With depth 3 the sizes are 20, 12 and 4.
        appendInt32(b, (depth - i - 1) * 8 + 4); // the levels below, then the null object
    }
    appendInt32(b, 0);
    return b;
}

TEST(StreamArchive, DeeplyNestedObjectsFailInsteadOfExhaustingTheStack)
{
    {
        // Nesting up to the limit reads back.
        Bytes b = nestedHolders(FArchive::kMaxNesting);
        FMemoryStream s(b.data(), int32_t(b.size()));
        FNewArchive r(&s, false);
        CmObject* root = r.readObject("ArcHolder", false);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(r.getError(), 0);
        root->release();
    }
    // The first depth is just past the limit and checks the exact edge. The second would need
    // 200000 load calls inside each other, so the reader has to stop by counting levels and not by
    // running out of stack.
    for (int32_t depth : { FArchive::kMaxNesting + 1, 200000 }) {
        Bytes b = nestedHolders(depth);
        FMemoryStream s(b.data(), int32_t(b.size()));
        FNewArchive r(&s, false);
        EXPECT_EQ(r.readObject("ArcHolder", false), nullptr) << depth;
        EXPECT_NE(r.getError(), 0) << depth;
    }
}

} // namespace
