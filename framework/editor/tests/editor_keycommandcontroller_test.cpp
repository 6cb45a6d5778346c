/*
 * Drives the key command editor through its dialog, without a user. The fixture loads a skin
 * holding the named controls, and its run method replaces the modal loop with a step that works on
 * the open dialog. Steps press buttons by name, feed keys to the input field and queue answers for
 * alerts and name prompts, then check the bindings in the command manager, the views and the files
 * written. Alternate key sets are files in a folder, and a static index says which one the toggle
 * command loads next. Name askers, notice shower, index and modal runner are shared state, so they
 * are reset around each test or run.
 */
#include "editor_keycommands_test_support.h"

#include "framework/commands/gaction.h"
#include "framework/core/fmessage.h"
#include "framework/editor/fpresetpool.h"
#include "framework/editor/gcommandeditcontroller.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/editor/upresetwidgets.h"
#include "framework/files/fmemorystream.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/ukeycodeedit.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/lists/utextview.h"
#include "framework/gui/values/uvalue.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fsettings.h"
#include "framework/xml/fxmlarchive.h"

#include "platform/fs/tests/savemode_check.h"
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The project's own "KeyCommands" template: every named view and value.
const char kKeyCommandsSkin[] = R"(<skin>
<template name="KeyCommands" size="0,0,640,460" title="Key Commands">
 <view name="commandTree" size="10,10,300,300"/>
 <view name="keyList" size="320,10,150,100"/>
 <view name="keyInput" size="320,120,150,20"/>
 <text name="assignedCommand" size="320,145,200,20"/>
 <button name="assignKeyCommand" size="320,170,90,20" title="Assign"/>
 <button name="removeKeyCommand" size="420,170,90,20" title="Remove"/>
 <button name="resetCurrent" size="520,170,90,20" title="Reset"/>
 <button name="findCommandFromKey" size="320,195,90,20" title="Find"/>
 <button name="resetAll" size="420,195,90,20" title="Reset All"/>
 <button name="expandAll" size="520,195,90,20" title="Expand"/>
 <button name="collapseAll" size="520,220,90,20" title="Collapse"/>
 <edit name="searchText" size="320,220,90,20"/>
 <button name="search" size="420,220,90,20" title="Search"/>
 <view name="altKeySetList" size="320,245,150,60"/>
 <button name="storeAlternateSet" size="480,245,60,20" title="Store"/>
 <button name="deleteAlternateSet" size="480,270,60,20" title="Delete"/>
 <button name="loadAlternateSet" size="550,245,60,20" title="Load"/>
 <checkbox name="storageFilter" size="550,270,80,20" title="Store"/>
 <button name="showMacros" size="10,320,100,20" title="Show Macros"/>
 <button name="ok" size="540,320,90,20" title="OK"/>
 <view name="macroControls" size="10,345,620,100">
  <view name="macroView" size="0,0,300,100"/>
  <button name="newMacro" size="310,0,100,20" title="New Macro"/>
  <button name="deleteMacro" size="310,25,100,20" title="Delete Macro"/>
  <button name="addToMacro" size="310,50,100,20" title="Add Command"/>
 </view>
</template>
</skin>
)";

// Answers for the name prompt, used from the front, one for each prompt. An empty queue makes the
// prompt report that no name was given.
std::vector<std::string> gTypedNames;
// Texts of the notices shown, oldest first. SetUp clears them, and a test may clear them again
// before counting.
std::vector<std::string> gNotices;

bool keyTestTypeName(const char*, const char*, std::string& text)
{
    if (gTypedNames.empty())
        return false;
    text = gTypedNames.front();
    gTypedNames.erase(gTypedNames.begin());
    return true;
}

void keyTestNotice(const char* text, int32_t)
{
    // A null text is recorded as an empty one, so the notice still counts.
    gNotices.push_back(text ? text : "");
}

class KeyCommandController : public KeyCommandsFixture
{
protected:
    // The base fixture comes first. The templates are resolved before the wizard gets the
    // description, and the local reference is dropped once it has been handed over. The set index
    // is static, so it is put back to 0 to make toggling start at the first set.
    void SetUp() override
    {
        KeyCommandsFixture::SetUp();
        UIWizard* wizard = UIWizard::getInstance();
        UIDescription* d = wizard->parseText(kKeyCommandsSkin, int32_t(std::strlen(kKeyCommandsSkin)), true);
        ASSERT_NE(d, nullptr);
        d->resolveTemplates();
        wizard->setDescription(d);
        d->release();
        gTypedNames.clear();
        gNotices.clear();
        GCommandEditController::setNameAsker(&keyTestTypeName);
        GCommandEditController::setNoticeShower(&keyTestNotice);
        GCommandEditController::setAlternateSetIndex(0);
        resetPresetPool();
    }
    // The hooks point to functions of this test file, so they are cleared for whatever runs next.
    // The preset name asker is cleared here too, although a single test installs it. The wizard
    // goes before the base fixture.
    void TearDown() override
    {
        GCommandEditController::setNameAsker(nullptr);
        GCommandEditController::setNoticeShower(nullptr);
        GCommandEditController::setAlternateSetIndex(0);
        UPresetListValue::setNameAsker(nullptr);
        resetPresetPool();
        UIWizard::destroyInstance();
        KeyCommandsFixture::TearDown();
    }

