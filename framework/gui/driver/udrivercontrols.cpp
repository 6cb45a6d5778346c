// The control-base scene: a control's value road as the log shows it, and a
// control attached to the scene's root redrawn when its value changes.
#include "framework/core/fmainloop.h"
#include "framework/core/fmessage.h"
#include "framework/core/geditmodifiers.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverviews.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"

#include <cstdio>
#include <string>

namespace {

// The scene's root as a shown window.
class UDriverControlsRoot : public UDriverRootView
{
public:
    using UDriverRootView::UDriverRootView;
    bool isAttached() const override { return true; }
};

// Fills the part of its width its value's position gives, and logs each draw.
class UDriverBarControl : public UControl
{
public:
    UDriverBarControl(const FTypes::Rect& frame, const char* name, UValue* value, UDriverLog& log)
        : UControl(frame, name, value)
        , log(log)
    {
    }
    bool draw(const FTypes::Rect& update) override
    {
        log.line(std::string("paint ") + getName() + " " + std::to_string(getIntValue()));
        UDrawPort port(this);
        port.setBrush(UBrush(UColor::fromRGB(0x0000FF)));
        port.fillRect(FTypes::Rect(0, 0, int32_t(getValue()->getNormalized() * float(getWidth())), getHeight()));
        return UView::draw(update);
    }

private:
    UDriverLog& log;
};

// A range value whose target asked for edit messages.
class UDriverEditValue : public UIntValue
{
public:
    UDriverEditValue(int32_t minimum, int32_t maximum, int32_t start)
        : UIntValue(minimum, maximum)
    {
        flags |= kEditMessages;
        setValue(start);
    }
};

// Writes what a value tells it into one text: "BeginEdit", "update", "EndEdit".
class UDriverEditTarget : public CmObject
{
public:
    void update(CmObject*, int32_t) override { add("update"); }
    int32_t receiveMessage(FMessage* m) override
    {
        add(m->getName());
        return 0;
    }
    void add(const char* what)
    {
        if (!text.empty())
            text += ",";
        text += what;
    }
    std::string text;
};

// One wheel turn on a control over a fresh value of that range and start:
// "wheel LABEL answer value edits".
void udriverControlsWheel(UDriverLog& log, const char* label, int32_t maximum, int32_t start, int64_t axis,
                          int64_t distance, int32_t modifiers)
{
    UDriverEditTarget target;
    auto* value = new UDriverEditValue(0, maximum, start);
    value->setTarget(&target, 1);
    auto* control = new UControl(FTypes::Rect(0, 0, 10, 10), label, value);
    UInputState::setKeyModifiers(modifiers);
    auto* wheel = new FMessage("Wheel");
    wheel->setInt("Axis", axis);
    wheel->setInt("Distance", distance);
    const int32_t answer = control->receiveMessage(wheel);
    UInputState::setKeyModifiers(0);
    log.line(std::string("wheel ") + label + " " + std::to_string(answer) + " " + std::to_string(value->getValue())
             + " " + (target.text.empty() ? "-" : target.text));
    wheel->release();
    control->release();
    value->setTarget(nullptr, 0);
    value->release();
}

// "reset LABEL answer value" for a click with these buttons and keys on a
// value 0..10 at 9 whose default is 2.
void udriverControlsReset(UDriverLog& log, const char* label, int32_t buttons, int32_t modifiers)
{
    auto* control = new UControl(FTypes::Rect(0, 0, 10, 10), label, 9, 0, 10, 2);
    UInputState::setEventMouseButtons(buttons);
    UInputState::setKeyModifiers(modifiers);
    const bool reset = control->resetToDefaultOnClick();
    UInputState::setEventMouseButtons(0);
    UInputState::setKeyModifiers(0);
    log.line(std::string("reset ") + label + " " + (reset ? "1" : "0") + " " + std::to_string(control->getIntValue()));
    control->release();
}

void udriverControlsScene(UDrawDevice& device, int32_t width, int32_t height, UDriverLog& log)
{
    if (!gEditModifierPool.findModifiers(UControl::kModifierCategory))
        UControl::registerEditModifiers();

    auto* plain = new UControl(FTypes::Rect(0, 0, 10, 10), "plain", nullptr);
    log.line(std::string("default ") + plain->getValue()->getClassName() + " " + std::to_string(plain->getMin()) + " "
             + std::to_string(plain->getMax()) + " " + std::to_string(plain->getIntValue()));
    plain->release();

    udriverControlsWheel(log, "range149", 149, 0, 1, 3, 0);
    udriverControlsWheel(log, "range150", 150, 0, 1, 3, 0);
    udriverControlsWheel(log, "range1000", 1000, 0, 1, 3, 0);
    udriverControlsWheel(log, "range1000-shift", 1000, 0, 1, 3, UInputState::kShift);
    udriverControlsWheel(log, "axis2", 1000, 500, 2, 3, 0);

    udriverControlsReset(log, "command", 1, UInputState::kCommand);
    udriverControlsReset(log, "command-shift", 1, UInputState::kCommand | UInputState::kShift);

    // The redraw road: a bar over the top half, its value changed once drawn.
    auto* root = new UDriverControlsRoot(&device, width, height);
    auto* value = new UIntValue(0, 100);
    value->setValue(25);
    auto* bar = new UDriverBarControl(FTypes::Rect(0, 0, width, height / 2), "bar", value, log);
    root->addView(bar);
    root->drawUpdate(FTypes::Rect(0, 0, width, height), log);
    value->setValue(75);
    processMainLoopStep();
    value->release();
    root->release();
}

const UDriverSceneRegistration udriverControlsRegistration("controls-base", &udriverControlsScene);

} // namespace
