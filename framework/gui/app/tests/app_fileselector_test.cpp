/*
 * Runs the file selector on a small tree of real files and checks its results, its messages to a
 * custom view and the settings it keeps. No dialog waits for a user: whenShown replaces the modal
 * loop with a step that works the dialog, so it has to be called before run, and everything about
 * the dialog is checked or copied inside the step. After run the test reads the number of results
 * and the paths from the selector. The modal loop runner, the backend switch and the default pool
 * are global, so the fixture or the test resets what it relies on.
 */
#include "app_test_support.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmstring.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ufileselector.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uwindowservices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// A custom view that logs the selector's messages: the type, and "+path"
// when a selected path came along.
class SelectorLogView : public UView
{
public:
    SelectorLogView()
        : UView(FTypes::Rect(0, 0, 120, 40), "preview")
    {
    }
    int32_t receiveMessage(FMessage* message) override
    {
        // Other messages are left unhandled and unlogged, so tests can compare the whole list.
        if (!message->isName("FileSelector"))
            return 0;
        auto* type = cmCast<CmString>(message->getObject("Type"));
        // A message without a readable type still leaves a line, which makes the comparison fail
        // visibly instead of hiding it.
        std::string line = type ? type->text() : "?";
        // Just the name goes into the log, as in "OkClicked+Kick.wav", not the folder it lies in.
        if (auto* path = cmCast<FNPath>(message->getObject("SelectedPath")))
            line += std::string("+") + path->getName();
        heard.push_back(line);
        return 1;
    }
    std::vector<std::string> heard;
};

// Gives each test the same tree, three file types and no remembered paths. The "UFileSelector"
// settings are not cleared here; tests that depend on the last folder or the placement remove them
// themselves.
class FileSelectorFixture : public AppFixture
{
protected:
    void SetUp() override
    {
        startApp(1);
        // A folder remembered under a type code by an earlier test would otherwise decide where a
        // dialog without an initial path starts.
        gDefaultPool->removeDefaults("Default Paths", 0);
        root = home + "/files";
        // The folders come first, because opening a stream for writing does not create missing
        // ones.
        for (const char* folder : { "Drums", "Loops", "Other" })
            std::filesystem::create_directories(root + "/" + folder);
        // Drums mixes all three types, so that a filter has something to leave out. The content
        // does not matter, the files only have to exist.
        for (const char* file : { "Drums/Kick.wav", "Drums/Snare.wav", "Drums/Hat.aif", "Drums/notes.txt",
                                  "Loops/Groove.wav", "Other/Take.aif" })
            std::ofstream(root + "/" + file) << "x";
        wav.setName("WAVE File");
        wav.setExtension("wav");
        wav.setMacType(0x57415645); // 'WAVE'
        aif.setName("AIFF File");
        aif.setExtension("aif");
        aif.setMacType(0x41494646); // 'AIFF'
        txt.setName("Text File");
        txt.setExtension("txt");
        txt.setMacType(0x54455854); // 'TEXT'
    }
    void TearDown() override
    {
        // The runner holds a pointer to this fixture, so it must not outlive the test.
        UController::setModalLoopRunner(nullptr);
        UFileSelector::setToolkitBackend(false);
        gDefaultPool->removeDefaults("Default Paths", 0);
        AppFixture::TearDown();
    }

    // Every modal run of a selector calls the step with its dialog.
    void whenShown(std::function<void(UFileSelectorDialog*)> step)
    {
        // The step is copied into the runner and can be run several times. What it captures by
        // reference belongs to the test and has to be alive whenever a selector runs. Setting a
        // new step replaces the one before.
        UController::setModalLoopRunner([this, step](UWindow* w) {
            // Counted before the cast, so a window of another kind is counted too.
            ++runs;
            auto* d = cmCast<UFileSelectorDialog>(w);
            // In here a failed assertion leaves only the runner, not the test: the step is skipped
            // and run returns to the caller.
            ASSERT_NE(d, nullptr);
            step(d);
        });
    }