    // Runs the dialog with the step inside it; the step sees the controller.
    void run(const std::function<void(GCommandEditController&)>& step)
    {
        auto* c = new GCommandEditController(manager);
        // createDialog calls this runner where it would otherwise wait for the user, so the step
        // runs while the dialog is open. A failed ASSERT inside a step leaves just that step, and
        // the rest of the test still runs.
        UController::setModalLoopRunner([&](UWindow*) { step(*c); });
        c->createDialog(0x3001, "Key Commands");
        // The runner refers to local variables by reference, so it must be gone before this method
        // returns.
        UController::setModalLoopRunner(nullptr);
        c->release();
    }
    static void press(GCommandEditController& c, const char* name)
    {
        auto* v = cmCast<UValue>(c.findValue(name));
        ASSERT_NE(v, nullptr) << name;
        // The notifying call acts like the click. The value then goes back to 0, so that the next
        // press of the same button is a change again.
        v->setValueNotify(1);
        v->setValue(0);
    }
    static void type(GCommandEditController& c, const UKeyCode& k)
    {
        ASSERT_NE(c.getKeyInput(), nullptr);
        // This fills the input field and updates the text naming the key's present holder. Nothing
        // is bound until "assignKeyCommand" is pressed.
        c.getKeyInput()->onKeyDown(k);
    }
    static std::string selected(GCommandEditController& c)
    {
        // The result has the form "Edit/Copy", or is empty when no command is selected.
        GCommand* command = c.getSelectedCommand();
        return command ? std::string(command->getCategory()) + "/" + command->getName() : "";
    }
    static std::vector<std::string> keyRows(GCommandEditController& c)
    {
        std::vector<std::string> rows;
        // The list is checked on each pass, so the result is simply empty when the controller has
        // no key list.
        for (int32_t i = 0; c.getKeyList() && i < c.getKeyList()->getCount(); i++)
            rows.push_back(c.getKeyList()->getString(i));
        return rows;
    }
    std::string folder() const { return GCommandEditController::getAlternateFolder(); }
    static std::string readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Runs "Toggle Alternate Key Commands" as the menu does.
    int32_t toggle()
    {
        // The manager gets the action inside an "Interpret" message. Its answer is 1 when the
        // toggle was taken and -1 when there is no set to load. The action is released after the
        // call, as the message needs it until then.
        auto* action = new GAction("Tools", "Toggle Alternate Key Commands");
        FMessage message("Interpret");
        message.setObject("Action", action, 0);
        int32_t answer = manager->receiveMessage(&message);
        action->release();
        return answer;
    }
};

TEST_F(KeyCommandController, TemplateGetsEveryNamedView)
{
    run([&](GCommandEditController& c) {
        EXPECT_NE(c.getCommandTree(), nullptr);
        EXPECT_NE(c.getMacroView(), nullptr);
        EXPECT_NE(c.getKeyList(), nullptr);
        EXPECT_NE(c.getKeyInput(), nullptr);
        EXPECT_NE(c.getAlternateSetList(), nullptr);
        ASSERT_NE(c.getMacroControls(), nullptr);
        // Hidden until "showMacros"; the dialog grows by their room.
        EXPECT_EQ(c.getMacroControls()->getParent(), nullptr);
        const int32_t height = c.getDialog()->getHeight();
        // The template is 460 high; the hidden controls take no room.
        EXPECT_LE(height, 460 - c.getMacroControls()->getHeight());
        press(c, "showMacros");
        EXPECT_NE(c.getMacroControls()->getParent(), nullptr);
        // The comparison is strict, hence the 1 taken off: the dialog must grow by at least the
        // full height of the controls.
        EXPECT_GT(c.getDialog()->getHeight(), height + c.getMacroControls()->getHeight() - 1);
        press(c, "showMacros");
        EXPECT_EQ(c.getMacroControls()->getParent(), nullptr);
        EXPECT_EQ(c.getDialog()->getHeight(), height);
        EXPECT_TRUE(c.checkCondition("macroCommands"));
        EXPECT_FALSE(c.checkCondition("other"));
    });
}

