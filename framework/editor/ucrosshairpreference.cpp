/*
 * Links the page's editable values with the static state of UCrossHairCursor. Edits collect in the
 * values and reach the cursor through apply(), while updateValues() carries the cursor's state
 * back. The defaults, the attributes and the toggle command set the cursor directly and then bring
 * the values along. A value exists only after findValue() was asked for it, so code that touches
 * one checks for null first.
 */
#include "framework/editor/ucrosshairpreference.h"

#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/editor/gpreferencemanager.h"
#include "framework/gui/controls/ucheckbox.h"
#include "framework/gui/controls/ucolorcell.h"
#include "framework/gui/controls/ucrosshaircursor.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/lists/uvaluebox.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/uspecialvalues.h"
#include "framework/gui/views/uscheme.h"
#include "framework/xml/fattributes.h"
#include "platform/dialogs/dialogs.h"

#include <cstring>

namespace {

ULiteral literalCrossHair("Cross Hair Cursor");
ULiteral literalTools("Tools");
ULiteral literalUse("Use Cross Hair Cursor");
ULiteral literalMaskWidth("Mask Width");
ULiteral literalDotted("Dotted Line");
ULiteral literalMaskColor("Mask Color");
ULiteral literalLineColor("Line Color");

} // namespace

UCrossHairPreference::UCrossHairPreference()
    : GPreference(translateLiteral(literalCrossHair))
{
    // The matching removeHandler() in the destructor keeps the manager from calling a deleted
    // preference; both test the global, since the program may run without a command manager.
    if (gCommandManager)
        gCommandManager->addHandler(this);
}

UCrossHairPreference::~UCrossHairPreference()
{
    if (gCommandManager)
        gCommandManager->removeHandler(this);
    // The slots have different pointer types, so they are cast to their common base to share one
    // loop. Each holds the reference from its creation, and slots never asked for are still null.
    for (CmObject* v : { static_cast<CmObject*>(enabled), static_cast<CmObject*>(maskWidthValue),
                         static_cast<CmObject*>(maskColor), static_cast<CmObject*>(lineColor),
                         static_cast<CmObject*>(lineStyle) })
        if (v)
            v->release();
}

// Makes the value on the first request and returns the same object afterwards, so every control
// asking for a name shares one value. The preference keeps the reference; callers get a bare
// pointer. The object's type depends on the name, which matters to createView() because it casts
// the result without a check.
CmObject* UCrossHairPreference::findValue(const char* name)
{
    if (!name)
        return nullptr;
    // Stores the new value in its member before returning it, so the next request finds it there,
    // and makes this preference its target.
    auto made = [this](auto*& slot, auto* fresh) {
        slot = fresh;
        slot->setTarget(this, 0);
        return slot;
    };
    if (!std::strcmp(name, "enabled"))
        return enabled ? enabled : made(enabled, static_cast<UValue*>(new UIntValue(0, 1)));
    if (!std::strcmp(name, "maskWidth"))
        return maskWidthValue ? maskWidthValue : made(maskWidthValue, new CCursorWidthValue);
    if (!std::strcmp(name, "maskColor"))
        return maskColor ? maskColor : made(maskColor, new UColorValue);
    if (!std::strcmp(name, "lineColor"))
        return lineColor ? lineColor : made(lineColor, new UColorValue);
    if (!std::strcmp(name, "lineStyle"))
        return lineStyle ? lineStyle : made(lineStyle, new UIntValue(0, 1));
    return nullptr;
}

// Copies from the cursor to the values, the reverse of apply(). Edits not yet applied are
// overwritten, and values not made yet are skipped.
void UCrossHairPreference::updateValues()
{
    if (enabled)
        enabled->setValue(UCrossHairCursor::isEnabled() ? 1 : 0);
    if (maskWidthValue)
        maskWidthValue->setValue(UCrossHairCursor::getMaskWidth());
    if (maskColor)
        maskColor->setColor(UColor::fromRGB(UCrossHairCursor::getMaskColor()));
    if (lineColor)
        lineColor->setColor(UColor::fromRGB(UCrossHairCursor::getLineColor()));
    if (lineStyle)
        lineStyle->setValue(UCrossHairCursor::getLineStyle());
}

// Changes the values only. The cursor keeps its present settings until apply() runs, so a reset
// can still be abandoned.
void UCrossHairPreference::resetToDefaults()
{
    if (enabled)
        enabled->setValue(0);
    if (maskWidthValue)
        maskWidthValue->setValue(2);
    if (maskColor)
        maskColor->setColor(UColor::fromRGB(0xAAFFAA));
    if (lineColor)
        lineColor->setColor(UColor(0));
    if (lineStyle)
        lineStyle->setValue(2);
}

