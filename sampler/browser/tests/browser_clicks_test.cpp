// The import page as the mouse reaches it through the editor's window: what
// a click, a second click and a double click do on files, folders, tree
// labels and SoundFont presets; how a selected row reads; a folder that shows
// what came on disk since it was listed when it is expanded again; and a
// scan that takes shown entries out of the tree, followed by a selection.
#include "sampler/browser/importcontroller.h"

#include "browser_test_support.h"
#include "usf_fixtures.h"
#include "sampler/browser/autobrowsecontroller.h"
#include "sampler/browser/autobrowsedb.h"
#include "sampler/browser/browsetree.h"
#include "sampler/editor/controllers/tests/controllers_full_support.h"
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/tests/files_testsupport.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmainloop.h"
#include "framework/core/fmessage.h"
#include "framework/editor/gfolderviewer.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeselection.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindow.h"
#include "platform/image/tests/goldenpicture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using browsertest::TempTree;
using pluginuitest::pluginUIAdvance;
using pluginuitest::pluginUIHeadless;
using pluginuitest::pluginUIPump;

std::vector<unsigned char> clicksSamples(int32_t frames)
{
    std::vector<unsigned char> data;
    for (int32_t f = 0; f < frames; ++f) {
        const uint16_t v = uint16_t(int16_t(((f % 100) - 50) * 400));
        data.push_back(uint8_t(v & 0xFF));
        data.push_back(uint8_t(v >> 8));
    }
    return data;
}

// A scan dialog that lets the main loop run until the scan is done.
void clicksScanLoop(AutoBrowseController& controller)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!controller.isCloseRequested() && std::chrono::steady_clock::now() < deadline) {
        processMainLoopStep();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class BrowserClicks : public controllerstest::FullEditorFixture
{
protected:
    void SetUp() override
    {
        for (const char* pageName : { "import", "importPanel" })
            for (int32_t i = -1; i < ImportController::kTreeCount; ++i) {
                const std::string group = i < 0 ? std::string(pageName) : std::string(pageName) + " " + std::to_string(i);
                gDefaultPool->removeDefaults(group.c_str(), 0);
            }
        ImportController::install();
        FullEditorFixture::SetUp();
        AutoBrowseDB::setInstance(new AutoBrowseDB(fixture.path("autobrowse2.db")));
        fixture.folder("lib/sub");
        filesWriteBytes(fixture.path("lib/hit.wav"), audioWave(1, 1, 44100, 16, clicksSamples(2000)));
        filesWriteBytes(fixture.path("lib/sub/deep.wav"), audioWave(1, 1, 44100, 16, clicksSamples(500)));
        fixture.file("lib/lib.sf2", usftest::sf2Bytes(usftest::sf2Presets({ "Piano", "Strings" })));
        openEditor();
        full()->getEditorValues().setValueNotifyOf(BriselEditor::kTagPageFirst + BriselEditor::kPageImport, 1);
        pluginUIAdvance(40);
    }
    ~BrowserClicks() override
    {
        setBriselControllerMaker(nullptr);
        AutoBrowseDB::setInstance(nullptr);
    }

    ImportController* importPage() { return page<ImportController>("import", "ImportController"); }
    GTree* tree() { return importPage()->getTree(); }
    GTreeViewer* treeViewer() { return importPage()->getTreeViewer(); }
    GFolderViewer* list() { return importPage()->getFolderViewer(); }

    // The fixture folder as the disc tree's one folder, selected in the tree.
    GTreeEntry* showFixture()
    {
        ImportController* p = importPage();
        auto* nodes = new CmLinkedList;
        nodes->add(new FolderNode(nullptr, new FNPath(fixture.path("lib").c_str(), FPath::kFolder)));
        FMessage open("openDiscNodes");
        open.setObject("nodes", nodes, 0);
        open.setString("treeTitle", "Fixture");
        p->receiveMessage(&open);
        nodes->decRef();
        GTreeEntry* lib = tree()->getRoot()->firstChild();
        if (lib)
            treeViewer()->setFocusEntry(lib, false, true);
        pluginUIPump();
        return lib;
    }
    GTreeEntry* child(GTreeEntry* folder, const char* name)
    {
        tree()->expandEntry(folder, true);
        for (GTreeEntry* c = folder ? folder->firstChild() : nullptr; c; c = c->nextSibling()) {
            FString n;
            tree()->getEntryName(c, n);
            if (n.compare(name) == 0)
                return c;
        }
        return nullptr;
    }
    std::string nameOf(GTreeEntry* entry)
    {
        FString n;
        if (!entry || !tree()->getEntryName(entry, n))
            return "-";
        return n.text();
    }
    std::string selectedIn(GTreeViewerBase* viewer)
    {
        std::string out;
        if (auto* s = cmCast<GTreeSelection>(viewer->getSelection()))
            for (int32_t i = 0; i < s->getEntries().getCount(); ++i)
                out += std::string(out.empty() ? "" : " ") + nameOf(static_cast<GTreeEntry*>(s->getEntries().at(i)));
        return out;
    }
    // A press and release on the middle of the entry's name, through the
    // editor's window as the mouse gives it (a double click with clicks 2).
    void click(GTreeViewerBase* viewer, GTreeEntry* entry, int32_t clicks)
    {
        GTreePosition position;
        position.entry = entry;
        FTypes::Rect r;
        ASSERT_TRUE(viewer->getPositionRect(position, r)) << nameOf(entry);
        FTypes::Point p(r.left + 20 + 8, (r.top + r.bottom) / 2);
        viewer->localToWindow(p);
        UWindow* window = full()->getEditorWindow();
        UInputState::setEventMouseButtons(1);
        if (gEventHandler)
            gEventHandler->setDoubleClickAnswer(clicks);
        window->onMouseDown(p);
        UInputState::setEventMouseButtons(0);
        window->onMouseUp(p);
        pluginUIPump();
    }

    TempTree fixture;
};

} // namespace

