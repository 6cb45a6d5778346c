// Object records that name themselves, as a crafted settings file may hold
// them: making the objects must neither make one twice nor read attributes
// that were already let go.
#include "framework/base/cmarray.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fattrlist.h"
#include "framework/xml/fxmlobject.h"
#include "framework/xml/fuzz/fuzzwalk.h"
#include "framework/xml/fxmlarchive.h"
#include "framework/xml/fsettings.h"

#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <string>

namespace {

struct SelfReferenceCase
{
    const char* name;
    const char* members; // inside <Root>
    int32_t firstCount;  // elements of the array "a" once made
};

class XmlSelfReference : public ::testing::TestWithParam<SelfReferenceCase>
{
};

TEST_P(XmlSelfReference, ObjectsThatHoldThemselvesAreMadeOnce)
{
    std::string text = std::string("<Root>\r") + GetParam().members + "</Root>\r";
    auto* stream = new FMemoryStream;
    stream->writeRaw(text.data(), int64_t(text.size()));
    stream->rewind();
    auto* list = new FAttributes;
    {
        FXmlArchive archive(stream, false);
        ASSERT_TRUE(archive.read("Root", *list));
    }
    CmObject* a = list->takeObject("a");
    ASSERT_NE(a, nullptr);
    auto* array = cmCast<CmArray>(a);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->getCount(), GetParam().firstCount);
    for (int32_t i = 0; i < array->getCount(); ++i)
        EXPECT_NE(array->at(i), a) << "an object under construction is never handed out";
    a->release();
    releaseRecords(list);
    list->decRef();
    stream->decRef();
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, XmlSelfReference,
    ::testing::Values(
        SelfReferenceCase { "HoldsItself",
                            "   <obj class=\"CmArray\" name=\"a\" ID=\"1\">\r"
                            "      <int name=\"ownership\" value=\"1\"/>\r"
                            "      <list name=\"obj\" type=\"obj\">\r"
                            "         <item value=\"1\"/>\r"
                            "      </list>\r"
                            "   </obj>\r",
                            0 },
        SelfReferenceCase { "HoldsItselfTwiceBesideAnother",
                            "   <obj class=\"CmArray\" name=\"a\" ID=\"1\">\r"
                            "      <int name=\"ownership\" value=\"1\"/>\r"
                            "      <list name=\"obj\" type=\"obj\">\r"
                            "         <item value=\"1\"/>\r"
                            "         <obj class=\"CmArray\" ID=\"2\"/>\r"
                            "         <item value=\"1\"/>\r"
                            "      </list>\r"
                            "   </obj>\r",
                            0 }, // a container's load stops at the element it cannot have
        SelfReferenceCase { "TwoHoldEachOther",
                            "   <obj class=\"CmArray\" name=\"a\" ID=\"1\">\r"
                            "      <int name=\"ownership\" value=\"1\"/>\r"
                            "      <list name=\"obj\" type=\"obj\">\r"
                            "         <obj class=\"CmArray\" ID=\"2\">\r"
                            "            <int name=\"ownership\" value=\"1\"/>\r"
                            "            <list name=\"obj\" type=\"obj\">\r"
                            "               <item value=\"1\"/>\r"
                            "            </list>\r"
                            "         </obj>\r"
                            "      </list>\r"
                            "   </obj>\r",
                            1 }),
    [](const ::testing::TestParamInfo<SelfReferenceCase>& i) { return std::string(i.param.name); });

} // namespace

namespace {

// A definition that no member names and that names itself through its own
// lists once stayed alive in a cycle of counted records after every list was
// let go (the leak check at exit of the test program shows it).
TEST(XmlSelfReferenceUnreachable, DefinitionsNoMemberReachesAreFreedWithTheRead)
{
    const std::string text = "<Root>\r"
                              "   <int name=\"kept\" value=\"1\"/>\r"
                              "   <obj class=\"CmArray\" ID=\"1\">\r"
                              "      <list name=\"obj\" type=\"obj\">\r"
                              "         <item value=\"1\"/>\r"
                              "      </list>\r"
                              "      <member name=\"n\">\r"
                              "         <list name=\"o\" type=\"obj\">\r"
                              "            <item value=\"1\"/>\r"
                              "         </list>\r"
                              "      </member>\r"
                              "   </obj>\r"
                              "   <list name=\"refs\" type=\"obj\">\r"
                              "      <item value=\"2\"/>\r"
                              "   </list>\r"
                              "   <obj class=\"CmArray\" ID=\"2\">\r"
                              "      <int name=\"ownership\" value=\"1\"/>\r"
                              "   </obj>\r"
                              "</Root>\r";
    auto* stream = new FMemoryStream;
    stream->writeRaw(text.data(), int64_t(text.size()));
    stream->rewind();
    auto* list = new FAttributes;
    {
        FXmlArchive archive(stream, false);
        ASSERT_TRUE(archive.read("Root", *list));
    }
    EXPECT_EQ(list->getInt64("kept"), 1);
    // A deferred definition that a member refers to is still there.
    FObjectList* refs = cmCast<FObjectList>(list->takeObject("refs"));
    if (refs) {
        ASSERT_EQ(refs->getCount(), 1);
        auto* reference = cmCast<FXmlObject>(refs->at(0));
        ASSERT_NE(reference, nullptr);
        EXPECT_NE(reference->getObject(), nullptr);
        refs->release();
    }
    releaseRecords(list);
    list->decRef();
    stream->decRef();
}

} // namespace