TEST_F(KeyCommandController, TheDialogStopsAtItsTemplatesSizeAndKeepsItsStateUnderTheTemplatesName)
{
    run([&](GCommandEditController& c) {
        UModalDialog* d = c.getDialog();
        ASSERT_NE(d, nullptr);
        UView* root = d->getFirstSubview();
        ASSERT_NE(root, nullptr);
        FTypes::Rect limits;
        d->getSizeLimits(limits);
        // The left and top fields of the limits carry the smallest width and height, here the size
        // of the template's root view.
        EXPECT_EQ(limits.left, 640);
        EXPECT_EQ(limits.left, root->getWidth());
        EXPECT_EQ(limits.top, root->getHeight());
        EXPECT_STREQ(d->getDefaultsName(), "KeyCommands");
    });
}

TEST_F(KeyCommandController, AssigningAKeyOfAnotherCommandAsksOnceAndCancelKeepsBoth)
{
    run([&](GCommandEditController& c) {
        ASSERT_TRUE(c.selectCommand("Edit", "Paste"));
        EXPECT_EQ(keyRows(c), std::vector<std::string>({ "Command+V" }));
        // Typing Command+C shows that Copy holds it. Paste keeps Command+V alone until the
        // assignment is confirmed.
        type(c, key('c'));
        EXPECT_STREQ(c.getAssignedCommandText(), "Edit - Copy");
        platform::dialogs::script::answerButton(1);
        press(c, "assignKeyCommand");
        EXPECT_EQ(alertsAsked(), 1u);
        EXPECT_EQ(lastAlert(), "\"Command+C\" is already used as key command by \"Edit->Copy\".\n"
                               "Do you want to reassign this existing key command?");
        EXPECT_EQ(keysOf("Edit", "Copy"), std::vector<std::string>({ "Command+C" }));
        EXPECT_EQ(keysOf("Edit", "Paste"), std::vector<std::string>({ "Command+V" }));

        // The cancelled attempt left the typed key in the input field, so pressing again asks once
        // more. Confirming takes the key from Copy and adds it after the one Paste already has.
        platform::dialogs::script::answerButton(0);
        press(c, "assignKeyCommand");
        EXPECT_EQ(alertsAsked(), 2u);
        EXPECT_TRUE(keysOf("Edit", "Copy").empty());
        EXPECT_EQ(keysOf("Edit", "Paste"), std::vector<std::string>({ "Command+V", "Command+C" }));
        EXPECT_EQ(keyRows(c), std::vector<std::string>({ "Command+V", "Command+C" }));
        EXPECT_STREQ(c.getAssignedCommandText(), "Edit - Paste");
    });
}

TEST_F(KeyCommandController, AKeyTheCommandHasIsAssignedWithoutAQuestion)
{
    run([&](GCommandEditController& c) {
        ASSERT_TRUE(c.selectCommand("Edit", "Copy"));
        type(c, key('c'));
        // All bindings are compared, not just those of Copy, so a key lost or added elsewhere
        // would show as well.
        std::vector<std::string> before = allBindings();
        press(c, "assignKeyCommand");
        EXPECT_EQ(alertsAsked(), 0u);
        EXPECT_EQ(allBindings(), before);
        // A free key goes on without a question too.
        type(c, UKeyCode(0, 44, 0));
        press(c, "assignKeyCommand");
        EXPECT_EQ(alertsAsked(), 0u);
        EXPECT_EQ(keysOf("Edit", "Copy"), std::vector<std::string>({ "Command+C", "F5" }));
    });
}

TEST_F(KeyCommandController, ResetCurrentTakesTheDefaultKeysFromOtherCommands)
{
    // Command+S moves from Save to Copy, and Save gets F6 in its place. The reset must undo both:
    // F6 goes, Command+S returns without a question, and Copy keeps its own Command+C.
    manager->removeKeyCommand(key('s'));
    manager->addKeyCommand("Edit", "Copy", key('s'));
    manager->addKeyCommand("File", "Save", UKeyCode(0, 45, 0));
    run([&](GCommandEditController& c) {
        ASSERT_TRUE(c.selectCommand("File", "Save"));
        press(c, "resetCurrent");
        EXPECT_EQ(alertsAsked(), 0u);
        EXPECT_EQ(keysOf("File", "Save"), std::vector<std::string>({ "Command+S" }));
        EXPECT_EQ(keysOf("Edit", "Copy"), std::vector<std::string>({ "Command+C" }));
        EXPECT_EQ(keyRows(c), std::vector<std::string>({ "Command+S" }));
    });
}

