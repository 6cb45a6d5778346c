#include "framework/gui/controls/ucrosshaircursor.h"

#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/values/uspecialvalues.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uwindow.h"
#include "framework/xml/fattributes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct CrossHairSettings
{
    bool enabled = false;
    int32_t maskWidth = 2;
    uint32_t maskColor = 0xFFFFFF;
    uint32_t lineColor = 0x000000;
    int32_t lineStyle = 2;
};

CrossHairSettings gCrossHairSettings;

// Widens a stripe piece to even coordinates on both ends.
int32_t crossHairEvenBelow(int32_t v)
{
    return v - v % 2;
}

int32_t crossHairEvenAbove(int32_t v)
{
    return v + v % 2;
}

} // namespace

bool UCrossHairCursor::isEnabled()
{
    return gCrossHairSettings.enabled;
}

void UCrossHairCursor::setEnabled(bool state)
{
    gCrossHairSettings.enabled = state;
}

int32_t UCrossHairCursor::getMaskWidth()
{
    return gCrossHairSettings.maskWidth;
}

void UCrossHairCursor::setMaskWidth(int32_t width)
{
    gCrossHairSettings.maskWidth = width;
}

uint32_t UCrossHairCursor::getMaskColor()
{
    return gCrossHairSettings.maskColor;
}

void UCrossHairCursor::setMaskColor(uint32_t rgb)
{
    gCrossHairSettings.maskColor = rgb & 0xFFFFFF;
}

uint32_t UCrossHairCursor::getLineColor()
{
    return gCrossHairSettings.lineColor;
}

void UCrossHairCursor::setLineColor(uint32_t rgb)
{
    gCrossHairSettings.lineColor = rgb & 0xFFFFFF;
}

int32_t UCrossHairCursor::getLineStyle()
{
    return gCrossHairSettings.lineStyle;
}

void UCrossHairCursor::setLineStyle(int32_t s)
{
    gCrossHairSettings.lineStyle = s;
}

void UCrossHairCursor::resetSettings()
{
    gCrossHairSettings = CrossHairSettings();
}

UCrossHairCursor::UCrossHairCursor(UView* v, int32_t s)
    : view(v)
    , style(s)
{
}

void UCrossHairCursor::applySettings()
{
    pen.color = UColor::fromRGB(gCrossHairSettings.lineColor);
    pen.style = int16_t(gCrossHairSettings.lineStyle);
    brush.color = UColor::fromRGB(gCrossHairSettings.maskColor);
    maskWidth = gCrossHairSettings.maskWidth;
}

void UCrossHairCursor::show()
{
    if (isShown())
        return;
    state |= 1;
    invalidate(0);
}

void UCrossHairCursor::hide()
{
    if (!isShown())
        return;
    state &= ~1;
    invalidate(kNoRedraw);
}

void UCrossHairCursor::moveTo(const FTypes::Point& p)
{
    if (p == FTypes::Point(position))
        return;
    int32_t axes = (p.y == position.y ? kKeepHorizontal : 0) | (p.x == position.x ? kKeepVertical : 0);
    bool wasShown = isShown();
    if (wasShown) {
        state &= ~1;
        movingAxes = axes;
        invalidate(axes);
        movingAxes = 0;
    }
    position = UPoint(p.x, p.y);
    if (wasShown) {
        state |= 1;
        invalidate(axes);
    }
}

void UCrossHairCursor::getStripeRects(FTypes::Rect& vertical, FTypes::Rect& horizontal) const
{
    FTypes::Rect r;
    if (view)
        view->getVisibleRect(r);
    const int32_t w = maskWidth, x = position.x, y = position.y;
    vertical = FTypes::Rect(x - w, r.top, x + 2 * w, r.bottom);
    if (style & kVerticalOnly)
        horizontal = FTypes::Rect();
    else
        horizontal = FTypes::Rect(r.left, y - w, r.right, y + 2 * w);
}

