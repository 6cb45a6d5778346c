// The favourites: the menu, the settings file "favorites" and the rules of
// the organising tree.
#include "sampler/browser/favorites.h"

#include "browser_test_support.h"
#include "framework/core/fmessage.h"
#include "framework/commands/gaction.h"
#include "framework/editor/geditcontroller.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/editor/gtreeselection.h"
#include "framework/gui/app/udragpack.h"
#include "framework/files/fnpath.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/values/uvalue.h"
#include "framework/xml/fsettings.h"
#include "platform/aukit/testhost/testhost.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// The menu as lines; sub-menu items follow their title with "> ", disabled
// items end in " (off)", separators are "-".
void favoritesMenuLines(UMenu* menu, std::vector<std::string>& lines, const std::string& prefix = "")
{
    for (int32_t i = 0; i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        if (item->isSeparator()) {
            lines.push_back(prefix + "-");
            continue;
        }
        lines.push_back(prefix + item->getTitle() + (item->isEnabled() ? "" : " (off)"));
        // A title item can hand back the menu it sits in as its sub-menu. Without the second test
        // the recursion would never end.
        if (UMenu* sub = item->getSubMenu(); sub && sub != menu)
            favoritesMenuLines(sub, lines, prefix + "> ");
    }
}

// What the page hears.
class FavoritesOwner : public CmObject
{
public:
    // Records the name of every message, so a test can check the exact sequence the page was sent.
    // The path is copied out as text only for "favoriteSelected", and only when "path" really
    // holds an FPath; otherwise the earlier path stays.
    int32_t receiveMessage(FMessage* message) override
    {
        heard.push_back(message->getName());
        if (message->isName("favoriteSelected"))
            if (auto* p = cmCast<FPath>(message->getObject("path")))
                path = p->getName();
        return 1;
    }
    std::vector<std::string> heard;
    std::string path;
};

class Favorites : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Whatever an earlier test left is let go unwritten.
        forgetFavorites();
        // The home is set up before the settings file is removed and is kept until TearDown has
        // saved, so both steps run under the same home.
        home = std::make_unique<platform::aukit::TemporaryHome>();
        removeSettingsFile("favorites");
    }
    void TearDown() override
    {
        // Saving comes before the home is let go, so a change still waiting to be written has its
        // settings folder to go to.
        saveFavorites();
        home.reset();
    }
    std::vector<std::string> menuLines()
    {
        std::vector<std::string> lines;
        favoritesMenuLines(favoritesMenu(), lines);
        return lines;
    }
    std::unique_ptr<platform::aukit::TemporaryHome> home;
    browsertest::TempTree fixture;
    std::string fileName;
};

} // namespace

// With no settings file the two standard folders are made, each with a disabled "<Empty>" item.
// The list ends there: the second separator appears only once a favourite stands beside the
// folders.
TEST_F(Favorites, WithoutAFileTheMenuOffersTheTwoEmptyFolders)
{
    FavoritesOwner owner;
    auto* controller = new FavoritesController(&owner);
    EXPECT_EQ(menuLines(), (std::vector<std::string> { "Add to Favorites", "Organize Favorites ...", "-", "Samples",
                                                       "> <Empty> (off)", "Instruments", "> <Empty> (off)" }));
    controller->decRef();
}