namespace {

// Reads the members and answers the list; the instance stored as "p" -> "c" is
// handed out with a reference of the caller's own.
FAttributes* readRingDocument(const char* members, FXmlInstance*& inner)
{
    std::string text = std::string("<Root>\r") + members + "</Root>\r";
    auto* stream = new FMemoryStream;
    stream->writeRaw(text.data(), int64_t(text.size()));
    stream->rewind();
    auto* list = new FAttributes;
    bool ok;
    {
        FXmlArchive archive(stream, false);
        ok = archive.read("Root", *list);
    }
    stream->decRef();
    inner = nullptr;
    auto* outer = ok ? cmCast<FXmlInstance>(list->getMember(list->indexOf("p"))->getObject()) : nullptr;
    if (outer && outer->getAttributes()) {
        FAttributes* content = outer->getAttributes();
        int32_t at = content->indexOf("c");
        if (at >= 0)
            inner = cmCast<FXmlInstance>(content->getMember(at)->getObject());
    }
    if (inner)
        inner->incRef();
    return list;
}

struct RingCase
{
    const char* name;
    const char* members;
};

class XmlRecordRing : public ::testing::TestWithParam<RingCase>
{
};

// A definition that names itself, inside a definition that is then made (or
// fails to be made): when the outer one lets go of its attributes, the ring
// below goes with them.
TEST_P(XmlRecordRing, LettingGoOfTheAttributesFreesRingsBelow)
{
    FXmlInstance* inner = nullptr;
    FAttributes* list = readRingDocument(GetParam().members, inner);
    ASSERT_NE(inner, nullptr);
    EXPECT_GE(inner->getRefCount(), 3); // the member, the ring and this test
    inner->decRef();
    if (CmObject* made = list->takeObject("p"))
        made->release();
    releaseRecords(list);
    list->decRef();
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, XmlRecordRing,
    ::testing::Values(
        RingCase { "UnknownClasses",
                   "   <obj class=\"NoSuchClass\" name=\"p\" ID=\"1\">\r"
                   "      <obj class=\"NoSuchClassEither\" name=\"c\" ID=\"2\">\r"
                   "         <list name=\"r\" type=\"obj\">\r"
                   "            <item value=\"2\"/>\r"
                   "         </list>\r"
                   "      </obj>\r"
                   "   </obj>\r" },
        RingCase { "MadeButNeverAskedForTheMember",
                   "   <obj class=\"CmArray\" name=\"p\" ID=\"1\">\r"
                   "      <int name=\"ownership\" value=\"1\"/>\r"
                   "      <obj class=\"CmArray\" name=\"c\" ID=\"2\">\r"
                   "         <list name=\"obj\" type=\"obj\">\r"
                   "            <item value=\"2\"/>\r"
                   "         </list>\r"
                   "      </obj>\r"
                   "   </obj>\r" }),
    [](const ::testing::TestParamInfo<RingCase>& info) { return std::string(info.param.name); });

// A record that something outside the dropped tree still holds keeps its
// references: only rings that nothing else reaches are cut.
TEST(XmlRecordRing, ARecordHeldElsewhereKeepsItsReferences)
{
    FXmlInstance* inner = nullptr;
    FAttributes* list = readRingDocument("   <obj class=\"NoSuchClass\" name=\"p\" ID=\"1\">\r"
                                         "      <obj class=\"NoSuchClassEither\" name=\"c\" ID=\"2\">\r"
                                         "         <list name=\"r\" type=\"obj\">\r"
                                         "            <item value=\"2\"/>\r"
                                         "         </list>\r"
                                         "      </obj>\r"
                                         "   </obj>\r",
        inner);
    ASSERT_NE(inner, nullptr);
    FAttributes* attributes = inner->getAttributes();
    ASSERT_NE(attributes, nullptr);
    attributes->incRef(); // someone outside holds the inner record's attributes
    EXPECT_EQ(list->takeObject("p"), nullptr);
    auto* ring = cmCast<FObjectList>(attributes->getMember(attributes->indexOf("r"))->getObject());
    ASSERT_NE(ring, nullptr);
    auto* reference = cmCast<FXmlReference>(ring->at(0));
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->getTarget(), inner);
    reference->resolve(nullptr);
    attributes->decRef();
    inner->decRef();
    releaseRecords(list);
    list->decRef();
}

} // namespace