// A click selects; a click on the selected entry keeps it selected and opens
// no field (the browser renames nothing in place); a double click opens a
// folder. No click leaves an empty field over a row.
TEST_F(BrowserClicks, ClicksSelectAndOpenAndNeverLeaveARenameField)
{
    struct Case
    {
        const char* what;
        bool inTree;            // else the folder list
        const char* folder;     // the tree's folder the list shows first
        const char* entry;
        int32_t clicks;
        int32_t times;          // presses of that kind in a row
        const char* selected;   // in the viewer clicked, afterwards
        const char* shown;      // the tree's current folder afterwards
    };
    const Case cases[] = {
        { "a file", false, "lib", "hit.wav", 1, 1, "hit.wav", "lib" },
        { "the selected file again", false, "lib", "hit.wav", 1, 2, "hit.wav", "lib" },
        { "a folder in the list", false, "lib", "sub", 1, 1, "sub", "lib" },
        // The list then shows the folder opened, nothing selected in it yet.
        { "a double click on a folder in the list", false, "lib", "sub", 2, 1, "", "sub" },
        { "a tree label", true, "lib", "sub", 1, 1, "sub", "sub" },
        { "the selected tree label again", true, "lib", "sub", 1, 2, "sub", "sub" },
        { "a SoundFont preset", false, "lib.sf2", "Piano", 1, 2, "Piano", "lib.sf2" },
    };
    GTreeEntry* lib = showFixture();
    ASSERT_NE(lib, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GTreeEntry* folder = std::string(c.folder) == "lib" ? lib : child(lib, c.folder);
        ASSERT_NE(folder, nullptr);
        treeViewer()->setFocusEntry(lib, false, true);
        treeViewer()->setFocusEntry(folder, false, true);
        pluginUIPump();
        GTreeEntry* target = child(c.inTree ? lib : folder, c.entry);
        ASSERT_NE(target, nullptr);
        GTreeViewerBase* viewer = c.inTree ? static_cast<GTreeViewerBase*>(treeViewer()) : list();
        for (int32_t n = 0; n < c.times; ++n)
            click(viewer, target, c.clicks);
        EXPECT_EQ(selectedIn(viewer), c.selected);
        EXPECT_EQ(nameOf(treeViewer()->getCurrentFolder()), c.shown);
        EXPECT_EQ(treeViewer()->getEditControl(), nullptr);
        EXPECT_EQ(list()->getEditControl(), nullptr);
        EXPECT_EQ(treeViewer()->getSubviewCount() + list()->getSubviewCount(), 0) << "no field over a row";
    }
}

