// Panels that change what they show by a value, driven by the event
// scripts' mouse, keys and clock:
//
//   panels tabs WINDOW            a tab view (0, 0, 300, 40) with the tabs "Alpha", a nameless one
//                                 and "Gamma"; logs "tabs WIDTH", then "tab INDEX" on each change
//   panels multipane WINDOW       a multi-pane (0, 0, 300, 200), tabs on top, panes "One", "Two",
//                                 "Three"; logs "pane INDEX" on each change
//   panels rack WINDOW            three expand views of 20-pixel title strips and 50-pixel
//                                 contents in a rack at (0, 0, 200, 300) that toggle on title
//                                 clicks; logs "rack STATES" ("100": the first expanded) on each change
//   panels next WINDOW            the rack expands its next section
//   panels state WINDOW           logs "rack STATES" of the window's rack
//   panels hover WINDOW FLAGS     two hover pads (10, 10, 110, 110) "a" and (130, 10, 230, 110) "b"
//                                 with the flags (1 hesitate, 2 modified); logs "pad NAME VALUE"
//   panels alternate WINDOW       an alternate view (0, 0, 100, 100) of three subviews over a
//                                 value of 1..5 at 1 that the wheel would change; logs "shown N"
//                                 ("-" for none) after each change and "value V" for each wheel
//   panels set WINDOW N           sets the alternate view's value
#include "framework/core/fmessage.h"
#include "framework/gui/controls/ualternateview.h"
#include "framework/gui/controls/uexpandview.h"
#include "framework/gui/controls/uhoverpad.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverevents.h"
#include "framework/gui/lists/umultipane.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/urackview.h"
#include "framework/gui/views/utabview.h"
#include "framework/gui/views/uwindow.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Logs the values it watches under their names; the script's values stay
// with it until the script ends.
class UDriverPanelsWatcher : public CmObject
{
public:
    using Describe = std::string (*)(UDriverPanelsWatcher& watcher, UValue* value);

    void update(CmObject* sender, int32_t message) override
    {
        auto it = entries.find(static_cast<UValue*>(sender));
        if (message == kChanged && it != entries.end() && log)
            log->line(it->second.describe(*this, it->first));
    }
    // The watcher holds a reference.
    UValue* watch(UValue* value, const std::string& name, Describe describe)
    {
        value->setImmediateNotify(true);
        value->addDependent(this);
        value->addRef();
        entries[value] = { name, describe };
        return value;
    }
    void clear()
    {
        for (auto& e : entries) {
            e.first->removeDependent(this);
            e.first->release();
        }
        entries.clear();
        racks.clear();
        alternates.clear();
        log = nullptr;
    }
    const std::string& nameOf(UValue* value) { return entries[value].name; }

    struct Entry
    {
        std::string name;
        Describe describe = nullptr;
    };
    std::map<UValue*, Entry> entries;
    std::map<UWindow*, URackView*> racks;
    std::map<UWindow*, UAlternateView*> alternates;
    UDriverLog* log = nullptr;
};

UDriverPanelsWatcher& udriverPanels()
{
    static UDriverPanelsWatcher watcher;
    return watcher;
}

std::string udriverPanelsPlain(UDriverPanelsWatcher& w, UValue* v)
{
    return w.nameOf(v) + " " + std::to_string(v->getValue());
}

std::string udriverPanelsRack(UDriverPanelsWatcher& w, UValue* v)
{
    for (auto& [window, rack] : w.racks) {
        (void)window;
        std::string states;
        bool mine = false;
        if (const std::vector<UView*>* list = rack->getSubviews())
            for (UView* s : *list)
                if (auto* e = dynamic_cast<UExpandView*>(s)) {
                    states += e->isExpanded() ? "1" : "0";
                    mine = mine || e->getValue() == v;
                }
        if (mine)
            return "rack " + states;
    }
    return "rack ?";
}

std::string udriverPanelsShown(UAlternateView* alt)
{
    UView* shown = alt->getShownAlternative();
    return "shown " + (shown ? std::string(shown->getName()) : std::string("-"));
}

std::string udriverPanelsAlternate(UDriverPanelsWatcher& w, UValue* v)
{
    for (auto& [window, alt] : w.alternates) {
        (void)window;
        if (alt->getValue() == v)
            return udriverPanelsShown(alt);
    }
    return "shown ?";
}

// Counts the wheel messages it is offered.
class UDriverPanelsAlternate : public UAlternateView
{
public:
    using UAlternateView::UAlternateView;
    int32_t receiveMessage(FMessage* message) override
    {
        int32_t answer = UAlternateView::receiveMessage(message);
        if (message && message->isName("Wheel") && udriverPanels().log)
            udriverPanels().log->line("value " + std::to_string(getIntValue()));
        return answer;
    }
};