namespace {

// Takes nothing from the list and makes nothing; it keeps a reference of its
// own to the data stored in the content of the definition "stray". That data
// is no record: holding it keeps no ring alive, and it is let go with the
// content that owns it.
class XmlStrayKeeper : public CmObject
{
public:
    bool loadAttributes(FAttributes& list) override
    {
        int32_t at = list.indexOf("stray");
        auto* stray = at >= 0 ? cmCast<FXmlInstance>(list.getMember(at)->getObject()) : nullptr;
        FAttributes* content = stray ? stray->getAttributes() : nullptr;
        int32_t b = content ? content->indexOf("b") : -1;
        data = b >= 0 ? content->getMember(b)->getObject() : nullptr;
        if (data)
            data->incRef();
        return true;
    }
    CmObject* data = nullptr;
};

struct StrayCase
{
    const char* name;
    const char* members; // inside <Root>
};

class XmlStrayRing : public ::testing::TestWithParam<StrayCase>
{
};

// A definition a member names but no load makes, whose content names it:
// each read of such a settings text once left the ring behind.
TEST_P(XmlStrayRing, ASettingsReadLetsGoOfRingsTheLoadLeftUnmade)
{
    std::string text = std::string("<Root>\r") + GetParam().members + "</Root>\r";
    auto* stream = new FMemoryStream;
    stream->writeRaw(text.data(), int64_t(text.size()));
    stream->rewind();
    auto* keeper = new XmlStrayKeeper;
    EXPECT_TRUE(readSettingsStream(stream, "Root", keeper));
    ASSERT_NE(keeper->data, nullptr);
    // Only the keeper holds the data now: the content went with the read.
    EXPECT_EQ(keeper->data->getRefCount(), 1);
    keeper->data->decRef();
    keeper->decRef();
    stream->decRef();
}

// The same in a root's content, let go with the archive that read it.
TEST_P(XmlStrayRing, AnArchiveLetsGoOfRingsInItsRoots)
{
    std::string text = std::string("<Root>\r<rootObjects>\r<root name=\"r\">\r") + GetParam().members
        + "</root>\r</rootObjects>\r</Root>\r";
    auto* stream = new FMemoryStream;
    stream->writeRaw(text.data(), int64_t(text.size()));
    stream->rewind();
    auto* keeper = new XmlStrayKeeper;
    {
        FXmlArchive archive(stream, false);
        ASSERT_TRUE(archive.readRootObjects("Root"));
        EXPECT_TRUE(archive.loadRootAttributes("r", keeper));
    }
    ASSERT_NE(keeper->data, nullptr);
    EXPECT_EQ(keeper->data->getRefCount(), 1);
    keeper->data->decRef();
    keeper->decRef();
    stream->decRef();
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, XmlStrayRing,
    ::testing::Values(
        StrayCase { "NamesItself",
                    "   <obj class=\"NoSuchClass\" name=\"stray\" ID=\"1\">\r"
                    "      <bin name=\"b\">00</bin>\r"
                    "      <obj name=\"self\" ID=\"1\"/>\r"
                    "   </obj>\r" },
        StrayCase { "NamesItselfInAList",
                    "   <obj class=\"CmArray\" name=\"stray\" ID=\"1\">\r"
                    "      <bin name=\"b\">00</bin>\r"
                    "      <list name=\"obj\" type=\"obj\">\r"
                    "         <item value=\"1\"/>\r"
                    "      </list>\r"
                    "   </obj>\r" },
        StrayCase { "ThroughAnother",
                    "   <obj class=\"NoSuchClass\" name=\"stray\" ID=\"1\">\r"
                    "      <bin name=\"b\">00</bin>\r"
                    "      <obj class=\"NoSuchClass\" name=\"other\" ID=\"2\">\r"
                    "         <obj name=\"back\" ID=\"1\"/>\r"
                    "      </obj>\r"
                    "   </obj>\r" },
        StrayCase { "NothingNamesIt",
                    "   <obj class=\"NoSuchClass\" name=\"stray\" ID=\"1\">\r"
                    "      <bin name=\"b\">00</bin>\r"
                    "   </obj>\r" }),
    [](const ::testing::TestParamInfo<StrayCase>& info) { return std::string(info.param.name); });

} // namespace
