// The path selector: its label, field and button, typed paths (refused
// when they must exist and do not), and browsing through the file dialog.
#include "app_test_support.h"

#include "framework/files/fnpath.h"
#include "framework/gui/app/ufileselector.h"
#include "framework/gui/app/upathselectorview.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uscheme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

// Counts the change notices a view sends its dependents.
class PathSelectorListener : public CmObject
{
public:
    void update(CmObject*, int32_t message) override
    {
        if (message == kChanged)
            ++changes;
    }
    int changes = 0;
};

class PathSelectorFixture : public AppFixture
{
protected:
    // Makes one folder and one file, so that a path of either kind exists to be accepted or
    // refused.
    void SetUp() override
    {
        startApp(1);
        root = home + "/paths";
        std::filesystem::create_directories(root + "/Samples");
        std::ofstream(root + "/notes.txt") << "x";
    }
    void TearDown() override
    {
        // The runner holds this fixture and may hold references to a test's locals, so it is
        // dropped before the application goes down.
        UController::setModalLoopRunner(nullptr);
        AppFixture::TearDown();
    }
    // Stands in for the modal loop: when a selector opens its dialog, the step runs at once in
    // place of waiting for events, and plays the user by choosing and pressing a button. A window
    // of another kind fails the test and the step is skipped. The count in runs shows how many
    // times a dialog was opened.
    void whenShown(std::function<void(UFileSelectorDialog*)> step)
    {
        UController::setModalLoopRunner([this, step](UWindow* w) {
            ++runs;
            auto* d = cmCast<UFileSelectorDialog>(w);
            ASSERT_NE(d, nullptr);
            step(d);
        });
    }
    static std::string text(const UPathSelectorView* view)
    {
        FTypes::String t;
        view->getTextValue()->toString(t);
        return t.text();
    }
    static std::string full(const FPath* path)
    {
        FTypes::String t;
        path->getFullPath(t);
        return t.text();
    }
    // Looks through the direct subviews and gives the first text edit, or null if there is none,
    // so callers check the result before using it.
    static UTextEdit* field(UPathSelectorView* view)
    {
        for (UView* v : *view->getSubviews())
            if (auto* edit = dynamic_cast<UTextEdit*>(v))
                return edit;
        return nullptr;
    }
    // Types the text as the field would: the value takes it and tells its dependents.
    static void type(UPathSelectorView* view, const std::string& typed)
    {
        view->getTextValue()->fromString(typed.c_str());
        // This call is where the view checks the new text and either takes it as its path or puts
        // the old one back.
        view->update(view->getTextValue(), kChanged);
    }

    std::string root;
    int32_t runs = 0;
};

TEST_F(PathSelectorFixture, TheFieldSitsBesideOrBelowTheLabelAndBeforeTheButton)
{
    // With neither label nor button text, the field gets the full width from 0 to 300.
    auto* bare = new UPathSelectorView(FTypes::Rect(0, 0, 300, 40), 0x20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(field(bare), nullptr);
    EXPECT_EQ(field(bare)->getFrame().left, 0);
    EXPECT_EQ(field(bare)->getFrame().right, 300);
    EXPECT_EQ(bare->getBrowseButton(), nullptr);
    bare->release();

    auto* beside = new UPathSelectorView(FTypes::Rect(0, 0, 300, 40), 0x20, nullptr, "Folder",
                                         UPathSelectorView::getBrowseText(), nullptr);
    UControl* button = beside->getBrowseButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getFrame().right, 300);
    // The button keeps to the right edge while the field below is attached on both sides, so
    // widening the view widens the field.
    EXPECT_EQ(button->getAttachment(), UView::kAttachRight);
    UTextEdit* edit = field(beside);
    ASSERT_NE(edit, nullptr);
    EXPECT_GT(edit->getFrame().left, 0);
    // Metrics 1 and 3 serve as the heights of button and field. Heights of 24 and 20, for example,
    // would put the field at 2; a field taller than the button stays at 0.
    UScheme* scheme = beside->getScheme();
    ASSERT_NE(scheme, nullptr);
    // A field lower than a button is centred on it.
    EXPECT_EQ(edit->getFrame().top, std::max(0, (scheme->getMetric(1) - scheme->getMetric(3)) / 2));
    EXPECT_LT(edit->getFrame().right, button->getFrame().left);
    EXPECT_EQ(edit->getAttachment(), UView::kAttachLeft | UView::kAttachRight);
    beside->release();

    // The lowest flag bit, 0x21 against 0x20, moves the field under the label, so it starts at the
    // left edge again but further down.
    auto* below = new UPathSelectorView(FTypes::Rect(0, 0, 300, 60), 0x21, nullptr, "Folder", nullptr, nullptr);
    edit = field(below);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getFrame().left, 0);
    EXPECT_GT(edit->getFrame().top, 0);
    below->release();
}

