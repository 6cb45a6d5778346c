#include "framework/core/fstartup.h"
#include "framework/files/fcompressionstream.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fresourcearchive.h"
#include "framework/files/fvfilesystem.h"
#include "framework/files/tests/archive_test_support.h"
#include "platform/sys/byteorder.h"

#include <gtest/gtest.h>

#include <random>
#include <zlib.h>

using platform::sys::fourCharCode;

namespace {

using Bytes = std::vector<uint8_t>;

class ResourceArchive : public ArchiveTest
{
protected:
    // An archive over the bytes, opened; null when it does not open.
    FResourceArchive* openBytes(const Bytes& bytes, const char* name = "a.krf")
    {
        writeFile(name, asString(bytes));
        FNPath p = path(name);
        auto* archive = new FResourceArchive(&p);
        if (!archive->open()) {
            archive->release();
            return nullptr;
        }
        return archive;
    }

    bool opens(const Bytes& bytes)
    {
        FResourceArchive* a = openBytes(bytes);
        if (a)
            a->release();
        return a != nullptr;
    }
};

// "hello" and "world!" as data, a folder "sub" holding b.txt, then c.txt.
ResourceBytes sampleVersion1()
{
    ResourceBytes r;
    r.text("hello").text("world!");
    size_t dirStart = r.size();
    r.entry(2, 25, 5, "a.txt").entry(1, 0, 0, "sub").entry(2, 30, 6, "b.txt").entry(1, 0, 0, "..");
    r.entry(2, 25, 5, "c.txt");
    r.footer("", int32_t(r.size() - dirStart), 5, 16, "KRFF");
    return r;
}

Bytes zlibBytes(const Bytes& data)
{
    uLongf n = compressBound(uLong(data.size()));
    Bytes z(n);
    compress2(z.data(), &n, data.data(), uLong(data.size()), 6);
    z.resize(n);
    return z;
}

TEST_F(ResourceArchive, TheSmallestEmptyArchiveOpens)
{
    ResourceBytes r;
    r.footer("", 0, 0, 16, "KRFF");
    ASSERT_EQ(r.size(), 41u);
    FResourceArchive* a = openBytes(r.bytes);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getVersion(), 1);
    EXPECT_EQ(a->countFiles(a->getRoot(), true, true, nullptr), 0);
    EXPECT_EQ(a->getEngine(), nullptr);
    a->release();
}

TEST_F(ResourceArchive, TheHeaderLineMustMatchByteForByte)
{
    using namespace std::string_literals;
    for (const std::string& header : { "Korvelund Resource File\n"s, "Korvelund Resource File\0\n"s,
                                       "korvelund Resource File\r\n"s, "Korvelund Resource File"s }) {
        ResourceBytes r(false);
        r.text(header);
        r.footer("", 0, 0, 16, "KRFF");
        EXPECT_FALSE(opens(r.bytes)) << header;
    }
}

TEST_F(ResourceArchive, AFolderListEndsAtItsEndMarker)
{
    FResourceArchive* a = openBytes(sampleVersion1().bytes);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(listFolder(*a, "/"), (std::vector<std::string> { "a.txt", "sub/", "c.txt" }));
    EXPECT_EQ(listFolder(*a, "/sub"), (std::vector<std::string> { "b.txt" }));
    EXPECT_EQ(readEntry(*a, "/SUB/B.TXT"), "world!");
    EXPECT_EQ(readEntry(*a, "/c.txt"), "hello");
    a->release();
}

TEST_F(ResourceArchive, AnEndMarkerAtTheRootEndsTheReading)
{
    ResourceBytes r;
    r.text("hello");
    r.entry(2, 25, 5, "a").entry(1, 0, 0, "..").entry(2, 25, 5, "b");
    r.footer("", int32_t(r.size() - 30), 3, 16, "KRFF");
    FResourceArchive* a = openBytes(r.bytes);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(listFolder(*a, "/"), (std::vector<std::string> { "a" }));
    a->release();
}

TEST_F(ResourceArchive, VersionThreeHoldsSixtyFourBitFields)
{
    ResourceBytes r;
    r.text("abc");
    r.entry64(2, 25, 3, "x").entry64(1, 0, 0, "f").entry64(2, 25, 3, "y").entry64(1, 0, 0, "..");
    std::string zeros(32, '\0');
    r.footer(zeros, int32_t(r.size() - 28), 4, 48, "KRF3");
    FResourceArchive* a = openBytes(r.bytes);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getVersion(), 3);
    EXPECT_EQ(a->getEngine(), nullptr);
    EXPECT_EQ(readEntry(*a, "/f/y"), "abc");
    a->release();
}

TEST_F(ResourceArchive, TheFooterSizeFieldPlacesTheDirectory)
{
    // A version 2 footer whose size field says 16: the directory is looked
    // for 32 bytes later, where the engine id lies.
    ResourceBytes r;
    r.text("hello");
    r.entry(2, 25, 5, "a");
    int32_t dir = int32_t(r.size() - 30);
    std::string zeros(32, '\0');
    ResourceBytes right = r;
    right.footer(zeros, dir, 1, 48, "KRF2");
    FResourceArchive* a = openBytes(right.bytes);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(readEntry(*a, "/a"), "hello");
    a->release();
    ResourceBytes wrong = r;
    wrong.footer(zeros, dir, 1, 16, "KRF2");
    a = openBytes(wrong.bytes);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(readEntry(*a, "/a"), "<none>");
    a->release();
}