TEST_F(KeyCommandController, RemovingTheSelectedKeyAsksAndUnbindsIt)
{
    run([&](GCommandEditController& c) {
        ASSERT_TRUE(c.selectCommand("Edit", "Copy"));
        // Removal acts on the selected row of the key list. The cancelled attempt leaves the row
        // selected, so the second press works on the same key.
        c.getKeyList()->setSelectedIndex(0);
        platform::dialogs::script::answerButton(1);
        press(c, "removeKeyCommand");
        EXPECT_EQ(keysOf("Edit", "Copy"), std::vector<std::string>({ "Command+C" }));
        platform::dialogs::script::answerButton(0);
        press(c, "removeKeyCommand");
        EXPECT_EQ(lastAlert(), "Do you want to remove this key command\n\"Command+C\" ?");
        EXPECT_TRUE(keysOf("Edit", "Copy").empty());
        EXPECT_TRUE(keyRows(c).empty());
    });
}

TEST_F(KeyCommandController, FindCommandFromKeySelectsTheHolder)
{
    run([&](GCommandEditController& c) {
        // Another command is selected first, so the result can only come from the key lookup.
        ASSERT_TRUE(c.selectCommand("View", "Zoom In"));
        type(c, key('v'));
        press(c, "findCommandFromKey");
        EXPECT_EQ(selected(c), "Edit/Paste");
    });
}

TEST_F(KeyCommandController, OkClosesAndWritesTheFileThatReadsBackToTheSameBindings)
{
    bool closed = false;
    std::vector<std::string> bindings;
    run([&](GCommandEditController& c) {
        ASSERT_TRUE(c.selectCommand("View", "Zoom In"));
        type(c, UKeyCode(0, 44, UKeyCode::kShift));
        press(c, "assignKeyCommand");
        // The bindings are noted before "ok" closes the dialog, to be compared with what the file
        // gives back.
        bindings = allBindings();
        press(c, "ok");
        // Closing told the controller, which let go of its views.
        closed = c.getCommandTree() == nullptr;
    });
    EXPECT_TRUE(closed);
    ASSERT_TRUE(settingsFileExists("Key Commands"));
    // With all bindings gone, whatever is there after loading must have come from the file.
    manager->removeAllKeyCommands();
    ASSERT_TRUE(loadSettingsXml("Key Commands", "KeyCommands", manager));
    EXPECT_EQ(allBindings(), bindings);
    EXPECT_EQ(keysOf("View", "Zoom In"), std::vector<std::string>({ "Shift+F5" }));
    // The last selected command is where the next editor opens.
    EXPECT_STREQ(gLastCommand.getName(), "Zoom In");
}

TEST_F(KeyCommandController, TheKeyCommandsCommandClosesTheOpenEditor)
{
    run([&](GCommandEditController& c) {
        // This is the menu command for the editor itself. Sent to the open dialog, it closes it
        // and answers 1, and no settings file is written as it would be with "ok".
        auto* action = new GAction("File", "Key Commands");
        FMessage message("Interpret");
        message.setObject("Action", action, 0);
        EXPECT_EQ(c.getDialog()->receiveMessage(&message), 1);
        action->release();
        EXPECT_EQ(c.getCommandTree(), nullptr);
    });
    EXPECT_FALSE(settingsFileExists("Key Commands"));
}

TEST_F(KeyCommandController, SearchFindsTitlesContainingTheTextAndWraps)
{
    run([&](GCommandEditController& c) {
        ASSERT_TRUE(c.selectCommand("Edit", "Copy"));
        auto* text = cmCast<UValue>(c.findValue("searchText"));
        ASSERT_NE(text, nullptr);
        // Setting the text starts a search by itself, without the button. Each press then looks
        // for the next match after the selected command, and after Zoom Out it wraps round to Zoom
        // In.
        text->fromString("oom");
        EXPECT_EQ(selected(c), "View/Zoom In");
        press(c, "search");
        EXPECT_EQ(selected(c), "View/Zoom Out");
        press(c, "search");
        EXPECT_EQ(selected(c), "View/Zoom In");
        // Asterisks of its own leave the text as it is.
        text->fromString("*Out*");
        EXPECT_EQ(selected(c), "View/Zoom Out");
        text->fromString("nothing like it");
        // A text that matches nothing leaves the selection where it was.
        EXPECT_EQ(selected(c), "View/Zoom Out");
    });
}