    // Returns a list that the caller releases. The list owns its elements, so it gets copies; the
    // fixture's own types are members and must not be deleted by it.
    CmLinkedList* filterList(std::initializer_list<const FFileType*> types)
    {
        auto* list = new CmLinkedList;
        list->ownership = CmContainer::kTakesOver;
        for (const FFileType* t : types)
            list->append(new FFileType(*t));
        return list;
    }

    // Keeps the order of the dialog and marks folders with a slash, so one comparison covers
    // filter, order and kind.
    static std::vector<std::string> names(const UFileSelectorDialog* d)
    {
        std::vector<std::string> out;
        for (const auto& e : d->getEntries())
            out.push_back(e.folder ? e.name + "/" : e.name);
        return out;
    }

    // A missing result becomes "(none)", so a comparison fails with a readable text instead of a
    // crash. Any path given has to be an FNPath, since the cast is not checked.
    static std::string native(const FPath* p) { return p ? cmCast<FNPath>(p)->getNativePath().text() : "(none)"; }

    std::string root;
    FFileType wav, aif, txt;
    // Runs of the modal loop so far. It starts at 0 with each test; a test that wants to count a
    // later part sets it back.
    int32_t runs = 0;
};

} // namespace

TEST_F(FileSelectorFixture, OneFilterShowsNoTypePopupAndOnlyItsDocuments)
{
    FNPath start((root + "/Drums").c_str(), FPath::kFolder);
    UFileSelector selector(UFileSelector::kOpenFile, "Open", &wav, &start);
    whenShown([&](UFileSelectorDialog* d) {
        EXPECT_FALSE(d->hasTypePopup());
        // Drums holds four files; Hat.aif and notes.txt are left out by the filter.
        EXPECT_EQ(names(d), (std::vector<std::string> { "Kick.wav", "Snare.wav" }));
        d->pressCancel();
    });
    // The result of run is the number of chosen paths, so a cancelled dialog gives 0.
    EXPECT_EQ(selector.run(), 0);
    // Shows that the step ran at all; without it the checks inside would be skipped silently.
    EXPECT_EQ(runs, 1);
}

TEST_F(FileSelectorFixture, TheInitialFilterIndexIsCurrentAndAllReadableComesFirst)
{
    FNPath start((root + "/Drums").c_str(), FPath::kFolder);
    CmLinkedList* list = filterList({ &wav, &aif, &txt });
    // The index 1 counts the filters from 0, so this starts with AIFF.
    UFileSelector selector(UFileSelector::kOpenFile, "Open", list, 1, &start);
    // The test gives up its reference before the run. The selector still has its filters, as
    // getFilter shows below.
    list->release();
    whenShown([&](UFileSelectorDialog* d) {
        ASSERT_TRUE(d->hasTypePopup());
        UMenu* menu = d->getTypeMenu()->getMenu();
        ASSERT_NE(menu, nullptr);
        // Three filters and the entry for all of them. That entry takes place 0, so a filter's
        // menu index is its own plus one: AIFF is filter 1 and item 2.
        ASSERT_EQ(menu->countItems(), 4);
        EXPECT_STREQ(menu->getItem(0)->getTitle(), "All Readable Documents");
        EXPECT_STREQ(menu->getItem(2)->getTitle(), "AIFF File");
        EXPECT_EQ(d->getTypeMenu()->getValue()->getValue(), 2);
        EXPECT_EQ(selector.getCurrentFilter(), selector.getFilter(1));
        EXPECT_EQ(names(d), (std::vector<std::string> { "Hat.aif" }));
        // "All Readable Documents": every document that any filter takes.
        d->choosePopupEntry(0);
        EXPECT_EQ(selector.getFilterType(), UFileSelector::kAllReadable);
        // Capitals sort before small letters, so notes.txt comes after Snare.wav and not between
        // Kick and Snare.
        EXPECT_EQ(names(d), (std::vector<std::string> { "Hat.aif", "Kick.wav", "Snare.wav", "notes.txt" }));
        // Menu entry 3 is filter 2, the text files.
        d->choosePopupEntry(3);
        EXPECT_EQ(selector.getCurrentFilter(), selector.getFilter(2));
        EXPECT_EQ(names(d), (std::vector<std::string> { "notes.txt" }));
        d->pressCancel();
    });
    EXPECT_EQ(selector.run(), 0);
}