// A setting whose value was never made stays as it is on the cursor, so applying without having
// opened the page changes nothing.
void UCrossHairPreference::apply()
{
    if (enabled)
        UCrossHairCursor::setEnabled(enabled->getValue() != 0);
    if (maskWidthValue)
        UCrossHairCursor::setMaskWidth(maskWidthValue->getValue());
    UColor c;
    // getColor() reports whether it delivered a colour; without one, c is not used and the cursor
    // keeps its own.
    if (maskColor && maskColor->getColor(c))
        UCrossHairCursor::setMaskColor(c.getRGB());
    if (lineColor && lineColor->getColor(c))
        UCrossHairCursor::setLineColor(c.getRGB());
    if (lineStyle)
        UCrossHairCursor::setLineStyle(lineStyle->getValue());
}

bool UCrossHairPreference::getDisplayName(FTypes::String& text) const
{
    text = "Cross Hair Cursor";
    return true;
}

// Writes what the cursor uses now, not what the values hold: edits must go through apply() first
// to be stored. The entry names must match those in loadDefaults().
void UCrossHairPreference::storeDefaults()
{
    FDefaults* d = gDefaultPool ? gDefaultPool->getDefaults(kDefaultsGroup, 0, true) : nullptr;
    if (!d)
        return;
    d->setInt("Show Cursor", UCrossHairCursor::isEnabled() ? 1 : 0);
    d->setInt("Mask Width", UCrossHairCursor::getMaskWidth());
    // Colours are stored as signed integers and cast back on loading, which keeps all 32 bits:
    // 0xFFAAFFAA is written as -5570646 and read as 0xFFAAFFAA again.
    d->setInt("Mask Color", int32_t(UCrossHairCursor::getMaskColor()));
    d->setInt("Line Color", int32_t(UCrossHairCursor::getLineColor()));
    d->setInt("Line Style", UCrossHairCursor::getLineStyle());
}

// An entry that is absent leaves the cursor's present setting alone, because each setter runs only
// when getInt() succeeds. That check also keeps v, shared by all entries, from carrying one
// setting over into the next.
void UCrossHairPreference::loadDefaults()
{
    FDefaults* d = gDefaultPool ? gDefaultPool->getDefaults(kDefaultsGroup, 0, true) : nullptr;
    if (d) {
        int32_t v = 0;
        if (d->getInt("Show Cursor", v))
            UCrossHairCursor::setEnabled(v != 0);
        if (d->getInt("Mask Width", v))
            UCrossHairCursor::setMaskWidth(v);
        if (d->getInt("Mask Color", v))
            UCrossHairCursor::setMaskColor(uint32_t(v));
        if (d->getInt("Line Color", v))
            UCrossHairCursor::setLineColor(uint32_t(v));
        if (d->getInt("Line Style", v))
            UCrossHairCursor::setLineStyle(v);
    }
    // Runs even without a defaults group, so that existing values match the cursor in either case.
    updateValues();
}

// Unlike storeDefaults(), this prefers the values over the cursor, so edits not yet applied are
// included. With a mask width of 5 in the value and 2 on the cursor, 5 is written; if the value
// was never made, 2 is.
bool UCrossHairPreference::storeAttributes(FAttributes& list) const
{
    UColor c;
    list.setIntAttribute("Enabled", enabled ? enabled->getValue() : (UCrossHairCursor::isEnabled() ? 1 : 0));
    list.setIntAttribute("MaskWidth", maskWidthValue ? maskWidthValue->getValue() : UCrossHairCursor::getMaskWidth());
    list.setIntAttribute("LineStyle", lineStyle ? lineStyle->getValue() : UCrossHairCursor::getLineStyle());
    // The && binds before the ?:, so c is read only after getColor() has filled it; otherwise the
    // cursor's colour is written.
    list.setIntAttribute("UserMaskColor",
                         maskColor && maskColor->getColor(c) ? c.getRGB() : UCrossHairCursor::getMaskColor());
    list.setIntAttribute("UserLineColor",
                         lineColor && lineColor->getColor(c) ? c.getRGB() : UCrossHairCursor::getLineColor());
    return true;
}

// Takes effect on the cursor at once, without apply(). Attributes missing from the list leave
// their settings unchanged, and the result is true even if none was found.
bool UCrossHairPreference::loadAttributes(FAttributes& list)
{
    int32_t v = 0;
    if (list.getInt("Enabled", v))
        UCrossHairCursor::setEnabled(v != 0);
    if (list.getInt("MaskWidth", v))
        UCrossHairCursor::setMaskWidth(v);
    if (list.getInt("LineStyle", v))
        UCrossHairCursor::setLineStyle(v);
    if (list.getInt("UserMaskColor", v))
        UCrossHairCursor::setMaskColor(uint32_t(v));
    if (list.getInt("UserLineColor", v))
        UCrossHairCursor::setLineColor(uint32_t(v));
    updateValues();
    return true;
}

