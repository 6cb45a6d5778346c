// The compiled skin: its cache name, a written and read description giving
// the same tree, a changed language or a newer include making the cache
// unused, and damaged files answering null.
#include "description_test_support.h"

#include "framework/base/cmtime.h"
#include "framework/files/fnpath.h"
#include "framework/files/tests/archive_test_support.h"
#include "framework/gui/description/fdescriptionnodes.h"
#include "framework/gui/description/ucompiledskin.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/utranslator.h"
#include "platform/fs/tests/savemode_check.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <memory>

namespace {

// The skin the tests share. It mixes several kinds of record: header info, an include, a film
// strip whose path is the name of a bitmap listed after it, a colour, a view inside a view and two
// templates. A tree compared after reading therefore covers more than one section.
const char kCompiledSkinText[] = "<skin><header><info name=\"Skin-Name\" value=\"Cached\"/>"
                                 "<include file=\"parts.xml\"/></header>"
                                 "<resources><filmstrip name=\"strip\" path=\"zpix\" framecount=\"2\"/>"
                                 "<bitmap name=\"zpix\" path=\"pix.png\"/><bitmap name=\"apix\" path=\"a.png\"/></resources>"
                                 "<scheme><color name=\"buttonface\" value=\"#C0C0C0\"/></scheme>"
                                 "<template name=\"main\" size=\"0,0,100,50\" title=\"Main\">"
                                 "<view name=\"inner\" size=\"1,2,30,40\"><view name=\"deep\" size=\"0,0,5,5\"/></view>"
                                 "</template><template name=\"aside\" size=\"0,0,10,10\"/></skin>";

// Gives each test a translator of its own in place of the global one, and a description read from
// the text above. Whether a cache is accepted depends on the translator's language, so a choice
// made in one test must not reach the next.
class CompiledSkin : public ArchiveTest
{
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        saved = gTranslator;
        translator = new UTranslator;
        gTranslator = translator;
        read = std::make_unique<DescriptionRead>(kCompiledSkinText, nullptr, false);
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, so the
        // global translator is put back even then.
        ASSERT_TRUE(read->ok) << read->error << " " << read->errorLine;
        // Bitmaps get pixels here rather than from files.
        for (FTagNode* child : read->description->getRoot()->getResources()->children)
            if (child->getType() == FBitmapNode::kType)
                static_cast<FBitmapNode*>(child)->setBitmap(new UDIBitmap(UPoint(3, 2), 32));
    }
    void TearDown() override
    {
        // The description goes first, while the translator it was read under still stands. The
        // global is restored before the delete, so it does not point at a deleted object.
        read.reset();
        gTranslator = saved;
        delete translator;
        ArchiveTest::TearDown();
    }

    // Sets the language by feeding the translator a two-byte choice from memory. Two bytes are
    // copied whatever the text's length, so code must hold at least two characters. The rewind
    // makes the reading start at the first of them.
    void choose(const char* code)
    {
        FMemoryStream choice;
        choice.writeRaw(code, 2);
        choice.rewind();
        translator->readLanguageChoice(&choice);
    }

    // Writes the fixture's description and returns a copy of the bytes, as the stream ends with
    // this call. The size is passed along because binary data may hold zero bytes, at which a
    // plain C string would stop.
    std::string compiled()
    {
        FMemoryStream out;
        EXPECT_TRUE(writeCompiledSkin(out, read->description));
        return std::string(out.getData(), size_t(out.getSize()));
    }

    // Reads a description back from bytes. Null means they were refused; otherwise the caller
    // releases the result. An empty string is passed on as a null pointer with size 0, which the
    // cut at 0 below relies on.
    UIDescription* readBytes(const std::string& bytes, bool headerOnly = false)
    {
        FMemoryStream in(bytes.empty() ? nullptr : const_cast<char*>(bytes.data()), int32_t(bytes.size()));
        CompiledSkinReader reader { &in, nullptr, nullptr };
        return readCompiledSkin(reader, headerOnly);
    }

    // Sets access and modification time alike, in whole seconds. The assertion returns from this
    // helper only, so the calling test goes on after a failure.
    static void setTime(const std::string& path, time_t seconds)
    {
        timeval times[2] = { { seconds, 0 }, { seconds, 0 } };
        ASSERT_EQ(utimes(path.c_str(), times), 0) << path;
    }