TEST_F(FileSelectorFixture, OpeningAWaveFileRemembersItsFolderUnderTheReversedTypeCode)
{
    // The four characters are read from the low byte up, so 'WAVE' turns into "EVAW".
    EXPECT_EQ(UFileSelector::defaultPathKey(0x57415645), "EVAW");
    FNPath start(root.c_str(), FPath::kFolder);
    {
        UFileSelector selector(UFileSelector::kOpenFile, "Open", &wav, &start);
        whenShown([&](UFileSelectorDialog* d) {
            EXPECT_EQ(d->getFolder(), root);
            ASSERT_TRUE(d->openEntry("Drums"));
            // Opening a document that the filter takes confirms the dialog, so no pressOK is
            // needed, while opening a folder just goes into it.
            ASSERT_TRUE(d->openEntry("Kick.wav"));
        });
        EXPECT_EQ(selector.run(), 1);
        EXPECT_EQ(native(selector.getResult(0)), root + "/Drums/Kick.wav");
    }
    // With the initial path given nothing is remembered.
    EXPECT_EQ(gDefaultPool->getString("Default Paths", "EVAW"), nullptr);
    {
        // No initial path this time, which is what makes the selector remember the folder it ends
        // in.
        UFileSelector selector(UFileSelector::kOpenFile, "Open", &wav, nullptr);
        whenShown([&](UFileSelectorDialog* d) {
            d->setFolder(root + "/Drums");
            d->selectEntry("Snare.wav");
            d->pressOK();
        });
        EXPECT_EQ(selector.run(), 1);
    }
    const char* stored = gDefaultPool->getString("Default Paths", "EVAW");
    ASSERT_NE(stored, nullptr);
    // Compared as paths, so a doubled separator would not count as a difference.
    EXPECT_EQ(std::filesystem::path(stored), std::filesystem::path(root + "/Drums"));
    // Again without an initial path, so the start folder can come only from what is remembered.
    UFileSelector next(UFileSelector::kOpenFile, "Open", &wav, nullptr);
    std::string startedIn;
    whenShown([&](UFileSelectorDialog* d) {
        startedIn = d->getFolder();
        d->pressCancel();
    });
    EXPECT_EQ(next.run(), 0);
    EXPECT_EQ(std::filesystem::path(startedIn), std::filesystem::path(root + "/Drums"));
}

TEST_F(FileSelectorFixture, SavingOverAFileAsksAndCancelLeavesNoResult)
{
    FNPath start((root + "/Drums").c_str(), FPath::kFolder);
    auto* view = new SelectorLogView;
    for (int32_t answer : { 1, 0 }) {
        view->heard.clear();
        // Drops the question of the previous pass, so that exactly one is counted for each.
        platform::dialogs::script::reset();
        platform::dialogs::script::answerButton(answer); // 0 "Replace", 1 "Cancel"
        UFileSelector selector(UFileSelector::kSaveFile, "Save", &wav, &start);
        selector.setCustomView(view);
        whenShown([&](UFileSelectorDialog* d) {
            // Typed without an extension. The question names Kick.wav, so the extension has to be
            // added before the selector looks for an existing file.
            d->setFileName("Kick");
            d->pressOK();
        });
        int32_t n = selector.run();
        auto asked = platform::dialogs::script::asked();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].alert.message, "Do you want to replace Kick.wav?");
        EXPECT_EQ(asked[0].alert.buttons, (std::vector<std::string> { "Replace", "Cancel" }));
        // Protects the calls to back below, which need at least one entry.
        ASSERT_FALSE(view->heard.empty());
        if (answer == 1) {
            EXPECT_EQ(n, 0);
            // The step presses nothing after the refused replacement, and still the run counts as
            // cancelled and the view hears it last.
            EXPECT_EQ(view->heard.back(), "CancelClicked");
        } else {
            EXPECT_EQ(n, 1);
            EXPECT_EQ(view->heard.back(), "OkClicked+Kick.wav");
        }
    }
    // The same view served both selectors, so the test keeps its reference until the last one is
    // gone.
    view->release();
}

