// Files dragged out of the editor's browser to another program: the row is
// pressed and the pointer carried out of the editor's window, with the
// button held, onto the other program's window (the headless backend's
// scripted one), where it is let go.
#include "sampler/browser/filelistfilter.h"
#include "sampler/browser/importcontroller.h"

#include "browser_test_support.h"
#include "sampler/browser/autobrowsedb.h"
#include "sampler/editor/controllers/tests/controllers_full_support.h"
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/tests/files_testsupport.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/editor/gfolderviewer.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeselection.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udragpack.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/dragdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using browsertest::TempTree;
using pluginuitest::pluginUIAdvance;
using pluginuitest::pluginUIHeadless;
using pluginuitest::pluginUIPump;

// Puts a small folder of sounds into the import page of a full editor and plays the mouse by
// injected events. The helpers build on each other: showKit fills the tree, child finds an entry
// in it, rowPoint turns that entry into window coordinates and dragRow carries out the gesture
// from there.
class BrowserDragOut : public controllerstest::FullEditorFixture
{
protected:
    void SetUp() override
    {
        for (const char* pageName : { "import", "importPanel" })
            for (int32_t i = -1; i < ImportController::kTreeCount; ++i) {
                // The index -1 stands for the page itself and the others for its trees: "import",
                // then "import 0", "import 1" and so on. Settings kept under these groups are
                // removed before the editor opens, so an earlier run cannot influence the page.
                const std::string group = i < 0 ? std::string(pageName) : std::string(pageName) + " " + std::to_string(i);
                gDefaultPool->removeDefaults(group.c_str(), 0);
            }
        ImportController::install();
        FullEditorFixture::SetUp();
        // The browser gets a database inside the temporary tree, set before the editor is opened,
        // so it works on no other file.
        AutoBrowseDB::setInstance(new AutoBrowseDB(fixture.path("autobrowse2.db")));
        fixture.folder("kit one/toms");
        const std::vector<unsigned char> silence(4000, 0);
        filesWriteBytes(fixture.path("kit one/snare 1.wav"), audioWave(1, 1, 44100, 16, silence));
        filesWriteBytes(fixture.path("kit one/kick.wav"), audioWave(1, 1, 44100, 16, silence));
        openEditor();
        // Switches to the import page as a click on its tab value would, and the time advanced
        // afterwards lets the page settle before a test asks for it.
        full()->getEditorValues().setValueNotifyOf(BriselEditor::kTagPageFirst + BriselEditor::kPageImport, 1);
        pluginUIAdvance(40);
    }
    // The cleanup stands in the destructor, which GoogleTest runs after TearDown. The database
    // instance and the controller maker therefore remain in place while the base fixture takes the
    // editor down.
    ~BrowserDragOut() override
    {
        UController::setTrackingStepRunner(nullptr);
        setBriselControllerMaker(nullptr);
        AutoBrowseDB::setInstance(nullptr);
    }

    ImportController* importPage() { return page<ImportController>("import", "ImportController"); }
    GTree* tree() { return importPage()->getTree(); }
    GFolderViewer* list() { return importPage()->getFolderViewer(); }

    // The fixture's folder shown in the browser's list.
    GTreeEntry* showKit()
    {
        auto* nodes = new CmLinkedList;
        // The nodes are handed over in a message that is received directly, not posted, so the
        // list can be released right after the call.
        nodes->add(new FolderNode(nullptr, new FNPath(fixture.path("kit one").c_str(), FPath::kFolder)));
        FMessage open("openDiscNodes");
        open.setObject("nodes", nodes, 0);
        open.setString("treeTitle", "Fixture");
        importPage()->receiveMessage(&open);
        nodes->decRef();
        // The kit is expected as the first entry below the root. Null is passed on to the caller,
        // whose assertion then stops the test.
        GTreeEntry* kit = tree()->getRoot()->firstChild();
        if (kit) {
            importPage()->getTreeViewer()->setFocusEntry(kit, false, true);
            tree()->expandEntry(kit, true);
        }
        pluginUIPump();
        return kit;
    }
    GTreeEntry* child(GTreeEntry* folder, const char* name)
    {
        // Compares the names the tree gives for its entries and returns the first match. A null
        // folder gives null, so a failed showKit does not crash here.
        for (GTreeEntry* c = folder ? folder->firstChild() : nullptr; c; c = c->nextSibling()) {
            FString n;
            tree()->getEntryName(c, n);
            if (n.compare(name) == 0)
                return c;
        }
        return nullptr;
    }
    // The middle of the entry's name in the editor window's coordinates.
    FTypes::Point rowPoint(GTreeEntry* entry)
    {
        GTreePosition position;
        position.entry = entry;
        FTypes::Rect r;
        EXPECT_TRUE(list()->getPositionRect(position, r));
        // The point lies 28 pixels in from the left of the row, to land on the name, and halfway
        // down: a row from 40 to 56 gives y 48. It is still in the list's coordinates until the
        // next line converts it.
        FTypes::Point p(r.left + 28, (r.top + r.bottom) / 2);
        list()->localToWindow(p);
        return p;
    }
    // The last argument is the state of the buttons after the event: 1 while the button is held, 0
    // once it is let go.
    void mouse(platform::ui::EventType type, const FTypes::Point& p, int32_t buttons)
    {
        platform::ui::Event e;
        e.type = type;
        e.window = full()->getEditorWindow()->getPlatformWindow();
        e.x = p.x;
        e.y = p.y;
        e.button = 1;
        e.buttons = buttons;
        pluginUIHeadless().inject(e);
    }
    // Presses the row's name, carries the pointer along the steps (window
    // coordinates) with the button held and lets go at the last.
    void dragRow(GTreeEntry* entry, const std::vector<FTypes::Point>& steps)
    {
        const FTypes::Point start = rowPoint(entry);
        size_t next = 0;
        // The press starts a tracking loop that does not return until the drag ends, so later
        // events cannot simply follow in the code. The runner feeds them from inside that loop,
        // one per step.
        UController::setTrackingStepRunner([&] {
            if (next < steps.size())
                mouse(platform::ui::EventType::mouseMove, steps[next++], 1);
            else if (next++ == steps.size())
                mouse(platform::ui::EventType::mouseUp, steps.back(), 0);
        });
        mouse(platform::ui::EventType::mouseDown, start, 1);
        pluginUIPump();
        // The runner refers to locals of this function and has to be removed before they go.
        UController::setTrackingStepRunner(nullptr);
        // Leaves the button up even if tracking ended before the runner came to its own release.
        mouse(platform::ui::EventType::mouseUp, steps.back(), 0);
        pluginUIPump();
    }

