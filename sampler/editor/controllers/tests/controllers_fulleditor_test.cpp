#include "controllers_full_support.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/gui/controls/uradiogroup.h"
#include "framework/gui/values/cmvaluecontainer.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/ustringvalue.h"
#include "sampler/editor/controllers/vstpanelcontroller.h"
#include "sampler/editor/controllers/vswaveloopeditorcontroller.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginui/cview.h"

#include <algorithm>
#include <cstring>
#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <sstream>
#include <thread>

namespace controllerstest {

namespace {

class FullEditor : public FullEditorFixture
{
};

} // namespace

TEST_F(FullEditor, RegistersEveryPageThePanelsAndTheViewSettings)
{
    for (const char* name : { "options", "global", "sound", "list", "waveLoop", "modulation", "plexor", "alternate",
                              "macro", "panels", "viewSettings", "keyzones", "insertFx", "sendFx", "programFx",
                              "quickControls", "tipDisplay", "topEditor" })
        EXPECT_NE(full()->findController(name), nullptr) << name;
    // The content browser's controllers are not there yet.
    EXPECT_EQ(full()->findController("import"), nullptr);
    auto* panels = page<VstPanelController>("panels", "VstPanelController");
    ASSERT_NE(panels, nullptr);
    EXPECT_EQ(panels->countPanels(), 5);
    // The import browser's panel exists without a controller.
    EXPECT_TRUE(panels->showPanel("importBrowserWindow") || !panels->isPanelOpen("importBrowserWindow"));
}

namespace {

// What the content browser would make, counted.
class MadeController : public CmValueContainer
{
public:
    static int32_t alive;
    MadeController() { ++alive; }
    ~MadeController() override { --alive; }
};
int32_t MadeController::alive = 0;

IController* fullEditorMake(VstSampler*, const char* name)
{
    return !std::strcmp(name, "import") || !std::strcmp(name, "importPanel") ? new MadeController : nullptr;
}

} // namespace

TEST(FullEditorMaker, TheImportControllersComeFromTheInstalledMaker)
{
    setBriselControllerMaker(&fullEditorMake);
    {
        BriselFullEditor editor(nullptr);
        editor.createPageControllers();
        EXPECT_NE(editor.findController("import"), nullptr);
        // One held by the list, one by the panel.
        EXPECT_EQ(MadeController::alive, 2);
    }
    setBriselControllerMaker(nullptr);
    EXPECT_EQ(MadeController::alive, 0);
}

TEST_F(FullEditor, OneViewButtonIsAlwaysOnAndTheGroupReadsItsPosition)
{
    IController* settings = full()->findController("viewSettings");
    ASSERT_NE(settings, nullptr);
    auto value = [settings](const char* name) { return static_cast<UValue*>(settings->findValue(name)); };
    auto* index = static_cast<UValue*>(full()->findValue("selectMacroView"));
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(value("showGlobal")->getValue(), 1);
    EXPECT_EQ(index->getValue(), 0);
    // Clicking the one that is on leaves it on.
    value("showGlobal")->setValueNotify(0);
    EXPECT_EQ(value("showGlobal")->getValue(), 1);
    value("showSendFX")->setValueNotify(1);
    EXPECT_EQ(value("showGlobal")->getValue(), 0);
    EXPECT_EQ(value("showSendFX")->getValue(), 1);
    EXPECT_EQ(index->getValue(), 3);
}

TEST_F(FullEditor, TheKeyTablesGiveEveryDefaultKey)
{
    int32_t counts[3] = {};
    for (int32_t t = 0; t < 3; ++t)
        BriselEditor::getKeyCommandTable(t, counts[t]);
    EXPECT_EQ(counts[0], 68);
    EXPECT_EQ(counts[1], 50);
    EXPECT_EQ(counts[2], 34);
    ASSERT_NE(gCommandManager, nullptr);
    // Registered when the plug-in started.
    EXPECT_NE(gCommandManager->findCommand("Page", "Sound"), nullptr);
    BriselEditor::initKeyCommands();
    struct Case
    {
        const char* key;
        const char* category;
        const char* name;
    };
    for (const Case& c : { Case { "F9", "Page", "Sound" }, Case { "Shift+F9", "Page", "Envelope" },
                           Case { "Del", "Edit", "Delete" }, Case { "Backspace", "Edit", "Delete" },
                           Case { "Command+Z", "Edit", "Undo" }, Case { "Option+Left Arrow", "Navigate", "Size HiKey Left" },
                           Case { "PgUp", "Loop", "Locate Start Loop" }, Case { "P", "Sample", "Play" } }) {
        UKeyCode key;
        key.parse(c.key, false);
        key.normalize();
        GKeyCommand* bound = gCommandManager->findKeyCommand(key);
        ASSERT_NE(bound, nullptr) << c.key;
        EXPECT_STREQ(bound->getCategory(), c.category) << c.key;
        EXPECT_STREQ(bound->getCommandName(), c.name) << c.key;
    }
}

TEST_F(FullEditor, FunctionKeysSelectPages)
{
    openEditor();
    BriselEditor::initKeyCommands();
    pressKey("F9");
    EXPECT_EQ(full()->getPage(), BriselEditor::kPageSound);
    pressKey("F6");
    EXPECT_EQ(full()->getPage(), BriselEditor::kPageGlobal);
    IController* sound = full()->findController("sound");
    ASSERT_NE(sound, nullptr);
    static_cast<UValue*>(sound->findValue("selectSoundView"))->setValueNotify(1);
    pressKey("F9", platform::ui::kShift);
    EXPECT_EQ(full()->getPage(), BriselEditor::kPageSound);
    EXPECT_EQ(static_cast<UValue*>(sound->findValue("selectSoundView"))->getValue(), 0);
    EXPECT_EQ(static_cast<UValue*>(sound->findValue("selectEnvView"))->getValue(), 0);
}

TEST_F(FullEditor, DeleteAndBackspaceDeleteWithoutAskingAndUndoBringsTheProgramBack)
{
    bind(0, 0);
    VstSample* a = addZone(500, 10, 20);
    VstSample* b = addZone(500, 30, 40);
    (void)a;
    openEditor();
    BriselEditor::initKeyCommands();
    VstSettingsGroup("edit").setInt("DontAskForDelete", 1);
    for (const char* key : { "Delete", "BackSpace" }) {
        VstSamplerPatch* p = sampler->getProgramSlot(0);
        ASSERT_EQ(p->getSampleCount(), 2);
        p->deselectAll();
        p->getSample(1)->setSelected(true);
        const std::vector<unsigned char> before = programChunk();
        ASSERT_FALSE(before.empty());
        pressKey(key);
        EXPECT_EQ(sampler->getProgramSlot(0)->getSampleCount(), 1) << key;
        EXPECT_EQ(countAlerts(), 0) << key;
        full()->interpretCommand("Edit", "Undo");
        EXPECT_EQ(sampler->getProgramSlot(0)->getSampleCount(), 2) << key;
        EXPECT_EQ(programChunk(), before) << key;
    }
    (void)b;
    // Asked, and cancelled: nothing goes.
    VstSettingsGroup("edit").setInt("DontAskForDelete", 0);
    sampler->getProgramSlot(0)->getSample(0)->setSelected(true);
    platform::dialogs::script::answerButton(1);
    full()->interpretCommand("Edit", "Delete");
    EXPECT_EQ(countAlerts(), 1);
    EXPECT_EQ(sampler->getProgramSlot(0)->getSampleCount(), 2);
}

TEST_F(FullEditor, SelectRightOnTheGlobalPageWrapsTheFocusChannel)
{
    openEditor();
    full()->selectPage(BriselEditor::kPageGlobal);
    sampler->setFocusChannel(15);
    EXPECT_TRUE(full()->interpretCommand("Navigate", "Select Right"));
    EXPECT_EQ(sampler->getFocusChannel(), 0);
    EXPECT_TRUE(full()->interpretCommand("Navigate", "Select Left"));
    EXPECT_EQ(sampler->getFocusChannel(), 15);
}

TEST_F(FullEditor, SelectRightOnTheKeyZonePageStepsThroughTheZones)
{
    bind(0, 0);
    VstSample* a = addZone(300, 10, 20);
    VstSample* b = addZone(300, 30, 40);
    openEditor();
    full()->selectPage(BriselEditor::kPageKeyZones);
    makeCurrent(a);
    EXPECT_TRUE(full()->interpretCommand("Navigate", "Select Left"));
    EXPECT_EQ(sampler->getCurrentSample(), b);
    EXPECT_TRUE(b->isSelected());
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(full()->interpretCommand("Navigate", "Select Right"));
    EXPECT_EQ(sampler->getCurrentSample(), a);
}

TEST_F(FullEditor, TheProgramMenuOfAnEmptyFolderBesideAnother)
{
    bind(0, 0);
    VstSamplerPatch* p = sampler->getProgramSlot(0);
    VstSamplerPatch* first = p->newFolder();
    VstSamplerPatch* second = p->newFolder();
    first->setName("Strings");
    ASSERT_NE(second, nullptr);
    openEditor();
    auto* menu = new UMenu;
    full()->buildProgramMenu(menu, first);
    std::vector<std::string> lines;
    flattenMenu(menu, lines);
    menu->release();
    const std::vector<std::string> expected = {
        "*** Strings ***", "-", "New Folder", "Load Folder(s)...", "Save Folder...", "Load Program(s)...", "Archive",
        "> Save Folder with Samples...", "> Save Folder without Sample...", "Import Sample(s) (C  2)...", "-",
        "Rename ...", "Always Preload", "Always in RAM", "Set as Active Program", "-", "Undo", "-", "Cut", "Copy",
        "Paste", "-", "Hide Others", "Show Others",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(FullEditor, AProgramCommandTypedAsAKeyWorksOnTheCurrentProgram)
{
    bind(0, 0);
    openEditor();
    VstSamplerPatch* other = sampler->getProgramSlot(5);
    ASSERT_NE(other, nullptr);
    full()->choose = "";
    full()->showProgramMenu(other);
    const int32_t before = sampler->getProgramSlot(0)->getChildCount();
    GCommand* command = gCommandManager->findCommand("Program", "New Folder");
    if (!command) {
        BriselEditor::initKeyCommands();
        command = gCommandManager->findCommand("Program", "New Folder");
    }
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->execute(1), 1);
    EXPECT_EQ(sampler->getProgramSlot(0)->getChildCount(), before + 1);
    EXPECT_EQ(other->getChildCount(), 0);
    // Chosen in the menu, the command works on the menu's program.
    full()->choose = "New Folder";
    full()->showProgramMenu(other);
    EXPECT_EQ(other->getChildCount(), 1);
}

TEST_F(FullEditor, TheKeyMenuOfAKeyWithoutZonesHoldsOnlyTheKeyLine)
{
    bind(0, 0);
    addZone(300, 10, 20);
    openEditor();
    auto* menu = new UMenu;
    std::vector<VstSample*> zones;
    full()->buildKeyMenu(menu, 60, 100, zones);
    std::vector<std::string> lines;
    flattenMenu(menu, lines);
    menu->release();
    EXPECT_TRUE(zones.empty());
    EXPECT_EQ(lines, std::vector<std::string> { "Key: C  3 (60), Vel.:100" });
    // A key with a zone: the zone, "Clear Key", the key line.
    menu = new UMenu;
    full()->buildKeyMenu(menu, 15, 90, zones);
    lines.clear();
    flattenMenu(menu, lines);
    menu->release();
    ASSERT_EQ(zones.size(), 1u);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find(" [1 - 127]"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[2], "Clear Key");
}

TEST_F(FullEditor, ClearKeyRemovesTheZonesOfTheKey)
{
    bind(0, 0);
    addZone(300, 10, 20);
    addZone(300, 15, 30);
    addZone(300, 40, 50);
    openEditor();
    full()->popupAnswer = -1000;
    EXPECT_TRUE(full()->showKeyMenu(UPoint(0, 0), 16, 100));
    VstSamplerPatch* p = sampler->getProgramSlot(0);
    ASSERT_EQ(p->getSampleCount(), 1);
    EXPECT_EQ(p->getSample(0)->keyLow, 40);
}

TEST_F(FullEditor, KeySwitchesPerSampleStopAfterKey127)
{
    bind(0, 0);
    VstSamplerPatch* p = sampler->getProgramSlot(0);
    std::vector<VstSample*> zones;
    for (int32_t i = 0; i < 130; ++i) {
        VstSample* zone = sampler->getSamplePool()->newSample(p);
        zone->position = p->getSampleCount();
        p->addSample(zone);
        zone->setSelected(true);
        zones.push_back(zone);
    }
    openEditor();
    ASSERT_EQ(full()->getLastNoteKey(), -1);
    EXPECT_TRUE(full()->programCommand(p, "Program", "Create KeySwitches per Sample"));
    for (int32_t i = 0; i < 130; ++i) {
        const bool set = i < 127;
        EXPECT_EQ(denormalizeToInt(zones[size_t(i)]->getParameter(218), 0, 123) == 122, set) << i;
        if (set) {
            EXPECT_EQ(denormalizeToInt(zones[size_t(i)]->getParameter(212), 0, 127), i + 1) << i;
        }
    }
}

TEST_F(FullEditor, KeySwitchesPerFolderAdvanceOncePerFolder)
{
    bind(0, 0);
    VstSamplerPatch* p = sampler->getProgramSlot(0);
    VstSamplerPatch* f1 = p->newFolder();
    VstSamplerPatch* f2 = p->newFolder();
    VstSample* a = addZone(100, 0, 127, f1);
    VstSample* b = addZone(100, 0, 127, f1);
    VstSample* c = addZone(100, 0, 127, f2);
    openEditor();
    EXPECT_TRUE(full()->programCommand(p, "Program", "Create KeySwitches per Folder"));
    EXPECT_EQ(denormalizeToInt(a->getParameter(212), 0, 127), 1);
    EXPECT_EQ(denormalizeToInt(b->getParameter(212), 0, 127), 1);
    EXPECT_EQ(denormalizeToInt(c->getParameter(212), 0, 127), 2);
}

// ---- external editor ----

namespace {

class ExternalEditor : public FullEditorFixture
{
protected:
    void SetUp() override
    {
        FullEditorFixture::SetUp();
        record = folder.file("record.txt");
        tool = folder.file("recorder.sh");
        std::ofstream script(tool);
        // Each run appends its arguments, one per line, then a marker line, in
        // one write: runs for several zones go on at the same time.
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" '--' >> '" << record << "'\n";
        script.close();
        chmod(tool.c_str(), 0700);
    }
    void TearDown() override
    {
        VstSettingsGroup("edit").setString("ExternalAudioEditorPath", "");
        FullEditorFixture::TearDown();
    }

    // The runs recorded, each its argument lines; waits a bounded time for
    // the expected number of runs (the child runs on its own).
    std::vector<std::vector<std::string>> runs(size_t expected)
    {
        std::vector<std::vector<std::string>> found;
        for (int32_t tries = 0; tries < 3000; ++tries) {
            found.clear();
            std::ifstream in(record);
            std::vector<std::string> current;
            std::string line;
            while (std::getline(in, line)) {
                if (line == "--") {
                    found.push_back(current);
                    current.clear();
                } else {
                    current.push_back(line);
                }
            }
            if (found.size() >= expected)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return found;
    }

    std::string record;
    std::string tool;
};

} // namespace

TEST_F(ExternalEditor, RunsTheProgramOncePerSelectedZoneWithItsAbsolutePath)
{
    bind(0, 0);
    VstSample* a = addZone(200, 10, 20);
    VstSample* b = addZone(200, 30, 40);
    VstSample* c = addZone(200, 50, 60);
    // A name a shell would take apart.
    const std::string odd = wave("it's a $(touch x); `y`.wav", 200);
    VstPath oddPath(odd.c_str());
    c->setSamplePath(&oddPath);
    a->setSelected(true);
    c->setSelected(true);
    b->setSelected(false);
    VstSettingsGroup("edit").setString("ExternalAudioEditorPath", tool.c_str());
    openEditor();
    EXPECT_TRUE(full()->programCommand(sampler->getProgramSlot(0), "Program", "Edit in External"));
    // The runs may finish in either order.
    auto found = runs(2);
    ASSERT_EQ(found.size(), 2u);
    std::sort(found.begin(), found.end());
    std::vector<std::vector<std::string>> expected { { a->getSamplePath()->getCString() }, { odd } };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    struct stat info {};
    EXPECT_NE(stat(folder.file("x").c_str(), &info), 0);
}

TEST_F(ExternalEditor, AZoneInsideAContentFileIsNotOffered)
{
    bind(0, 0);
    VstSample* zone = addZone(200, 10, 20);
    VstSettingsGroup("edit").setString("ExternalAudioEditorPath", tool.c_str());
    openEditor();
    auto* menu = new UMenu;
    full()->buildSampleMenu(menu, zone);
    std::vector<std::string> lines;
    flattenMenu(menu, lines);
    menu->release();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Edit in External Editor [recorder.sh]"), lines.end());
    VstPath inArchive("archive://token/samples/a.wav");
    zone->setSamplePath(&inArchive);
    menu = new UMenu;
    full()->buildSampleMenu(menu, zone);
    lines.clear();
    flattenMenu(menu, lines);
    menu->release();
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("Edit in External"), std::string::npos) << line;
    EXPECT_FALSE(full()->editInExternalEditor(zone));
}

TEST_F(ExternalEditor, ARelativePathOrAFolderStartsNothing)
{
    bind(0, 0);
    VstSample* zone = addZone(200, 10, 20);
    openEditor();
    const std::string relative = "recorder.sh";
    for (const std::string& stored : { relative, folder.path, std::string("") }) {
        VstSettingsGroup("edit").setString("ExternalAudioEditorPath", stored.c_str());
        EXPECT_FALSE(full()->findExternalEditor()) << stored;
        EXPECT_FALSE(full()->editInExternalEditor(zone)) << stored;
    }
    VstSettingsGroup("edit").setString("ExternalAudioEditorPath", tool.c_str());
    EXPECT_TRUE(full()->findExternalEditor());
    EXPECT_TRUE(full()->editInExternalEditor(zone));
    EXPECT_EQ(runs(1).size(), 1u);
}

} // namespace controllerstest

namespace controllerstest {

TEST_F(FullEditor, LocatePointsAMissingZoneAtTheChosenFile)
{
    bind(0, 0);
    VstSamplerPatch* p = sampler->getProgramSlot(0);
    VstSample* zone = sampler->getSamplePool()->newSample(p);
    p->addSample(zone);
    const std::string missing = folder.file("gone.wav");
    VstPath missingPath(missing.c_str());
    zone->setSamplePath(&missingPath);
    zone->keyLow = 40;
    zone->keyHigh = 44;
    openEditor();
    const std::string found = wave("found.wav", 300);
    platform::dialogs::script::answerFiles({ found });
    EXPECT_TRUE(full()->replaceSampleFile(zone, true, true, false));
    EXPECT_STREQ(zone->getSamplePath()->getCString(), found.c_str());
    EXPECT_TRUE(zone->isLoaded());
    EXPECT_EQ(zone->keyLow, 40);
    EXPECT_EQ(zone->keyHigh, 44);
    // A file that is no audio file: an alert, and false.
    const std::string notes = folder.file("notes.txt");
    filesWriteBytes(notes, std::vector<unsigned char> { 'h', 'i' });
    platform::dialogs::script::answerFiles({ notes });
    zone->setLoopMode(0, 1);
    zone->setLoopEnd(0, 200);
    EXPECT_FALSE(full()->replaceSampleFile(zone, false, true, false));
    EXPECT_EQ(countAlerts(), 1);
    // The zone keeps its file and loop.
    EXPECT_STREQ(zone->getSamplePath()->getCString(), found.c_str());
    EXPECT_TRUE(zone->isLoaded());
    EXPECT_EQ(zone->activeLoop(false).end, 200);
    // Cancelled: nothing.
    platform::dialogs::script::answerCancel();
    EXPECT_FALSE(full()->replaceSampleFile(zone, true, true, false));
}

} // namespace controllerstest
