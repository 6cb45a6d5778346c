/*
 * Drives an editor application through its menu commands and checks the documents, files, menus
 * and settings that come out. File dialogs and alert buttons are scripted, so an answer has to be
 * queued before the command that asks for it. A command's answer is read as 1 for handled, 0 for
 * left to others and -1 for refused, and a last argument of true asks without performing. The
 * later tests follow the menu bar, the choice of undo processor and the items a component adds
 * through the host.
 */
#include "framework/editor/tests/editor_application_support.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmessenger.h"
#include "framework/editor/gdocument.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/uhostservices.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"
#include "platform/dialogs/dialogs.h"
#include "platform/fs/tests/savemode_check.h"

#include <filesystem>

CM_IMPLEMENT_CLASS(AppTestDocument, GDocument)

namespace {

namespace fs = std::filesystem;
namespace script = platform::dialogs::script;

// An executor whose step can be undone; it counts its runs.
class AppCountingExecutor : public GExecutor
{
public:
    void execute() override { ++*count; }
    void undo() override { --*count; }
    // The copy takes over the count pointer, so a run of a clone is counted in the same variable
    // as a run of the original.
    AppCountingExecutor* clone() const override { return new AppCountingExecutor(*this); }
    // Points at a counter in the test and has to be set before the first run, as execute and undo
    // write through it unchecked.
    int32_t* count = nullptr;
};

class EditorApplication : public EditorAppFixture
{
protected:
    void SetUp() override { startApp(2); }
};

// Walks one document from song.tdoc with content 1 to a numbered sibling with content 2, then
// reads both files back to show that the first was not overwritten.
TEST_F(EditorApplication, SaveNewVersionWritesTheNextNumberedFileAndTheDocumentKeepsIt)
{
    std::string first = writeDocument("song.tdoc", 1);
    FNPath* path = newPath(first);
    auto* document = static_cast<AppTestDocument*>(app->openDocument(path, false));
    path->release();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->content, 1);

    // An unmodified document refuses Save both when asked and when performed, and the count of
    // saves proves that nothing was written.
    EXPECT_EQ(command("File", "Save", true), -1) << "nothing changed";
    EXPECT_EQ(command("File", "Save"), -1);
    EXPECT_EQ(document->saves, 0);

    // Content and the modified flag are separate members, so both are set by hand; content alone
    // would not tell the document that it has something to save.
    document->content = 2;
    document->modified = true;
    // Asking first has no effect on the number: the version written by the next call is still
    // song-01.
    EXPECT_EQ(command("File", "Save New Version", true), 1);
    EXPECT_EQ(command("File", "Save New Version"), 1);
    ASSERT_NE(document->getPath(), nullptr);
    // The path is copied into a string of the test's own, so the later steps do not depend on the
    // document's path object.
    std::string kept = document->getPath()->getNativePath().text();
    EXPECT_NE(kept, first);
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_NE(kept.find("song-01"), std::string::npos) << kept;
    EXPECT_FALSE(document->isModified());

    // The old file is untouched; the new one reads back the new content.
    FNPath* again = newPath(kept);
    // Opening by a given path reads from disk, so content 2 here comes from the written file and
    // not from the document still in memory.
    auto* reread = static_cast<AppTestDocument*>(app->openDocument(again, false));
    again->release();
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->content, 2);
    FNPath* old = newPath(first);
    auto* original = static_cast<AppTestDocument*>(app->openDocument(old, false));
    old->release();
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->content, 1);
}

// A saved document is one of the user's files: the mode new files get, or
// the one of the file it replaces.
TEST_F(EditorApplication, ASavedDocumentHasTheModeOfANewFileOrKeepsItsOwn)
{
    // The lambda makes one save per round, with a fresh document whose content is the round
    // number. It hands back the result of saveDocument, so a failed write is seen by the check and
    // not mistaken for a wrong mode.
    savemode::expectSaveModes(file("modes.tdoc"), [&](int round) {
        AppTestDocument document;
        document.content = round;
        FNPath path(file("modes.tdoc").c_str(), FPath::kFile);
        return app->saveDocument(&document, &path);
    });
}