// Returns 1 for a message it handled and 0 for one that is not its own. "CanInterpret" gets the
// same checks as "Interpret" but must not change anything, as it merely asks whether the command
// is known here.
int32_t UCrossHairPreference::receiveMessage(FMessage* message)
{
    if (!message)
        return 0;
    if (message->isName("ColorCell Selected")) {
        auto* cell = cmCast<UColorCell>(message->getObject("ColorCell"));
        // A cell without a colour value opens no chooser, yet the message still counts as handled.
        if (auto* value = cell ? cmCast<UColorValue>(cell->getValue()) : nullptr)
            chooseColor(*value);
        return 1;
    }
    bool interpret = message->isName("Interpret");
    if (!interpret && !message->isName("CanInterpret"))
        return 0;
    auto* action = cmCast<GAction>(message->getObject("Action"));
    // Category and name must both match; other commands are answered with 0.
    if (!action || std::strcmp(action->getCategory(), kCommandCategory) != 0
        || std::strcmp(action->getName(), kCommandName) != 0)
        return 0;
    if (interpret) {
        bool state = !UCrossHairCursor::isEnabled();
        UCrossHairCursor::setEnabled(state);
        // The value has to follow the cursor here: if it kept the old state, the next apply()
        // would write that back and undo the toggle.
        if (enabled)
            enabled->setValueNotify(state ? 1 : 0);
    }
    return 1;
}

// Offers the value's colour as the starting point and writes the answer back to the same value. If
// the chooser is cancelled the value is untouched; the cursor sees a new colour only with the next
// apply().
void UCrossHairPreference::chooseColor(UColorValue& value)
{
    // The toolkit's colour selector lies above the editor; the dialogs layer
    // runs it for us (or the platform's chooser, or a test's answer).
    UColor start;
    value.getColor(start);
    UColor::RGBColor rgb;
    start.getRGBColor(rgb);
    platform::dialogs::ColorRequest request;
    request.red = rgb.red;
    request.green = rgb.green;
    request.blue = rgb.blue;
    platform::dialogs::ColorRequest answer;
    if (platform::dialogs::chooseColor(request, answer)) {
        UColor chosen;
        chosen.set(answer.red, answer.green, answer.blue);
        value.setColor(chosen);
    }
}

// The command is registered even when there is no preference manager; only the preference itself
// is then left out. Null also comes back when the manager does not accept the preference.
UCrossHairPreference* UCrossHairPreference::install(const char* const* path)
{
    if (gCommandManager) {
        const GCommandManager::KeyCommandEntry entry { kCommandCategory, kCommandName, 0, 0, 0 };
        gCommandManager->addKeyCommands(&entry, 1);
    }
    if (!gPreferenceManager)
        return nullptr;
    auto* preference = new UCrossHairPreference;
    // The same name serves as attribute name and as defaults group, so changing the constant also
    // cuts the link to settings stored earlier.
    preference->setAttributeName(kDefaultsGroup);
    const char* tools = translateLiteral(literalTools);
    const char* const fallback[] = { tools, nullptr };
    return gPreferenceManager->addPreference(preference, path ? path : fallback) ? preference : nullptr;
}

bool UCrossHairPreference::getAttributeName(FString& out) const
{
    out.assign(kDefaultsGroup);
    return true;
}

// Stacks the rows from top to bottom, with y as the top of the next row. With the fallback metrics
// 4, 20 and 16 the rows begin at 4, 24, 48, 68 and 92.
UView* UCrossHairPreference::createView(const FTypes::Rect& rect)
{
    UScheme* scheme = UScheme::getDialogScheme();
    int32_t m = scheme ? scheme->getMetric(0) : 4;
    int32_t fieldHeight = scheme ? scheme->getMetric(3) : 20;
    int32_t checkHeight = scheme ? scheme->getMetric(9) : 16;
    updateValues();
    int32_t w = rect.right - rect.left;
    int32_t labelWidth = getPreferenceLabelWidth();
    // The height of 1 is a placeholder; sizeToFit() sets the real one once all rows are in.
    auto* page = new UView(FTypes::Rect(rect.left, rect.top, rect.right, rect.top + 1));
    int32_t y = m;
    auto* use = static_cast<UValue*>(findValue("enabled"));
    page->addView(new UCheckBox(FTypes::Rect(m, y, w - m, y + checkHeight), use, translateLiteral(literalUse)));
    y += checkHeight + m;
    page->addView(new UValueBox(FTypes::Rect(m, y, w - m, y + fieldHeight), 1,
                                static_cast<UValue*>(findValue("maskWidth")), translateLiteral(literalMaskWidth),
                                labelWidth));
    y += fieldHeight + m;
    page->addView(new UCheckBox(FTypes::Rect(m, y, w - m, y + checkHeight),
                                static_cast<UValue*>(findValue("lineStyle")), translateLiteral(literalDotted)));
    y += checkHeight + m;
    struct Cell
    {
        const char* name;
        ULiteral* title;
    };
    // Both names must be ones for which findValue() returns a UColorValue, as the cast below is
    // unchecked.
    for (const Cell& c : { Cell { "maskColor", &literalMaskColor }, Cell { "lineColor", &literalLineColor } }) {
        page->addView(new ULabel(FTypes::Rect(m, y, m + labelWidth, y + fieldHeight), translateLiteral(*c.title), 0, 0));
        page->addView(new UColorCell(FTypes::Rect(m + labelWidth, y, m + labelWidth + 40, y + fieldHeight),
                                     static_cast<UColorValue*>(findValue(c.name)), 0, 0));
        y += fieldHeight + m;
    }
    page->sizeToFit(m, m);
    return page;
}
