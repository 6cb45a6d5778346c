/*
 * Drives the preference editor through whole modal sessions and checks its pages, tree, buttons,
 * files and presets. run() installs a step function as the modal loop, so runModal() hands the
 * open editor to the test instead of waiting for input, and the step closes it through press().
 * The three preferences are filed under General, Audio and MIDI, but pages follow the sorted tree:
 * 0 is Audio, 1 General, 2 MIDI. Edits go to a working copy from getEditValue(); getValue() is the
 * live value, which changes on Apply or OK.
 */
#include "framework/commands/gaction.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/editor/fpresetpool.h"
#include "framework/editor/glanguagepreference.h"
#include "framework/editor/gpreference.h"
#include "framework/editor/gpreferenceeditor.h"
#include "framework/editor/gpreferencemanager.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeprefinformer.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/xml/fsettings.h"
#include "platform/dialogs/dialogs.h"
#include "platform/fs/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A folder path is a list of names ended by nullptr. The title of the preference is not part of
// it.
const char* const kGeneralPath[] = { "General", nullptr };
const char* const kAudioPath[] = { "Audio", nullptr };
const char* const kMidiPath[] = { "MIDI", nullptr };

// Lives outside the fixture because typeStoredName is installed as a plain function pointer and
// cannot capture anything. A test sets it before it presses Store.
std::string storedName;

// Answers in place of the dialog that asks for a preset name. An empty storedName gives false, as
// if no name had been entered.
bool typeStoredName(const char*, const char*, const char*, std::string& text)
{
    text = storedName;
    return !storedName.empty();
}

class PreferenceEditorTest : public AppFixture
{
protected:
    void SetUp() override
    {
        startApp(1, "PreferenceEditorTest");
        resetPresetPool();
        manager = new GPreferenceManager;
        gPreferenceManager = manager;
        // Removes what an earlier test stored, because setDefaultsKey() keeps a value that is
        // already there and writes the current one only where none is.
        for (const char* group : { "EditorTest" })
            if (FDefaults* d = gDefaultPool->getDefaults(group, 0, true))
                for (const char* key : { "Volume", "Rate", "Channels" })
                    d->remove(key);
        // The editor stores its page position here when it closes. Left in place, it would decide
        // which page the next test opens on.
        if (FDefaults* d = gDefaultPool->getDefaults(GPreferenceEditor::kGroup, 0, true))
            d->remove(GPreferenceEditor::kFocusKey);
        volume = add("Volume", kGeneralPath, 10);
        rate = add("Rate", kAudioPath, 44);
        channels = add("Channels", kMidiPath, 16);
    }
    void TearDown() override
    {
        UController::setModalLoopRunner(nullptr);
        // Tests that install a name asker leave it in place, so it is taken out here.
        UPresetListValue::setNameAsker(nullptr);
        // The preferences belong to the manager once they are added, so they are not released one
        // by one. The pointers volume, rate and channels must not be used after this.
        manager->release();
        gPreferenceManager = nullptr;
        resetPresetPool();
        AppFixture::TearDown();
    }
    // Files a new number preference under path, which creates the folders that are missing. The
    // title doubles as the defaults key: "Rate" is stored in the group EditorTest under Rate and
    // appears in a preset as EditorTestRate. The value has to lie within 0 to 100, the range of
    // the UIntValue. The returned pointer is borrowed from the manager.
    GPreferenceValue* add(const char* title, const char* const* path, int32_t value)
    {
        // The value at construction is the default.
        auto* live = new UIntValue(0, 100);
        live->setValue(value);
        auto* p = new GPreferenceValue(GPreferenceValue::kValueBox, title, live);
        p->setDefaultsKey("EditorTest", title);
        manager->addPreference(p, path);
        return p;
    }
    // Runs one editor session from opening to release. The editor exists only while step runs, so
    // whatever needs the open dialog has to be checked inside it. A position of -1 leaves the
    // choice of page to the stored position; 0 and above ask for that page.
    void run(std::function<void(GPreferenceEditor*)> step, int32_t position = -1)
    {
        // The runner holds its own copy of step. The cast is valid as long as the editor is the
        // only window that runs modally during the session.
        UController::setModalLoopRunner([step](UWindow* w) { step(static_cast<GPreferenceEditor*>(w)); });
        auto* editor = new GPreferenceEditor(manager->getTree(), position);
        editor->runModal();
        editor->release();
        UController::setModalLoopRunner(nullptr);
    }
    // Sets the control to its maximum with a notification, which acts as a click on a button and
    // switches a check box on. Tag 1 is OK and -1 is Cancel. It cannot switch a check box off; for
    // that a test sets the value to 0 itself. When the control is missing, ASSERT_NE leaves only
    // this function, and the calling step goes on.
    static void press(UModalDialog* d, int32_t tag)
    {
        UControl* c = UModalDialog::findControl(d, tag);
        ASSERT_NE(c, nullptr) << tag;
        c->getValue()->setValueNotify(c->getValue()->getMax());
    }

