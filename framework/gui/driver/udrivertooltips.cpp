// Tooltips in event scripts: views with a tooltip in the script's windows;
// the pointer moves (`move`) and the clock (`advance`) decide the rest.
//
//   tipview WINDOW NAME L T R B TEXT   a view with the tooltip ("_" a space) in a window of the script
//   tipremove WINDOW NAME              destroys the view
//   tipflags N                         the collection's flags (1 tags, 2 displays)
//   tipdisplay                         a tooltip display that follows the pointer
//   tip                                logs the tag ("tip TEXT at L T R B" with its global frame and
//                                      whether it drew ink, or "tip none") and the display's text
#include "framework/gui/app/utooltips.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverevents.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/ui.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, UView*> gDriverTipViews;
UToolTipDisplay* gDriverTipDisplay = nullptr;

std::string driverTipWord(const std::string& word)
{
    std::string text = word;
    for (char& c : text)
        if (c == '_')
            c = ' ';
    return text;
}

// Pixels of the tag's window that differ from its corner: the text's ink.
int32_t driverTipInk(UWindow* tag)
{
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    if (!tag || !platform::ui::backend().readWindowPixels(tag->getPlatformWindow(), pixels, w, h) || pixels.empty())
        return 0;
    int32_t ink = 0;
    for (uint32_t p : pixels)
        ink += p != pixels[0] ? 1 : 0;
    return ink;
}

bool driverTipCommand(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    const std::string& c = line.command;
    if (c == "tipview") {
        UWindow* window = context.findWindow(line.arguments[0]);
        if (!window) {
            error = "no window " + line.arguments[0];
            return false;
        }
        int32_t v[4];
        for (int32_t i = 0; i < 4; ++i)
            v[i] = std::atoi(line.arguments[size_t(2 + i)].c_str());
        auto* view = new UView(FTypes::Rect(v[0], v[1], v[2], v[3]), line.arguments[1].c_str());
        view->setTooltip(driverTipWord(line.arguments[6]).c_str());
        window->addView(view);
        gDriverTipViews[line.arguments[0] + "/" + line.arguments[1]] = view;
    } else if (c == "tipremove") {
        auto found = gDriverTipViews.find(line.arguments[0] + "/" + line.arguments[1]);
        if (found == gDriverTipViews.end()) {
            error = "no view " + line.arguments[0] + "/" + line.arguments[1];
            return false;
        }
        UView* view = found->second;
        gDriverTipViews.erase(found);
        if (UView* parent = view->getParent())
            parent->removeView(view);
        view->release();
        context.log.line("tipremove " + line.arguments[1]);
    } else if (c == "tipflags") {
        gToolTipCollection.setFlags(std::atoi(line.arguments[0].c_str()));
    } else if (c == "tipdisplay") {
        if (!gDriverTipDisplay)
            gDriverTipDisplay = new UToolTipDisplay;
    } else if (c == "tip") {
        FTypes::String text;
        FTypes::Rect frame;
        if (gToolTipCollection.getTag(text, frame))
            context.log.line(std::string("tip ") + text.text() + " at " + std::to_string(frame.left) + " " +
                             std::to_string(frame.top) + " " + std::to_string(frame.right) + " " +
                             std::to_string(frame.bottom) +
                             (driverTipInk(gToolTipCollection.getTagWindow()) > 0 ? " inked" : " blank"));
        else
            context.log.line("tip none");
        if (gDriverTipDisplay)
            context.log.line(std::string("display ") + gDriverTipDisplay->getText());
    }
    return true;
}

void driverTipEnd()
{
    gToolTipCollection.hide();
    gToolTipCollection.setFlags(UToolTipCollection::kShowTags | UToolTipCollection::kTellDisplays);
    if (gDriverTipDisplay)
        gDriverTipDisplay->release();
    gDriverTipDisplay = nullptr;
    // The windows own the views that are left.
    gDriverTipViews.clear();
}

const UDriverScriptCommandRegistration driverTipCommands[] = {
    { "tipview", 7, 7, driverTipCommand, driverTipEnd },
    { "tipremove", 2, 2, driverTipCommand },
    { "tipflags", 1, 1, driverTipCommand },
    { "tipdisplay", 0, 0, driverTipCommand },
    { "tip", 0, 0, driverTipCommand },
};

} // namespace
