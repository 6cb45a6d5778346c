#pragma once
#include "sampler/editor/controllers/tests/controllers_test_support.h"

#include "framework/gui/controls/uswitch.h"
#include "framework/gui/values/uvaluecontainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace controllerstest {

// The switches of the skin that hold a state (on/off options, the rows and
// views a selector shows, lamps): a click may leave them lit. Every other
// switch is a push switch, which acts when on and is dark again once its
// click is handled.
inline const std::set<std::string> kOnOffSwitches = {
    // Header and panels.
    "Global", "Zones", "Loop", "Sound", "Import", "Options", "Macro", "Quick", "Learn", "Learned", "Sus", "Sost",
    "Soft", "Select", "Relative", "FX", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14",
    "15", "16", "...", "About",
    // Global page.
    "volumeMode", "rangeMode", "PatchSelect", "PatchSolo",
    // Zones page.
    "KeyzoneLocked",
    // Loop page.
    "selectedLoopA", "selectedLoopB", "waveSnapToZero", "showAllChannel", "showChannel", "selectLoop1", "selectLoop2",
    "playLoop1", "playLoop2",
    // Sound page.
    "showEnvelope", "showModulationFrame", "showFX", "vcaSelect", "vcfSelect", "legato", "stepSnap", "stepAbs",
    "stepSync", "stepTriplet", "showModulation", "showPlexor", "showAlternate", "downMode", "upMode", "randomMode",
    "enable", "stop", "mode", "stepSelect", "showInsertFX", "showProgramFX", "showSendFX", "fxSelect", "fxActive",
    "paramMode", "paramType", "mpeSync", "mpeTriplet", "mpeLoop", "mpeEditMode", "mpeFill",
    // Import page.
    "browseDisc", "browseFiles1", "browseFiles2", "browseFiles3", "autoBrowse", "browseSorted", "play", "autoPlay",
    "loopPlay", "WAV", "AIFF", "FXP", "FXB", "QZB",
    // Macro page.
    "globalEditor", "keyzonesEditor", "macroEditor", "showGlobal", "showKeyzones", "showQuickControls", "Lock Zones",
    "Programs", "Program FX", "Send FX",
};

// Push switches whose click leaves the editor's process or walks the disk.
inline const std::set<std::string> kNotClickedHere = { "expandAll", "autoBrowseScan", "showInExplorer" };

// Clicks the push switches of the editor's windows as a user does, each
// twice, and checks that each is dark after each click; every switch it
// clicked or passed is remembered, so a value shown twice is clicked once.
class PushSwitchWalk
{
public:
    static void collect(UView* view, std::vector<USwitchBase*>& out)
    {
        for (UView* sub = view ? view->getFirstSubview() : nullptr; sub; sub = view->getNextSubview(sub)) {
            if (auto* s = dynamic_cast<USwitchBase*>(sub))
                out.push_back(s);
            collect(sub, out);
        }
    }

    // The value's name in its controller without a row number; the title
    // for a value without one.
    static std::string nameOf(USwitchBase* s)
    {
        UValue* v = s->getValue();
        auto* container = v ? dynamic_cast<UValueContainer*>(v->getTarget()) : nullptr;
        const char* name = container ? container->getNameOf(v) : nullptr;
        std::string n = name ? name : (s->getName() ? s->getName() : "");
        if (name)
            while (!n.empty() && n.back() >= '0' && n.back() <= '9' && kOnOffSwitches.count(n) == 0)
                n.pop_back();
        return n;
    }

    // A click on the switch as its own mouse handling takes it: the pointer
    // over its middle, the button already let go.
    static void click(USwitchBase* s)
    {
        const int32_t w = s->getFrame().getWidth();
        const int32_t h = s->getFrame().getHeight();
        FTypes::Point centre;
        s->frameToGlobal(centre);
        pluginUIHeadless().warpPointer(centre.x + w / 2, centre.y + h / 2);
        s->onMouseDown(FTypes::Point(w / 2, h / 2));
        pluginUIPump();
    }

    static USwitchBase* switchShowing(UWindow* window, UValue* value)
    {
        std::vector<USwitchBase*> switches;
        collect(window, switches);
        for (USwitchBase* s : switches)
            if (s->getValue() == value && s->isVisible())
                return s;
        return nullptr;
    }

    // Clicks each push switch the window shows that no earlier walk
    // clicked, twice: it must be dark after each click.
    void walk(UWindow* window, const std::string& where)
    {
        // One push switch at a time: a click may build the view anew.
        for (bool more = true; more;) {
            more = false;
            if (beforeEachClick)
                beforeEachClick();
            std::vector<USwitchBase*> switches;
            collect(window, switches);
            for (USwitchBase* s : switches) {
                UValue* v = s->getValue();
                if (!v || !s->isVisible() || !v->isEnabled() || seen.count(v))
                    continue;
                const std::string name = nameOf(s);
                seen.insert(v);
                if (kNotClickedHere.count(name) || kOnOffSwitches.count(name))
                    continue;
                SCOPED_TRACE(where + ": " + name);
                v->incRef();
                click(s);
                EXPECT_EQ(v->getValue(), v->getMin()) << "lit after its click";
                if (USwitchBase* again = v->isEnabled() ? switchShowing(window, v) : nullptr) {
                    click(again);
                    EXPECT_EQ(v->getValue(), v->getMin()) << "lit after its second click";
                }
                v->decRef();
                clicked.insert(name);
                more = true;
                break;
            }
        }
    }

    std::set<UValue*> seen;
    std::set<std::string> clicked;
    std::function<void()> beforeEachClick;
};

} // namespace controllerstest
