/*
 * Drives CPresetStore through XML text, single files, a folder import and a whole process start
 * and end, then checks the plexor and modulation presets' own element reading and writing. Loading
 * matches the root name, looks up each list's category, appends items and passes object elements
 * to the preset created for them; saving writes the lists back without factory items. Categories
 * therefore have to be registered before anything is loaded. The tests share process-wide state,
 * namely the scripted dialog answers, XDG_DATA_HOME and the global effect registry, and put the
 * first two back when they finish.
 */
#include "platform/dialogs/dialogs.h"
#include "sampler/model/cpresetstore.h"
#include "platform/sys/tests/childwait.h"
#include "sampler/model/vsmodulationpreset.h"
#include "sampler/model/vsplexorpreset.h"
#include "sampler/voicedata/vseffect.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// POSIX leaves it to the program to declare this variable; it passes the current environment on to
// the spawned process.
extern char** environ;

namespace {

// Owns one fresh folder per test and removes the whole tree at the end, so tests may leave files
// and subfolders behind.
class PresetStoreTempFolder
{
public:
    PresetStoreTempFolder()
    {
        // A writable array is required, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/presetstore-XXXXXX";
        const char* made = mkdtemp(pattern);
        // On failure the path stays empty, and the destructor then removes nothing.
        path = made ? made : "";
    }
    ~PresetStoreTempFolder()
    {
        // The overload with an error code reports a failed removal without throwing out of the
        // destructor.
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// Reads in binary, so comparisons see the exact bytes. A file that can't be opened gives an empty
// string.
std::string presetStoreRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces existing content. The parent folder must already exist, as opening the stream doesn't
// create it.
void presetStoreWrite(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// True for folders as well as files, since any successful stat counts.
bool presetStoreExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Exit code of "xmllint --noout" on the file, or -1 when it cannot run.
int presetStoreXmllint(const std::string& path)
{
    const char* program = "/usr/bin/xmllint";
    // The tool is optional: without it the result is -1 and the caller leaves out its check.
    if (access(program, X_OK) != 0) return -1;
    char* argv[] = { const_cast<char*>("xmllint"), const_cast<char*>("--noout"), const_cast<char*>(path.c_str()),
                     nullptr };
    pid_t pid;
    // posix_spawn returns an error number directly, so any nonzero value means that no child was
    // started.
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    if (!childwait::waitFor(pid, status, "xmllint"))
        return -1;
    // A child ended by a signal has no exit code and is reported as -1, just like one that could
    // not run.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A store with the instrument's categories ("MidiController" without objects).
void presetStoreSetUp(CPresetStore& store)
{
    // The root name has to equal the root element of the files used below, otherwise loading
    // returns false.
    store.setRootName("Brisel_Presets");
    store.registerCategory(CPresetStore::kModulation, "Modulation", createModulationPreset);
    store.registerCategory(CPresetStore::kPlexor, "Plexor", createPlexorPreset);
    store.registerCategory(CPresetStore::kEffects, "Effects", createEffectPreset);
    store.registerCategory(CPresetStore::kMidiController, "MidiController", nullptr);
}

// The logic value serves as a mark that tells otherwise equal presets apart after loading. The
// object is handed to the store through appendItem and the tests don't delete it.
VsPlexorPreset* presetStorePlexor(int32_t logic)
{
    auto* p = new VsPlexorPreset();
    p->logic = logic;
    p->conditions[1] = { 7, 10, 20 };
    return p;
}

} // namespace

TEST(PresetStore, SavedFileKeepsOrderSkipsFactoryAndWritesBackByteIdentical)
{
    PresetStoreTempFolder dir;
    CPresetStore store;
    presetStoreSetUp(store);
    // The flags stick to the store and apply to items appended afterwards. They are set back to 0
    // below, or the following items would be left out of the saved file too.
    store.setNewItemFlags(CPresetItem::kFactory);
    store.appendItem(CPresetStore::kPlexor, "Factory One", presetStorePlexor(4));
    store.setNewItemFlags(0);
    store.appendItem(CPresetStore::kPlexor, "Drums & \"Bass\" <1>", presetStorePlexor(1));
    // A repeated name is allowed: both items must survive, in order, with logic 1 and 2.
    store.appendItem(CPresetStore::kPlexor, "Drums & \"Bass\" <1>", presetStorePlexor(2));
    // An item without an object must come back as an item without an object.
    store.appendItem(CPresetStore::kPlexor, "Empty", nullptr);
    store.appendItem(CPresetStore::kPlexor, "Gro\xC3\x9F\xE2\x82\xAC", presetStorePlexor(3));
    auto* mod = new VsModulationPreset();
    mod->entries[2].dst = 5;
    mod->entries[2].srcVal = 0.25f;
    mod->makeCurve(12)->setCurves(0.5f, -0.25f);
    store.appendItem(CPresetStore::kModulation, "Mod", mod);

    const std::string first = dir.file("first.xml");
    ASSERT_TRUE(store.save(first.c_str()));
    std::string text = presetStoreRead(first);
    EXPECT_EQ(text.find("Factory One"), std::string::npos);
    EXPECT_NE(text.find("name=\"Drums &amp; &quot;Bass&quot; &lt;1&gt;\""), std::string::npos);
    // A category without items is still written, with separate opening and closing tags.
    EXPECT_NE(text.find("\t<PresetList category=\"Effects\">\n\t</PresetList>\n"), std::string::npos);
    int lint = presetStoreXmllint(first);
    if (lint >= 0) {
        EXPECT_EQ(lint, 0);
    }

    CPresetStore read;
    presetStoreSetUp(read);
    ASSERT_TRUE(read.load(first.c_str()));
    // Loading appends items but must not count as a change by the user.
    EXPECT_FALSE(read.isModified());
    // Five plexor items were appended, and the factory one was not saved.
    ASSERT_EQ(read.getCount(CPresetStore::kPlexor), 4);
    const char* names[] = { "Drums & \"Bass\" <1>", "Drums & \"Bass\" <1>", "Empty", "Gro\xC3\x9F\xE2\x82\xAC" };
    // -1 marks the item expected to have no object; the loop handles it before p is dereferenced.
    const int32_t logic[] = { 1, 2, -1, 3 };
    for (int32_t i = 0; i < 4; ++i) {
        CPresetItem* item = read.getItem(CPresetStore::kPlexor, i);
        EXPECT_STREQ(item->getName(), names[i]);
        EXPECT_EQ(item->getFlags(), 0);
        auto* p = dynamic_cast<VsPlexorPreset*>(item->getObject());
        if (logic[i] < 0) {
            EXPECT_EQ(item->getObject(), nullptr);
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->logic, logic[i]);
        EXPECT_EQ(p->conditions[1].cond, 7);
        EXPECT_EQ(p->conditions[1].max, 20);
    }
    auto* readMod = dynamic_cast<VsModulationPreset*>(read.getItem(CPresetStore::kModulation, 0)->getObject());
    ASSERT_NE(readMod, nullptr);
    EXPECT_EQ(readMod->entries[2].dst, 5);
    EXPECT_FLOAT_EQ(readMod->entries[2].srcVal, 0.25f);
    // Just the curve that was made is written, so index 12 exists after loading while 11 stays
    // null.
    ASSERT_NE(readMod->getCurve(12), nullptr);
    EXPECT_EQ(readMod->getCurve(11), nullptr);

    const std::string second = dir.file("second.xml");
    ASSERT_TRUE(read.save(second.c_str()));
    // Load followed by save must reproduce the text exactly, including order, escapes and number
    // format.
    EXPECT_EQ(presetStoreRead(second), text);
}

TEST(PresetStore, ParserRulesForRootCategoriesAndNames)
{
    // presets is the number of plexor items left after the load, even when it fails. A null
    // firstName means there is no name to check.
    struct Case
    {
        const char* text;
        bool ok;
        int32_t presets;
        const char* firstName;
    };
    // A wrong root or an unexpected element makes the load fail. An unknown or absent category is
    // tolerated, but its presets are dropped. A preset without a name gets an empty one. In the
    // case with Bad, the preset read before the error stays, so the result is false with one item.
    const Case cases[] = {
        { "<Brisel_Presets/>", true, 0, nullptr },
        { "<Brisel_Presets></Brisel_Presets>", true, 0, nullptr },
        { "<Other><PresetList category=\"Plexor\"><Preset name=\"a\"/></PresetList></Other>", false, 0, nullptr },
        { "<Brisel_Presets><PresetList category=\"Nope\"><Preset name=\"a\"/></PresetList></Brisel_Presets>", true,
          0, nullptr },
        { "<Brisel_Presets><PresetList><Preset name=\"a\"/></PresetList></Brisel_Presets>", true, 0, nullptr },
        { "<Brisel_Presets><PresetList category=\"Plexor\"><Preset/></PresetList></Brisel_Presets>", true, 1, "" },
        { "<Brisel_Presets><PresetList category=\"Plexor\"><Preset name=\"a&amp;b\"/><Bad/></PresetList>"
          "</Brisel_Presets>",
          false, 1, "a&b" },
        { "<Brisel_Presets><Wrong/></Brisel_Presets>", false, 0, nullptr },
    };
    for (const Case& c : cases) {
        CPresetStore store;
        presetStoreSetUp(store);
        EXPECT_EQ(store.loadText(c.text, int32_t(strlen(c.text))), c.ok) << c.text;
        // Stops here on a wrong count, so the item lookup below can't meet an empty list.
        ASSERT_EQ(store.getCount(CPresetStore::kPlexor), c.presets) << c.text;
        if (c.firstName) {
            EXPECT_STREQ(store.getItem(CPresetStore::kPlexor, 0)->getName(), c.firstName);
        }
        // Holds for failed loads too, including the one that left an item behind.
        EXPECT_FALSE(store.isModified());
    }
}

TEST(PresetStore, ObjectElementsAreCountedAcrossNestingAndReplaceTheObject)
{
    // The third element is a "Condition" at position 3 (after two nested
    // ones): not taken; position counts every element met.
    const char* text = "<Brisel_Presets><PresetList category=\"Plexor\"><Preset name=\"p\">"
                       "<VsPlexorPreset><Condition cond=\"5\"><Condition cond=\"6\"/></Condition>"
                       "<Logic value=\"3\"/><Condition cond=\"9\"/></VsPlexorPreset>"
                       "<VsPlexorPreset><Logic value=\"2\"/></VsPlexorPreset>"
                       "</Preset></PresetList></Brisel_Presets>";
    CPresetStore store;
    presetStoreSetUp(store);
    ASSERT_TRUE(store.loadText(text, int32_t(strlen(text))));
    auto* p = dynamic_cast<VsPlexorPreset*>(store.getItem(CPresetStore::kPlexor, 0)->getObject());
    ASSERT_NE(p, nullptr);
    // The second object element replaced the first object.
    EXPECT_EQ(p->logic, 2);
    // The first object had 5 here; 0 shows that the second element started from a fresh preset and
    // was not merged in.
    EXPECT_EQ(p->conditions[0].cond, 0);

    // Loads the first object alone to show its positions: cond 5 is at 0, the nested cond 6 at 1,
    // Logic at 2 and cond 9 at 3. Logic uses up position 2, so conditions[2] keeps its default,
    // and the last Condition falls outside the three slots.
    CPresetStore once;
    presetStoreSetUp(once);
    const char* single = "<Brisel_Presets><PresetList category=\"Plexor\"><Preset name=\"p\">"
                         "<VsPlexorPreset><Condition cond=\"5\"><Condition cond=\"6\"/></Condition>"
                         "<Logic value=\"3\"/><Condition cond=\"9\"/></VsPlexorPreset>"
                         "</Preset></PresetList></Brisel_Presets>";
    ASSERT_TRUE(once.loadText(single, int32_t(strlen(single))));
    auto* q = dynamic_cast<VsPlexorPreset*>(once.getItem(CPresetStore::kPlexor, 0)->getObject());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->conditions[0].cond, 5);
    EXPECT_EQ(q->conditions[1].cond, 6);
    EXPECT_EQ(q->conditions[2].cond, 0); // the last Condition sits at position 3
    EXPECT_EQ(q->logic, 3);
}

TEST(PresetStore, ItemsAndCategories)
{
    CPresetStore store;
    EXPECT_STREQ(store.getRootName(), "PresetRoot");
    // 20 is outside the range of categories. Calls with such an index fail quietly with false,
    // null or a count of 0.
    EXPECT_FALSE(store.registerCategory(20, "X", nullptr));
    presetStoreSetUp(store);
    EXPECT_EQ(store.findCategory("Plexor"), CPresetStore::kPlexor);
    // Category names are compared with case; no match gives -1.
    EXPECT_EQ(store.findCategory("plexor"), -1);
    EXPECT_EQ(store.appendItem(20, "x", nullptr), nullptr);
    EXPECT_EQ(store.getItem(-1, 0), nullptr);
    EXPECT_EQ(store.getCount(99), 0);

    std::string longName(300, 'a');
    store.appendItem(CPresetStore::kPlexor, longName.c_str(), nullptr);
    // Names are limited to 255 bytes, not characters.
    EXPECT_EQ(strlen(store.getItem(CPresetStore::kPlexor, 0)->getName()), 255u);
    // A cut never splits a UTF-8 sequence.
    std::string utf = std::string(254, 'a') + "\xE2\x82\xAC";
    // The name has 254 + 3 = 257 bytes. A plain cut at 255 would keep the first byte of the
    // three-byte character, so the cut moves back to 254.
    store.appendItem(CPresetStore::kPlexor, utf.c_str(), nullptr);
    EXPECT_EQ(std::string(store.getItem(CPresetStore::kPlexor, 1)->getName()), std::string(254, 'a'));
    EXPECT_TRUE(store.isModified());
    // Cleared so the two removals can be told apart: index 5 doesn't exist and changes nothing,
    // while index 0 does and sets the flag.
    store.setModified(false);
    store.removeItem(CPresetStore::kPlexor, 5);
    EXPECT_FALSE(store.isModified());
    store.removeItem(CPresetStore::kPlexor, 0);
    EXPECT_TRUE(store.isModified());
    EXPECT_EQ(store.getCount(CPresetStore::kPlexor), 1);
    // After the removal the second item has moved up to index 0.
    EXPECT_EQ(store.findItem(CPresetStore::kPlexor, std::string(254, 'a').c_str()), 0);

    // An array, because the name is changed in place. Quotes and angle brackets each become an
    // underscore, while the ampersand stays, so the length is unchanged.
    char typed[] = "a\"b<c>d&e";
    sanitizePresetName(typed);
    EXPECT_STREQ(typed, "a_b_c_d&e");
}

TEST(PresetStore, FolderImportDeletesFilesOnlyAfterTheMergedSave)
{
    PresetStoreTempFolder dir;
    const std::string one
        = "<Brisel_Presets><PresetList category=\"Plexor\"><Preset name=\"%s\"/></PresetList></Brisel_Presets>";
    // Puts the preset name in place of the marker, so each file's items can be recognised by name
    // after the merge.
    auto fileWith = [&](const char* name) {
        std::string t = one;
        t.replace(t.find("%s"), 2, name);
        return t;
    };
    // The extension's case differs from the name passed to loadFolder. The file must still be
    // taken as the main one and not be offered for import.
    presetStoreWrite(dir.file("Brisel Presets.XML"), fileWith("main"));
    presetStoreWrite(dir.file("extra.xml"), fileWith("extra"));
    // Ends in the middle of a preset. Such a file must not be listed for deletion, so it is still
    // there after the save.
    presetStoreWrite(dir.file("broken.xml"), "<Brisel_Presets><PresetList category=\"Plexor\"><Preset name=\"b\">");
    // Valid content under another extension; it must be neither imported nor deleted.
    presetStoreWrite(dir.file("notes.txt"), fileWith("text"));

    // Cancel: nothing imported, nothing deleted, not modified.
    {
        // The script is shared by the whole process, so old answers and recorded questions are
        // cleared first. Button 1 declines the import and button 0 accepts it.
        platform::dialogs::script::reset();
        platform::dialogs::script::answerButton(1);
        CPresetStore store;
        presetStoreSetUp(store);
        EXPECT_TRUE(store.loadFolder(dir.path.c_str(), "Brisel Presets.xml"));
        ASSERT_EQ(store.getCount(CPresetStore::kPlexor), 1);
        EXPECT_FALSE(store.isModified());
        EXPECT_TRUE(store.getPendingImports().empty());
        // One question covers the whole folder; the user isn't asked file by file.
        EXPECT_EQ(platform::dialogs::script::asked().size(), 1u);
    }

    platform::dialogs::script::reset();
    platform::dialogs::script::answerButton(0);
    CPresetStore store;
    presetStoreSetUp(store);
    EXPECT_TRUE(store.loadFolder(dir.path.c_str(), "Brisel Presets.xml"));
    // The merged items aren't in the main file yet, so the store has to ask for a save.
    EXPECT_TRUE(store.isModified());
    EXPECT_EQ(platform::dialogs::script::asked().size(), 1u);
    EXPECT_EQ(store.findItem(CPresetStore::kPlexor, "main"), 0);
    // Fixes just the order, main before the import. The exact index is left open.
    EXPECT_GE(store.findItem(CPresetStore::kPlexor, "extra"), 1);
    EXPECT_EQ(store.findItem(CPresetStore::kPlexor, "text"), -1);
    // The list names the files to delete after a successful save: extra.xml, but not broken.xml.
    ASSERT_EQ(store.getPendingImports().size(), 1u);
    EXPECT_TRUE(presetStoreExists(dir.file("extra.xml")));

    // A failed save keeps the imported file.
    presetStoreWrite(dir.file("blocker"), "x");
    // blocker is a regular file, so nothing can be created beneath it and the save has to fail.
    EXPECT_FALSE(store.save(dir.file("blocker/Brisel Presets.xml").c_str()));
    EXPECT_TRUE(presetStoreExists(dir.file("extra.xml")));

    // Once this succeeds the imported presets exist in the main file, and the source file may go.
    ASSERT_TRUE(store.save(dir.file("Brisel Presets.XML").c_str()));
    EXPECT_FALSE(presetStoreExists(dir.file("extra.xml")));
    EXPECT_TRUE(presetStoreExists(dir.file("broken.xml")));
    EXPECT_TRUE(presetStoreExists(dir.file("notes.txt")));
    std::string merged = presetStoreRead(dir.file("Brisel Presets.XML"));
    EXPECT_NE(merged.find("\"extra\""), std::string::npos);
    platform::dialogs::script::reset();
}

TEST(PresetStore, ProcessStartReadsFactoryAndUserFilesAndEndSavesOnlyWhenModified)
{
    PresetStoreTempFolder dir;
    // Ends in a slash because the resource folder's name is appended directly.
    const std::string plugin = dir.path + "/plugin/";
    std::filesystem::create_directories(plugin + "Resources");
    presetStoreWrite(plugin + "Resources/Brisel Presets.xml",
                     "<Brisel_Presets><PresetList category=\"Plexor\"><Preset name=\"factory\">"
                     "<VsPlexorPreset><Logic value=\"4\"/></VsPlexorPreset></Preset></PresetList></Brisel_Presets>");
    const std::string data = dir.path + "/data";
    const char* oldData = getenv("XDG_DATA_HOME");
    // Copied into a string, since the pointer from getenv may become invalid once setenv changes
    // the variable.
    std::string saved = oldData ? oldData : "";
    // Leads the store to the temporary folder instead of the real user's presets. This must happen
    // before startProcess.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const std::string userFile = data + "/Brisel 3/Brisel Presets/Brisel Presets.xml";
    std::filesystem::create_directories(data + "/Brisel 3/Brisel Presets");
    presetStoreWrite(userFile, "<Brisel_Presets><PresetList category=\"Plexor\"><Preset name=\"user\"/>"
                               "</PresetList></Brisel_Presets>");

    CPresetStore store;
    EXPECT_TRUE(store.startProcess(plugin.c_str(), nullptr));
    EXPECT_EQ(store.getSavePath(), userFile);
    EXPECT_STREQ(store.getCategoryName(CPresetStore::kQuickControlCurves), "QuickControlCurves");
    // Starting also announces the store to the global effect registry; ending must withdraw it, or
    // the registry would keep a pointer to a store that is gone.
    EXPECT_EQ(VsEffectRegistry::global().getPresetStore(), &store);
    ASSERT_EQ(store.getCount(CPresetStore::kPlexor), 2);
    // Factory presets are read first and flagged, so they come before the user's own.
    EXPECT_TRUE(store.getItem(CPresetStore::kPlexor, 0)->isFactory());
    EXPECT_STREQ(store.getItem(CPresetStore::kPlexor, 1)->getName(), "user");
    EXPECT_FALSE(store.isModified());

    // Not modified: the user file is left alone.
    std::filesystem::remove(userFile);
    EXPECT_TRUE(store.endProcess());
    EXPECT_FALSE(presetStoreExists(userFile));
    // Ending also empties the store.
    EXPECT_EQ(store.getCount(CPresetStore::kPlexor), 0);
    EXPECT_EQ(VsEffectRegistry::global().getPresetStore(), nullptr);

    CPresetStore again;
    again.startProcess(plugin.c_str(), nullptr);
    // The change that makes endProcess save. The user file was removed above, so it is created
    // anew here.
    again.appendItem(CPresetStore::kPlexor, "new", presetStorePlexor(2));
    EXPECT_TRUE(again.endProcess());
    EXPECT_FALSE(again.isModified());
    std::string text = presetStoreRead(userFile);
    EXPECT_NE(text.find("name=\"new\""), std::string::npos);
    // The factory preset was loaded into this store as well, yet must not leak into the user file.
    EXPECT_EQ(text.find("factory"), std::string::npos);

    // A save that fails keeps the modified flag.
    CPresetStore failing;
    failing.startProcess(plugin.c_str(), nullptr);
    failing.appendItem(CPresetStore::kPlexor, "lost", nullptr);
    std::filesystem::remove(userFile);
    // Puts a non-empty folder where the file should go, so it can be neither opened for writing
    // nor replaced by a file.
    std::filesystem::create_directories(userFile + "/inside");
    EXPECT_FALSE(failing.endProcess());
    // The flag stays set because the item named lost was never written.
    EXPECT_TRUE(failing.isModified());

    // A variable that was unset before must be unset again; an empty value would not be the same.
    if (oldData)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST(PlexorPreset, NewPresetWritesTheDefaultElements)
{
    CPresetStore store;
    presetStoreSetUp(store);
    store.appendItem(CPresetStore::kPlexor, "p", new VsPlexorPreset());
    std::string text;
    // Produces the XML in memory, so no file is needed to check the format.
    store.writeText(text);
    // Pins the defaults as well as the tabs, the element order and the attribute order: conditions
    // span 0 to 127, and just the first playif is 1.
    EXPECT_NE(text.find("\t\t\t<VsPlexorPreset>\n"
                        "\t\t\t\t<Condition cond=\"0\" min=\"0\" max=\"127\"/>\n"
                        "\t\t\t\t<Condition cond=\"0\" min=\"0\" max=\"127\"/>\n"
                        "\t\t\t\t<Condition cond=\"0\" min=\"0\" max=\"127\"/>\n"
                        "\t\t\t\t<PlayIf playif0=\"1\" playif1=\"0\" playif2=\"0\" playif3=\"0\"/>\n"
                        "\t\t\t\t<Bool bool0=\"0\" bool1=\"0\" bool2=\"0\"/>\n"
                        "\t\t\t\t<Logic value=\"0\"/>\n"
                        "\t\t\t</VsPlexorPreset>\n"),
              std::string::npos);
}

TEST(PlexorPreset, ElementsReadByNameAndPosition)
{
    VsPlexorPreset p;
    const char* n[] = { "value" };
    const char* v[] = { "3" };
    // Arguments are the element's position, its name, the attribute count and two parallel arrays
    // of names and values.
    XmlAttributes logic(0, "Logic", 1, n, v);
    EXPECT_TRUE(p.restore(logic));
    EXPECT_EQ(p.logic, 3);
    const char* cn[] = { "cond", "min", "max" };
    const char* cv[] = { "12", "x", "100" };
    // The position picks the slot, so 2 fills conditions[2]. The element counts as taken even
    // though its min can't be parsed.
    XmlAttributes third(2, "Condition", 3, cn, cv);
    EXPECT_TRUE(p.restore(third));
    EXPECT_EQ(p.conditions[2].cond, 12);
    EXPECT_EQ(p.conditions[2].min, 0); // not a number: unchanged
    EXPECT_EQ(p.conditions[2].max, 100);
    // There are three conditions, at positions 0 to 2, so 3 is refused.
    XmlAttributes fourth(3, "Condition", 3, cn, cv);
    EXPECT_FALSE(p.restore(fourth));
    const char* pn[] = { "playif2" };
    const char* pv[] = { "7" };
    // The number in the attribute's name picks the entry. Those not mentioned keep their values,
    // so playIf[0] is still 1.
    XmlAttributes playIf(1, "PlayIf", 1, pn, pv);
    EXPECT_TRUE(p.restore(playIf));
    EXPECT_EQ(p.playIf[0], 1);
    EXPECT_EQ(p.playIf[2], 7);
    // The whole element name has to match; beginning with Logic isn't enough.
    XmlAttributes other(4, "Logics", 1, n, v);
    EXPECT_FALSE(p.restore(other));
}

TEST(ModulationPreset, NewPresetWritesDefaultsWithSixDecimals)
{
    VsModulationPreset p;
    std::string text;
    PresetWriter writer(text, "");
    p.store(writer);
    size_t entries = 0, ranges = 0;
    // The step by one after a hit moves past its first character; without it the search would find
    // the same place forever.
    for (size_t at = 0; (at = text.find("<Entry ", at)) != std::string::npos; ++at) ++entries;
    for (size_t at = 0; (at = text.find("range=\"1.000000\" offset=\"0.500000\"", at)) != std::string::npos; ++at)
        ++ranges;
    EXPECT_EQ(entries, 12u);
    // The search text has no element name, so the count covers both kinds of range and offset
    // element together.
    EXPECT_EQ(ranges, 12u);
    EXPECT_NE(text.find("<Entry src=\"0\" srcVal=\"0.000000\" mod=\"0\" modVal=\"0.000000\" dst=\"0\" "
                        "rangeLo=\"0.000000\" rangeHi=\"1.000000\"/>\n"),
              std::string::npos);
    // A new preset has no curves, and absent curves are not written.
    EXPECT_EQ(text.find("XFade"), std::string::npos);
}

TEST(ModulationPreset, IndexClampingCurvesAndAmountSlots)
{
    VsModulationPreset p;
    const char* n[] = { "idx", "range", "offset", "func" };
    // An index outside the list is clamped, not refused: 7 lands on controllerRof[3], and -3 below
    // on rof[0]. func is stored as given, so 9 stays 9.
    const char* high[] = { "7", "0.25", "0.75", "3" };
    const char* low[] = { "-3", "0.5", "0.125", "9" };
    XmlAttributes c(0, "ControllerROF", 4, n, high);
    XmlAttributes r(1, "ROF", 4, n, low);
    EXPECT_TRUE(p.restore(c));
    EXPECT_TRUE(p.restore(r));
    EXPECT_FLOAT_EQ(p.controllerRof[3].range, 0.25f);
    EXPECT_EQ(p.controllerRof[3].func, 3);
    EXPECT_FLOAT_EQ(p.rof[0].offset, 0.125f);
    EXPECT_EQ(p.rof[0].func, 9);

    const char* xn[] = { "idx", "x1", "y1" };
    const char* xv[] = { "12", "40", "1000" };
    XmlAttributes x(2, "XFade", 3, xn, xv);
    EXPECT_TRUE(p.restore(x));
    // Reading an XFade creates the one curve it names and leaves the twelve before it null.
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(p.getCurve(i), nullptr);
    ASSERT_NE(p.getCurve(12), nullptr);
    EXPECT_EQ(p.getCurve(12)->getX(1), 40);

    const char* en[] = { "src", "dst" };
    const char* ev[] = { "22", "5" };
    // Entries are placed by position and there are twelve rows, so position 12 is refused. The
    // count of 0 below shows that no row was touched.
    XmlAttributes late(12, "Entry", 2, en, ev);
    EXPECT_FALSE(p.restore(late));
    // Sized for the case that every row is in use.
    VsModulationRow used[VsModulationPreset::kRows];
    bool flags[VsModulationPreset::kRows];
    EXPECT_EQ(p.collectUsedEntries(used), 0);
    XmlAttributes entry(4, "Entry", 2, en, ev);
    EXPECT_TRUE(p.restore(entry));
    EXPECT_EQ(p.collectUsedEntries(used), 1);
    // The entry went into row 4 but is returned at index 0, because used rows are packed to the
    // front.
    EXPECT_EQ(used[0].src, 22);
    EXPECT_EQ(p.countAmountSlots(flags), 1);
    EXPECT_TRUE(flags[0]);
}