bool udriverPanelsCommand(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    const std::string& kind = line.arguments[0];
    UWindow* window = context.findWindow(line.arguments[1]);
    if (!window) {
        error = "panels: no window " + line.arguments[1];
        return false;
    }
    UDriverPanelsWatcher& watcher = udriverPanels();
    watcher.log = &context.log;
    if (kind == "tabs") {
        auto* tabs = new UTabView(FTypes::Rect(0, 0, 300, 40), 0);
        auto* value = new UIntValue(0, 0);
        watcher.watch(value, "tab", &udriverPanelsPlain);
        tabs->setValue(value);
        value->release();
        window->addView(tabs);
        for (const char* name : { "Alpha", "", "Gamma" })
            tabs->addView(new UView(FTypes::Rect(0, 40, 300, 200), name));
        context.log.line("tabs " + std::to_string(tabs->getTabWidth()));
    } else if (kind == "multipane") {
        auto* pane = new UMultiPane(FTypes::Rect(0, 0, 300, 200), UMultiPane::kTabsTop);
        window->addView(pane);
        for (const char* name : { "One", "Two", "Three" })
            pane->addView(new UView(FTypes::Rect(0, 0, 100, 100), name));
        auto* value = new UIntValue(0, 0);
        watcher.watch(value, "pane", &udriverPanelsPlain);
        pane->setValue(value);
        value->release();
    } else if (kind == "rack") {
        auto* rack = new URackView(FTypes::Rect(0, 0, 200, 300), nullptr);
        for (int32_t i = 0; i < 3; i++) {
            auto* value = new UIntValue(0, 1);
            watcher.watch(value, "rack", &udriverPanelsRack);
            auto* e = new UExpandView(FTypes::Rect(0, 0, 200, 20), UExpandView::kTitleExpand, nullptr, value);
            value->release();
            e->setName(("section" + std::to_string(i)).c_str());
            e->setContentView(new UView(FTypes::Rect(0, 0, 200, 50), "content"));
            rack->addView(e);
        }
        watcher.racks[window] = rack;
        window->addView(rack);
    } else if (kind == "next" || kind == "state") {
        auto it = watcher.racks.find(window);
        if (it == watcher.racks.end()) {
            error = "panels: no rack in " + line.arguments[1];
            return false;
        }
        if (kind == "next") {
            it->second->expandNext();
        } else {
            std::string states;
            for (int32_t i = 0; i < 3; i++)
                states += it->second->isExpanded(("section" + std::to_string(i)).c_str()) ? "1" : "0";
            context.log.line("state " + states);
        }
    } else if (kind == "hover") {
        int32_t flags = line.arguments.size() > 2 ? std::atoi(line.arguments[2].c_str()) : 0;
        const char* names[] = { "a", "b" };
        for (int32_t i = 0; i < 2; i++) {
            auto* value = new UIntValue(0, 1);
            watcher.watch(value, std::string("pad ") + names[i], &udriverPanelsPlain);
            auto* pad = new UHoverPad(FTypes::Rect(10 + 120 * i, 10, 110 + 120 * i, 110), value, flags);
            value->release();
            window->addView(pad);
        }
    } else if (kind == "alternate") {
        auto* value = new UIntValue(1, 5);
        auto* alt = new UDriverPanelsAlternate(FTypes::Rect(0, 0, 100, 100), value, 0);
        // Told after the view, so the log shows its new choice.
        watcher.watch(value, "shown", &udriverPanelsAlternate);
        value->release();
        for (const char* name : { "first", "second", "third" })
            alt->addView(new UView(FTypes::Rect(0, 0, 100, 100), name));
        watcher.alternates[window] = alt;
        window->addView(alt);
        context.log.line(udriverPanelsShown(alt));
    } else if (kind == "set") {
        auto it = watcher.alternates.find(window);
        if (it == watcher.alternates.end() || line.arguments.size() < 3) {
            error = "panels: no alternate view in " + line.arguments[1];
            return false;
        }
        it->second->getValue()->setValue(std::atoi(line.arguments[2].c_str()));
    } else {
        error = "unknown panels " + kind;
        return false;
    }
    context.pump();
    return true;
}

void udriverPanelsEnd()
{
    UHoverPad::setActivePad(nullptr);
    udriverPanels().clear();
}

UDriverScriptCommandRegistration gPanelsCommand("panels", 2, 3, &udriverPanelsCommand, &udriverPanelsEnd);

} // namespace