TEST_F(ResourceArchive, CraftedArchivesFailCleanly)
{
    struct Case
    {
        const char* what;
        ResourceBytes bytes;
    };
    std::vector<Case> cases;
    auto base = [] {
        ResourceBytes r;
        r.text("hello");
        return r;
    };
    {
        ResourceBytes r = base();
        r.entry(2, 25, 5, "a");
        r.footer("", 15, 1000000000, 16, "KRFF");
        cases.push_back({ "huge count", r });
    }
    {
        ResourceBytes r = base();
        r.entry(2, 25, 5, "a");
        r.footer("", 100000, 1, 16, "KRFF");
        cases.push_back({ "directory larger than the file", r });
    }
    {
        ResourceBytes r = base();
        r.entry(2, 25, 5, "a");
        r.footer("", -15, 1, 16, "KRFF");
        cases.push_back({ "negative directory size", r });
    }
    {
        ResourceBytes r = base();
        r.i32(2).i32(25).i32(5).text("abc"); // the name has no zero
        r.footer("", 15, 1, 16, "KRFF");
        cases.push_back({ "name cut off", r });
    }
    {
        ResourceBytes r = base();
        r.entry(2, 25, 5, "a");
        r.footer("", 14, 2, 16, "KRFF");
        cases.push_back({ "count beyond the entries", r });
    }
    {
        ResourceBytes r = base();
        r.entry(2, 25, 500, "a");
        r.footer("", 14, 1, 16, "KRFF");
        cases.push_back({ "data beyond the directory", r });
    }
    {
        ResourceBytes r = base();
        r.entry(6, 25, 5, "a", 2000000000);
        r.footer("", 18, 1, 16, "KRFF");
        cases.push_back({ "content larger than the data could be", r });
    }
    {
        ResourceBytes r = base();
        r.entry(2, 25, 5, std::string(300, 'n'));
        r.footer("", int32_t(r.size() - 30), 1, 16, "KRFF");
        cases.push_back({ "name over 255 bytes", r });
    }
    {
        ResourceBytes r = base();
        int32_t n = FResourceArchive::kMaxNesting + 5;
        for (int32_t i = 0; i < n; ++i)
            r.entry(1, 0, 0, "d");
        r.footer("", int32_t(r.size() - 30), n, 16, "KRFF");
        cases.push_back({ "folders nested too deep", r });
    }
    {
        ResourceBytes r = base();
        r.footer("", 0, 0, 16, "KRFX");
        cases.push_back({ "unknown tag", r });
    }
    {
        ResourceBytes r;
        r.text("Korvelund Resource File\r\n").text("KRFF");
        cases.push_back({ "footer cut short", r });
    }
    for (const Case& c : cases)
        EXPECT_FALSE(opens(c.bytes.bytes)) << c.what;
}

TEST_F(ResourceArchive, AnEngineThatCannotBeMadeIsReportedOnce)
{
    std::string unknown = "0123456789ABCDEF0123456789ABCDEF";
    ResourceBytes r;
    r.footer(unknown, 0, 0, 48, "KRF2");
    auto alerts = [] {
        std::vector<std::string> texts;
        for (const auto& a : platform::dialogs::script::asked())
            if (a.what == platform::dialogs::script::Asked::What::Alert)
                texts.push_back(a.alert.message);
        return texts;
    };
    EXPECT_FALSE(opens(r.bytes));
    EXPECT_EQ(alerts(), (std::vector<std::string> { "Resource File Error: Compression not supported!" }));
    FResourceArchive::setReportErrors(false);
    EXPECT_FALSE(opens(r.bytes));
    EXPECT_EQ(alerts().size(), 1u);

    // The zlib engine's id is known.
    ResourceBytes z;
    z.footer("443752F15680439CAC5CB48A13A8D6DE", 0, 0, 48, "KRF2");
    FResourceArchive* a = openBytes(z.bytes);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(FCompressionStream::isEngineClass(a->getEngine(), PZlibEngine::kClassId));
    a->release();
}

TEST_F(ResourceArchive, CompressedEntriesReadThroughTheEngine)
{
    Bytes content(30000, 'q');
    Bytes z = zlibBytes(content);
    ResourceBytes r;
    r.raw(z);
    // Version 1 names no engine: the first one offered reads it.
    r.entry(6, 25, int32_t(z.size()), "big", int32_t(content.size()));
    r.footer("", int32_t(r.size() - 25 - z.size()), 1, 16, "KRFF");
    FResourceArchive* a = openBytes(r.bytes);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(readEntry(*a, "/big"), asString(content));
    FPath p("/big", FPath::kFile);
    EXPECT_EQ(a->getSize(&p), int64_t(z.size()));
    FStream* s = a->openRead(&p, FFileArchive::kReadMode);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(a->getStreamSize(s), int64_t(content.size()));
    a->closeStream(s);
    a->release();
}

