// A sample dragged from the browser's folder list onto the keyboard or the
// key-zone view of the full editor (the views and the browser as the
// plug-in links them) becomes a zone where it is dropped. The drag is the
// viewer's own, started by a press and a move on the sample's row; the drop
// side is the package's own (enter, drag within, drop), handed the editor's
// window directly, as the window under the pointer.
#include "importfolder_support.h"

#include "sampler/browser/autobrowsedb.h"
#include "sampler/browser/importcontroller.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/editor/controllers/tests/controllers_full_support.h"
#include "sampler/editor/views/editorviewmakers.h"
#include "sampler/editor/views/keyboardview.h"
#include "sampler/editor/views/keyzonesview.h"
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

#include "framework/core/fmessage.h"
#include "framework/editor/gfolderviewer.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeselection.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udragpack.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using pluginuitest::pluginUIAdvance;
using pluginuitest::pluginUIHeadless;
using pluginuitest::pluginUIPump;

template <class T> T* dragFindView(UView* view)
{
    if (auto* found = dynamic_cast<T*>(view))
        return found;
    if (const auto* list = view ? view->getSubviews() : nullptr)
        for (UView* v : *list)
            if (T* found = dragFindView<T>(v))
                return found;
    return nullptr;
}

class BrowserDrag : public controllerstest::FullEditorFixture
{
protected:
    void SetUp() override
    {
        installEditorViews();
        ImportController::install();
        FullEditorFixture::SetUp();
        AutoBrowseDB::setInstance(new AutoBrowseDB(temp.file("autobrowse2.db")));
        std::filesystem::create_directories(temp.file("lib"));
        filesWriteBytes(temp.file("lib/hit.wav"), audioWave(1, 1, 44100, 16, importfoldertest::sawFrames(2000)));
        openEditor();
        showPage(BriselEditor::kPageImport);
        bind(0, 0);
        program = sampler->getProgramSlot(0);
        sampler->setFocusPatch(program);
        showFixture();
    }
    void TearDown() override
    {
        UController::setTrackingStepRunner(nullptr);
        FullEditorFixture::TearDown();
    }
    ~BrowserDrag() override
    {
        setBriselControllerMaker(nullptr);
        AutoBrowseDB::setInstance(nullptr);
    }
    ImportController* importPage() { return page<ImportController>("import", "ImportController"); }
    void showPage(int32_t number)
    {
        full()->getEditorValues().setValueNotifyOf(BriselEditor::kTagPageFirst + number, 1);
        pluginUIAdvance(40);
    }
    // The fixture folder as the disc tree's one folder, shown in the list.
    void showFixture()
    {
        ImportController* p = importPage();
        ASSERT_NE(p, nullptr);
        GTreeEntry* lib = importfoldertest::showFolder(p, temp.file("lib"));
        ASSERT_NE(lib, nullptr);
        pluginUIPump();
        hit = lib->firstChild();
        ASSERT_NE(hit, nullptr);
        ASSERT_STREQ(static_cast<BrowserNode*>(hit->getObject())->getName(), "hit.wav");
    }
    // The package's own drop side with the pointer over the view's point:
    // the screen's pointer where the window shows that point, the toolkit's
    // point where it finds the view.
    static int32_t dropOn(UDragPack* pack, UView* view, const FTypes::Point& local)
    {
        FTypes::Point global = local;
        view->localToGlobal(global);
        pointAt(view, local);
        UDragPack* entered = UDragPack::enterPlatformDrag(0, view->getWindow());
        if (!entered)
            return -1;
        pack->dragWithin(global);
        const int32_t result = pack->isAccepted() ? pack->drop() : 0;
        pack->dragLeave(global);
        return result;
    }
    // The screen's pointer where the view's window sees the view's point
    // (the window's own place on the screen measured by the pointer itself).
    static void pointAt(UView* view, const FTypes::Point& local)
    {
        pluginUIHeadless().warpPointer(0, 0);
        FTypes::Point origin;
        view->getWindow()->getMousePosition(origin);
        FTypes::Point inWindow = local;
        view->localToWindow(inWindow);
        pluginUIHeadless().warpPointer(inWindow.x - origin.x, inWindow.y - origin.y);
    }
    std::vector<std::pair<int32_t, int32_t>> zoneKeys()
    {
        std::vector<std::pair<int32_t, int32_t>> keys;
        for (int32_t i = 0; i < program->getSampleCount(); ++i)
            keys.emplace_back(program->getSample(i)->keyLow, program->getSample(i)->keyHigh);
        return keys;
    }
    // Runs the posted import.
    void settle()
    {
        for (int32_t pass = 0; pass < 10 && program->getSampleCount() == 0; ++pass)
            pluginUIAdvance(40);
    }