void UCrossHairCursor::invalidate(int32_t flags)
{
    if (!view)
        return;
    FTypes::Rect vertical, horizontal;
    getStripeRects(vertical, horizontal);
    auto one = [&](const FTypes::Rect& r) {
        if (r.isEmpty())
            return;
        view->invalidRect(r);
        if (!(flags & kNoRedraw))
            if (UWindow* w = view->getWindow())
                w->redrawWindow(true);
    };
    if (!(flags & kKeepHorizontal))
        one(horizontal);
    if (!(flags & kKeepVertical))
        one(vertical);
}

void UCrossHairCursor::draw(const FTypes::Rect& u)
{
    if (!view || (!isShown() && !movingAxes))
        return;
    FTypes::Rect vertical, horizontal;
    getStripeRects(vertical, horizontal);
    // Edges that touch count as meeting.
    auto meets = [&](const FTypes::Rect& r) {
        return !r.isEmpty() && u.left <= r.right && r.left <= u.right && u.top <= r.bottom && r.top <= u.bottom;
    };
    if (!meets(vertical) && !meets(horizontal))
        return;
    UDrawPort port(view);
    port.setPen(pen);
    port.setBrush(brush);
    const int32_t w = maskWidth, x = position.x, y = position.y;
    const bool withHorizontal = !(style & kVerticalOnly);
    if (isShown()) {
        port.fillRect(FTypes::Rect(x - w + 1, vertical.top, x + w, vertical.bottom));
        if (withHorizontal)
            port.fillRect(FTypes::Rect(horizontal.left + 1, y - w + 1, horizontal.right, y + w));
        port.moveTo(FTypes::Point(x, vertical.top));
        port.lineTo(FTypes::Point(x, vertical.bottom));
        if (withHorizontal) {
            port.moveTo(FTypes::Point(horizontal.left, y));
            port.lineTo(FTypes::Point(horizontal.right, y));
        }
        return;
    }
    // A moving stripe's redraw erased part of the one that stays: paint that piece again.
    if ((movingAxes & kKeepHorizontal) && withHorizontal) {
        int32_t a = crossHairEvenBelow(vertical.left - 1), b = crossHairEvenAbove(vertical.right + 1);
        port.fillRect(FTypes::Rect(a, y - w + 1, b, y + w));
        port.moveTo(FTypes::Point(a, y));
        port.lineTo(FTypes::Point(b, y));
    }
    if (movingAxes & kKeepVertical) {
        int32_t a = crossHairEvenBelow(horizontal.top - 1), b = crossHairEvenAbove(horizontal.bottom + 1);
        port.fillRect(FTypes::Rect(x - w + 1, a, x + w, b));
        port.moveTo(FTypes::Point(x, a));
        port.lineTo(FTypes::Point(x, b));
    }
}

// ---- Mover and view ----

UCrossHairMover::~UCrossHairMover()
{
    if (cursor)
        cursor->release();
}

bool UCrossHairMover::draw(const FTypes::Rect& update)
{
    if (cursor)
        cursor->draw(update);
    return true;
}

void UCrossHairMover::mouseMoved(const FTypes::Point& p)
{
    if (cursor)
        cursor->moveTo(transformPoint(p));
}

void UCrossHairMover::mouseEntered(const FTypes::Point& p)
{
    if (!cursor)
        return;
    cursor->moveTo(transformPoint(p));
    cursor->show();
}

void UCrossHairMover::mouseLeft()
{
    if (cursor)
        cursor->hide();
}

UCrossHairView::UCrossHairView(const FTypes::Rect& frame)
    : UView(frame)
{
    cursor = new UCrossHairCursor(this, 0);
}

bool UCrossHairView::draw(const FTypes::Rect& update)
{
    UView::draw(update);
    UCrossHairMover::draw(update);
    return true;
}

bool UCrossHairView::onMouseMove(const FTypes::Point& p)
{
    mouseMoved(p);
    return true;
}

bool UCrossHairView::onMouseEnter(const FTypes::Point& p)
{
    mouseEntered(p);
    return true;
}

