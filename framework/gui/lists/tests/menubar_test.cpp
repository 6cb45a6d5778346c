#include "framework/gui/lists/tests/menu_test_support.h"

#include "framework/core/fmessage.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Counts the selections of its items by tag.
class SelectTarget : public CmObject
{
public:
    int32_t receiveMessage(FMessage* message) override
    {
        if (message->isName("MenuSelect"))
            tags.push_back(int32_t(message->getInt("Tag")));
        return 1;
    }
    std::vector<int32_t> tags;
};

// A text input view that takes the edit tags when it is told to.
class TextInput : public UView
{
public:
    int32_t receiveMessage(FMessage* message) override
    {
        if (!message->isName("MenuSelect"))
            return 0;
        heard.push_back(int32_t(message->getInt("Tag")));
        return answer;
    }
    int32_t answer = 1;
    std::vector<int32_t> heard;
};

class TextInputServices : public UWindowServices
{
public:
    UView* getTextInputView() override { return view; }
    UView* view = nullptr;
};

class MenuBarTest : public RecordingMenuFixture
{
protected:
    void SetUp() override
    {
        RecordingMenuFixture::SetUp();
        UWindowServices::set(&services);
        bar = new UMenuBar(&application, "Quendrix");
    }
    void TearDown() override
    {
        bar->release();
        UWindowServices::set(nullptr);
        RecordingMenuFixture::TearDown();
    }
    UMenu* addMenu(const char* title)
    {
        auto* menu = new UMenu(title);
        bar->addMenu(menu);
        return menu;
    }

    SelectTarget application;
    TextInputServices services;
    UMenuBar* bar = nullptr;
};

TEST_F(MenuBarTest, StartsWithTheApplicationMenu)
{
    ASSERT_EQ(bar->countMenus(), 1);
    UMenu* app = bar->getApplicationMenu();
    EXPECT_EQ(bar->getMenu(0), app);
    EXPECT_STREQ(app->getTitle(), "\x14");
    ASSERT_EQ(app->countItems(), 2);
    EXPECT_STREQ(app->getItem(0)->getTitle(), "About Quendrix...");
    EXPECT_EQ(app->getItem(0)->getTag(), 16);
    EXPECT_EQ(app->getItem(0)->getTarget(), &application);
    EXPECT_TRUE(app->getItem(1)->isSeparator());
    EXPECT_FALSE(bar->isInstalled());
    EXPECT_TRUE(log.empty());
}

TEST_F(MenuBarTest, InsertingBeforeTheApplicationMenuAppends)
{
    UMenu* file = addMenu("File");
    auto* edit = new UMenu("Edit");
    bar->insertMenu(edit, bar->getApplicationMenu());
    EXPECT_EQ(bar->getMenu(2), edit);
    auto* view = new UMenu("View");
    bar->insertMenu(view, edit);
    EXPECT_EQ(bar->getMenu(1), file);
    EXPECT_EQ(bar->getMenu(2), view);
    EXPECT_EQ(view->getParent(), bar);
}

TEST_F(MenuBarTest, RemovedMenusGoBackToTheCaller)
{
    UMenu* file = addMenu("File");
    EXPECT_TRUE(bar->removeMenu(file));
    EXPECT_EQ(bar->countMenus(), 1);
    EXPECT_EQ(file->getRefCount(), 1);
    EXPECT_EQ(file->getParent(), nullptr);
    bar->release();
    bar = new UMenuBar;
    EXPECT_EQ(file->getRefCount(), 1) << "destroying the bar leaves it alone";
    file->release();
}

TEST_F(MenuBarTest, InstallAttachesVisibleMenusAndMovesTheApplicationItems)
{
    UMenu* file = addMenu("File");
    file->addItem("Open");
    UMenuItem* quit = file->addItem("Quit");
    quit->setName("QUIT Item");
    UMenuItem* prefs = file->addItem("Preferences...");
    prefs->setName("preferences item");
    UMenu* hidden = addMenu("Hidden");
    hidden->setHidden(true);
    bar->install(nullptr);
    EXPECT_TRUE(bar->isInstalled());
    EXPECT_EQ(file->countItems(), 1) << "both items left the file menu";
    UMenu* app = bar->getApplicationMenu();
    ASSERT_EQ(app->countItems(), 4);
    EXPECT_EQ(app->getItem(2), prefs);
    EXPECT_EQ(app->getItem(3), quit);
    EXPECT_TRUE(app->isAttached());
    EXPECT_TRUE(file->isAttached());
    EXPECT_FALSE(hidden->isAttached());
    EXPECT_NE(std::find(log.begin(), log.end(), "insert File at 1"), log.end());

    log.clear();
    UMenu* late = addMenu("Late");
    EXPECT_TRUE(late->isAttached()) << "menus added while installed are attached at once";
    bar->detachPlatformMenu();
    EXPECT_FALSE(bar->isInstalled());
    EXPECT_FALSE(file->isAttached());
    EXPECT_EQ(log.back(), "delete bar");
}