namespace {

UKeyCode selectorKey(char c)
{
    // Small letters count up from 0x91: t is 19 letters after a and gets 0xa4. Other characters,
    // such as capitals and the slash, get key code 0 and are carried by the character alone.
    return UKeyCode(uint8_t(c), c >= 'a' && c <= 'z' ? uint8_t(0x91 + (c - 'a')) : uint8_t(0), 0);
}

// Focuses the field as a click would, types the text over what it shows and
// ends with Return, as the user does.
void typeAndReturn(UView* field, const std::string& text)
{
    UWindowServices::get().setFocus(field);
    UView* editing = UWindowServices::get().getTextInputView();
    // Keys are sent to the view that takes text input, so this has to be the field itself and not
    // some view around it. A failure leaves only this helper.
    ASSERT_EQ(editing, field) << "the field edits once it has the focus";
    for (char c : text)
        editing->onKeyDown(selectorKey(c));
    editing->onKeyDown(UKeyCode(0, 4, 0)); // Return
}

} // namespace

// Return in a save dialog's name field presses OK; in the folder field it
// goes to the folder typed there, or to none when the text is unchanged,
// and the dialog stays.
TEST_F(FileSelectorFixture, ReturnInTheNameFieldSavesAndInTheFolderFieldGoesToTheFolder)
{
    FNPath start(root.c_str(), FPath::kFolder);
    UFileSelector selector(UFileSelector::kSaveFile, "Save", &wav, &start);
    std::vector<std::string> shown;
    bool stayed = true;
    whenShown([&](UFileSelectorDialog* d) {
        ASSERT_NE(d->getNameField(), nullptr);
        // Gives the dialog a name it could save under. Without one, a Return in the folder field
        // that wrongly pressed OK might go unnoticed.
        d->setFileName("offered");
        typeAndReturn(d->getPathField(), root + "/Drums");
        shown.push_back(d->getFolder());
        // Once false it stays false, so one check after the run covers both Returns in the folder
        // field.
        stayed = stayed && !d->isConfirmed();
        // The field already shows this folder, so this is the Return on unchanged text.
        typeAndReturn(d->getPathField(), root + "/Drums");
        stayed = stayed && !d->isConfirmed();
        typeAndReturn(d->getNameField(), "take");
        // If Return did not confirm, the cancel makes run answer 0, and the assertion below
        // reports it.
        if (!d->isConfirmed())
            d->pressCancel();
    });
    ASSERT_EQ(selector.run(), 1) << "Return in the name field did not save";
    EXPECT_EQ(native(selector.getResult(0)), root + "/Drums/take.wav");
    EXPECT_EQ(shown, (std::vector<std::string> { root + "/Drums" }));
    EXPECT_TRUE(stayed) << "Return in the folder field ended the dialog";
}