// A selected row is filled and its name drawn over the fill in a colour of
// its own, so the name stays readable (not text on a fill of its colour).
TEST_F(BrowserClicks, ASelectedRowShowsItsNameOverItsFill)
{
    GTreeEntry* lib = showFixture();
    GTreeEntry* hit = child(lib, "hit.wav");
    ASSERT_NE(hit, nullptr);
    click(list(), hit, 1);
    ASSERT_EQ(selectedIn(list()), "hit.wav");
    GTreeInformer* informer = importPage()->getInformer();
    const uint32_t fill = informer->getLookColor(1).getRGB() & 0xFFFFFF;
    const uint32_t ink = informer->getLookColor(8).getRGB() & 0xFFFFFF;
    auto luminance = [](uint32_t rgb) { return int32_t((rgb >> 16) & 0xFF) * 3 + int32_t((rgb >> 8) & 0xFF) * 6 + int32_t(rgb & 0xFF); };
    EXPECT_GT(std::abs(luminance(fill) - luminance(ink)), 600);
    UWindow* window = full()->getEditorWindow();
    window->redrawWindow(true);
    UWindow::presentAllImmediateDrawing();
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(pluginUIHeadless().readWindowPixels(window->getPlatformWindow(), pixels, width, height));
    GTreePosition position;
    position.entry = hit;
    FTypes::Rect r;
    ASSERT_TRUE(list()->getPositionRect(position, r));
    FTypes::Point origin(r.left, r.top);
    list()->localToWindow(origin);
    int32_t filled = 0, inked = 0;
    for (int32_t y = origin.y; y < origin.y + r.getHeight() && y < height; ++y)
        for (int32_t x = origin.x; x < origin.x + r.getWidth() && x < width; ++x) {
            const uint32_t px = pixels[size_t(y * width + x)] & 0xFFFFFF;
            filled += pixelsNear(px, fill, 8) ? 1 : 0;
            inked += pixelsNear(px, ink, 60) ? 1 : 0;
        }
    EXPECT_GT(filled, 100);
    EXPECT_GT(inked, 15) << "the name's letters in the selection's text colour";
}

// A folder expanded again lists the files that came on disk, and leaves out
// those that went, since it was listed; without a change it keeps its entries.
TEST_F(BrowserClicks, ExpandingAFolderAgainShowsWhatChangedOnDisk)
{
    GTreeEntry* lib = showFixture();
    GTreeEntry* sub = child(lib, "sub");
    ASSERT_NE(sub, nullptr);
    BrowserInformer* informer = importPage()->getInformer();
    auto names = [&](GTreeEntry* folder) {
        std::vector<std::string> out;
        for (GTreeEntry* c = folder->firstChild(); c; c = c->nextSibling())
            out.push_back(nameOf(c));
        return out;
    };
    ASSERT_TRUE(informer->onExpandClick(sub, 0));
    EXPECT_EQ(names(sub), (std::vector<std::string> { "deep.wav" }));
    GTreeEntry* kept = sub->firstChild();
    tree()->expandEntry(sub, false);
    ASSERT_TRUE(informer->onExpandClick(sub, 0));
    EXPECT_EQ(sub->firstChild(), kept) << "nothing changed: the same entries";

    tree()->expandEntry(sub, false);
    filesWriteBytes(fixture.path("lib/sub/added.wav"), audioWave(1, 1, 44100, 16, clicksSamples(100)));
    std::filesystem::remove(fixture.path("lib/sub/deep.wav"));
    ASSERT_TRUE(informer->onExpandClick(sub, 0));
    EXPECT_EQ(names(sub), (std::vector<std::string> { "added.wav" }));
}

// A folder scan takes the scanned folder's entries out of the auto-browse
// tree while the tree and the list point into them; the page's next
// selection then reads only entries that are there.
TEST_F(BrowserClicks, AScanThatRemovesTheShownEntriesLeavesThePageSafeToSelect)
{
    ImportController* p = importPage();
    p->setValueNotifyOf("autoBrowse", 1);
    const AutoBrowseController::ModalLoop previous = AutoBrowseController::setModalLoop(&clicksScanLoop);
    auto scan = [&] {
        auto* c = new AutoBrowseController(tree());
        FNPath path(fixture.path("lib").c_str(), FPath::kFolder);
        c->addFolder(&path);
        c->runDialog();
        c->decRef();
        pluginUIPump();
    };
    scan();
    GTreeEntry* sub = nullptr;
    GTreeIterator walk(tree(), 9);
    while (GTreeEntry* e = walk.next())
        if (nameOf(e) == "sub")
            sub = e;
    ASSERT_NE(sub, nullptr);
    treeViewer()->setFocusEntry(sub, false, true);
    pluginUIPump();
    ASSERT_NE(sub->firstChild(), nullptr);
    list()->setFocusEntry(sub->firstChild(), false, true);
    pluginUIPump();
    ASSERT_EQ(selectedIn(list()), "deep.wav");

    scan();
    // What "Auto" does next: the page takes its tree's view state.
    p->setValueNotifyOf("autoBrowse", 0);
    p->setValueNotifyOf("autoBrowse", 1);
    AutoBrowseController::setModalLoop(previous);
    pluginUIPump();
    for (GTreeViewerBase* viewer : { static_cast<GTreeViewerBase*>(treeViewer()), static_cast<GTreeViewerBase*>(list()) }) {
        if (GTreeEntry* focus = viewer->getFocusEntry()) {
            EXPECT_GE(tree()->indexOfEntry(focus, 8), 0) << "a focus that is in the tree";
        }
    }
    EXPECT_EQ(nameOf(treeViewer()->getFocusEntry()), "sub") << "the tree's path comes back";
}
