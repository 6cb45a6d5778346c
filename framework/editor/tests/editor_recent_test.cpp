#include "framework/editor/grecentdocuments.h"
#include "framework/core/fdefaults.h"
#include "framework/editor/gopendocumentoptions.h"
#include "framework/editor/tests/editor_application_support.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/values/uvalue.h"
#include "framework/xml/fattributes.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/ui.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class RecentDocuments : public EditorAppFixture
{
protected:
    // Mode 0 puts recent-document menus into the File menu.
    void SetUp() override
    {
        startApp(0);
        recent().getPaths().removeAll();
    }
    void TearDown() override
    {
        recent().getPaths().removeAll();
        UController::setModalLoopRunner(nullptr);
        EditorAppFixture::TearDown();
    }
    static GRecentDocumentPaths& recent() { return GApplication::getRecentDocumentPaths(); }
    void addFile(const std::string& name)
    {
        std::ofstream(file(name)) << "x";
        FNPath* path = newPath(file(name));
        app->addRecentDocument(path);
        path->release();
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < recent().getPaths().getCount(); ++i)
            out.push_back(static_cast<FNPath*>(recent().getPaths().at(i))->getName());
        return out;
    }
};

TEST_F(RecentDocuments, ATenthPathDropsTheOldestAndAKnownPathMovesToTheFront)
{
    for (int i = 1; i <= 9; ++i)
        addFile(std::string("d") + std::to_string(i) + ".tdoc");
    EXPECT_EQ(names().size(), 9u);
    EXPECT_EQ(names().front(), "d9.tdoc");
    addFile("d10.tdoc");
    std::vector<std::string> got = names();
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got.front(), "d10.tdoc");
    EXPECT_EQ(got.back(), "d2.tdoc") << "d1 dropped";

    // The second moves to the front, and the oldest still goes.
    FNPath* second = newPath(file("d9.tdoc"));
    EXPECT_TRUE(recent().add(second));
    got = names();
    EXPECT_EQ(got.front(), "d9.tdoc");
    EXPECT_EQ(got[1], "d10.tdoc");
    EXPECT_EQ(got.size(), 8u);
    EXPECT_FALSE(recent().add(second)) << "already first, nothing dropped";
    second->release();
    EXPECT_FALSE(recent().add(nullptr));
}

TEST_F(RecentDocuments, MenuItemsAreNumberedCarryTheKeysAndOpenTheDocumentAfresh)
{
    std::string a = writeDocument("first.tdoc", 1);
    std::string b = writeDocument("second.tdoc", 2);
    std::string c = writeDocument("third.tdoc", 3);
    UMenuBar* bar = app->createMenuBar();
    UMenu* menu = app->addRecentDocumentsMenu("Recent");
    for (const std::string& name : { a, b, c }) {
        FNPath* path = newPath(name);
        app->addRecentDocument(path);
        path->release();
    }
    ASSERT_EQ(menu->countItems(), 3);
    EXPECT_STREQ(menu->getItem(0)->getTitle(), "1 third.tdoc");
    EXPECT_STREQ(menu->getItem(2)->getTitle(), "3 first.tdoc");
    UKeyCode key;
    ASSERT_TRUE(menu->getItem(1)->getKey(key));
    EXPECT_EQ(key.character, '2');
    EXPECT_TRUE(menu->isEnabled());

    // In the File menu between two separators, before Quit.
    UMenu* fileMenu = app->getFileMenu();
    int32_t quit = fileMenu->getItemIndex(fileMenu->findItemByTag(7));
    EXPECT_EQ(fileMenu->getItem(quit - 2), menu);
    EXPECT_TRUE(fileMenu->getItem(quit - 1)->isSeparator());
    EXPECT_TRUE(fileMenu->getItem(quit - 3)->isSeparator());

    AppTestDocument::reads = 0;
    menu->getItem(2)->select();
    ASSERT_NE(app->active, nullptr);
    EXPECT_EQ(static_cast<AppTestDocument*>(app->active)->content, 1);
    menu->getItem(2)->select();
    EXPECT_EQ(AppTestDocument::reads, 2) << "read again even though it is open";
    bar->release();
}