    GPreferenceManager* manager = nullptr;
    // Borrowed from the manager. These lie on the pages General, Audio and MIDI, in this order.
    GPreferenceValue* volume = nullptr;
    GPreferenceValue* rate = nullptr;
    GPreferenceValue* channels = nullptr;
};

} // namespace

TEST_F(PreferenceEditorTest, PagesAreTheFoldersInWalkOrderWithTheirPreferences)
{
    run([&](GPreferenceEditor* e) {
        ASSERT_EQ(e->getPages().size(), 3u);
        // No position is stored or passed, so the first page opens. That is Audio, although
        // General was added first.
        EXPECT_EQ(e->getSelectedPosition(), 0);
        EXPECT_STREQ(e->getTitleText(), "Audio");
        ASSERT_NE(e->getCurrentPage(), nullptr);
        // Working copies are made page by page: rate lies on the open Audio page and has one,
        // while volume on General has none yet.
        EXPECT_NE(rate->getEditValue(), nullptr);
        EXPECT_TRUE(rate->isEditMarked());
        EXPECT_EQ(volume->getEditValue(), nullptr);
        e->selectPage(2);
        EXPECT_STREQ(e->getTitleText(), "MIDI");
        UView* midi = e->getCurrentPage();
        e->selectPage(0);
        e->selectPage(2);
        EXPECT_EQ(e->getCurrentPage(), midi) << "a page is made once";
        press(e, -1);
    });
    // Closing drops the working copy and the edit mark, also when the session ends with Cancel.
    EXPECT_EQ(rate->getEditValue(), nullptr);
    EXPECT_FALSE(rate->isEditMarked());
}

