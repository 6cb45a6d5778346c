// The path selector: its label, field and button, typed paths (refused
// when they must exist and do not), and browsing through the file dialog;
// the path controller's two values and the path list's add and remove.
#include "app_test_support.h"

#include "framework/core/uhostlist.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ufileselector.h"
#include "framework/gui/app/upathcontroller.h"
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
#include <vector>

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
    void SetUp() override
    {
        startApp(1);
        root = home + "/paths";
        std::filesystem::create_directories(root + "/Samples");
        std::ofstream(root + "/notes.txt") << "x";
    }
    void TearDown() override
    {
        UController::setModalLoopRunner(nullptr);
        AppFixture::TearDown();
    }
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
        view->update(view->getTextValue(), kChanged);
    }

    std::string root;
    int32_t runs = 0;
};

TEST_F(PathSelectorFixture, TheFieldSitsBesideOrBelowTheLabelAndBeforeTheButton)
{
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
    EXPECT_EQ(button->getAttachment(), UView::kAttachRight);
    UTextEdit* edit = field(beside);
    ASSERT_NE(edit, nullptr);
    EXPECT_GT(edit->getFrame().left, 0);
    UScheme* scheme = beside->getScheme();
    ASSERT_NE(scheme, nullptr);
    // A field lower than a button is centred on it.
    EXPECT_EQ(edit->getFrame().top, std::max(0, (scheme->getMetric(1) - scheme->getMetric(3)) / 2));
    EXPECT_LT(edit->getFrame().right, button->getFrame().left);
    EXPECT_EQ(edit->getAttachment(), UView::kAttachLeft | UView::kAttachRight);
    beside->release();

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
    auto* view = new UPathSelectorView(FTypes::Rect(0, 0, 300, 40), 0x20, &other, nullptr, nullptr, value);
    EXPECT_EQ(view->getTextValue(), value);
    EXPECT_EQ(full(view->getPath()), root + "/Samples");
    EXPECT_TRUE(view->getPath()->isFolder());
    EXPECT_TRUE(view->hasPath());
    view->release();
    value->release();

    auto* own = new UPathSelectorView(FTypes::Rect(0, 0, 300, 40), 0x10, &other, nullptr, nullptr, nullptr);
    EXPECT_EQ(own->getPath(), &other);
    EXPECT_EQ(text(own), "/somewhere/else");
    EXPECT_FALSE(own->isFolderMode());
    own->release();
}

TEST_F(PathSelectorFixture, APathThatMustExistRefusesWhatIsNotThere)
{
    struct Case
    {
        int32_t flags;
        std::string typed;
        bool taken;
    } cases[] = {
        { 0x24, "/Samples", true },   { 0x24, "/notes.txt", false }, { 0x24, "/missing", false },
        { 0x14, "/notes.txt", true }, { 0x14, "/Samples", false },   { 0x20, "/missing", true },
        // Kind 0x30 is a folder for typing.
        { 0x34, "/Samples", true },   { 0x34, "/notes.txt", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + " " + std::to_string(c.flags));
        FNPath start((root + "/Samples").c_str(), (c.flags & 0xF0) == 0x10 ? FPath::kFile : FPath::kFolder);
        auto* view = new UPathSelectorView(FTypes::Rect(0, 0, 300, 40), c.flags, &start, nullptr, nullptr, nullptr);
        PathSelectorListener listener;
        view->addDependent(&listener);
        type(view, root + c.typed);
        std::string expected = c.taken ? root + c.typed : root + "/Samples";
        EXPECT_EQ(full(view->getPath()), expected);
        EXPECT_EQ(text(view), expected);
        EXPECT_GE(listener.changes, 1);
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
        for (const auto& e : d->getEntries())
            EXPECT_TRUE(e.folder) << e.name;
        d->selectEntry("Samples");
        d->pressOK();
    });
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
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(sawFile);
    EXPECT_EQ(full(files->getPath()), root);
    EXPECT_EQ(text(files), root);
    files->release();
}

// Presses a button value of a controller as a click would.
void pressPathButton(UValueContainer& values, int32_t tag)
{
    UValue* button = values.findValueByTag(tag);
    ASSERT_NE(button, nullptr);
    button->setValue(0);
    button->setValueNotify(1);
}