TEST_F(MenuBarTest, MenuCommandsReachTheirItemsOnlyWhileInstalled)
{
    SelectTarget target;
    UMenu* edit = addMenu("Edit");
    UMenuItem* copy = edit->addItem("Copy", 9, &target);
    EXPECT_FALSE(bar->onMenuCommand(0, copy->getCommandId())) << "refused while not installed";
    bar->install(nullptr);
    EXPECT_FALSE(bar->onMenuCommand(10, 0x7FFFFFFF));
    EXPECT_TRUE(bar->onMenuCommand(edit->getPlatformMenuId(), copy->getCommandId()));
    EXPECT_EQ(target.tags, std::vector<int32_t> { 9 });

    TextInput text;
    services.view = &text;
    EXPECT_TRUE(bar->onMenuCommand(edit->getPlatformMenuId(), copy->getCommandId()));
    EXPECT_EQ(text.heard, std::vector<int32_t> { 9 });
    EXPECT_EQ(target.tags.size(), 1u) << "the text input view took the edit tag";
    text.answer = 0;
    EXPECT_TRUE(bar->onMenuCommand(edit->getPlatformMenuId(), copy->getCommandId()));
    EXPECT_EQ(target.tags.size(), 2u);
    services.view = nullptr;

    copy->setHidden(true);
    EXPECT_FALSE(bar->onMenuCommand(edit->getPlatformMenuId(), copy->getCommandId())) << "hidden items are skipped";
}

TEST_F(MenuBarTest, PathsNameMenusAndSubmenus)
{
    UMenu* file = addMenu("File");
    file->setName("file");
    auto* recent = new UMenu("Recent");
    recent->setName("Recent");
    file->appendMenuItem(recent);
    file->addItem("Plain")->setName("plain");
    UMenu* view = addMenu("View");
    view->setName("View");

    EXPECT_EQ(bar->findMenuByPath("File/recent"), static_cast<IMenu*>(recent));
    EXPECT_EQ(bar->findMenuByPath(" file / Recent "), static_cast<IMenu*>(recent));
    EXPECT_EQ(bar->findMenuByPath("file"), static_cast<IMenu*>(file));
    EXPECT_EQ(bar->findMenuByPath("Nothing/View"), nullptr) << "the first part names a top-level menu";
    EXPECT_EQ(bar->findMenuByPath("file/plain"), nullptr) << "an item that is no menu";
    EXPECT_EQ(bar->findMenuByPath(""), nullptr);
    EXPECT_EQ(bar->findMenuByPath("/"), nullptr);
    EXPECT_NE(view, nullptr);

    FString path;
    UMenuItem* song = recent->addItem("Song");
    EXPECT_TRUE(song->getPath(path));
    EXPECT_STREQ(path.text(), "/MainMenu/file/Recent/Song");
}

TEST_F(MenuBarTest, KeyEquivalentsReachItemsOfAnyMenu)
{
    SelectTarget target;
    UMenu* edit = addMenu("Edit");
    edit->addItem("Undo", 8, &target)->setKey(UKeyCode('Z', 0, UKeyCode::kCommand));
    EXPECT_TRUE(bar->handleKey(UKeyCode('z', 0, UKeyCode::kCommand)));
    EXPECT_FALSE(bar->handleKey(UKeyCode('y', 0, UKeyCode::kCommand)));
    EXPECT_EQ(target.tags, std::vector<int32_t> { 8 });
}

TEST_F(MenuBarTest, ModalStateFreezesMenusAndPushesStatesOnLeaving)
{
    UMenu* edit = addMenu("Edit");
    edit->addItem("Cut");
    bar->install(nullptr);
    log.clear();
    bar->setModal(true);
    EXPECT_TRUE(bar->isModal());
    EXPECT_TRUE(edit->getFlags() & UMenuItem::kFrozen);
    EXPECT_EQ(log.front(), "modal");
    log.clear();
    bar->setModal(true);
    EXPECT_TRUE(log.empty()) << "entering twice does nothing";
    bar->setModal(false);
    EXPECT_FALSE(edit->getFlags() & UMenuItem::kFrozen);
    EXPECT_NE(std::find(log.begin(), log.end(), "update Cut 1"), log.end());
}

