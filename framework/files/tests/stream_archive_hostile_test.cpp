// Object archives under inputs a hostile writer or a careless caller makes:
// objects dropped by their readers and named again later, structures nested
// deeper than a reader accepts.
#include "framework/base/cmobject.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fsimplearchive.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class HostileValue : public CmObject
{
    CM_DECLARE_CLASS(HostileValue, CmObject)
public:
    HostileValue() = default;
    explicit HostileValue(int32_t v)
        : value(v)
    {
    }
    bool store(FArchive& archive) const override { return archive.getStream()->writeInt32(value); }
    bool load(FArchive& archive) override { return archive.getStream()->readInt32(value); }
    int32_t value = 0;
};
CM_IMPLEMENT_CLASS(HostileValue, CmObject)

// Reads a child shared and lets it go, as a container does with an element it
// refuses; answers what it is told, as a load that fails after its children.
class HostileDropper : public CmObject
{
    CM_DECLARE_CLASS(HostileDropper, CmObject)
public:
    HostileDropper() = default;
    bool store(FArchive& archive) const override
    {
        return archive.getStream()->writeInt32(succeed ? 1 : 0) && archive.writeObject(child, true);
    }
    bool load(FArchive& archive) override
    {
        int32_t ok = 0;
        if (!archive.getStream()->readInt32(ok))
            return false;
        if (CmObject* o = archive.readObject(nullptr, true))
            o->release();
        return ok != 0;
    }
    const CmObject* child = nullptr;
    bool succeed = true;
};
CM_IMPLEMENT_CLASS(HostileDropper, CmObject)

// A link of a chain written unshared; a link may hold itself.
class HostileLink : public CmObject
{
    CM_DECLARE_CLASS(HostileLink, CmObject)
public:
    HostileLink() = default;
    // A copy holds nothing: clones are not used here.
    HostileLink(const HostileLink& other)
        : CmObject(other)
    {
    }
    ~HostileLink() override
    {
        if (next && next != this)
            next->release();
    }
    bool store(FArchive& archive) const override { return archive.writeObject(next, false); }
    bool load(FArchive& archive) override
    {
        next = static_cast<HostileLink*>(archive.readObject("HostileLink", false));
        return archive.getError() == 0;
    }
    HostileLink* next = nullptr;
};
CM_IMPLEMENT_CLASS(HostileLink, CmObject)

// Holds what it reads shared until it goes; counts the holders alive.
class HostileHolder : public CmObject
{
    CM_DECLARE_CLASS(HostileHolder, CmObject)
public:
    HostileHolder() { ++alive; }
    HostileHolder(const HostileHolder& other)
        : CmObject(other)
    {
        ++alive;
    }
    ~HostileHolder() override
    {
        --alive;
        if (held && held != this)
            held->release();
    }
    bool store(FArchive& archive) const override { return archive.writeObject(held, true); }
    bool load(FArchive& archive) override
    {
        held = archive.readObject(nullptr, true);
        return archive.getError() == 0;
    }
    CmObject* held = nullptr;
    static int alive;
};
CM_IMPLEMENT_CLASS(HostileHolder, CmObject)
int HostileHolder::alive = 0;

std::unique_ptr<FArchive> makeArchive(bool simple, FStream* stream, bool writing)
{
    if (simple)
        return std::make_unique<FSimpleArchive>(stream, writing);
    return std::make_unique<FNewArchive>(stream, writing);
}

struct DropCase
{
    const char* name;
    bool simple;
    bool dropperLoads; // false: the dropper's load fails after reading its child
};

class ArchiveDroppedObject : public ::testing::TestWithParam<DropCase>
{
};

// The dropper reads the value shared and drops it; the value is then named
// again by a back-reference, which must still give a live object.
TEST_P(ArchiveDroppedObject, BackReferenceToADroppedObjectGivesALiveObject)
{
    const DropCase& c = GetParam();
    HostileValue value(4242);
    HostileDropper dropper;
    dropper.child = &value;
    dropper.succeed = c.dropperLoads;
    FMemoryStream stream;
    {
        auto writer = makeArchive(c.simple, &stream, true);
        ASSERT_TRUE(writer->writeObject(&dropper, true));
        ASSERT_TRUE(writer->writeObject(&value, true));
        ASSERT_EQ(writer->getError(), 0);
    }
    stream.rewind();
    auto reader = makeArchive(c.simple, &stream, false);
    CmObject* first = reader->readObject(nullptr, true);
    if (c.dropperLoads) {
        ASSERT_NE(first, nullptr);
        first->release();
    } else {
        // A caller that carries on past a failed object, as attribute sets do.
        ASSERT_EQ(first, nullptr);
        ASSERT_EQ(reader->getError(), kArchiveLoadFailed);
        reader->setError(0);
    }
    CmObject* again = reader->readObject("HostileValue", true);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(static_cast<HostileValue*>(again)->value, 4242);
    reader.reset();
    // The caller's reference outlives the archive.
    EXPECT_EQ(static_cast<HostileValue*>(again)->value, 4242);
    again->release();
}