TEST_F(RecentDocuments, ADeletedFileIsGoneAfterTheNextLoad)
{
    addFile("kept.tdoc");
    addFile("deleted.tdoc");
    FAttributes list;
    ASSERT_TRUE(recent().storeAttributes(list));
    fs::remove(file("deleted.tdoc"));
    GRecentDocumentPaths copy;
    ASSERT_TRUE(copy.loadAttributes(list));
    ASSERT_EQ(copy.getPaths().getCount(), 1);
    EXPECT_STREQ(static_cast<FNPath*>(copy.getPaths().at(0))->getName(), "kept.tdoc");
}

class StartupAction : public RecentDocuments
{
protected:
    void SetUp() override {}
    void start(int32_t mode)
    {
        startApp(mode);
        recent().getPaths().removeAll();
    }
};

TEST_F(StartupAction, StandaloneStartupActionZeroOpensTheFirstRecentDocument)
{
    start(1);
    std::string name = writeDocument("last.tdoc", 5);
    FNPath* path = newPath(name);
    app->addRecentDocument(path);
    path->release();
    app->setStartupAction(0);
    gDefaultPool->setInt("GApplication", "Startup Action", 0);
    app->onStartup();
    ASSERT_NE(app->active, nullptr);
    EXPECT_EQ(static_cast<AppTestDocument*>(app->active)->content, 5);
}

TEST_F(StartupAction, WithCommandHeldTheOpenOptionsDialogShowsInstead)
{
    start(1);
    std::string name = writeDocument("last.tdoc", 5);
    FNPath* path = newPath(name);
    app->addRecentDocument(path);
    path->release();
    gDefaultPool->setInt("GApplication", "Startup Action", 0);
    platform::ui::Event move;
    move.type = platform::ui::EventType::mouseMove;
    move.modifiers = platform::ui::kCommand;
    environment->ui->inject(move);

    int32_t shown = 0;
    UController::setModalLoopRunner([&](UWindow* window) {
        auto* dialog = cmCast<GOpenDocumentOptions>(window);
        ASSERT_NE(dialog, nullptr);
        ++shown;
        EXPECT_TRUE(GOpenDocumentOptions::isShown());
        ASSERT_NE(dialog->getList(), nullptr);
        EXPECT_STREQ(dialog->getList()->getString(0), "last.tdoc");
        dialog->close();
    });
    app->onStartup();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(app->active, nullptr) << "nothing opened";
}

TEST_F(StartupAction, InAPluginHostStartupActionZeroDoesNothing)
{
    start(3);
    std::string name = writeDocument("last.tdoc", 5);
    FNPath* path = newPath(name);
    app->addRecentDocument(path);
    path->release();
    gDefaultPool->setInt("GApplication", "Startup Action", 0);
    app->onStartup();
    EXPECT_EQ(app->active, nullptr);
}

TEST_F(StartupAction, TheDialogsButtonsPostTheStartupActions)
{
    start(1);
    std::string name = writeDocument("chosen.tdoc", 8);
    FNPath* path = newPath(name);
    app->addRecentDocument(path);
    path->release();
    UController::setModalLoopRunner([&](UWindow* window) {
        auto* dialog = cmCast<GOpenDocumentOptions>(window);
        ASSERT_NE(dialog, nullptr);
        UControl* open = UModalDialog::findControl(dialog, GOpenDocumentOptions::kOpenSelectionTag);
        ASSERT_NE(open, nullptr);
        open->getValue()->setValueNotify(1);
    });
    app->showOpenOptions();
    UController::setModalLoopRunner(nullptr);
    EXPECT_FALSE(GOpenDocumentOptions::isShown());
    // Type 1 first, then the dialog's own Type 2, which finds a document open.
    gMessenger->deliverPosted();
    gMessenger->deliverPosted();
    gMessenger->deliverPosted();
    ASSERT_NE(app->active, nullptr);
    EXPECT_EQ(static_cast<AppTestDocument*>(app->active)->content, 8);
}

} // namespace