TEST_F(FileSelectorFixture, ASavedNameTakesTheFilterExtensionOnce)
{
    FNPath start((root + "/Loops").c_str(), FPath::kFolder);
    // Both spellings must end as Kick.wav: the first gains the extension, the second must not
    // become Kick.wav.wav.
    for (const char* typed : { "Kick", "Kick.wav" }) {
        UFileSelector selector(UFileSelector::kSaveFile, "Save", &wav, &start);
        whenShown([&](UFileSelectorDialog* d) {
            // A save dialog's pop-up lists the filters alone.
            ASSERT_TRUE(d->hasTypePopup());
            // One entry for one filter, without "All Readable Documents". An open dialog with a
            // single filter shows no pop-up at all.
            EXPECT_EQ(d->getTypeMenu()->getMenu()->countItems(), 1);
            d->setFileName(typed);
            d->pressOK();
        });
        ASSERT_EQ(selector.run(), 1) << typed;
        EXPECT_EQ(native(selector.getResult(0)), root + "/Loops/Kick.wav") << typed;
    }
    // Loops has no Kick.wav, and the selector only names a file without creating it, so the second
    // pass finds nothing to replace either.
    EXPECT_TRUE(platform::dialogs::script::asked().empty());
}

TEST_F(FileSelectorFixture, TwoFilesChosenComeInAscendingOrder)
{
    FNPath start((root + "/Drums").c_str(), FPath::kFolder);
    auto* view = new SelectorLogView;
    UFileSelector selector(UFileSelector::kOpenFiles, "Open", &wav, &start);
    selector.setCustomView(view);
    whenShown([&](UFileSelectorDialog* d) {
        EXPECT_NE(d->getCustomView(), nullptr);
        d->selectEntry("Snare.wav");
        // The second argument adds to the selection instead of replacing it. The later name is
        // picked first, so the order of the results cannot come from the clicks.
        d->selectEntry("Kick.wav", true);
        d->pressOK();
    });
    EXPECT_EQ(selector.run(), 2);
    EXPECT_EQ(native(selector.getResult(0)), root + "/Drums/Kick.wav");
    EXPECT_EQ(native(selector.getResult(1)), root + "/Drums/Snare.wav");
    // An index past the last result gives null.
    EXPECT_EQ(selector.getResult(2), nullptr);
    // Each change of the selection brings the path just picked. The final message carries none
    // here, as two files are chosen; with a single one it does.
    EXPECT_EQ(view->heard, (std::vector<std::string> { "NewSelectedFolder", "NewSelectedPath+Snare.wav",
                                                       "NewSelectedPath+Kick.wav", "OkClicked" }));
    view->release();
}

TEST_F(FileSelectorFixture, AFolderDialogAnswersTheSelectedFolderOrTheShownOne)
{
    FNPath start(root.c_str(), FPath::kFolder);
    UFileSelector selector(UFileSelector::kChooseFolder, "Choose", &start);
    whenShown([&](UFileSelectorDialog* d) {
        // The root holds nothing but folders.
        EXPECT_EQ(names(d), (std::vector<std::string> { "Drums/", "Loops/", "Other/" }));
        // The folder is selected but not entered, so the answer is Loops and not the root that the
        // list shows.
        d->selectEntry("Loops");
        d->pressOK();
    });
    ASSERT_EQ(selector.run(), 1);
    EXPECT_EQ(native(selector.getResult(0)), root + "/Loops");
    EXPECT_TRUE(selector.getResult(0)->isFolder());
}