TEST_F(Favorites, AnAddedFolderIsKeptInTheFileAndComesBackAfterARestart)
{
    FavoritesOwner owner;
    auto* controller = new FavoritesController(&owner);
    auto* loops = new FNPath(fixture.folder("Loops").c_str(), FPath::kFolder);
    UMenuItem* item = controller->addFavorite(loops);
    // The test gives up its own reference right after the call, so whatever addFavorite needs from
    // the path later it must hold for itself.
    loops->decRef();
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->getTitle(), "Loops");
    controller->decRef();
    // The first controller is already gone here. The favourites outlive it, and the explicit save
    // is what the check for the file relies on.
    saveFavorites();
    EXPECT_TRUE(settingsFileExists("favorites"));

    controller = new FavoritesController(&owner);
    EXPECT_EQ(menuLines(), (std::vector<std::string> { "Add to Favorites", "Organize Favorites ...", "-", "Samples",
                                                       "> <Empty> (off)", "Instruments", "> <Empty> (off)", "-",
                                                       "Loops" }));
    // Choosing it tells the page where to go.
    UMenuItem* loopsItem = favoritesMenu()->getItem(favoritesMenu()->countItems() - 1);
    // choose() takes the tag of the item, not its position. The favourite is found as the last
    // item because favourites follow the folders in the menu.
    controller->choose(loopsItem->getTag());
    // The list holds exactly one name, which also shows that adding the favourite and building the
    // menus sent nothing to the owner.
    ASSERT_EQ(owner.heard, (std::vector<std::string> { "favoriteSelected" }));
    EXPECT_EQ(owner.path, "Loops");
    controller->choose(FavoritesController::kTagAdd);
    EXPECT_EQ(owner.heard.back(), "addToFavorites");
    controller->decRef();
}

TEST_F(Favorites, AFileThatDoesNotReadLeavesThemEmptyAndIsKeptUntilAChange)
{
    {
        FNPath* path = newSettingsPath("favorites", FNPath::kPreferencesFolder, true);
        char buffer[FNPath::kMaxNativePath] = {};
        ASSERT_TRUE(path->getNativePath(buffer));
        path->decRef();
        // The stream is a temporary and closes at the end of this statement, so the broken text is
        // on disk before the controller reads it.
        std::ofstream(buffer) << "<favorites><broken";
        fileName = buffer;
    }
    FavoritesOwner owner;
    auto* controller = new FavoritesController(&owner);
    // Even the two standard folders are missing here. They belong to the case of no file at all,
    // not to a file that fails to parse.
    EXPECT_EQ(menuLines(), (std::vector<std::string> { "Add to Favorites", "Organize Favorites ...", "-" }));
    controller->decRef();
    saveFavorites();
    // The save above had no change to write, so the file must still hold the broken text byte for
    // byte; a user could yet repair it by hand.
    std::ifstream kept(fileName);
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "<favorites><broken");
}

TEST_F(Favorites, FavouritesDropIntoFoldersButNotOntoFavourites)
{
    FavoritesOwner owner;
    auto* controller = new FavoritesController(&owner);
    for (const char* name : { "A", "B" }) {
        auto* path = new FNPath(fixture.folder(name).c_str(), FPath::kFolder);
        controller->addFavorite(path);
        path->decRef();
    }
    GTree* tree = favoritesTree();
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* samples = root->firstChild();
    // The root's children are Samples, Instruments, A, B in this order, so the last is B and the
    // one before it is A.
    GTreeEntry* favA = root->lastChild()->previousSibling();
    GTreeEntry* favB = root->lastChild();
    GTreeInformer* informer = tree->getInformer();
    ASSERT_NE(informer, nullptr);
    // The dragged thing and the target may each be passed as a tree entry or as the object inside
    // it. The rule must give the same answer for both forms, and a null target is refused.
    EXPECT_FALSE(informer->canDropObject(favA->getObject(), favB->getObject()));
    EXPECT_FALSE(informer->canDropObject(favA, favB));
    EXPECT_TRUE(informer->canDropObject(favA->getObject(), samples));
    EXPECT_TRUE(informer->canDropObject(favA->getObject(), root));
    EXPECT_FALSE(informer->canDropObject(favA->getObject(), nullptr));
    // A level with folders and favourites: folders, a separator, favourites.
    controller->rebuildMenu();
    EXPECT_EQ(menuLines(), (std::vector<std::string> { "Add to Favorites", "Organize Favorites ...", "-", "Samples",
                                                       "> <Empty> (off)", "Instruments", "> <Empty> (off)", "-", "A",
                                                       "B" }));
    controller->decRef();
}

