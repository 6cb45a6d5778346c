/*
 * Runs one of two colour pickers on a stored colour and lends the framework's own dialog to the
 * platform layer as its fallback. The fallback is registered during static initialisation and
 * works on a temporary selector. It calls runDialog directly, so a request from the platform layer
 * does not go back into it. Both pickers end in a write to color followed by change notice 1.
 */
#include "framework/gui/skins/ucolorselector.h"

#include "framework/base/upoint.h"
#include "framework/core/fdefaults.h"
#include "platform/dialogs/dialogs.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(UColorSelector, CmObject)

namespace {

// The platform dialog layer's colour chooser when no platform dialog has one.
bool chooseWithSelectorDialog(const platform::dialogs::ColorRequest& request,
                              platform::dialogs::ColorRequest& answer)
{
    auto* selector = new UColorSelector(UColor(request.red, request.green, request.blue), 0);
    // A copy is needed, because the dialog overwrites the selector's colour in place. As runDialog
    // returns true even after Cancel, comparing before and after is the only way to tell whether a
    // colour was taken.
    UColor before = selector->getColor();
    selector->runDialog();
    UColor after = selector->getColor();
    bool taken = !after.isEqual(before);
    if (taken) {
        answer = request;
        answer.red = after.red;
        answer.green = after.green;
        answer.blue = after.blue;
    }
    selector->release();
    return taken;
}

// Once per run, when the first selector is made.
void seedSelectorDefaults()
{
    static bool seeded = false;
    // The flag is set only once a pool exists, so a selector made before that leaves the seeding
    // to a later one.
    if (seeded || !gDefaultPool)
        return;
    seeded = true;
    FDefaults* group = gDefaultPool->getDefaults("UColorSelector", 0, true);
    // Only an empty group is filled, which keeps a stored window location.
    if (group && group->isEmpty())
        group->setObject("Window Location", new UPoint(300, 300));
}

[[maybe_unused]] const bool gColorChooserSet = (platform::dialogs::setColorChooser(&chooseWithSelectorDialog), true);

} // namespace

UColorSelector::UColorSelector(int32_t mode)
    : mode(mode)
{
    seedSelectorDefaults();
}

UColorSelector::UColorSelector(const UColor& color, int32_t mode)
    : color(color)
    , mode(mode)
{
    seedSelectorDefaults();
    changed(1);
}

// Sends the notice even if the colour is the same as before.
void UColorSelector::setColor(const UColor& newColor)
{
    color.index = newColor.index;
    color.red = newColor.red;
    color.green = newColor.green;
    color.blue = newColor.blue;
    changed(1);
}

bool UColorSelector::choose()
{
    return mode != 0 ? pickWithSystemPicker() : runDialog();
}

bool UColorSelector::runDialog()
{
    // The dialog holds a plain pointer to this selector and writes through it while runModal runs,
    // so the selector must outlive that call.
    auto* dialog = new UColorSelectorDialog(FTypes::Rect(0, 0, 400, 310), this);
    dialog->runModal();
    dialog->release();
    return true;
}

bool UColorSelector::pickWithSystemPicker()
{
    platform::dialogs::ColorRequest request;
    UColor::RGBColor rgb;
    color.getRGBColor(rgb);
    request.red = rgb.red;
    request.green = rgb.green;
    request.blue = rgb.blue;
    platform::dialogs::ColorRequest answer;
    if (!platform::dialogs::chooseColor(request, answer))
        return false;
    color.set(answer.red, answer.green, answer.blue);
    changed(1);
    return true;
}