TEST_F(KeyCommandController, NewMacroTwiceMakesOneAndUndoIsRefused)
{
    run([&](GCommandEditController& c) {
        press(c, "showMacros");
        press(c, "newMacro");
        // The second press finds a macro that still has no steps, so no other one is made.
        press(c, "newMacro");
        GCommandCategory* macros = manager->findCategory("Macro");
        ASSERT_NE(macros, nullptr);
        ASSERT_EQ(macros->getCount(), 1);
        auto* macro = cmCast<GMacroCommand>(macros->at(0));
        ASSERT_NE(macro, nullptr);
        EXPECT_STREQ(macro->getName(), "New Command");
        // The new macro is focused for its name.
        GTreeViewer* viewer = c.getMacroViewer();
        ASSERT_NE(viewer, nullptr);
        ASSERT_NE(viewer->getFocusEntry(), nullptr);
        EXPECT_EQ(viewer->getFocusEntry()->getObject(), macro);
        // Typing the name in place names the macro and titles it alike.
        auto* field = cmCast<UControl>(viewer->getEditControl());
        ASSERT_NE(field, nullptr);
        field->getValue()->fromString("Typed Name");
        // Taking the edit control away ends the editing and commits the typed text to the macro.
        viewer->setEditControl(nullptr);
        EXPECT_STREQ(macro->getName(), "Typed Name");
        EXPECT_STREQ(macro->getTitle(), "Typed Name");
        // The default name is put back because the later "newMacro" press relies on it being
        // taken.
        macro->setName("New Command");
        macro->setTitle("New Command");

        ASSERT_TRUE(c.selectCommand("Edit", "Undo"));
        // This answer closes the refusal alert. Undo must not become a step, so the macro stays
        // empty.
        platform::dialogs::script::answerButton(0);
        press(c, "addToMacro");
        EXPECT_EQ(lastAlert(), "This command is not allowed to be used in a macro!");
        EXPECT_EQ(macro->countSteps(), 0);

        ASSERT_TRUE(c.selectCommand("Edit", "Copy"));
        press(c, "addToMacro");
        ASSERT_EQ(macro->countSteps(), 1);
        // A macro with a step lets a second one be made.
        press(c, "newMacro");
        EXPECT_EQ(macros->getCount(), 1) << "the name is taken: the same macro answers";

        // Inserting while a step is focused goes before it.
        GTreeEntry* macroEntry = c.getMacroInformer()->getTree()->findEntryByObject(macro);
        ASSERT_NE(macroEntry, nullptr);
        ASSERT_NE(macroEntry->firstChild(), nullptr);
        // The focus decides where the next command goes: Copy has the focus, so Paste becomes step
        // 0 and Copy moves to step 1.
        viewer->setFocusEntry(macroEntry->firstChild(), false, false);
        ASSERT_TRUE(c.selectCommand("Edit", "Paste"));
        press(c, "addToMacro");
        ASSERT_EQ(macro->countSteps(), 2);
        EXPECT_STREQ(macro->getStep(0)->getName(), "Paste");
        EXPECT_STREQ(macro->getStep(1)->getName(), "Copy");

        // Renaming in place sets name and title; its keys stay.
        manager->addKeyCommand("Macro", "New Command", UKeyCode(0, 45, 0));
        EXPECT_TRUE(c.getMacroInformer()->canRename(macro));
        EXPECT_TRUE(c.getMacroInformer()->renameObject(macro, "Copy Twice"));
        EXPECT_STREQ(macro->getName(), "Copy Twice");
        EXPECT_STREQ(macro->getTitle(), "Copy Twice");
        EXPECT_EQ(keysOf("Macro", "New Command"), std::vector<std::string>({ "F6" }));

        // Deleting the focused step, then the macro.
        viewer->setFocusEntry(macroEntry->firstChild(), false, false);
        press(c, "deleteMacro");
        EXPECT_EQ(macro->countSteps(), 1);
        viewer->setFocusEntry(macroEntry, false, false);
        press(c, "deleteMacro");
        EXPECT_EQ(manager->findCategory("Macro")->getCount(), 0);
    });
}

TEST_F(KeyCommandController, StoredSetsCycleWithTheirNotices)
{
    run([&](GCommandEditController& c) {
        // Key numbers 40, 41 and 42 are F1, F2 and F3. Set A is stored with F1 on Copy, B with F2
        // and C with F3, and Copy's old key is removed before each store.
        const UKeyCode keys[] = { UKeyCode(0, 40, 0), UKeyCode(0, 41, 0), UKeyCode(0, 42, 0) };
        for (int32_t i = 0; i < 3; i++) {
            manager->removeKeyCommands("Edit", "Copy");
            manager->addKeyCommand("Edit", "Copy", keys[i]);
            gTypedNames = { std::string(1, char('A' + i)) };
            press(c, "storeAlternateSet");
        }
        ASSERT_EQ(c.getAlternateSetList()->getCount(), 3);
        EXPECT_STREQ(c.getAlternateSetList()->getString(0), "A");
        EXPECT_STREQ(c.getAlternateSetList()->getString(2), "C");
    });
    std::vector<std::string> sets = GCommandEditController::listAlternateSets();
    ASSERT_EQ(sets.size(), 3u);
    for (const std::string& file : sets) {
        std::string text = readFile(file);
        EXPECT_NE(text.find("<KeyCommands"), std::string::npos) << file;
        EXPECT_EQ(fs::path(file).parent_path().filename(), "Alt_Keycommands");
    }
    // Copy starts without a key, so the F1 after the first toggle must come from set A.
    manager->removeKeyCommands("Edit", "Copy");
    // Four toggles over three sets: the fourth wraps round to A. Each one adds exactly one notice
    // with the name of the set.
    const char* expected[] = { "F1", "F2", "F3", "F1" };
    const char* names[] = { "A", "B", "C", "A" };
    for (int32_t i = 0; i < 4; i++) {
        EXPECT_EQ(toggle(), 1);
        EXPECT_EQ(keysOf("Edit", "Copy"), std::vector<std::string>({ expected[i] })) << i;
        ASSERT_EQ(gNotices.size(), size_t(i + 1));
        EXPECT_EQ(gNotices.back(), std::string("'") + names[i] + "' Key Commands Loaded");
    }
    // The set names only Edit commands: the others keep theirs.
    EXPECT_EQ(keysOf("File", "Save"), std::vector<std::string>({ "Command+S" }));
}