TEST_F(EditorApplication, SavingAnUnsavedDocumentAsksWhereAndCancelChangesNothing)
{
    auto* document = static_cast<AppTestDocument*>(app->newDocument(nullptr));
    document->modified = true;
    // The queued cancel is taken by the Save that follows. The command still answers 1, because a
    // cancelled dialog counts as handled; the null path and the zero saves show that nothing
    // happened.
    script::answerCancel();
    EXPECT_EQ(command("File", "Save"), 1);
    EXPECT_EQ(document->getPath(), nullptr);
    EXPECT_EQ(document->saves, 0);

    script::answerFiles({ file("new.tdoc") });
    EXPECT_EQ(command("File", "Save"), 1);
    ASSERT_NE(document->getPath(), nullptr);
    EXPECT_TRUE(fs::exists(file("new.tdoc")));
    EXPECT_EQ(document->saves, 1);

    // Save As into a folder that cannot be written keeps the old path.
    document->modified = true;
    // The folder does not exist, so the write fails after the dialog was answered. The command
    // answers 1 here too, which leaves the document's path as the sign that the new name was not
    // taken over.
    script::answerFiles({ file("missing/folder/other.tdoc") });
    EXPECT_EQ(command("File", "Save As"), 1);
    EXPECT_STREQ(document->getPath()->getName(), "new.tdoc");
}