bool UCrossHairView::onMouseLeave(const FTypes::Point&)
{
    mouseLeft();
    return true;
}

// ---- Preference ----

void CCursorWidthValue::toString(FTypes::String& text) const
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", 2 * getValue() - 1);
    text = buffer;
}

void CCursorWidthValue::fromString(const char* text)
{
    int32_t t = text ? int32_t(std::strtol(text, nullptr, 10)) : 0;
    setValue((t - 1) / 2 + 1);
}

UCrossHairPreference::UCrossHairPreference()
{
    if (gCommandManager)
        gCommandManager->addHandler(this);
}

UCrossHairPreference::~UCrossHairPreference()
{
    if (gCommandManager)
        gCommandManager->removeHandler(this);
    for (CmObject* v : { static_cast<CmObject*>(enabled), static_cast<CmObject*>(maskWidthValue),
                         static_cast<CmObject*>(maskColor), static_cast<CmObject*>(lineColor),
                         static_cast<CmObject*>(lineStyle) })
        if (v)
            v->release();
}

CmObject* UCrossHairPreference::findValue(const char* name)
{
    if (!name)
        return nullptr;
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

void UCrossHairPreference::apply()
{
    if (enabled)
        UCrossHairCursor::setEnabled(enabled->getValue() != 0);
    if (maskWidthValue)
        UCrossHairCursor::setMaskWidth(maskWidthValue->getValue());
    UColor c;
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

void UCrossHairPreference::storeDefaults()
{
    FDefaults* d = gDefaultPool ? gDefaultPool->getDefaults(kDefaultsGroup, 0, true) : nullptr;
    if (!d)
        return;
    d->setInt("Show Cursor", UCrossHairCursor::isEnabled() ? 1 : 0);
    d->setInt("Mask Width", UCrossHairCursor::getMaskWidth());
    d->setInt("Mask Color", int32_t(UCrossHairCursor::getMaskColor()));
    d->setInt("Line Color", int32_t(UCrossHairCursor::getLineColor()));
    d->setInt("Line Style", UCrossHairCursor::getLineStyle());
}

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
    updateValues();
}

bool UCrossHairPreference::storeAttributes(FAttributes& list) const
{
    UColor c;
    list.setIntAttribute("Enabled", enabled ? enabled->getValue() : (UCrossHairCursor::isEnabled() ? 1 : 0));
    list.setIntAttribute("MaskWidth", maskWidthValue ? maskWidthValue->getValue() : UCrossHairCursor::getMaskWidth());
    list.setIntAttribute("LineStyle", lineStyle ? lineStyle->getValue() : UCrossHairCursor::getLineStyle());
    list.setIntAttribute("UserMaskColor",
                         maskColor && maskColor->getColor(c) ? c.getRGB() : UCrossHairCursor::getMaskColor());
    list.setIntAttribute("UserLineColor",
                         lineColor && lineColor->getColor(c) ? c.getRGB() : UCrossHairCursor::getLineColor());
    return true;
}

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

int32_t UCrossHairPreference::receiveMessage(FMessage* message)
{
    if (!message)
        return 0;
    bool interpret = message->isName("Interpret");
    if (!interpret && !message->isName("CanInterpret"))
        return 0;
    auto* action = cmCast<GAction>(message->getObject("Action"));
    if (!action || std::strcmp(action->getCategory(), kCommandCategory) != 0
        || std::strcmp(action->getName(), kCommandName) != 0)
        return 0;
    if (interpret) {
        bool state = !UCrossHairCursor::isEnabled();
        UCrossHairCursor::setEnabled(state);
        if (enabled)
            enabled->setValueNotify(state ? 1 : 0);
    }
    return 1;
}

UCrossHairPreference* UCrossHairPreference::install(const char*)
{
    if (gCommandManager) {
        const GCommandManager::KeyCommandEntry entry { kCommandCategory, kCommandName, 0, 0, 0 };
        gCommandManager->addKeyCommands(&entry, 1);
    }
    return new UCrossHairPreference;
}