    FilesTempFolder temp;
    VstSamplerPatch* program = nullptr;
    GTreeEntry* hit = nullptr;
};

} // namespace

TEST_F(BrowserDrag, AWaveDraggedFromTheListOntoTheKeyboardBecomesAZoneOnTheKeyUnderThePointer)
{
    GFolderViewer* list = importPage()->getFolderViewer();
    auto* keyboard = dynamic_cast<KeyboardView*>(full()->getKeyboard());
    ASSERT_NE(keyboard, nullptr);
    ASSERT_EQ(program->getSampleCount(), 0);
    GTreePosition position;
    position.entry = hit;
    FTypes::Rect row;
    ASSERT_TRUE(list->getPositionRect(position, row));
    FTypes::Point press(row.left + 30, row.top + 8);
    FTypes::Point global = press;
    list->localToGlobal(global);
    const FTypes::Point overKeyboard(300, 60);
    const int32_t key = keyboard->keyAtPoint(UPoint(overKeyboard.x, overKeyboard.y));

    // The press holds the button; the first step of the held mouse moves it
    // beyond the drag distance, the next one (inside the drag) drops.
    platform::ui::Event down;
    down.type = platform::ui::EventType::mouseDown;
    down.window = full()->getEditorWindow()->getPlatformWindow();
    down.button = 1;
    down.globalX = global.x;
    down.globalY = global.y;
    pluginUIHeadless().inject(down);
    pointAt(list, press);
    platform::ui::Event drained;
    while (pluginUIHeadless().nextEvent(drained, 0)) {
    }
    int32_t steps = 0, dropped = -1;
    UDragPack* seen = nullptr;
    bool carriesTheWave = false;
    UController::setTrackingStepRunner([&] {
        if (++steps == 1) {
            pointAt(list, FTypes::Point(press.x + 12, press.y));
            return;
        }
        if (seen || !UDragPack::getCurrent())
            return;
        seen = UDragPack::getCurrent();
        auto* dragged = seen->getCount() > 0 ? cmCast<GTreeSelection>(seen->getItem(0, nullptr)) : nullptr;
        carriesTheWave = dragged && dragged->getEntries().getCount() == 1 && dragged->getEntries().at(0) == hit;
        dropped = dropOn(seen, keyboard, overKeyboard);
        platform::ui::Event up;
        up.type = platform::ui::EventType::mouseUp;
        up.window = down.window;
        up.button = 1;
        pluginUIHeadless().inject(up);
    });
    UInputState::setEventMouseButtons(1);
    if (gEventHandler)
        gEventHandler->setDoubleClickAnswer(1);
    FTypes::Point inWindow = press;
    list->localToWindow(inWindow);
    full()->getEditorWindow()->onMouseDown(inWindow);
    UController::setTrackingStepRunner(nullptr);
    UInputState::setEventMouseButtons(0);

    ASSERT_NE(seen, nullptr) << "the press and move on the row started a drag";
    EXPECT_EQ(UDragPack::getCurrent(), nullptr) << "the drag's package, and what it carried, went with the drag";
    EXPECT_TRUE(carriesTheWave);
    EXPECT_EQ(list->getEditControl(), nullptr) << "no rename field";
    EXPECT_EQ(list->getFocusEntry(), hit);
    EXPECT_EQ(dropped, 2) << "the keyboard took the drop and posted the import";
    settle();
    const auto keys = zoneKeys();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], std::make_pair(key, key)) << "low on the keys: one key";
}

TEST_F(BrowserDrag, AWaveDroppedOnTheKeyZoneViewBecomesAZoneOnItsLane)
{
    GFolderViewer* list = importPage()->getFolderViewer();
    list->setFocusEntry(hit, false, false);
    pluginUIPump();
    // The package the list's drag makes: its selection, the list as source.
    auto* pack = new UDragPack(list->getSelection(), list, UDragPack::kAllowCopy);
    showPage(BriselEditor::kPageKeyZones);
    auto* zones = dragFindView<KeyZonesView>(full()->getEditorWindow());
    ASSERT_NE(zones, nullptr);
    // Below the middle: one key, the lane under the pointer.
    const FTypes::Point over(zones->getWidth() / 3, zones->getHeight() * 2 / 3);
    const int32_t lane = zones->xToLane(over.x);
    EXPECT_EQ(dropOn(pack, zones, over), 2);
    pack->decRef();
    settle();
    const auto keys = zoneKeys();
    ASSERT_EQ(keys.size(), 1u) << "one zone from the one file";
    EXPECT_EQ(keys[0], std::make_pair(lane, lane));
}