TEST_F(MenuBarTest, FacesAddAndRemoveMenus)
{
    IMenuBar* face = bar;
    auto* menu = new UMenu("Face");
    EXPECT_EQ(face->addMenu(static_cast<IMenu*>(menu)), kResultOk);
    EXPECT_EQ(face->countMenus(), 2);
    EXPECT_EQ(face->getMenuFace(1), static_cast<IMenu*>(menu));
    EXPECT_EQ(face->getMenuFace(2), nullptr);
    EXPECT_EQ(face->removeMenu(static_cast<IMenu*>(menu)), kResultOk);
    EXPECT_EQ(face->update(), 1);
    menu->release();
    void* obj = nullptr;
    ASSERT_EQ(bar->queryInterface(IMenuBar::iid, &obj), kResultOk);
    static_cast<FUnknown*>(obj)->release();
}

// Windows for the window menu; only their names and parents matter.
class EntryWindow : public UWindow
{
public:
    explicit EntryWindow(const char* name)
        : UWindow(FTypes::Rect(0, 0, 10, 10), name, 0)
    {
    }
};

TEST_F(MenuBarTest, TheEleventhWindowWaitsInTheOverflowList)
{
    ASSERT_TRUE(bar->createWindowsMenu());
    EXPECT_FALSE(bar->createWindowsMenu());
    UWindowsMenu* windows = bar->getWindowsMenu();
    int32_t fixed = windows->countItems();
    std::vector<EntryWindow*> list;
    for (int32_t i = 0; i < 11; ++i) {
        list.push_back(new EntryWindow((std::string("W") + std::to_string(i)).c_str()));
        bar->addWindowEntry(list.back());
    }
    EXPECT_EQ(windows->countItems(), fixed + 1 + 10) << "a separator and ten entries";
    EXPECT_TRUE(windows->getItem(fixed)->isSeparator());
    ASSERT_EQ(windows->getOverflow().size(), 1u);
    EXPECT_EQ(windows->getOverflow().front(), list[10]);
    EXPECT_TRUE(bar->isWindowEntryFor(windows->getItem(fixed + 1), list[0]));

    bar->removeWindowEntry(list[3]);
    EXPECT_TRUE(windows->getOverflow().empty());
    EXPECT_STREQ(windows->getItem(windows->countItems() - 1)->getTitle(), "W10") << "it came back";
    list[5]->setName("Renamed");
    bar->updateWindowEntry(list[5]);
    bool renamed = false;
    for (int32_t i = 0; i < windows->countItems(); ++i)
        renamed = renamed || std::string(windows->getItem(i)->getTitle()) == "Renamed";
    EXPECT_TRUE(renamed);

    for (EntryWindow* w : list)
        bar->removeWindowEntry(w);
    EXPECT_EQ(windows->countItems(), fixed) << "the separator goes with the last entry";
    for (EntryWindow* w : list)
        w->release();
}

TEST(MenuBarStrip, AMenuNamedHelpStaysLast)
{
    auto* bar = new UMenuBar(nullptr, "Player");
    auto* help = new UMenu("Help");
    help->setName("Help");
    bar->setHelpMenu(help);
    bar->install(nullptr);
    auto* tools = new UMenu("Tools");
    bar->addMenu(tools);
    auto* platform = dynamic_cast<UToolkitMenu*>(bar->getPlatformMenu());
    ASSERT_NE(platform, nullptr);
    ASSERT_EQ(platform->getEntries().size(), 3u);
    EXPECT_EQ(platform->getEntries()[1], tools);
    EXPECT_EQ(platform->getEntries()[2], help);
    EXPECT_TRUE(help->getFlags() & UMenuItem::kFixedEnabling);
    EXPECT_STREQ(bar->getApplicationMenu()->getName(), "Player");
    bar->release();
}

TEST(MenuBarStrip, PopupsKeepSixPixelsAboveTheScreensBottom)
{
    FTypes::Rect screen(0, 0, 1024, 768);
    struct
    {
        FTypes::Point where;
        int32_t height;
        FTypes::Point expected;
    } cases[] = {
        { { 100, 718 }, 200, { 100, 562 } },
        { { 100, 100 }, 200, { 100, 100 } },
        { { -20, -5 }, 50, { 0, 0 } },
        { { 2000, 300 }, 50, { 1024, 300 } },
        { { 10, 700 }, 800, { 10, 696 } },
    };
    for (const auto& c : cases) {
        FTypes::Point p = UToolkitMenu::placePopup(c.where, c.height, screen);
        EXPECT_EQ(p.x, c.expected.x) << c.height;
        EXPECT_EQ(p.y, c.expected.y) << c.height;
    }
}

} // namespace