TEST_F(ResourceArchive, OpeningACompressedEntryForWritingCopiesItsContentToTheCache)
{
    Bytes content(5000, 'w');
    Bytes z = zlibBytes(content);
    ResourceBytes r;
    r.raw(z);
    r.entry(6, 25, int32_t(z.size()), "e", int32_t(content.size()));
    r.footer("", int32_t(r.size() - 25 - z.size()), 1, 16, "KRFF");
    FResourceArchive* a = openBytes(r.bytes);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(readEntry(*a, "/e", FFileArchive::kReadMode | kFileOpenWrite), asString(content));
    FPath p("/e", FPath::kFile);
    FFileArchiveNode* node = a->findNode(&p);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isLocal());
    FNPath* local = a->getLocalPath(&p, node);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(gFileSystem->getSize(local), 5000);
    local->release();
    a->release();
}

TEST_F(ResourceArchive, AnArchiveOverAStreamReadsLikeOneFromAFile)
{
    Bytes bytes = sampleVersion1().bytes;
    auto* memory = new FMemoryStream(bytes.data(), int32_t(bytes.size()));
    memory->setByteSwap(1);
    auto* a = new FResourceArchive(static_cast<FStream*>(memory));
    memory->release();
    ASSERT_TRUE(a->open());
    EXPECT_FALSE(a->hasPath());
    EXPECT_EQ(readEntry(*a, "/sub/b.txt"), "world!");
    a->release();
}

TEST_F(ResourceArchive, TheFileTypeIsDetectedByItsHeader)
{
    FResourceArchive::registerResourceFileType();
    FFileType* type = FResourceArchive::getResourceFileType();
    EXPECT_STREQ(type->getName(), "Korvelund Resource File");
    EXPECT_EQ(type->getMacType(), fourCharCode("KRFF"));
    EXPECT_STREQ(type->getExtension(), "krf");
    const char* header = "Korvelund Resource File\r\nmore";
    EXPECT_EQ(FResourceArchive::isResourceFile(reinterpret_cast<const uint8_t*>(header), 29), type);
    EXPECT_EQ(FResourceArchive::isResourceFile(reinterpret_cast<const uint8_t*>(header), 24), nullptr);
    EXPECT_EQ(FFileType::findByExtension("krf"), type);

    writeFile("good.krf", asString(sampleVersion1().bytes));
    writeFile("bad.krf", "not an archive");
    FNPath good = path("good.krf");
    FNPath bad = path("bad.krf");
    FFileArchive* opened = FResourceArchive::openArchive(&good);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isKindOf("FFileSystem"));
    opened->release();
    EXPECT_EQ(FResourceArchive::openArchive(&bad), nullptr);
}

TEST_F(ResourceArchive, StartUpRegistersTheEngineTheFileTypeAndTheOpener)
{
    delete registry;
    registry = new FComponentRegistry;
    EXPECT_EQ(registry->countDescriptions(kCompressionEngineCategory), 0);
    runPreInitializers();
    FComponentDescription* d = registry->findDescription(kCompressionEngineCategory, "Zlib Compressor");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getClassId(), PZlibEngine::kClassId);
    EXPECT_EQ(d->getCardinality(), 0x7FFFFFFF);
    CmObject* engine = registry->createComponentOfClass("FCompressionEngine", nullptr, PZlibEngine::kClassId);
    ASSERT_NE(engine, nullptr);
    engine->release();
    EXPECT_EQ(FFileType::findByExtension("krf"), FResourceArchive::getResourceFileType());

    // An archive file can be entered like a folder.
    writeFile("skin.krf", asString(sampleVersion1().bytes));
    FNPath archivePath = path("skin.krf");
    auto* mounted = new FVFileSystem(&archivePath, true);
    ASSERT_TRUE(mounted->isMounted());
    FPath inner("/sub/b.txt", FPath::kFile);
    FStream* s = mounted->openRead(&inner, FFileArchive::kReadMode);
    ASSERT_NE(s, nullptr);
    char b[6];
    EXPECT_EQ(s->readRaw(b, 6), 6);
    EXPECT_EQ(std::string(b, 6), "world!");
    mounted->closeStream(s);
    mounted->release();
}

TEST_F(ResourceArchive, TagsOfVersions)
{
    char tag[5] = {};
    struct Case
    {
        int32_t version;
        const char* tag;
    };
    for (Case c : { Case { 1, "KRFF" }, Case { 2, "KRF2" }, Case { 3, "KRF3" }, Case { 0, "KRFF" }, Case { 7, "KRF3" } }) {
        FResourceArchive::tagOfVersion(c.version, tag);
        EXPECT_STREQ(tag, c.tag) << c.version;
    }
    EXPECT_EQ(FResourceArchive::versionOfTag("KRF3"), 3);
    EXPECT_EQ(FResourceArchive::versionOfTag("KRFX"), 0);
    EXPECT_EQ(FResourceArchive::footerSizeOf(1), 16);
    EXPECT_EQ(FResourceArchive::footerSizeOf(3), 48);
}

} // namespace