INSTANTIATE_TEST_SUITE_P(Kinds, ArchiveDroppedObject,
                         ::testing::Values(DropCase { "NewAfterLoad", false, true },
                                           DropCase { "NewAfterFailedLoad", false, false },
                                           DropCase { "SimpleAfterLoad", true, true },
                                           DropCase { "SimpleAfterFailedLoad", true, false }),
                         [](const ::testing::TestParamInfo<DropCase>& i) { return std::string(i.param.name); });

class ArchiveRing : public ::testing::TestWithParam<bool>
{
};

// A holder that holds itself, and two that hold each other, written shared:
// the back-reference names an object whose load is still running. Reading
// it would make a ring of references that outlives every reader; the read
// fails instead and every holder goes.
TEST_P(ArchiveRing, ABackReferenceToAnObjectStillLoadingFailsAndLeavesNothingAlive)
{
    for (int holders : { 1, 2 }) {
        SCOPED_TRACE(holders);
        FMemoryStream stream;
        {
            HostileHolder first;
            HostileHolder second;
            first.held = holders == 1 ? static_cast<CmObject*>(&first) : &second;
            second.held = &first;
            auto writer = makeArchive(GetParam(), &stream, true);
            EXPECT_TRUE(writer->writeObject(&first, true));
            first.held = nullptr;
            second.held = nullptr;
        }
        ASSERT_EQ(HostileHolder::alive, 0);
        stream.rewind();
        {
            auto reader = makeArchive(GetParam(), &stream, false);
            CmObject* back = reader->readObject("HostileHolder", true);
            EXPECT_EQ(back, nullptr);
            EXPECT_NE(reader->getError(), kArchiveNoError);
            if (back)
                back->release();
        }
        EXPECT_EQ(HostileHolder::alive, 0);
    }
}

// A back-reference to an object whose load has ended still resolves.
TEST_P(ArchiveRing, ABackReferenceToAFinishedObjectResolves)
{
    HostileValue value(7);
    HostileHolder first;
    HostileHolder second;
    first.held = &value;
    second.held = &value;
    FMemoryStream stream;
    {
        auto writer = makeArchive(GetParam(), &stream, true);
        EXPECT_TRUE(writer->writeObject(&first, true));
        EXPECT_TRUE(writer->writeObject(&second, true));
    }
    first.held = nullptr;
    second.held = nullptr;
    stream.rewind();
    auto reader = makeArchive(GetParam(), &stream, false);
    auto* a = static_cast<HostileHolder*>(reader->readObject("HostileHolder", true));
    auto* b = static_cast<HostileHolder*>(reader->readObject("HostileHolder", true));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->held, b->held);
    ASSERT_NE(a->held, nullptr);
    EXPECT_EQ(static_cast<HostileValue*>(a->held)->value, 7);
    a->release();
    b->release();
}

INSTANTIATE_TEST_SUITE_P(Kinds, ArchiveRing, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Simple" : "New"; });

class ArchiveWriterNesting : public ::testing::TestWithParam<bool>
{
};

// A chain exactly as deep as a reader accepts is written and read back; one
// link more fails the store with an error rather than writing what no reader
// takes.
TEST_P(ArchiveWriterNesting, ChainsDeeperThanAReaderAcceptsFailTheStore)
{
    const bool simple = GetParam();
    for (int32_t depth : { FArchive::kMaxNesting, FArchive::kMaxNesting + 1 }) {
        SCOPED_TRACE(depth);
        auto* head = new HostileLink;
        HostileLink* tail = head;
        for (int32_t i = 1; i < depth; ++i) {
            tail->next = new HostileLink;
            tail = tail->next;
        }
        FMemoryStream stream;
        bool written = false;
        int32_t error = 0;
        {
            auto writer = makeArchive(simple, &stream, true);
            written = writer->writeObject(head, false);
            error = writer->getError();
        }
        head->release();
        if (depth > FArchive::kMaxNesting) {
            EXPECT_FALSE(written);
            EXPECT_EQ(error, kArchiveUnexpected);
            continue;
        }
        ASSERT_TRUE(written);
        stream.rewind();
        auto reader = makeArchive(simple, &stream, false);
        CmObject* back = reader->readObject("HostileLink", false);
        ASSERT_NE(back, nullptr);
        int32_t links = 0;
        for (auto* l = static_cast<HostileLink*>(back); l; l = l->next)
            ++links;
        EXPECT_EQ(links, depth);
        back->release();
    }
}

// A link that holds itself, written unshared, would recurse for ever.
TEST_P(ArchiveWriterNesting, ObjectHoldingItselfFailsTheStoreInsteadOfOverflowing)
{
    HostileLink loop;
    loop.next = &loop;
    FMemoryStream stream;
    auto writer = makeArchive(GetParam(), &stream, true);
    EXPECT_FALSE(writer->writeObject(&loop, false));
    EXPECT_EQ(writer->getError(), kArchiveUnexpected);
    // The error stays: nothing more is written.
    HostileValue v(1);
    int64_t size = stream.getSize();
    EXPECT_FALSE(writer->writeObject(&v, false));
    EXPECT_EQ(stream.getSize(), size);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ArchiveWriterNesting, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Simple" : "New"; });

} // namespace