    std::unique_ptr<DescriptionRead> read;
    UTranslator* translator = nullptr;
    UTranslator* saved = nullptr;
};

} // namespace

TEST_F(CompiledSkin, TheCacheNameStartsWithTheHashOfTheFolder)
{
    EXPECT_EQ(compiledSkinHash(""), 0u);
    // The expected values fit h = 4 * h + c + 5000 with h starting at 0: 'a' (97) gives 5097, then
    // 'b' (98) gives 20388 + 5098 = 25486, which is 0x638E.
    EXPECT_EQ(compiledSkinHash("a"), 5097u);
    EXPECT_EQ(compiledSkinHash("ab"), 0x638Eu);
    // A path's folder text ends with its separator: "ab/".
    FPath inFolder("skin.xml", FPath::kFile);
    inFolder.setFolder("ab");
    ASSERT_STREQ(inFolder.getFolder().text(), "ab/");
    FNPath* cache = getCompiledSkinPath(&inFolder);
    // One more step for '/' (47) gives 101944 + 5047 = 106991, or 0x1A1EF, padded to eight hex
    // digits. The hash lets skins of the same name in different folders have different cache
    // names.
    EXPECT_STREQ(cache->getName(), "0001A1EF_skin.xml.compiled");
    FNPath preferences;
    ASSERT_TRUE(FNPath::getWellKnownPath(FNPath::kPreferencesFolder, preferences));
    // ascend changes the path it is called on, so a copy climbs to the parent folder and the cache
    // path stays whole.
    FNPath folder(*cache);
    folder.ascend();
    EXPECT_STREQ(folder.getName(), "Compiled Skins");
    cache->release();
    FPath bare("skin.krf", FPath::kFile);
    cache = getCompiledSkinPath(&bare);
    // Without a folder the hashed text is empty, so the prefix is the hash 0.
    EXPECT_STREQ(cache->getName(), "00000000_skin.krf.compiled");
    cache->release();
}

TEST_F(CompiledSkin, WrittenAndReadGivesTheSameTree)
{
    std::string bytes = compiled();
    ASSERT_EQ(bytes.compare(0, 4, "UIDC"), 0);
    UIDescription* back = readBytes(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(descriptionDump(back), descriptionDump(read->description));
    // The bitmaps travel with their pixels.
    UBitmap* pix = back->getNodeBitmap(static_cast<FBitmapNode*>(back->findBitmapNode("zpix")), false);
    ASSERT_NE(pix, nullptr);
    // SetUp gave this bitmap its width of 3, so the size has to have come through the written
    // bytes.
    EXPECT_EQ(pix->getWidth(), 3);
    back->release();

    // Only the header, when that is all that is wanted.
    UIDescription* header = readBytes(bytes, true);
    ASSERT_NE(header, nullptr);
    // A header-only read leaves the templates section empty, while header values can still be
    // looked up.
    EXPECT_EQ(header->getRoot()->getTemplates()->getChildCount(), 0);
    FTypes::String name;
    EXPECT_TRUE(header->getHeaderInfo("Skin-Name", name));
    EXPECT_STREQ(name.text(), "Cached");
    header->release();
}

TEST_F(CompiledSkin, AnotherLanguageMakesTheCacheUnused)
{
    choose("de");
    // The bytes carry the language in force while they were written. The same bytes are read twice
    // and only the translator's choice differs: under "de" they are accepted, under "fr" refused.
    std::string bytes = compiled();
    UIDescription* same = readBytes(bytes);
    EXPECT_NE(same, nullptr);
    if (same)
        same->release();
    choose("fr");
    EXPECT_EQ(readBytes(bytes), nullptr);
}

TEST_F(CompiledSkin, TruncatedAndDamagedFilesAnswerNull)
{
    std::string bytes = compiled();
    // Every cut short of the whole file fails, and none crashes.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        if (UIDescription* d = readBytes(bytes.substr(0, cut))) {
            ADD_FAILURE() << "a file cut at " << cut << " of " << bytes.size() << " was read";
            d->release();
        }
    // Each case overwrites four bytes of a fresh copy, so the damages do not add up. The first
    // flips the lowest bit of the tag: on a little-endian machine 0x43444955 lies in memory as
    // "UIDC" and the changed value as "TIDC".
    struct Damage
    {
        size_t offset;
        uint32_t value;
        const char* what;
    } damages[] = {
        { 0, 0x43444955u ^ 1, "tag" },
        { 4, 4107, "version" },
        { 8, 0x7FFFFFFF, "language length" },
    };
    for (const Damage& d : damages) {
        std::string bad = bytes;
        std::memcpy(bad.data() + d.offset, &d.value, 4);
        EXPECT_EQ(readBytes(bad), nullptr) << d.what;
    }
    // A count of records far beyond what the file holds.
    size_t resources = bytes.find("RSRC");
    ASSERT_NE(resources, std::string::npos);
    std::string huge = bytes;
    // The count follows the four-byte section tag, hence the offset of 4 below. It claims
    // 268435456 records, far more than the bytes could hold.
    uint32_t count = 0x10000000;
    std::memcpy(huge.data() + resources + 4, &count, 4);
    EXPECT_EQ(readBytes(huge), nullptr);
    // A node that claims one more child than follow.
    size_t templates = bytes.find("TMPL");
    ASSERT_NE(templates, std::string::npos);
    std::string greedy = bytes;
    size_t mainCount = greedy.rfind("NODE") - 4;
    uint32_t children = 0;
    // memcpy moves the number in and out because its offset in the bytes need not be aligned for a
    // uint32_t.
    std::memcpy(&children, greedy.data() + mainCount, 4);
    children += 1;
    std::memcpy(greedy.data() + mainCount, &children, 4);
    EXPECT_EQ(readBytes(greedy), nullptr);
}