TEST_F(KeyCommandController, WithoutSetsTheToggleIsRefused)
{
    // With no set stored the answer is -1, and no notice is shown.
    EXPECT_EQ(toggle(), -1);
    EXPECT_TRUE(gNotices.empty());
}

TEST_F(KeyCommandController, StoreColumnWritesOnlyMarkedCommands)
{
    run([&](GCommandEditController& c) {
        auto* filter = cmCast<UValue>(c.findValue("storageFilter"));
        ASSERT_NE(filter, nullptr);
        // Switching the filter on shows the store column, which brings the command tree to three
        // columns.
        filter->setValueNotify(1);
        GCommandInformer* informer = c.getCommandInformer();
        ASSERT_FALSE(informer->isStoreHidden());
        ASSERT_NE(c.getCommandViewer()->getColumns(), nullptr);
        EXPECT_EQ(c.getCommandViewer()->getColumns()->getCount(), 3);
        // Nothing marked: nothing written.
        gTypedNames = { "Empty" };
        // A name is ready, yet no file appears, because the filter is on and no command is marked.
        press(c, "storeAlternateSet");
        EXPECT_TRUE(GCommandEditController::listAlternateSets().empty());

        GTree* tree = informer->getTree();
        GTreeEntry* copy = tree->findEntryByObject(manager->findCommand("Edit", "Copy"));
        ASSERT_NE(copy, nullptr);
        // A click in the store column marks the entry and returns true.
        EXPECT_TRUE(informer->editCell(copy, FTypes::Rect(), GCommandInformer::kStoreColumn, c.getCommandViewer(), 0));
        gTypedNames = { "Marked" };
        press(c, "storeAlternateSet");
    });
    std::vector<std::string> sets = GCommandEditController::listAlternateSets();
    ASSERT_EQ(sets.size(), 1u);
    auto* list = new FAttributes;
    FMemoryStream stream;
    std::string text = readFile(sets[0]);
    stream.writeRaw(text.data(), int64_t(text.size()));
    // Writing left the position at the end of the stream, so it goes back to the start before the
    // archive reads.
    stream.rewind();
    {
        FXmlArchive archive(&stream, false);
        ASSERT_TRUE(archive.read("KeyCommands", *list));
    }
    // One category with one command.
    EXPECT_EQ(text.find("Paste"), std::string::npos);
    EXPECT_EQ(text.find("Save"), std::string::npos);
    EXPECT_NE(text.find("Copy"), std::string::npos);
    EXPECT_NE(text.find("Command+C"), std::string::npos);
    list->decRef();
}

TEST_F(KeyCommandController, ACategoryClickMarksItsCommandsAndAModifierTheWholeTree)
{
    run([&](GCommandEditController& c) {
        c.setStorageFilter(true);
        GCommandInformer* informer = c.getCommandInformer();
        GTree* tree = informer->getTree();
        // Entries are made as the tree loads. The lookups below need those of commands whose
        // categories have not been opened.
        tree->loadAll();
        GTreeEntry* edit = tree->findEntryByObject(manager->findCategory("Edit"));
        ASSERT_NE(edit, nullptr);
        // Clicking a category marks the commands below it: Undo is in Edit and gets the mark, Save
        // is in File and does not.
        informer->editCell(edit, FTypes::Rect(), GCommandInformer::kStoreColumn, nullptr, 0);
        EXPECT_TRUE(tree->findEntryByObject(manager->findCommand("Edit", "Undo"))->hasFlag(GTreeEntry::kChecked));
        EXPECT_FALSE(tree->findEntryByObject(manager->findCommand("File", "Save"))->hasFlag(GTreeEntry::kChecked));
        UController* controller = gController;
        ASSERT_NE(controller, nullptr);
        // With a modifier held, the click on View reaches beyond its own category, as the mark on
        // Save shows. The keys are put back to 0 at once, since the controller is shared.
        controller->setKeyModifiers(UKeyCode::kShift);
        GTreeEntry* view = tree->findEntryByObject(manager->findCategory("View"));
        informer->editCell(view, FTypes::Rect(), GCommandInformer::kStoreColumn, nullptr, 0);
        controller->setKeyModifiers(0);
        EXPECT_TRUE(tree->findEntryByObject(manager->findCommand("File", "Save"))->hasFlag(GTreeEntry::kChecked));
        // A click in another column marks nothing.
        EXPECT_FALSE(informer->editCell(view, FTypes::Rect(), 1, nullptr, 0));
    });
}