TEST_F(FileSelectorFixture, TheFileSystemsSaveDialogShowsTheAccessoryOverItsParent)
{
    // Sends the file system's own dialogs through the toolkit's selector, so that the runner below
    // gets to see them.
    UFileSelector::setToolkitBackend(true);
    auto* parent = new UWindow(FTypes::Rect(400, 300, 1000, 800), "parent", UWindow::kWindowStyle);
    ASSERT_TRUE(parent->createPlatformWindow());
    parent->show();
    auto* accessory = new SelectorLogView;
    FNPath start((root + "/Other").c_str(), FPath::kFolder);
    bool shownInside = false;
    FTypes::Point where, size, parentWhere, parentSize;
    whenShown([&](UFileSelectorDialog* d) {
        // Asked while the dialog is up, as are the positions and sizes, which are copied out for
        // the checks after the run.
        shownInside = d->isAncestorOf(accessory);
        d->getPosition(where);
        d->getSize(size);
        parent->getPosition(parentWhere);
        parent->getSize(parentSize);
        d->setFileName("Mix");
        d->pressOK();
    });
    // Returns a path that the caller has to release, or null when nothing was chosen.
    FPath* chosen = gFileSystem->chooseSaveFileOfType("Save", &wav, &start, accessory, 0, parent);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(native(chosen), root + "/Other/Mix.wav");
    chosen->release();
    EXPECT_TRUE(shownInside);
    // Centred over the parent.
    EXPECT_EQ(where.x + size.x / 2, parentWhere.x + parentSize.x / 2);
    // Only the horizontal centre is exact; vertically the dialog just must not start above its
    // parent.
    EXPECT_GE(where.y, parentWhere.y);
    EXPECT_EQ(accessory->heard.back(), "OkClicked+Mix.wav");
    // Without the toolkit's selector the scripted backend answers.
    UFileSelector::setToolkitBackend(false);
    // Counts afresh, to show that the second call does not reach the modal loop.
    runs = 0;
    // This test has prepared no answer for the scripted backend, so nothing is chosen.
    EXPECT_EQ(gFileSystem->chooseSaveFileOfType("Save", &wav, &start, accessory, 0, parent), nullptr);
    EXPECT_EQ(runs, 0);
    accessory->release();
    // Closing lets the window go.
    parent->close();
}