TEST_F(PreferenceEditorTest, CancelDropsApplyTakesAndOKAlsoWritesTheDefaultsFile)
{
    gDefaultPool->restoreAutoSavers(); // the pool counts as loaded, so it may save
    run([&](GPreferenceEditor* e) {
        rate->getEditValue()->setValueNotify(48);
        press(e, -1);
    });
    EXPECT_EQ(rate->getValue()->getValue(), 44);

    // Set after Apply has been pressed: a page that is still there shows that Apply did not close
    // the editor. The 96 entered afterwards is cancelled, so the live value stays at the applied
    // 48. Cancel undoes only what came after the last Apply.
    bool stillOpen = false;
    run([&](GPreferenceEditor* e) {
        rate->getEditValue()->setValueNotify(48);
        press(e, GPreferenceEditor::kApplyTag);
        EXPECT_EQ(rate->getValue()->getValue(), 48);
        stillOpen = e->getCurrentPage() != nullptr;
        rate->getEditValue()->setValueNotify(96);
        press(e, -1);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(rate->getValue()->getValue(), 48);

    FNPath* file = newSettingsPath(FDefaultPool::kFileName, FNPath::kPreferencesFolder, true);
    // The text belongs to the FNPath, so it is copied into an fs::path before the release below.
    fs::path defaults = file->getNativePath().text();
    file->release();
    // With the old file gone, its existence after the session proves that OK wrote it. Removing a
    // file that does not exist is no error.
    fs::remove(defaults);
    run([&](GPreferenceEditor* e) {
        rate->getEditValue()->setValueNotify(96);
        press(e, 1);
    });
    EXPECT_EQ(rate->getValue()->getValue(), 96);
    ASSERT_TRUE(fs::exists(defaults));
    std::ifstream in(defaults);
    std::stringstream text;
    text << in.rdbuf();
    // Searches the raw XML, so a change in the way a value is written to the file fails here too.
    EXPECT_NE(text.str().find("\"Rate\" value=\"96\""), std::string::npos) << text.str();
}

TEST_F(PreferenceEditorTest, ReopeningShowsThePageSelectedAtClose)
{
    run([&](GPreferenceEditor* e) {
        // Page 1 is General. The session ends with Cancel and the position is stored all the same,
        // since it does not count as an edit.
        e->selectPage(1);
        press(e, -1);
    });
    EXPECT_EQ(gDefaultPool->getDefaults(GPreferenceEditor::kGroup, 0, true)->getInt64(GPreferenceEditor::kFocusKey), 1);
    std::string title;
    run([&](GPreferenceEditor* e) {
        title = e->getTitleText();
        press(e, -1);
    });
    EXPECT_EQ(title, "General");
    EXPECT_EQ(manager->findPagePosition("MIDI"), 2);
    // The stored position is still 1 from the session before, so MIDI as the title shows that a
    // position given to the constructor comes first.
    run([&](GPreferenceEditor* e) {
        title = e->getTitleText();
        press(e, -1);
    }, manager->findPagePosition("MIDI"));
    EXPECT_EQ(title, "MIDI");
    // The session before closed on page 2. Audio as the title therefore shows that a position out
    // of range falls back to page 0 and not to the stored page.
    run([&](GPreferenceEditor* e) {
        title = e->getTitleText();
        press(e, -1);
    }, 17);
    EXPECT_EQ(title, "Audio") << "a position past the last page shows the first";
}

TEST_F(PreferenceEditorTest, DefaultsResetTheShownPreferencesWorkingCopies)
{
    run([&](GPreferenceEditor* e) {
        // The working copy goes from 44 to 12, Defaults puts the 44 from construction back, and OK
        // hands that over. The live value ends where it began.
        rate->getEditValue()->setValueNotify(12);
        press(e, GPreferenceEditor::kDefaultsTag);
        EXPECT_EQ(rate->getEditValue()->getValue(), 44);
        press(e, 1);
    });
    EXPECT_EQ(rate->getValue()->getValue(), 44);
}

TEST_F(PreferenceEditorTest, TheTreeShowsTheFoldersAndItsStoreColumnMarksWhatAPresetHolds)
{
    manager->setPresetsEnabled(true);
    storedName = "Marked In Tree";
    UPresetListValue::setNameAsker(&typeStoredName);
    GTreeEntry* general = manager->findEntry(kGeneralPath, false);
    GTreeEntry* audio = manager->findEntry(kAudioPath, false);
    GTreeEntry* midi = manager->findEntry(kMidiPath, false);
    run([&](GPreferenceEditor* e) {
        GTreeViewer* viewer = e->getTreeViewer();
        ASSERT_NE(viewer, nullptr);
        EXPECT_NE(dynamic_cast<GTreePrefInformer*>(viewer->getInformer()), nullptr);
        // Only the folders are rows: no root, no inline preferences.
        ASSERT_EQ(viewer->getRowCount(), 3);
        // Rows and pages share one order, so the row number of a folder is also its page position.
        for (int32_t row = 0; row < 3; ++row)
            EXPECT_EQ(viewer->getRowOfEntry(e->getPages()[size_t(row)]), row);
        EXPECT_EQ(viewer->getFocusEntry(), audio);

        // Tree and page follow each other in both directions: the focus on MIDI turns the page
        // here, and selectPage(1) below moves the focus to General.
        viewer->setFocusEntry(midi, false, true);
        EXPECT_EQ(e->getSelectedEntry(), midi);
        EXPECT_STREQ(e->getTitleText(), "MIDI");
        EXPECT_NE(channels->getEditValue(), nullptr);
        e->selectPage(1);
        EXPECT_EQ(viewer->getFocusEntry(), general) << "the editor's choice shows in the tree";

        EXPECT_EQ(e->getTreeView()->getHeaderView(), nullptr);
        // Taken before the column appears. The dialog and the tree both have to grow by the 35 of
        // the column, so that the page beside the tree keeps its room, and the dialog has to
        // return to this width once the column is hidden.
        const int32_t width = e->getWidth();
        const int32_t treeWidth = e->getTreeView()->getWidth();
        press(e, GPreferenceEditor::kStoreColumnTag);
        EXPECT_EQ(e->getWidth(), width + 35);
        EXPECT_EQ(e->getTreeView()->getWidth(), treeWidth + 35);
        EXPECT_NE(e->getTreeView()->getHeaderView(), nullptr);
        UColumnList* columns = viewer->getColumns();
        ASSERT_NE(columns, nullptr);
        ASSERT_EQ(columns->getCount(), 2);
        EXPECT_STREQ(columns->getColumnAt(1)->name.text(), "Store");
        EXPECT_TRUE(viewer->getStyle() & GTreeViewerBase::kColumnLines);

        // A click into the Store cell marks the row's folder.
        int32_t start = 0, end = 0;
        ASSERT_TRUE(columns->getColumnSpan(1, start, end));
        for (GTreeEntry* entry : { audio, midi }) {
            const int32_t row = viewer->getRowOfEntry(entry);
            // The point lies 5 to the right of where the Store column starts and 8 below the top
            // of the row, which is inside the cell.
            viewer->onMouseDown(FTypes::Point(start + 5, viewer->getRowTop(row) + 8));
        }
        EXPECT_TRUE(audio->hasFlag(GTreeEntry::kChecked));
        EXPECT_TRUE(midi->hasFlag(GTreeEntry::kChecked));
        EXPECT_FALSE(general->hasFlag(GTreeEntry::kChecked));
        // Store takes the name from typeStoredName and writes a preset of the marked folders while
        // the editor stays open.
        press(e, GPreferenceEditor::kStoreTag);

        // press() would set the maximum and so leave the column on. The box is looked up here to
        // set it to 0.
        UControl* box = UModalDialog::findControl(e, GPreferenceEditor::kStoreColumnTag);
        ASSERT_NE(box, nullptr);
        box->getValue()->setValueNotify(0);
        EXPECT_EQ(e->getWidth(), width);
        EXPECT_EQ(e->getTreeView()->getHeaderView(), nullptr);
        EXPECT_EQ(viewer->getColumns(), nullptr);
        // Hiding the column also ends the marked-only mode, so a preset stored after this would
        // hold the unmarked folders as well.
        EXPECT_FALSE(manager->isStoreMarkedOnly());
        press(e, -1);
    });
    FNPath* pool = FPresetPool::newPoolFolder(false);
    fs::path file = fs::path(pool->getNativePath().text()) / "Configurations" / "Marked In Tree.xml";
    pool->release();
    ASSERT_TRUE(fs::exists(file));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // Rate and Channels lie in the two clicked folders. General was never marked, so its Volume
    // has to be missing.
    EXPECT_NE(text.str().find("EditorTestRate"), std::string::npos);
    EXPECT_NE(text.str().find("EditorTestChannels"), std::string::npos);
    EXPECT_EQ(text.str().find("EditorTestVolume"), std::string::npos);
}

TEST_F(PreferenceEditorTest, AStoredConfigurationHoldsOnlyTheMarkedFolders)
{
    manager->setPresetsEnabled(true);
    storedName = "Two Folders";
    UPresetListValue::setNameAsker(&typeStoredName);
    run([&](GPreferenceEditor* e) {
        ASSERT_NE(e->getPresetValue(), nullptr);
        press(e, GPreferenceEditor::kStoreColumnTag);
        EXPECT_TRUE(e->isStoreColumnShown());
        // Showing the column is what switches the manager to storing marked folders only.
        EXPECT_TRUE(manager->isStoreMarkedOnly());
        // This is a second informer over the same tree. The mark is a flag on the tree entry, so
        // the editor's own Store button finds the marks that this one sets.
        GTreePrefInformer informer(manager->getTree(), 7);
        FTypes::Rect cell(0, 0, 35, 16);
        // Column 1 is the Store column. Each call toggles the mark, so one call per folder leaves
        // both marked.
        informer.editCell(manager->findEntry(kAudioPath, false), cell, 1, nullptr, 0);
        informer.editCell(manager->findEntry(kMidiPath, false), cell, 1, nullptr, 0);
        press(e, GPreferenceEditor::kStoreTag);
        press(e, -1);
    });
    // The column was still shown when the editor closed, so closing has to reset the mode.
    // Otherwise later presets would hold only part of the preferences.
    EXPECT_FALSE(manager->isStoreMarkedOnly());
    FNPath* pool = FPresetPool::newPoolFolder(false);
    fs::path file = fs::path(pool->getNativePath().text()) / "Configurations" / "Two Folders.xml";
    pool->release();
    ASSERT_TRUE(fs::exists(file));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("EditorTestRate"), std::string::npos);
    EXPECT_NE(text.str().find("EditorTestChannels"), std::string::npos);
    EXPECT_EQ(text.str().find("EditorTestVolume"), std::string::npos);

    // Choosing it while the editor is open fills the working copies.
    channels->getValue()->setValue(3);
    run([&](GPreferenceEditor* e) {
        // The live value is 3 at this point, so the 16 in the working copy shows that the chosen
        // configuration reached it. Apply then carries the 16 into the live value.
        e->getPresetValue()->setValue(0);
        e->selectPage(2);
        EXPECT_EQ(channels->getEditValue()->getValue(), 16);
        press(e, GPreferenceEditor::kApplyTag);
        press(e, -1);
    });
    EXPECT_EQ(channels->getValue()->getValue(), 16);
}

TEST_F(PreferenceEditorTest, TheLanguageListWritesTheChoiceForTheNextStart)
{
    // The global translator points to this local object during the test and is set back to saved
    // at the end, before the object goes out of scope.
    UTranslator translator;
    UTranslator* saved = gTranslator;
    gTranslator = &translator;
    GPreferenceValue* none = addLanguagePreference(manager);
    ASSERT_NE(none, nullptr);
    FTypes::String text;
    none->getValue()->toString(text);
    EXPECT_STREQ(text.text(), "American English (built-in)");

    translator.addLanguage("us", "American English");
    translator.addLanguage("de", "Deutsch");
    // A second manager gets a preference built from the two languages that now exist. Index 0 is
    // American English and 1 is Deutsch, hence the maximum of 1.
    auto* other = new GPreferenceManager;
    GPreferenceValue* language = addLanguagePreference(other);
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->getValue()->getMax(), 1);
    const char* const path[] = { "General", "Language", nullptr };
    EXPECT_EQ(other->findPreference(path), language);
    std::string before = translator.getLanguageCode();
    // createView() also opens the working copy that the next line changes. The view itself may be
    // null here, which is why its release is guarded.
    UView* view = language->createView(FTypes::Rect(0, 0, 300, 20));
    language->getEditValue()->setValueNotify(1);
    language->applyEdit();
    if (view)
        view->release();
    language->closeEdit();
    std::ifstream in(platform::fs::preferencesFolder(true) + "/lang.cfg", std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only the language code at the start of the file counts. A missing or empty file gives an
    // empty string, and the comparison fails without throwing.
    EXPECT_EQ(written.substr(0, 2), "de");
    EXPECT_EQ(translator.getLanguageCode(), before) << "the language switches at the next start";
    bool noted = false;
    // Searches the whole dialog log, because the notice about the restart need not be the last
    // entry.
    for (const auto& a : platform::dialogs::script::asked())
        noted = noted || a.alert.message.find("restart") != std::string::npos;
    EXPECT_TRUE(noted);
    other->release();
    gTranslator = saved;
}

TEST_F(PreferenceEditorTest, TheCommandThatOpensTheEditorClosesItAgain)
{
    bool closedByCommand = false;
    run([&](GPreferenceEditor* e) {
        // An unrelated command must leave the modal loop running. Only File/Preferences, sent
        // further down, ends it.
        auto* other = new GAction("Edit", "Undo");
        FMessage keep("Interpret");
        keep.setObject("Action", other, 1);
        e->receiveMessage(&keep);
        EXPECT_FALSE(gController->isModalLoopEnded(e));
        auto* preferences = new GAction("File", "Preferences");
        FMessage close("Interpret");
        close.setObject("Action", preferences, 1);
        closedByCommand = e->receiveMessage(&close) == 1 && gController->isModalLoopEnded(e);
        // Closes the editor by hand if the command did not, so the failure is reported after the
        // session by the check on closedByCommand.
        if (!closedByCommand)
            press(e, -1);
    });
    EXPECT_TRUE(closedByCommand);
}

TEST_F(PreferenceEditorTest, MarkingAFolderMarksTheFoldersBelowIt)
{
    const char* const deep[] = { "Audio", "Advanced", nullptr };
    add("Buffer", deep, 1);
    GTreePrefInformer informer(manager->getTree(), 7);
    FTypes::Rect cell(0, 0, 35, 16);
    GTreeEntry* audio = manager->findEntry(kAudioPath, false);
    // Column 0 holds the folder name and has nothing to edit, so the call is refused and no flag
    // changes.
    EXPECT_FALSE(informer.editCell(audio, cell, 0, nullptr, 0)) << "only the Store column";
    EXPECT_TRUE(informer.editCell(audio, cell, 1, nullptr, 0));
    EXPECT_TRUE(audio->hasFlag(GTreeEntry::kChecked));
    EXPECT_TRUE(manager->findEntry(deep, false)->hasFlag(GTreeEntry::kChecked));
    EXPECT_FALSE(manager->findEntry(kMidiPath, false)->hasFlag(GTreeEntry::kChecked));
    // The second call on the same cell clears the mark again, and the folder below follows as it
    // did when it was set.
    informer.editCell(audio, cell, 1, nullptr, 0);
    EXPECT_FALSE(manager->findEntry(deep, false)->hasFlag(GTreeEntry::kChecked));
}

TEST_F(PreferenceEditorTest, TheRegistryMakesAnEditorWithoutPages)
{
    // The registry knows only the class name and passes no tree, so the editor has to cope with
    // having no pages and no current page.
    CmObject* made = FClassRegistry::createInstance("GPreferenceEditor");
    ASSERT_NE(made, nullptr);
    auto* editor = cmCast<GPreferenceEditor>(made);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->getPages().empty());
    EXPECT_EQ(editor->getCurrentPage(), nullptr);
    EXPECT_TRUE(made->isKindOf("UModalDialog"));
    // made and editor are the same object, so it is released once.
    made->release();
}

