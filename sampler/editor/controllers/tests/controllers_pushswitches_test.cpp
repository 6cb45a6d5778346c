#include "controllers_full_support.h"
#include "pushswitch_walk.h"

#include "framework/gui/controls/uswitch.h"
#include "sampler/editor/controllers/diskstreamingoptionscontroller.h"
#include "sampler/editor/controllers/vstpanelcontroller.h"
#include "sampler/model/vstsample.h"

#include <algorithm>
#include <string>
#include <vector>

namespace controllerstest {

namespace {

class PushSwitches : public FullEditorFixture, public PushSwitchWalk
{
protected:
    void SetUp() override
    {
        FullEditorFixture::SetUp();
        bind(0, 0);
        VstSample* zone = addZone(20000);
        zone->setLoopMode(0, 1);
        zone->setLoopStart(0, 5000);
        zone->setLoopEnd(0, 6000);
        zone->setLoopMode(1, 1);
        zone->setLoopStart(1, 8000);
        zone->setLoopEnd(1, 9000);
        addZone(20000);
        openEditor();
        makeCurrent(zone);
        // Questions and dialogs a click opens end as they open.
        onEachDialog([](UWindow*) {});
    }
};

} // namespace

// Every page, and every view a selector of it shows, clicked through: each
// push switch is dark after its click and after the next, which found it
// ready to act again.
TEST_F(PushSwitches, EveryPushSwitchIsDarkOnceItsClickIsHandled)
{
    UWindow* window = full()->getEditorWindow();
    ASSERT_NE(window, nullptr);
    auto* options = page<VsOptionsEditorController>("options", "VsOptionsEditorController");
    ASSERT_NE(options, nullptr);
    DiskStreamingOptionsController* streaming = options->getDiskStreaming();
    // Every page, and on the Sound page every view its selectors show, by a
    // click on each selector in turn.
    struct View
    {
        int32_t page;
        std::vector<const char*> selectors;
    };
    // The Global page's Clear buttons empty the program: it comes last.
    std::vector<View> views;
    for (int32_t page = 1; page < BriselEditor::kPageCount; ++page)
        if (page != BriselEditor::kPageSound)
            views.push_back({ page, {} });
    views.push_back({ BriselEditor::kPageSound, { "showEnvelope" } });
    for (const char* kind : { "showModulation", "showPlexor", "showAlternate" })
        views.push_back({ BriselEditor::kPageSound, { "showModulationFrame", kind } });
    for (const char* kind : { "showInsertFX", "showProgramFX", "showSendFX" })
        views.push_back({ BriselEditor::kPageSound, { "showFX", kind } });
    views.push_back({ BriselEditor::kPageGlobal, {} });
    for (const View& view : views) {
        full()->selectPage(view.page);
        pluginUIPump();
        for (const char* selector : view.selectors) {
            std::vector<USwitchBase*> switches;
            collect(window, switches);
            auto found = std::find_if(switches.begin(), switches.end(),
                                      [&](USwitchBase* s) { return s->isVisible() && nameOf(s) == selector; });
            ASSERT_NE(found, switches.end()) << selector;
            if ((*found)->getValue()->getValue() == 0)
                click(*found);
            pluginUIAdvance(50);
        }
        // The Disk Streaming Apply and Cancel answer an edit.
        beforeEachClick = nullptr;
        if (view.page == BriselEditor::kPageOptions)
            beforeEachClick = [streaming] {
                streaming->setValueNotifyOf("cacheSize", streaming->getValueOf("cacheSize") == 100 ? 101 : 100);
            };
        walk(window, "page " + std::to_string(view.page));
    }
    beforeEachClick = nullptr;
    // The floating panels, each in its own window.
    auto* panels = page<VstPanelController>("panels", "VstPanelController");
    ASSERT_NE(panels, nullptr);
    for (const char* panel : { "modulationPanel", "plexorPanel", "alternatePanel", "quickControlsPanel",
                               "importBrowserWindow" }) {
        panels->showPanel(panel);
        pluginUIPump();
        for (uint64_t w : pluginUIHeadless().getStacking()) {
            platform::ui::HeadlessBackend::WindowRecord r;
            UWindow* shown = pluginUIHeadless().getWindowRecord(w, r) && r.shown ? UWindow::findByPlatformWindow(w)
                                                                                  : nullptr;
            if (shown && shown != window)
                walk(shown, panel);
        }
        panels->closeAllPanels(false);
        pluginUIPump();
    }
    // The walk reached the push switches of each page.
    for (const char* name : { "resetProgram", "selectStartOffset", "selectEndLoop", "add", "remove", "addAutomatic",
                              "outputsApply", "resetAlertMsg", "VoicesAllocatedMaxReset",
                              "resetMidiControllers", "apply", "cancel", "addPreset" })
        EXPECT_TRUE(clicked.count(name)) << name << " was not clicked";
}

} // namespace controllerstest