TEST_F(CompiledSkin, AStaleCacheOrANewerIncludeIsNotUsed)
{
    makeFolder("s");
    writeFile("s/skin.xml", kCompiledSkinText);
    writeFile("s/parts.xml", "<template name=\"part\"/>");
    FNPath skin = path("s/skin.xml");
    FNPath* cache = getCompiledSkinPath(&skin);
    std::string cacheFile = cache->getNativePath().text();
    cache->release();
    // The folder is not made by the save.
    EXPECT_FALSE(saveCompiledSkin(read->description, &skin));
    std::string folder = cacheFile.substr(0, cacheFile.rfind('/'));
    // Makes the parents from the top down, as mkdir creates one level at a time: for "/a/b/c" the
    // loop makes "/a" and "/a/b", and the call after it "/a/b/c". The search starts at 1 to pass
    // the leading slash. Results are ignored since a level may already exist; the save that
    // follows shows whether the folder is there.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    ASSERT_TRUE(saveCompiledSkin(read->description, &skin));

    // Fixed times a million seconds apart make the outcome independent of how fast the test runs
    // and how finely the file system keeps time. Here both sources are older than the cache.
    setTime(at("s/skin.xml"), 1000000);
    setTime(at("s/parts.xml"), 1000000);
    setTime(cacheFile, 2000000);
    UIDescription* loaded = loadCompiledSkin(&skin, false);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(descriptionDump(loaded), descriptionDump(read->description));
    loaded->release();

    setTime(at("s/parts.xml"), 3000000);
    EXPECT_EQ(loadCompiledSkin(&skin, false), nullptr) << "an include is newer";
    // The include gets its old time back, so that the next refusal can only come from the skin
    // itself.
    setTime(at("s/parts.xml"), 1000000);
    setTime(at("s/skin.xml"), 3000000);
    EXPECT_EQ(loadCompiledSkin(&skin, false), nullptr) << "the skin is newer";
    ::remove(at("s/skin.xml").c_str());
    EXPECT_EQ(loadCompiledSkin(&skin, false), nullptr) << "no skin";
}

// The compiled skin is one of the user's files: the mode new files get, or
// the one of the file it replaces.
TEST_F(CompiledSkin, TheSavedCacheHasTheModeOfANewFileOrKeepsItsOwn)
{
    makeFolder("m");
    writeFile("m/skin.xml", kCompiledSkinText);
    FNPath skin = path("m/skin.xml");
    FNPath* cache = getCompiledSkinPath(&skin);
    const std::string cacheFile = cache->getNativePath().text();
    cache->release();
    const std::string folder = cacheFile.substr(0, cacheFile.rfind('/'));
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    // The save is handed over as a callback whose argument is not used. The fixture's description
    // serves for each call, since saving leaves it usable.
    savemode::expectSaveModes(cacheFile, [&](int) { return saveCompiledSkin(read->description, &skin); });
}