TEST_F(PreferenceEditorTest, WithNothingSelectedTheFirstEntryWithPreferencesIsShown)
{
    // "A Folder" comes first but holds only a folder; its child holds the preference.
    const char* const nested[] = { "A Folder", "Inside", nullptr };
    GPreferenceValue* inside = add("Inside Value", nested, 5);
    run([&](GPreferenceEditor* e) {
        // Moves to another page first, so that the empty selection below has to make a choice of
        // its own.
        e->selectPage(2);
        e->selectEntry(nullptr);
        GTreeEntry* shown = e->getSelectedEntry();
        ASSERT_NE(shown, nullptr);
        EXPECT_STREQ(shown->getOwnName(), "Inside");
        // The title joins the folder names on the way down with a hyphen.
        EXPECT_STREQ(e->getTitleText(), "A Folder-Inside");
        EXPECT_TRUE(inside->isEditMarked());
        press(e, -1);
    });
}

TEST_F(PreferenceEditorTest, ALongPathWidensTheDialogAndAShortOneDoesNotNarrowIt)
{
    // Each part is short in the tree; together they make a long title.
    std::string part(16, 'w');
    // Each name has 17 characters. Five of them joined by four hyphens give a title of 5 * 17 + 4
    // = 89 characters.
    std::string p1 = part + "1", p2 = part + "2", p3 = part + "3", p4 = part + "4", longName = part + "5";
    // The array holds pointers into the strings above, so they have to live as long as it is used.
    const char* const deep[] = { p1.c_str(), p2.c_str(), p3.c_str(), p4.c_str(), longName.c_str(), nullptr };
    add("Deep", deep, 1);
    run([&](GPreferenceEditor* e) {
        // Page 1 is still General, because the names starting with w sort behind MIDI.
        e->selectPage(1);
        int32_t before = e->getWidth();
        ASSERT_STREQ(e->getTitleText(), "General");
        GTreeEntry* longEntry = nullptr;
        // The name is tested first because a std::string must not be compared with a null pointer.
        for (GTreeEntry* page : e->getPages())
            if (page->getOwnName() && longName == page->getOwnName())
                longEntry = page;
        ASSERT_NE(longEntry, nullptr);
        e->selectEntry(longEntry);
        int32_t widened = e->getWidth();
        EXPECT_GT(widened, before + 100);
        // Back on the short title, the width has to stay at the widened value.
        e->selectPage(1);
        EXPECT_EQ(e->getWidth(), widened);
        press(e, -1);
    });
}