// With a null path the application asks for the file, and only then can it answer with the
// document already open. The read counter tells a document found again from one loaded again, as
// it has to go up by exactly one per load: 1, 1, 2, 3.
TEST_F(EditorApplication, OpeningAPathThatIsOpenAlreadyAnswersThatDocumentWithoutReading)
{
    std::string name = writeDocument("open.tdoc", 7);
    script::answerFiles({ name });
    GDocument* first = app->openDocument(nullptr, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(AppTestDocument::reads, 1);

    script::answerFiles({ name });
    EXPECT_EQ(app->openDocument(nullptr, false), first);
    EXPECT_EQ(AppTestDocument::reads, 1) << "not read again";

    script::answerFiles({ name });
    // The second argument forces a reload, so the same file name now yields a different document
    // and the counter goes from 1 to 2.
    GDocument* reloaded = app->openDocument(nullptr, true);
    EXPECT_NE(reloaded, first);
    EXPECT_EQ(AppTestDocument::reads, 2);

    // A given path is always read.
    FNPath* path = newPath(name);
    EXPECT_NE(app->openDocument(path, false), nullptr);
    path->release();
    EXPECT_EQ(AppTestDocument::reads, 3);

    script::answerCancel();
    EXPECT_EQ(app->openDocument(nullptr, false), nullptr);
}

// Revert answers -1 whether it was cancelled or carried out, so the test judges by the document:
// its closed flag, the active document and the number of reads.
TEST_F(EditorApplication, RevertAnsweredCancelChangesNothingAndRevertReadsTheFileAgain)
{
    std::string name = writeDocument("revert.tdoc", 3);
    FNPath* path = newPath(name);
    auto* document = static_cast<AppTestDocument*>(app->openDocument(path, false));
    path->release();
    ASSERT_NE(document, nullptr);
    document->content = 9;
    document->modified = true;

    // Button 1 is the cancel answer: the edited document stays active, open and unread.
    script::answerButton(1);
    EXPECT_EQ(command("File", "Revert"), -1);
    EXPECT_EQ(app->active, document);
    EXPECT_FALSE(document->closed);
    EXPECT_EQ(AppTestDocument::reads, 1);

    // Button 0 confirms. The old document is closed and another one takes its place, with content
    // 3 from the file and not the 9 set in memory.
    script::answerButton(0);
    EXPECT_EQ(command("File", "Revert"), -1);
    EXPECT_TRUE(document->closed);
    ASSERT_NE(app->active, document);
    EXPECT_EQ(static_cast<AppTestDocument*>(app->active)->content, 3);

    // Without a path there is nothing to revert to.
    app->newDocument(nullptr);
    EXPECT_EQ(command("File", "Revert", true), -1);
}

// Commands that need a document are refused without one, while New and Quit work at any rate. The
// number of documents made stays 0 after the asking call and becomes 1 after the real one.
TEST_F(EditorApplication, NewQuitAndCommandsWithoutADocument)
{
    EXPECT_EQ(command("File", "Save", true), -1);
    EXPECT_EQ(command("File", "Save As", true), -1);
    EXPECT_EQ(command("File", "Close", true), -1);
    EXPECT_EQ(command("File", "New", true), 1);
    EXPECT_EQ(app->made, 0);
    EXPECT_EQ(command("File", "New"), 1);
    EXPECT_EQ(app->made, 1);
    EXPECT_EQ(command("Edit", "Cut"), 0) << "left to others";
    EXPECT_FALSE(gController->isQuitting());
    EXPECT_EQ(command("File", "Quit"), 1);
    EXPECT_TRUE(gController->isQuitting());
}

TEST_F(EditorApplication, TheMenuBarBindsTheFileAndEditItemsToCommandsWithTheirKeys)
{
    UMenuBar* bar = app->createMenuBar();
    UMenu* file = app->getFileMenu();
    ASSERT_NE(file, nullptr);
    std::vector<std::string> titles;
    // Flattens the menu to a list of titles, with a separator written as "-", so that order and
    // grouping are compared in one step.
    for (int32_t i = 0; i < file->countItems(); ++i)
        titles.push_back(file->getItem(i)->isSeparator() ? "-" : file->getItem(i)->getTitle());
    std::vector<std::string> expected = { "New", "Open...", "Close", "-", "Save", "Save As...", "Revert", "-",
                                          "Preferences...", "Key Commands...", "-", "Quit" };
    EXPECT_EQ(titles, expected);
    EXPECT_STREQ(file->findItemByTitle("Preferences...")->getName(), "preferences item");
    EXPECT_STREQ(file->findItemByTag(7)->getName(), "quit item");

    // One row per item to look up. Tags up to 7 are in the File menu and higher ones in the Edit
    // menu; a character of 0 means that the key is not compared for that row.
    struct Case
    {
        int32_t tag;
        const char* name;
        uint8_t character;
        uint8_t modifiers;
    } cases[] = { { 1, "New", 'N', UKeyCode::kCommand },     { 4, "Save", 'S', UKeyCode::kCommand },
                  { 5, "Save As", 'S', UKeyCode::kCommand | UKeyCode::kShift },
                  { 8, "Undo", 'Z', UKeyCode::kCommand }, { 9, "Redo", 'Z', UKeyCode::kCommand | UKeyCode::kShift },
                  { 13, "Delete", 0, 0 },                   { 15, "Select None", 'A', UKeyCode::kCommand | UKeyCode::kShift } };
    for (const Case& c : cases) {
        UMenuItem* item = c.tag <= 7 ? file->findItemByTag(c.tag) : app->getEditMenu()->findItemByTag(c.tag);
        ASSERT_NE(item, nullptr) << c.tag;
        // The item's target has to be a command, and its name can differ from the title: the item
        // "Save As..." is bound to "Save As".
        auto* target = cmCast<GCommand>(item->getTarget());
        ASSERT_NE(target, nullptr) << c.tag;
        EXPECT_STREQ(target->getName(), c.name);
        UKeyCode key;
        if (c.character) {
            ASSERT_TRUE(item->getKey(key)) << c.name;
            EXPECT_EQ(key.character, c.character) << c.name;
            EXPECT_EQ(key.modifiers, c.modifiers) << c.name;
        }
    }
    // "Delete" has the Del key and Backspace.
    CmArray keys;
    EXPECT_TRUE(gCommandManager->getKeyCommands("Edit", "Delete", keys));
    EXPECT_EQ(keys.getCount(), 2);
    EXPECT_NE(gCommandManager->findCommand("Navigate", "Add Down"), nullptr);
    EXPECT_NE(gCommandManager->findCommand("File", "Revert"), nullptr);
    // The bar was not handed to the controller, so the test gives up the reference it got from
    // createMenuBar itself.
    bar->release();
}

// The titles are brought up to date by an explicit call before each look. A step named "Move
// Notes" passes from the undo item to the redo item, and the counter follows the executor: 1 after
// performing, 0 after Undo, 1 after Redo.
TEST_F(EditorApplication, TheUndoItemShowsTheActionAndIsDisabledWhileTheProcessorIsBusy)
{
    UMenuBar* bar = app->createMenuBar();
    GActionProcessor* processor = app->getActionProcessor();
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(processor, gActionProcessor);
    UMenuItem* undo = app->getEditMenu()->findItemByTag(8);
    UMenuItem* redo = app->getEditMenu()->findItemByTag(9);

    app->updateUndoRedoItems(bar, processor);
    EXPECT_STREQ(undo->getTitle(), "Undo");
    EXPECT_FALSE(undo->isEnabled());

    int32_t count = 0;
    auto* executor = new AppCountingExecutor;
    executor->count = &count;
    GActionProcessorBase::performExecutor(processor, executor, "Move Notes");
    // The test can let go at once: what the processor needs for the later undo and redo is held on
    // its side.
    executor->release();
    EXPECT_EQ(count, 1);
    app->updateUndoRedoItems(bar, processor);
    EXPECT_STREQ(undo->getTitle(), "Undo Move Notes");
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_STREQ(redo->getTitle(), "Redo");
    EXPECT_FALSE(redo->isEnabled());

    // Suspending hides the step but does not drop it. The item falls back to a plain, disabled
    // "Undo", and after the suspension ends the same step can still be undone.
    processor->suspend(true);
    app->updateUndoRedoItems(bar, processor);
    EXPECT_STREQ(undo->getTitle(), "Undo");
    EXPECT_FALSE(undo->isEnabled());
    processor->suspend(false);

    EXPECT_EQ(command("Edit", "Undo"), 1);
    EXPECT_EQ(count, 0);
    app->updateUndoRedoItems(bar, processor);
    EXPECT_STREQ(redo->getTitle(), "Redo Move Notes");
    EXPECT_EQ(command("Edit", "Redo"), 1);
    EXPECT_EQ(count, 1);
    bar->release();
}

// Three processors are ranked: one set by setActionProcessor comes before the focus one, and that
// before the global one. Setting null at one level uncovers the next, so the test goes up to the
// window's processor and back down in reverse order.
TEST_F(EditorApplication, TheFocusProcessorTakesOverFromTheGlobalOneAndGivesItBack)
{
    auto* global = app->getActionProcessor();
    auto* focus = new GActionProcessor;
    app->setFocusActionProcessor(focus);
    EXPECT_EQ(app->getActionProcessor(), focus);
    EXPECT_EQ(app->getDefaultActionProcessor(), focus);
    auto* window = new GActionProcessor;
    app->setActionProcessor(window);
    EXPECT_EQ(app->getActionProcessor(), window);
    app->setActionProcessor(nullptr);
    EXPECT_EQ(app->getActionProcessor(), focus);
    app->setFocusActionProcessor(nullptr);
    EXPECT_EQ(app->getActionProcessor(), global);
    // Both processors were taken off the application first; after that the test drops its own
    // references.
    window->release();
    focus->release();
}

// The setters change the running application, and storeDefaults carries the values to the pool,
// where they are read back as integers. The auto save switch arrives as 1 for true.
TEST_F(EditorApplication, SettingsAreWrittenToTheDefaultsAndReadAtStart)
{
    app->setAutoSave(true);
    app->setAutoSaveInterval(90000);
    app->setStartupAction(3);
    GApplication::storeDefaults();
    int32_t value = -1;
    ASSERT_TRUE(gDefaultPool->getInt("GApplication", "Auto Save State", value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(gDefaultPool->getInt("GApplication", "Auto Save Interval", value));
    EXPECT_EQ(value, 90000);
    ASSERT_TRUE(gDefaultPool->getInt("GApplication", "Startup Action", value));
    EXPECT_EQ(value, 3);
    app->setAutoSave(false);
}

// The fourth argument of addMenuItem picks a separator, counted from 0, to insert at; a number
// past the last one appends. The first argument is the tag by which a component's items are
// removed together.
TEST_F(EditorApplication, AComponentsMenuItemsGoAtTheChosenSeparatorAndLeaveByTheirTag)
{
    gController->setMenuBar(app->createMenuBar());
    UMenu* edit = app->getEditMenu();
    int32_t second = -1;
    // Finds the index of the second separator. The count goes up for separators alone, because the
    // right side of && is not evaluated for other items.
    for (int32_t i = 0, seen = 0; i < edit->countItems(); ++i)
        if (edit->getItem(i)->isSeparator() && ++seen == 2)
            second = i;
    ASSERT_GT(second, 0);
    int32_t before = edit->countItems();
    UHostMenuBar host;
    EXPECT_EQ(host.addMenuItem(7, "Edit", 0, 1, "Plug", "Inserted"), kResultOk);
    EXPECT_EQ(host.addMenuItem(7, "Edit", 0, 5, "Plug", "Appended"), kResultOk);
    EXPECT_EQ(host.addMenuItem(8, "File", 0, 5, "Plug", "Kept"), kResultOk);
    ASSERT_EQ(edit->countItems(), before + 2);
    // Separator number 1 is the second one, so the new item takes its index and pushes the
    // separator down by one.
    EXPECT_STREQ(static_cast<GCommand*>(edit->getItem(second)->getTarget())->getName(), "Inserted");
    // Two items were added, so the last index is before + 1.
    EXPECT_STREQ(static_cast<GCommand*>(edit->getItem(before + 1)->getTarget())->getName(), "Appended");

    EXPECT_EQ(host.removeMenuItems(7), kResultOk);
    EXPECT_EQ(edit->countItems(), before);
    // The item with tag 8 outlives the removal of tag 7 and is still last in the File menu. Its
    // name is the tag written as text.
    UMenuItem* kept = app->getFileMenu()->getItem(app->getFileMenu()->countItems() - 1);
    EXPECT_STREQ(kept->getName(), "8");
    // Takes the bar off the controller again before the fixture shuts the application down.
    gController->setMenuBar(nullptr);
}

} // namespace