TEST_F(PathSelectorFixture, AGivenValuesTextIsThePathAndAGivenPathIsNotUsed)
{
    auto* value = new UStringValue((root + "/Samples").c_str());
    FNPath other("/somewhere/else", FPath::kFolder);
    // Both a value and a path are passed here. The value wins, and flag 0x20 makes the path built
    // from its text a folder.
    auto* view = new UPathSelectorView(FTypes::Rect(0, 0, 300, 40), 0x20, &other, nullptr, nullptr, value);
    EXPECT_EQ(view->getTextValue(), value);
    EXPECT_EQ(full(view->getPath()), root + "/Samples");
    EXPECT_TRUE(view->getPath()->isFolder());
    EXPECT_TRUE(view->hasPath());
    view->release();
    // The view is released first; the test still has its own reference to the value.
    value->release();

    // Without a value the view works on the given path object itself, not on a copy, so that
    // object must outlive the view.
    auto* own = new UPathSelectorView(FTypes::Rect(0, 0, 300, 40), 0x10, &other, nullptr, nullptr, nullptr);
    EXPECT_EQ(own->getPath(), &other);
    EXPECT_EQ(text(own), "/somewhere/else");
    // The mode follows the flags and not the path: 0x10 means file here although the path was made
    // as a folder.
    EXPECT_FALSE(own->isFolderMode());
    own->release();
}

TEST_F(PathSelectorFixture, APathThatMustExistRefusesWhatIsNotThere)
{
    // Flag 0x04 demands that the path exists, and the high digit gives the kind: 0x10 file, 0x20
    // folder. So 0x24 refuses notes.txt, which exists but is a file, while 0x20 takes a missing
    // folder.
    struct Case
    {
        int32_t flags;
        std::string typed;
        bool taken;
    } cases[] = {
        { 0x24, "/Samples", true },   { 0x24, "/notes.txt", false }, { 0x24, "/missing", false },
        { 0x14, "/notes.txt", true }, { 0x14, "/Samples", false },   { 0x20, "/missing", true },
        // Kind 0x30 is a folder for typing.
        { 0x34, "/Samples", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + " " + std::to_string(c.flags));
        FNPath start((root + "/Samples").c_str(), (c.flags & 0xF0) == 0x10 ? FPath::kFile : FPath::kFolder);
        auto* view = new UPathSelectorView(FTypes::Rect(0, 0, 300, 40), c.flags, &start, nullptr, nullptr, nullptr);
        PathSelectorListener listener;
        view->addDependent(&listener);
        type(view, root + c.typed);
        // A refused path leaves the start path in place, and the field's text must go back to it
        // as well. Typing notes.txt under 0x24 ends with Samples in both.
        std::string expected = c.taken ? root + c.typed : root + "/Samples";
        EXPECT_EQ(full(view->getPath()), expected);
        EXPECT_EQ(text(view), expected);
        // A change notice is expected for refused text too, not just for a path that was taken.
        EXPECT_GE(listener.changes, 1);
        // The listener ends with this round of the loop, so it is taken off the view first.
        view->removeDependent(&listener);
        view->release();
    }
}

TEST_F(PathSelectorFixture, BrowsingTakesTheChosenPathAndTheKindBitChoosesTheDialog)
{
    FNPath start(root.c_str(), FPath::kFolder);
    auto* folders = new UPathSelectorView(FTypes::Rect(0, 0, 300, 40), 0x24, &start, nullptr,
                                          UPathSelectorView::getBrowseText(), nullptr);
    whenShown([&](UFileSelectorDialog* d) {
        d->setFolder(root);
        // The root also holds notes.txt, so this fails if the folder dialog lists files.
        for (const auto& e : d->getEntries())
            EXPECT_TRUE(e.folder) << e.name;
        d->selectEntry("Samples");
        d->pressOK();
    });
    // Setting the button's value to 1 acts as the click. The dialog runs and ends inside this
    // call, so path and text can be checked right after it.
    folders->getBrowseButton()->getValue()->setValueNotify(1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(full(folders->getPath()), root + "/Samples");
    EXPECT_EQ(text(folders), root + "/Samples");
    folders->release();

    // Kind 0x30 types like a folder but browses for a file; a cancelled dialog changes nothing.
    FNPath folder(root.c_str(), FPath::kFolder);
    auto* files = new UPathSelectorView(FTypes::Rect(0, 0, 300, 40), 0x30, &folder, nullptr, "Browse...", nullptr);
    bool sawFile = false;
    whenShown([&](UFileSelectorDialog* d) {
        d->setFolder(root);
        for (const auto& e : d->getEntries())
            sawFile = sawFile || e.name == "notes.txt";
        d->pressCancel();
    });
    files->getBrowseButton()->getValue()->setValueNotify(1);
    // The count goes on from the first dialog, so 2 means one more was opened.
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(sawFile);
    EXPECT_EQ(full(files->getPath()), root);
    files->release();
}

} // namespace
