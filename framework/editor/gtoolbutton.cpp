/*
 * Shows a tool as an icon switch and keeps the icon in step with the tool's current option. A
 * button whose tool has options registers as its dependent, so a change of the tool reaches
 * update, which picks the icon again. Pressing a button already at its maximum value opens an
 * option menu; the choice goes to the tool as a tag, and then the target of the button's value, or
 * else of the parent control's value, is told.
 */
#include "framework/editor/gtoolbutton.h"

#include "framework/editor/gtool.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/values/uvalue.h"

CM_IMPLEMENT_CLASS(GToolButton, UIconSwitch)

GToolButton::GToolButton(const FTypes::Rect& frame, UBitmap* buttonBitmap, GTool* t, int32_t style, const char* name)
    : UIconSwitch(frame, buttonBitmap, t ? t->getIcon() : nullptr, style | 0x102)
    , tool(t)
{
    if (tool) {
        if (const char* title = tool->getTitle()) {
            setTooltip(title);
            setName(title);
        }
        // The destructor repeats this test, so the option count must not change between zero and
        // non-zero while the button lives.
        if (tool->countOptions() > 0) {
            tool->addDependent(this);
            update(tool, kChanged);
        }
    }
    if (name)
        setName(name);
    if (value)
        value->setImmediateNotify(true);
}

GToolButton::GToolButton(const GToolButton& other)
    : UIconSwitch(other)
    , tool(other.tool)
{
    if (tool) {
        // Each destructor gives one reference back, so the copy adds its own.
        tool->incRef();
        if (tool->countOptions() > 0)
            tool->addDependent(this);
    }
}

GToolButton::~GToolButton()
{
    if (tool) {
        if (tool->countOptions() > 0)
            tool->removeDependent(this);
        tool->decRef();
    }
    tool = nullptr;
}

FTypes::Rect GToolButton::getFrameForBitmap(UBitmap* bitmap)
{
    if (!bitmap)
        return FTypes::Rect(0, 0, 30, 30);
    // A strip of 30 x 120 gives a frame of 30 x 30.
    return FTypes::Rect(0, 0, bitmap->getWidth(), bitmap->getHeight() / 4);
}

void GToolButton::update(CmObject* sender, int32_t message)
{
    if (!tool || sender != tool) {
        UIconSwitch::update(sender, message);
        return;
    }
    const int32_t index = tool->getOptionIndex();
    UBitmap* shown = nullptr;
    if (index >= 0 && index < tool->countOptions() && tool->getOption(index)->icon)
        shown = tool->getOption(index)->icon;
    else
        shown = tool->getIcon();
    if (getIcon() != shown)
        setIcon(shown);
}

bool GToolButton::onMouseDown(const FTypes::Point& where)
{
    if (!tool || !value || value->getValue() != value->getMax() || tool->countOptions() == 0)
        return UIconSwitch::onMouseDown(where);
    FTypes::Point position;
    localToGlobal(position);
    position.y += getHeight();
    auto* menu = new UMenu;
    const int32_t current = tool->getOptionIndex();
    const int32_t count = tool->countOptions();
    for (int32_t i = 0; i < count; ++i) {
        const char* title = tool->getOption(i)->name.text();
        UMenuItem* item = menu->addItem(title ? title : "");
        // With three options, an index of 5 checks the first item and an index of -1 checks none.
        if (item && i == (current < count ? current : 0))
            item->setChecked(true);
    }
    const int32_t chosen = menu->popup(position, -1, nullptr, UMenuItem::kNoMarkTag);
    menu->release();
    // A cancelled menu or the same option again changes nothing, but the click counts as handled.
    if (chosen < 0 || chosen >= count || chosen == current)
        return true;
    tool->setOptionTag(tool->getOption(chosen)->tag);
    CmObject* target = value->getTarget();
    if (!target)
        if (auto* parentControl = cmCast<UControl>(getParent()); parentControl && parentControl->getValue())
            target = parentControl->getValue()->getTarget();
    if (target)
        target->update(tool, kChanged);
    return true;
}