TEST_F(KeyCommandController, SetNamesThatLeaveTheFolderAreRefused)
{
    run([&](GCommandEditController& c) {
        for (const char* name : { "../x", "a/b", "..", "." }) {
            // The queue is replaced for each name, so an answer that was not used cannot reach the
            // next prompt.
            gTypedNames = { name };
            press(c, "storeAlternateSet");
        }
        // Another extension is replaced.
        gTypedNames = { "mine.set" };
        press(c, "storeAlternateSet");
    });
    std::vector<std::string> sets = GCommandEditController::listAlternateSets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(fs::path(sets[0]).filename(), "mine.xml");
    fs::path parent = fs::path(folder()).parent_path();
    // "../x" would have ended up beside the set folder, with or without the extension, and "a/b"
    // would have needed a folder "a" inside it.
    EXPECT_FALSE(fs::exists(parent / "x.xml"));
    EXPECT_FALSE(fs::exists(parent / "x"));
    EXPECT_FALSE(fs::exists(fs::path(folder()) / "a"));
}

TEST_F(KeyCommandController, BrokenSetFilesArePassedOverWithoutAMessage)
{
    std::error_code ignored;
    fs::create_directories(folder(), ignored);
    {
        // The first file stops in the middle of a tag and the second is no XML, but both count as
        // sets by their extension; the text file does not. Each stream is a temporary that closes
        // at the end of its statement, so the files are complete before they are read.
        std::ofstream(fs::path(folder()) / "A.xml") << "<?xml version=\"1.0\"?>\n<KeyCommands>\n   <list name=\"Categories\"";
        std::ofstream(fs::path(folder()) / "B.xml") << "not xml at all";
        std::ofstream(fs::path(folder()) / "notes.txt") << "ignored";
    }
    EXPECT_EQ(GCommandEditController::listAlternateSets().size(), 2u);
    std::vector<std::string> before = allBindings();
    // The answer is 1 because there are sets, even though the first could not be read. The
    // bindings stay as they were, and neither a notice nor an alert appears.
    EXPECT_EQ(toggle(), 1);
    EXPECT_EQ(allBindings(), before);
    EXPECT_TRUE(gNotices.empty());
    EXPECT_EQ(alertsAsked(), 0u);
    // The index stays on the set that did not read.
    EXPECT_EQ(GCommandEditController::getAlternateSetIndex(), 0);
    run([&](GCommandEditController& c) {
        EXPECT_EQ(c.getAlternateSetList()->getCount(), 2);
        // Row 1 is the file that is no XML. Loading it with the button leaves the bindings alone
        // too.
        c.getAlternateSetList()->setSelectedIndex(1);
        press(c, "loadAlternateSet");
        EXPECT_EQ(allBindings(), before);
    });
}

TEST_F(KeyCommandController, DeletingASetAsksAndTheIndexWrapsAfterwards)
{
    run([&](GCommandEditController& c) {
        for (const char* name : { "A", "B" }) {
            gTypedNames = { name };
            press(c, "storeAlternateSet");
        }
    });
    // The index names the set to load next. With A and B stored, the first toggle loads A and
    // moves it to 1, the second loads B and wraps to 0, and the third loads A and leaves it at 1.
    EXPECT_EQ(toggle(), 1);
    EXPECT_EQ(toggle(), 1);
    EXPECT_EQ(GCommandEditController::getAlternateSetIndex(), 0);
    EXPECT_EQ(toggle(), 1);
    EXPECT_EQ(GCommandEditController::getAlternateSetIndex(), 1);
    run([&](GCommandEditController& c) {
        c.getAlternateSetList()->setSelectedIndex(1);
        platform::dialogs::script::answerButton(1);
        press(c, "deleteAlternateSet");
        EXPECT_EQ(c.getAlternateSetList()->getCount(), 2);
        platform::dialogs::script::answerButton(0);
        press(c, "deleteAlternateSet");
        EXPECT_EQ(lastAlert(), "Do you want to remove this key command set?");
        EXPECT_EQ(c.getAlternateSetList()->getCount(), 1);
    });
    // One set is left while the index is still 1, which is past the end. The next toggle wraps to
    // 0 and loads A. Clearing the earlier notices makes the count of one meaningful.
    gNotices.clear();
    EXPECT_EQ(toggle(), 1);
    ASSERT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(gNotices[0], "'A' Key Commands Loaded");
}