    TempTree fixture;
};

} // namespace

// Two selected files and a folder of the list leave the editor for another
// program's window, which reads them as one file list of their URLs; a row
// that stands for nothing on disk gives no file list.
TEST_F(BrowserDragOut, SelectedFilesAndFoldersReachAnotherProgramAsTheirFileList)
{
    GTreeEntry* kit = showKit();
    ASSERT_NE(kit, nullptr);
    GTreeEntry* snare = child(kit, "snare 1.wav");
    GTreeEntry* kick = child(kit, "kick.wav");
    GTreeEntry* toms = child(kit, "toms");
    ASSERT_TRUE(snare && kick && toms);
    CmLinkedList chosen;
    // The kick is deliberately left out of the selection, to show that the drag takes the chosen
    // rows and not the whole folder.
    chosen.add(snare);
    chosen.add(toms);
    list()->selectEntries(chosen, false);
    pluginUIPump();

    UWindow* window = full()->getEditorWindow();
    const platform::ui::Rect frame = pluginUIHeadless().getWindowFrame(window->getPlatformWindow());
    platform::ui::HeadlessBackend::ForeignTarget other;
    // The other window starts 50 pixels right of the editor's. The step at frame.width + 100
    // therefore lands 50 pixels inside it, and the last step 55.
    other.area = { frame.x + frame.width + 50, frame.y, 300, 200 };
    pluginUIHeadless().setForeignTarget(other);
    // Steps in the window's coordinates: along the row, then out beyond its right edge.
    const FTypes::Point start = rowPoint(snare);
    const FTypes::Point outside(frame.width + 100, 50);
    // The first two moves stay on the row, so the drag gets under way before the pointer leaves
    // the window.
    dragRow(snare, { FTypes::Point(start.x + 10, start.y), FTypes::Point(start.x + 40, start.y), outside,
                     FTypes::Point(outside.x + 5, outside.y) });

    // The backend keeps the record of the drag, so it is read back; the local copy still holds the
    // values from before.
    other = pluginUIHeadless().getForeignTarget();
    EXPECT_GT(other.positions, 0) << "the drag never reached the other program";
    ASSERT_EQ(other.offered, std::vector<std::string> { "text/uri-list" });
    EXPECT_TRUE(other.dropped);
    std::vector<std::string> uris;
    ASSERT_TRUE(platform::ui::parseUriList(other.bytes, uris));
    std::vector<std::string> paths;
    for (const std::string& uri : uris) {
        std::string path;
        // The space in "snare 1.wav" makes this a real check of the conversion from path to URI
        // and back.
        EXPECT_TRUE(platform::ui::pathFromFileUri(uri, path)) << uri;
        paths.push_back(path);
    }
    // Sorted because the order of the files in the list is not part of what is tested.
    std::sort(paths.begin(), paths.end());
    // The unselected file stays out.
    EXPECT_EQ(paths, (std::vector<std::string> { fixture.path("kit one/snare 1.wav"), fixture.path("kit one/toms") }));
}

// The filter takes only selections that hold something on disk.
TEST_F(BrowserDragOut, ASelectionWithoutFilesOnDiskHasNoFileList)
{
    GTreeEntry* kit = showKit();
    ASSERT_NE(kit, nullptr);
    GTreeSelection selection;
    BrowserFileListFilter filter;
    // An empty selection is refused, like one whose nodes have no file behind them.
    EXPECT_FALSE(filter.accepts(&selection));
    auto* loose = new BrowserNode(nullptr, "no file");
    GTreeEntry* entry = tree()->addEntry(kit, loose, -1);
    // Settles who owns the node: if no entry was made, or the tree holds a reference of its own,
    // the test gives up its reference. Otherwise that reference has passed to the tree and must
    // not be dropped here.
    if (!entry || (tree()->getFlags() & GTree::kRetainsObjects))
        loose->decRef();
    ASSERT_NE(entry, nullptr);
    selection.add(entry);
    EXPECT_FALSE(filter.accepts(&selection));
    UDragPack package(&selection, nullptr, 0);
    EXPECT_TRUE(package.getForeignTypes().empty());
    // One real file is enough for the mixed selection to be accepted. The loose node remains
    // selected but contributes no line to the data below.
    selection.add(child(kit, "kick.wav"));
    EXPECT_TRUE(filter.accepts(&selection));
    UDragPack withFile(&selection, nullptr, 0);
    EXPECT_EQ(withFile.getForeignTypes(), std::vector<std::string> { "text/uri-list" });
    std::string bytes;
    ASSERT_TRUE(withFile.getForeignData("text/uri-list", bytes));
    // The list has one URI per line, and the last line too ends in a carriage return and a line
    // feed.
    EXPECT_EQ(bytes, platform::ui::fileUriFromPath(fixture.path("kit one/kick.wav")) + "\r\n");
}