TEST_F(Favorites, MovingAFavouriteInTheDialogIsAnUndoableEditOfItsOwnController)
{
    FavoritesOwner owner;
    auto* controller = new FavoritesController(&owner);
    auto* path = new FNPath(fixture.folder("Loops").c_str(), FPath::kFolder);
    controller->addFavorite(path);
    path->decRef();
    GTree* tree = favoritesTree();
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* samples = root->firstChild();
    GTreeEntry* loops = root->lastChild();

    auto* view = cmCast<GTreeView>(controller->makeTreeView(URect(0, 0, 200, 300), ""));
    ASSERT_NE(view, nullptr);
    GTreeViewer* viewer = view->getTreeViewer();
    GEditController* edit = controller->getEditController();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(viewer->getEditController(), edit);
    GActionProcessor* processor = edit->getActionProcessor();
    ASSERT_NE(processor, nullptr);

    // The drag pack is built from the viewer's selection, so the entry has to be focused first or
    // there would be nothing of it to drop.
    viewer->setFocusEntry(loops, false, false);
    auto* pack = new UDragPack(viewer->getSelection(), viewer, 0);
    // No drag has moved over the view in this test, so the informer is told its target directly
    // before the drop is delivered.
    tree->getInformer()->setDropTarget(samples);
    EXPECT_NE(viewer->onDrop(FTypes::Point(10, 10), pack), 0);
    pack->release();
    EXPECT_EQ(loops->getParentEntry(), samples);
    // The move must have left an action on the processor of the controller's own edit controller;
    // undoing it puts the entry back under the root.
    ASSERT_NE(processor->peekUndo(), nullptr);
    processor->undo();
    EXPECT_EQ(loops->getParentEntry(), root);

    // A second dialog gets a new controller; the first one's viewer is let go.
    auto* second = cmCast<GTreeView>(controller->makeTreeView(URect(0, 0, 200, 300), ""));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(controller->getEditController(), nullptr);
    // The test still holds the first view, so its viewer exists and can be asked. It has merely
    // been detached from its controller, and both views are released only after this check.
    EXPECT_EQ(viewer->getController(), nullptr);
    EXPECT_EQ(second->getTreeViewer()->getEditController(), controller->getEditController());
    second->decRef();
    view->decRef();
    controller->decRef();
}

TEST_F(Favorites, ANewFolderGoesIntoTheFocusedFavouritesFolderAndOpensItsName)
{
    FavoritesOwner owner;
    auto* controller = new FavoritesController(&owner);
    GTree* tree = favoritesTree();
    GTreeEntry* samples = tree->getRoot()->firstChild();
    auto* path = new FNPath(fixture.folder("Loops").c_str(), FPath::kFolder);
    controller->addFavorite(path);
    path->decRef();
    GTreeEntry* loops = tree->getRoot()->lastChild();
    // The favourite is moved into Samples so that the focus can rest on a favourite inside a
    // folder, not on the folder itself.
    ASSERT_TRUE(tree->moveEntry(loops, samples));
    auto* view = cmCast<GTreeView>(controller->makeTreeView(URect(0, 0, 200, 300), ""));
    GTreeViewer* viewer = view->getTreeViewer();
    tree->expandEntry(samples, true);
    viewer->setFocusEntry(loops, false, false);

    // Setting this value is how the dialog's button reaches the controller. With a favourite
    // focused, the new folder becomes its sibling: the last child of Samples, focused and with its
    // name open for editing.
    controller->setValueNotifyOf("createFolder", 1);
    GTreeEntry* made = samples->lastChild();
    ASSERT_NE(made, nullptr);
    FString name;
    tree->getEntryName(made, name);
    EXPECT_STREQ(name.text(), "New Folder");
    EXPECT_EQ(viewer->getFocusEntry(), made);
    EXPECT_EQ(viewer->getEditEntry(), made);
    view->decRef();
    controller->decRef();
}