TEST_F(KeyCommandController, TheBundlesSetsAreCopiedOnlyToAUserWithoutAny)
{
    fs::path contents = fs::path(home) / "bundle" / "Contents";
    fs::create_directories(contents / "Alt_Keycommands");
    std::ofstream(contents / "Alt_Keycommands" / "Factory.xml") << "<KeyCommands/>";
    // The contents folder is pointed at a made-up bundle for this test and set back to null at the
    // end, so later tests do not find its sets.
    FNPath c(contents.string().c_str(), FPath::kFolder);
    FNPath::setWellKnownPath(FNPath::kContentsFolder, &c);
    std::error_code ignored;
    fs::remove_all(folder().empty() ? fs::path() : fs::path(folder()), ignored);
    // A user with an empty folder gets nothing.
    fs::create_directories(folder(), ignored);
    // The call also returns true when it copies nothing, so the listing is what tells the two
    // cases apart. An existing folder, even an empty one, counts as the user's own choice; once
    // the folder is removed, the factory set is copied.
    EXPECT_TRUE(GCommandEditController::installAlternateSets());
    EXPECT_TRUE(GCommandEditController::listAlternateSets().empty());
    fs::remove_all(folder(), ignored);
    EXPECT_TRUE(GCommandEditController::installAlternateSets());
    std::vector<std::string> sets = GCommandEditController::listAlternateSets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(fs::path(sets[0]).filename(), "Factory.xml");
    FNPath::setWellKnownPath(FNPath::kContentsFolder, nullptr);
}

// Unlike the queued names, this answer is not used up: each preset prompt gets the same text.
std::string gPresetName;

bool keyTestPresetName(const char*, const char*, const char*, std::string& text)
{
    text = gPresetName;
    return true;
}

TEST_F(KeyCommandController, APresetIsAKeyCommandsPresetFileAndApplyingItRebinds)
{
    UPresetListValue::setNameAsker(&keyTestPresetName);
    gPresetName = "Mine";
    std::string file;
    run([&](GCommandEditController& c) {
        IController* preset = c.getController("Preset");
        ASSERT_NE(preset, nullptr);
        // A second request gives the same preset controller and not a new one, and an unknown name
        // gives null.
        EXPECT_EQ(c.getController("Preset"), preset);
        EXPECT_EQ(c.getController("Other"), nullptr);
        auto* presetValue = static_cast<UPresetController*>(preset)->getPresetValue();
        ASSERT_NE(presetValue, nullptr);
        manager->removeKeyCommands("Edit", "Copy");
        // Key number 46 is F7. It is stored in the preset, then Command+C is put back, so the F7
        // found after applying can only come from the preset.
        manager->addKeyCommand("Edit", "Copy", UKeyCode(0, 46, 0));
        ASSERT_TRUE(presetValue->storePreset(nullptr));
        auto* list = cmCast<FFilePresetList>(presetValue->getList());
        ASSERT_NE(list, nullptr);
        FNPath* path = list->newPresetPath("Mine");
        // The path is kept as text, because the file is read after the dialog has gone.
        file = path->getNativePath().text();
        path->decRef();
        manager->removeKeyCommands("Edit", "Copy");
        manager->addKeyCommand("Edit", "Copy", key('c'));
        // The value is the index of the preset in the list, and setting it with notice applies the
        // preset at once.
        presetValue->setValueNotify(0);
        EXPECT_EQ(keysOf("Edit", "Copy"), std::vector<std::string>({ "F7" }));
        EXPECT_TRUE(c.isModified());
    });
    std::string text = readFile(file);
    // The root element differs from the plain "KeyCommands" of the alternate sets.
    EXPECT_NE(text.find("<KeyCommandsPreset"), std::string::npos) << file;
}

} // namespace

// A stored key command set is one of the user's files: the mode new files
// get, or the one of the file it replaces.
TEST_F(KeyCommandController, AStoredSetHasTheModeOfANewFileOrKeepsItsOwn)
{
    // The callback opens a dialog of its own and queues the name anew each time it is called, so
    // it can be repeated. It ignores its argument and reports whether the file is there, which is
    // named after the typed name.
    savemode::expectSaveModes((fs::path(folder()) / "modes.xml").string(), [&](int) {
        run([&](GCommandEditController& c) {
            gTypedNames = { "modes" };
            press(c, "storeAlternateSet");
        });
        return fs::exists(fs::path(folder()) / "modes.xml");
    });
}
