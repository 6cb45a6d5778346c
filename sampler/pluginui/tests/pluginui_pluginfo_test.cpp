// The plug-in information record and its file.
#include "pluginui_test_support.h"

#include "framework/files/fnpath.h"
#include "framework/files/fvfilesystem.h"
#include "framework/xml/fattributes.h"
#include "sampler/pluginui/vstpluginfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The tests write information files into a temporary folder and read them back as VSTPluginInfo
// records, checking saved fields, kept defaults, the order in which folders are searched, refused
// files and the filtering of links. Most go through loadFromFolder, which wraps the folder in a
// file system and asks the record to load from it, with or without a folder name. One test skips
// files and loads from an attribute list directly. The folder is emptied before and after each
// test, so no file carries over from one to the next.
class PluginInfoFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = std::filesystem::temp_directory_path() / ("pluginui-info-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string file(const std::string& name) const { return (folder / name).string(); }
    void write(const std::string& name, const std::string& text) const
    {
        // Makes the folders on the way first, so a name such as "c/deeper/vstpluginfo.xml" can be
        // written directly.
        std::filesystem::create_directories((folder / name).parent_path());
        std::ofstream(file(name), std::ios::binary) << text;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The folder as a file system whose root is the folder.
    bool loadFromFolder(VSTPluginInfo& info, const char* folderName) const
    {
        FNPath root(folder.string().c_str(), FPath::kFolder);
        auto* system = new FVFileSystem(&root, true);
        // The result is kept in a local so that the file system is released whether or not the
        // load worked.
        const bool loaded = info.loadFrom(system, folderName);
        system->release();
        return loaded;
    }

    std::filesystem::path folder;
};

// Wraps the members in the root element the loader expects. They go in as raw XML, without
// escaping.
std::string infoText(const std::string& members)
{
    return "<VSTPluginInfo>" + members + "</VSTPluginInfo>\n";
}

TEST_F(PluginInfoFile, ARecordWrittenAndReadBackIsTheSame)
{
    VSTPluginInfo info;
    info.uniqueID = 0x4B727332;
    info.effectName = "Brisel";
    info.effectAppName = "Brisel Standalone";
    info.skinDefine = "Brisel3";
    info.helpFileName = "Brisel Manual.pdf";
    info.classId = FUID(0x11111111, 0x22222222, 0x33333333, 0x44444444);
    info.editorClassId = FUID(0xA0A0A0A0, 0xB1B1B1B1, 0xC2C2C2C2, 0xD3D3D3D3);
    info.menuTitle = "Samplers";
    info.addLink(new VSTPluginInfo::WebLink("Home", "https://example.org/brisel"));
    info.addLink(new VSTPluginInfo::WebLink("Support", "https://example.org/help"));
    info.numMonoOutputs = 2;
    info.numStereoOutputs = 8;
    info.num51Outputs = 0;
    info.monoOutputNames = { FString("Mono 1"), FString("Mono 2") };
    // Two names against eight stereo outputs: the list keeps its own length and is not padded to
    // the count.
    info.stereoOutputNames = { FString("Main"), FString("Aux") };
    info.masterTuneCenterHz = 442.5;
    info.defaultCategory = 3;
    // A new record holds 1 here, so reading back 0 shows that a zero is stored and not taken for a
    // missing number. The tuning of 442.5 differs from its default of 440 in the same way.
    info.receiveMidiCC = 0;
    FNPath path(file("vstpluginfo.xml").c_str(), FPath::kFile);
    ASSERT_TRUE(info.saveTo(&path));

    VSTPluginInfo back;
    ASSERT_TRUE(loadFromFolder(back, nullptr)) << read("vstpluginfo.xml");
    EXPECT_EQ(back.uniqueID, info.uniqueID);
    EXPECT_STREQ(back.effectName.text(), "Brisel");
    EXPECT_STREQ(back.effectAppName.text(), "Brisel Standalone");
    EXPECT_STREQ(back.skinDefine.text(), "Brisel3");
    EXPECT_STREQ(back.helpFileName.text(), "Brisel Manual.pdf");
    EXPECT_EQ(back.classId, info.classId);
    EXPECT_EQ(back.editorClassId, info.editorClassId);
    EXPECT_STREQ(back.menuTitle.text(), "Samplers");
    ASSERT_EQ(back.countLinks(), 2);
    EXPECT_STREQ(back.getLink(1)->title.text(), "Support");
    EXPECT_STREQ(back.getLink(1)->url.text(), "https://example.org/help");
    EXPECT_EQ(back.numMonoOutputs, 2);
    EXPECT_EQ(back.numStereoOutputs, 8);
    EXPECT_EQ(back.num51Outputs, 0);
    ASSERT_EQ(back.monoOutputNames.size(), 2u);
    EXPECT_STREQ(back.monoOutputNames[1].text(), "Mono 2");
    ASSERT_EQ(back.stereoOutputNames.size(), 2u);
    EXPECT_STREQ(back.stereoOutputNames[0].text(), "Main");
    EXPECT_TRUE(back.surroundOutputNames.empty());
    EXPECT_DOUBLE_EQ(back.masterTuneCenterHz, 442.5);
    EXPECT_EQ(back.defaultCategory, 3);
    EXPECT_EQ(back.receiveMidiCC, 0);

    // The copy holds every field, links included, of its own.
    VSTPluginInfo* copy = back.clone();
    ASSERT_EQ(copy->countLinks(), 2);
    EXPECT_NE(copy->getLink(0), back.getLink(0));
    EXPECT_STREQ(copy->getLink(0)->url.text(), "https://example.org/brisel");
    copy->release();
}

TEST_F(PluginInfoFile, TheIdNeedsFourCharactersAndMissingNumbersKeepTheirValues)
{
    // Four characters are packed with the first in the highest byte: 'A' is 0x41 and 'D' is 0x44,
    // so "ABCD" gives 0x41424344. Three characters or none leave the preset 0x01020304 in place.
    struct Case
    {
        const char* id;
        uint32_t expected;
    } cases[] = {
        { "ABCD", 0x41424344 },
        { "ABC", 0x01020304 },
        { "", 0x01020304 },
    };
    for (const Case& c : cases) {
        write("vstpluginfo.xml", infoText(std::string("<string name=\"uniqueID\" value=\"") + c.id + "\"/>"));
        VSTPluginInfo info;
        info.uniqueID = 0x01020304;
        // Preset like the id, but with the opposite outcome: the file has no effectName, and the
        // load clears the text instead of keeping it.
        info.effectName = "before";
        ASSERT_TRUE(loadFromFolder(info, nullptr)) << c.id;
        EXPECT_EQ(info.uniqueID, c.expected) << c.id;
        // These three were not set by the test, so they show the values a new record starts with
        // and a load without them leaves alone.
        EXPECT_DOUBLE_EQ(info.masterTuneCenterHz, 440.0);
        EXPECT_EQ(info.numStereoOutputs, -1);
        EXPECT_EQ(info.receiveMidiCC, 1);
        EXPECT_STREQ(info.effectName.text(), "") << "a missing text becomes empty";
    }
}

TEST_F(PluginInfoFile, TheFileIsFoundAtTheTopInTheNamedFolderOrInTheFirstFolderThatHoldsOne)
{
    const std::string one = infoText("<string name=\"effectName\" value=\"one\"/>");
    const std::string two = infoText("<string name=\"effectName\" value=\"two\"/>");
    // With nothing at the top, the search passes over the empty "a" and takes "b". The file under
    // "c" lies two levels down, so it is out of reach unless "c/deeper" is named.
    std::filesystem::create_directories(folder / "a");
    write("b/vstpluginfo.xml", two);
    write("c/deeper/vstpluginfo.xml", one);
    VSTPluginInfo info;
    ASSERT_TRUE(loadFromFolder(info, nullptr));
    EXPECT_STREQ(info.effectName.text(), "two") << "only one level is searched";
    // A named folder without the file fails, even though "b" holds one: there is no fallback to
    // the other folders.
    EXPECT_FALSE(loadFromFolder(info, "a"));
    EXPECT_TRUE(loadFromFolder(info, "c/deeper"));
    EXPECT_STREQ(info.effectName.text(), "one");
    write("vstpluginfo.xml", one);
    EXPECT_TRUE(loadFromFolder(info, "b"));
    EXPECT_STREQ(info.effectName.text(), "one") << "the top comes first";
    // Through a path: the file's own folder.
    FNPath path(file("b/vstpluginfo.xml").c_str(), FPath::kFile);
    // Loading by path starts at the folder of the given file, so "two" is read although the top
    // folder now holds "one".
    EXPECT_TRUE(info.loadFromPath(&path, nullptr));
    EXPECT_STREQ(info.effectName.text(), "two");
}

TEST_F(PluginInfoFile, DamagedFilesAnswerFalse)
{
    const std::string good = infoText("<string name=\"effectName\" value=\"fine\"/>");
    // In order: a text cut in half, plain text, an empty file, a wrong root element and a file
    // over the size limit. The last is well formed, but its kMaxFileSize spaces plus 32 characters
    // of tags and line end exceed the limit.
    const std::string cases[] = {
        good.substr(0, good.size() / 2),
        "not xml at all",
        "",
        "<Other><string name=\"effectName\" value=\"x\"/></Other>",
        infoText(std::string(size_t(VSTPluginInfo::kMaxFileSize), ' ')),
    };
    for (const std::string& text : cases) {
        write("vstpluginfo.xml", text);
        VSTPluginInfo info;
        EXPECT_FALSE(loadFromFolder(info, nullptr)) << text.substr(0, 40);
        // A refused file leaves the name empty, so neither "fine" from the cut text nor "x" from
        // the wrong root gets through.
        EXPECT_STREQ(info.effectName.text(), "");
    }
    VSTPluginInfo info;
    EXPECT_FALSE(loadFromFolder(info, "nowhere"));
}

TEST_F(PluginInfoFile, ObjectsOfOtherClassesUnderLinksAreDropped)
{
    FAttributes list;
    list.appendObject("links", new VSTPluginInfo::WebLink("Home", "https://example.org"), true);
    // An object of another class between two links, to show that the loader skips it and still
    // reads what follows.
    list.appendObject("links", new FAttributes, true);
    list.appendObject("links", new VSTPluginInfo::WebLink("Shop", "https://example.org/shop"), true);
    VSTPluginInfo info;
    // Present before the load. The count of 2 below shows that loading replaces the existing links
    // instead of adding to them.
    info.addLink(new VSTPluginInfo::WebLink("old", "old"));
    EXPECT_TRUE(info.loadAttributes(list));
    ASSERT_EQ(info.countLinks(), 2);
    EXPECT_STREQ(info.getLink(0)->title.text(), "Home");
    // "Shop" was third in the list and moves up to index 1, so the dropped object leaves no gap.
    EXPECT_STREQ(info.getLink(1)->title.text(), "Shop");
}

} // namespace