TEST_F(FileSelectorFixture, TheStartupStoresADefaultLocation)
{
    // With nothing stored, the placement read next has to be the built-in one.
    gDefaultPool->removeDefaults("UFileSelector", 0);
    UPoint location, size;
    UFileSelector::getStoredPlacement(location, size);
    EXPECT_EQ(location, UPoint(300, 200));
    EXPECT_EQ(size, UPoint(-1, -1));
    EXPECT_TRUE(UFileSelector::startup());
    // Read straight from the pool, because getStoredPlacement gives 300,200 even when nothing is
    // stored and so would prove nothing.
    auto* stored = cmCast<UPoint>(gDefaultPool->getDefaults("UFileSelector")->getObject("Location"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(*stored, UPoint(300, 200));
}

TEST_F(FileSelectorFixture, ClicksInTheListAndThePopupReachTheSelector)
{
    FNPath start((root + "/Drums").c_str(), FPath::kFolder);
    CmLinkedList* list = filterList({ &wav, &aif });
    UFileSelector selector(UFileSelector::kOpenFile, "Open", list, 0, &start);
    list->release();
    auto* view = new SelectorLogView;
    selector.setCustomView(view);
    whenShown([&](UFileSelectorDialog* d) {
        // Kick.wav and Snare.wav, so row 1 is Snare.wav.
        ASSERT_EQ(d->getList()->getCount(), 2);
        EXPECT_STREQ(d->getList()->getString(1), "Snare.wav");
        // The row the user clicks becomes the list's selection value.
        d->getList()->getSelectionValue()->setValueNotify(1);
        // The pop-up's value as the user chooses "AIFF File".
        d->getTypeMenu()->getValue()->setValueNotify(2);
        EXPECT_EQ(selector.getCurrentFilter(), selector.getFilter(1));
        ASSERT_EQ(d->getList()->getCount(), 1);
        EXPECT_STREQ(d->getList()->getString(0), "Hat.aif");
        d->getList()->getSelectionValue()->setValueNotify(0);
        d->pressOK();
    });
    ASSERT_EQ(selector.run(), 1);
    EXPECT_EQ(native(selector.getResult(0)), root + "/Drums/Hat.aif");
    // The first folder message comes from the dialog opening. The change of type brings
    // NewFileType and then a folder message again, as the list is read anew.
    EXPECT_EQ(view->heard, (std::vector<std::string> { "NewSelectedFolder", "NewSelectedPath+Snare.wav",
                                                       "NewFileType", "NewSelectedFolder", "NewSelectedPath+Hat.aif",
                                                       "OkClicked+Hat.aif" }));
    view->release();
}

namespace {

// HOME for the time of a test.
class SelectorHome
{
public:
    explicit SelectorHome(const std::string& folder)
    {
        // The text is copied before setenv runs, because changing the variable may make the
        // pointer from getenv invalid.
        const char* old = std::getenv("HOME");
        // Tells a variable that was not set from one that was empty, so the destructor can remove
        // it again instead of leaving it empty.
        had = old != nullptr;
        saved = old ? old : "";
        setenv("HOME", folder.c_str(), 1);
    }
    ~SelectorHome()
    {
        if (had)
            setenv("HOME", saved.c_str(), 1);
        else
            unsetenv("HOME");
    }
    // A copy would put the old value back a second time, perhaps while another home is in use.
    SelectorHome(const SelectorHome&) = delete;
    SelectorHome& operator=(const SelectorHome&) = delete;

private:
    std::string saved;
    bool had = false;
};

} // namespace

TEST_F(FileSelectorFixture, WithoutAFolderOfItsOwnADialogStartsWhereTheLastEndedElseAtHome)
{
    // Has to live as long as the selectors below, since they look up the home folder when they
    // start.
    SelectorHome homeFolder(root + "/Other");
    gDefaultPool->removeDefaults("UFileSelector", 0);
    std::vector<std::string> startedIn;
    // Each call makes a new selector without an initial path, so nothing but the settings and the
    // home folder can decide where it starts.
    auto run = [&](int32_t mode, std::function<void(UFileSelectorDialog*)> then) {
        UFileSelector selector(mode, "Choose", nullptr);
        whenShown([&](UFileSelectorDialog* d) {
            // Noted before the step moves the dialog elsewhere.
            startedIn.push_back(d->getFolder());
            then(d);
        });
        return selector.run();
    };
    EXPECT_EQ(run(UFileSelector::kOpenFile,
                  [&](UFileSelectorDialog* d) {
                      d->setFolder(root + "/Drums");
                      d->selectEntry("Kick.wav");
                      d->pressOK();
                  }),
              1);
    // A cancelled dialog moves nothing; every kind follows the last one.
    EXPECT_EQ(run(UFileSelector::kSaveFile,
                  [&](UFileSelectorDialog* d) {
                      d->setFolder(root + "/Loops");
                      d->pressCancel();
                  }),
              0);
    EXPECT_EQ(run(UFileSelector::kChooseFolder, [&](UFileSelectorDialog* d) { d->pressCancel(); }), 0);
    // The first starts at home because nothing is stored, and ends in Drums. The second starts
    // there, moves to Loops and is cancelled, so the third starts in Drums again.
    EXPECT_EQ(startedIn, (std::vector<std::string> { root + "/Other", root + "/Drums", root + "/Drums" }));
    // It is a setting: the next start of the program finds it too.
    EXPECT_EQ(std::string(gDefaultPool->getString("UFileSelector", "Last Folder")), root + "/Drums");
    // A last folder that has gone gives way to the home folder.
    std::filesystem::remove_all(root + "/Drums");
    startedIn.clear();
    run(UFileSelector::kOpenFile, [&](UFileSelectorDialog* d) { d->pressCancel(); });
    EXPECT_EQ(startedIn, (std::vector<std::string> { root + "/Other" }));
}

TEST_F(FileSelectorFixture, UpAndATypedPathReachAnyFolder)
{
    // Makes "~" lead to Loops, a folder other than the starting one, so that the move can be seen.
    SelectorHome homeFolder(root + "/Loops");
    struct Case
    {
        int32_t mode;
        std::string typed;
        // The answer of goToPath. When it is false, the dialog stays in the folder it showed.
        bool taken;
        std::string folder; // shown afterwards
        std::string chosen; // the result, or a save dialog's name; empty: none
    };
    // Relative names start at the shown folder, the root, so "Drums/../Other" ends in Other. A
    // document that the filter takes is chosen at once, while notes.txt is refused. A save dialog
    // also takes a name that does not exist yet and puts it in the name field. A folder dialog
    // refuses documents.
    const Case cases[] = {
        { UFileSelector::kOpenFile, root + "/Loops", true, root + "/Loops", "" },
        { UFileSelector::kOpenFile, root + "/Loops/", true, root + "/Loops", "" },
        { UFileSelector::kOpenFile, "Drums", true, root + "/Drums", "" },
        { UFileSelector::kOpenFile, "Drums/../Other", true, root + "/Other", "" },
        { UFileSelector::kOpenFile, "~", true, root + "/Loops", "" },
        { UFileSelector::kOpenFile, "/", true, "/", "" },
        { UFileSelector::kOpenFile, root + "/Drums/Kick.wav", true, root + "/Drums", root + "/Drums/Kick.wav" },
        { UFileSelector::kOpenFile, root + "/Drums/notes.txt", false, root, "" },
        { UFileSelector::kOpenFile, root + "/nowhere", false, root, "" },
        { UFileSelector::kSaveFile, root + "/Other/Take2.wav", true, root + "/Other", "Take2.wav" },
        { UFileSelector::kChooseFolder, root + "/Drums/Kick.wav", false, root, "" },
    };
    FNPath start(root.c_str(), FPath::kFolder);
    for (const Case& c : cases) {
        // Names the typed path in failures, including those inside the step.
        SCOPED_TRACE(c.typed);
        UFileSelector selector(c.mode, "Go", &wav, &start);
        bool taken = false;
        std::string shown, field, name;
        whenShown([&](UFileSelectorDialog* d) {
            taken = d->goToPath(c.typed);
            shown = d->getFolder();
            FTypes::String text;
            d->getPathField()->getText(text);
            field = text.text();
            name = d->getFileName();
            // A typed document has already confirmed an open dialog, and a cancel now would throw
            // that result away.
            if (!d->isConfirmed())
                d->pressCancel();
        });
        const int32_t n = selector.run();
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(shown, c.folder);
        EXPECT_EQ(field, c.folder) << "the field shows where the list is";
        // The save case is cancelled and has no result, so the name field is compared instead. For
        // the other kinds a cancelled run counts as the empty string.
        if (c.mode == UFileSelector::kSaveFile)
            EXPECT_EQ(name, c.chosen);
        else
            EXPECT_EQ(n == 1 ? native(selector.getResult(0)) : std::string(), c.chosen);
    }
    UFileSelector selector(UFileSelector::kOpenFile, "Up", &wav, &start);
    std::vector<std::string> walked;
    whenShown([&](UFileSelectorDialog* d) {
        ASSERT_TRUE(d->openEntry("Drums"));
        walked.push_back(d->getFolder());
        // Up is a button beside the folder, and a double click on a folder goes down.
        ASSERT_NE(d->getUpButton(), nullptr);
        auto* up = cmCast<UControl>(d->getUpButton());
        // Presses the button through its value: the maximum is the pressed state, and the
        // notification makes the dialog act on it.
        up->getValue()->setValueNotify(up->getValue()->getMax());
        walked.push_back(d->getFolder());
        d->selectEntry("Loops");
        // Stands for the double click, which opens what is selected.
        d->openSelection();
        walked.push_back(d->getFolder());
        ASSERT_TRUE(d->setFolder("/"));
        // The top folder has nothing above it, so goUp answers false.
        EXPECT_FALSE(d->goUp());
        d->pressCancel();
    });
    selector.run();
    EXPECT_EQ(walked, (std::vector<std::string> { root + "/Drums", root, root + "/Loops" }));
}