TEST_F(PathSelectorFixture, APathControllerAppliesTheTextAndBrowsesForItsKind)
{
    auto* folders = new UPathController(true);
    EXPECT_TRUE(folders->isKindOf("UPathController"));
    ASSERT_NE(folders->findValue("pathString"), nullptr);
    ASSERT_NE(folders->findValue("browse"), nullptr);
    FNPath* path = folders->getPath();
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->isFolder());
    PathSelectorListener listener;
    path->addDependent(&listener);

    folders->fromStringOf("pathString", root.c_str());
    EXPECT_EQ(full(path), root);
    EXPECT_GE(listener.changes, 1);

    // The folder dialog lists folders only; the chosen one becomes path and text.
    whenShown([&](UFileSelectorDialog* d) {
        d->setFolder(root);
        for (const auto& e : d->getEntries())
            EXPECT_TRUE(e.folder) << e.name;
        d->selectEntry("Samples");
        d->pressOK();
    });
    pressPathButton(*folders, UPathController::kBrowseTag);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(full(path), root + "/Samples");
    FTypes::String shown;
    folders->toStringOf("pathString", shown);
    EXPECT_STREQ(shown.text(), (root + "/Samples").c_str());

    // Cancelled: path and text stay.
    int32_t heard = listener.changes;
    whenShown([](UFileSelectorDialog* d) { d->pressCancel(); });
    pressPathButton(*folders, UPathController::kBrowseTag);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(full(path), root + "/Samples");
    folders->toStringOf("pathString", shown);
    EXPECT_STREQ(shown.text(), (root + "/Samples").c_str());
    EXPECT_EQ(path->getRefCount(), 1);
    EXPECT_GE(listener.changes, heard);
    path->removeDependent(&listener);

    // Without a path the text changes nothing and browsing opens no dialog.
    folders->setPath(nullptr);
    EXPECT_EQ(folders->getPath(), nullptr);
    folders->fromStringOf("pathString", "/elsewhere");
    pressPathButton(*folders, UPathController::kBrowseTag);
    EXPECT_EQ(runs, 2);
    folders->release();

    // A file path browses for a file.
    auto* given = new FNPath((root + "/old.txt").c_str(), FPath::kFile);
    auto* files = new UPathController(given);
    EXPECT_EQ(files->getPath(), given);
    EXPECT_FALSE(files->isFolder());
    files->toStringOf("pathString", shown);
    EXPECT_STREQ(shown.text(), (root + "/old.txt").c_str());
    whenShown([&](UFileSelectorDialog* d) {
        d->setFolder(root);
        EXPECT_TRUE(d->openEntry("notes.txt"));
    });
    pressPathButton(*files, UPathController::kBrowseTag);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(full(given), root + "/notes.txt");
    EXPECT_TRUE(given->isFile());
    files->release();
    EXPECT_EQ(given->getRefCount(), 1);
    given->release();
}

class PathListFixture : public PathSelectorFixture
{
protected:
    std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        auto* value = cmCast<UStringListValue>(controller->findValue("pathList"));
        for (int32_t i = 0; value && i < value->getCount(); ++i)
            out.push_back(value->getString(i));
        return out;
    }
    void TearDown() override
    {
        if (controller)
            controller->release();
        if (list)
            list->release();
        PathSelectorFixture::TearDown();
    }

    UPathListController* controller = nullptr;
    UHostList* list = nullptr;
};

TEST_F(PathListFixture, TheLinesMirrorTheListAndAFolderIsAddedOnce)
{
    std::filesystem::create_directories(root + "/Other");
    list = new UHostList;
    auto* samples = new FNPath((root + "/Samples").c_str(), FPath::kFolder);
    auto* other = new CmObject;
    list->add(samples);
    list->add(other);
    samples->release();
    other->release();

    controller = new UPathListController;
    EXPECT_TRUE(controller->isKindOf("UPathListController"));
    EXPECT_TRUE(controller->isKindOf("FController"));
    controller->setList(list);
    EXPECT_EQ(lines(), (std::vector<std::string> { root + "/Samples", "" }));

    FNPath same((root + "/Samples").c_str(), FPath::kFolder);
    EXPECT_TRUE(controller->contains(&same));

    // The same folder twice, a folder the list has already, and a cancelled dialog.
    platform::dialogs::script::answerFiles({ root + "/Other" });
    platform::dialogs::script::answerFiles({ root + "/Other" });
    platform::dialogs::script::answerFiles({ root + "/Samples" });
    platform::dialogs::script::answerCancel();
    for (int i = 0; i < 4; ++i)
        pressPathButton(controller->getValues(), UPathListController::kAddPathTag);
    EXPECT_EQ(platform::dialogs::script::pendingAnswers(), 0u);
    EXPECT_EQ(list->getCount(), 3);
    EXPECT_EQ(lines(), (std::vector<std::string> { root + "/Samples", "", root + "/Other" }));
    for (const auto& asked : platform::dialogs::script::asked()) {
        EXPECT_EQ(asked.file.kind, platform::dialogs::FileDialogKind::ChooseFolder);
        EXPECT_TRUE(asked.file.title.empty());
    }

    // The selected line goes, and the list's entry at its place.
    controller->getValues().findValueByTag(UPathListController::kPathListTag)->setValue(0);
    pressPathButton(controller->getValues(), UPathListController::kRemovePathTag);
    EXPECT_EQ(lines(), (std::vector<std::string> { "", root + "/Other" }));
    ASSERT_EQ(list->getCount(), 2);
    EXPECT_EQ(cmCast<FPath>(list->at(0)), nullptr);
    EXPECT_FALSE(controller->contains(&same));
}

TEST_F(PathListFixture, AnotherListReplacesTheLines)
{
    list = new UHostList;
    controller = new UPathListController;
    controller->setList(list);
    EXPECT_TRUE(lines().empty());
    auto* next = new UHostList;
    auto* samples = new FNPath((root + "/Samples").c_str(), FPath::kFolder);
    next->add(samples);
    samples->release();
    controller->setList(next);
    EXPECT_EQ(controller->getList(), next);
    EXPECT_EQ(lines(), (std::vector<std::string> { root + "/Samples" }));
    EXPECT_EQ(list->getRefCount(), 1);
    EXPECT_EQ(next->getRefCount(), 2);
    next->release();
}

} // namespace
