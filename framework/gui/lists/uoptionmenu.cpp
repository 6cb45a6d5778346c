#include "framework/gui/lists/uoptionmenu.h"

#include "framework/core/fmessage.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/lists/upopupselector.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/uvalueproxy.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>
#include <cstring>

CM_IMPLEMENT_CLASS(UOptionMenu, UTextDisplay)

namespace {

enum : uint8_t {
    kOptionSpace = 7,
    kOptionEnd = 9,
    kOptionHome = 10,
    kOptionUp = 12,
    kOptionDown = 14,
    kOptionPageUp = 15,
    kOptionPageDown = 16,
    kOptionPadPlus = 35,
    kOptionPadMinus = 37,
};
constexpr int32_t kOptionMenuTag = 1024;

// The value itself, or the one a proxy stands for.
UValue* optionMenuInner(UValue* v)
{
    if (auto* proxy = cmCast<UValueProxy>(v))
        if (proxy->getProxiedValue())
            return proxy->getProxiedValue();
    return v;
}

struct OptionMenuHold
{
    explicit OptionMenuHold(CmObject* o)
        : object(o)
    {
        if (object)
            object->incRef();
    }
    ~OptionMenuHold()
    {
        if (object)
            object->decRef();
    }
    CmObject* object;
};

} // namespace

UOptionMenu::UOptionMenu(const FTypes::Rect& r, int32_t s, UValue* v, const char* title, int32_t width)
    : UTextDisplay(r, s, v, title, width)
{
    justification = kJustLeft;
    if (getName()[0] && !(style & kNoTitle)) {
        setFocusable(true);
        if (!(style & kSizeDisplay))
            sizeToFit(0, 0);
    }
    resetBounds();
}

UOptionMenu::UOptionMenu(const FTypes::Rect& r, int32_t s, UMenu* menu, const char* title, int32_t width,
                         bool tagMode)
    : UTextDisplay(r, s, nullptr, title, width)
{
    justification = kJustLeft;
    auto* menuValue = new UMenuValue(menu, tagMode);
    if (menu && (style & kMenuBreak))
        menu->setFlags(menu->getFlags() | 4);
    UTextDisplay::setValue(menuValue);
    menuValue->release();
    if (getName()[0] && !(style & kNoTitle)) {
        setFocusable(true);
        if (!(style & kSizeDisplay))
            sizeToFit(0, 0);
    }
    resetBounds();
}

UOptionMenu::UOptionMenu()
{
    justification = kJustLeft;
}

int32_t UOptionMenu::parseStyleWords(const char* text)
{
    static constexpr struct
    {
        const char* word;
        int32_t bit;
    } words[] = {
        { "nodropdown", kNoDropDown }, { "popdown", kPopDown },     { "commandmenu", kCommandMenu },
        { "menubreak", kMenuBreak },   { "popupselect", kPopupSelect }, { "rollover", kRollover },
        { "invisible", kInvisible },   { "hidefirst", kHideFirst },
    };
    int32_t bits = UTextDisplay::parseStyleWords(text) | kPopDown;
    if (!text)
        return bits;
    for (const auto& w : words)
        if (hasStyleWord(text, w.word))
            bits |= w.bit;
    if (hasStyleWord(text, "nopopdown"))
        bits &= ~kPopDown;
    return bits;
}

UValue* UOptionMenu::getPlainValue() const
{
    return optionMenuInner(value);
}

UMenu* UOptionMenu::getMenu() const
{
    if (auto* menuValue = cmCast<UMenuValue>(getPlainValue()))
        return menuValue->getMenuObject();
    return nullptr;
}

void UOptionMenu::setMenu(UMenu* menu)
{
    auto* menuValue = new UMenuValue(menu, false);
    if (value)
        menuValue->setTarget(value->getTarget(), value->getTag(), false);
    setValue(menuValue);
    menuValue->release();
}

void UOptionMenu::resetBounds()
{
    if (style & (kRollover | kInvisible)) {
        bounds = URect(0, 0, frame.getWidth(), frame.getHeight());
        return;
    }
    UTextDisplay::resetBounds();
    if (!(style & kNoDropDown))
        bounds.right -= (style & kLed) ? 7 : (style & kBorder) ? 15 : 12;
}

void UOptionMenu::sizeToFit(int32_t, int32_t)
{
    if (!getName()[0] || (style & kNoTitle))
        return;
    resetBounds();
    int32_t arrow;
    if (style & kLed)
        arrow = (style & kBorder) ? 12 : 11;
    else if (style & kBorder)
        arrow = 19 + 2 * scheme()->getMetric(5);
    else
        arrow = 16;
    const int32_t w = getTitleWidth() + bounds.getWidth() + arrow;
    if (w == frame.getWidth())
        return;
    URect r = frame;
    r.right = r.left + w;
    if (parent)
        parent->setSubviewFrame(this, r, isVisible());
    else
        setFrame(r, false);
}

bool UOptionMenu::onParentResized(const FTypes::Rect& oldBounds)
{
    const bool result = UView::onParentResized(oldBounds);
    if (!(FTypes::Rect(oldBounds) == FTypes::Rect(bounds))) {
        resetBounds();
        invalidateFrame();
    }
    return result;
}

URect UOptionMenu::getArrowRect() const
{
    URect r;
    if (style & kRollover) {
        r.top = 2;
        r.bottom = frame.getHeight() - 1;
        r.right = frame.getWidth() - 1;
        r.left = frame.getWidth() - ((style & kLed) ? 8 : 13);
        return r;
    }
    const bool border = (style & kBorder) && !(style & kLed);
    r.left = bounds.right + (border ? 3 : 0);
    r.right = bounds.right + ((style & kLed) ? 7 : (style & kBorder) ? 15 : 12);
    r.top = bounds.top;
    r.bottom = bounds.bottom;
    if (border) {
        const int32_t inset = 1 - scheme()->getMetric(5);
        r.top += inset;
        r.bottom -= inset;
    }
    return r;
}

void UOptionMenu::drawArrowGlyph(UDrawDevice& port, const FTypes::Rect& r, int32_t direction)
{
    static constexpr int32_t lines[4][12] = {
        { -1, 0, -1, -1, 0, -2, 0, 1, 1, -3, 1, 2 },
        { -1, -3, -1, 2, 0, -2, 0, 1, 1, -1, 1, 0 },
        { -3, 1, 2, 1, -2, 0, 1, 0, -1, -1, 0, -1 },
        { -2, -1, 3, -1, -1, 0, 2, 0, 0, 1, 1, 1 },
    };
    if (direction < 0 || direction > 3)
        return;
    const int32_t cx = r.left + (r.right - r.left) / 2 - 1;
    const int32_t cy = r.top + (r.bottom - r.top) / 2;
    const int32_t* l = lines[direction];
    for (int32_t i = 0; i < 12; i += 4) {
        port.moveTo(FTypes::Point(cx + l[i], cy + l[i + 1]));
        port.lineTo(FTypes::Point(cx + l[i + 2], cy + l[i + 3]));
    }
}

void UOptionMenu::drawArrowBox(UDrawPort& port)
{
    URect r = getArrowRect();
    UScheme* s = scheme();
    if (style & kLed) {
        if (!(style & kTransparent) && !(style & kRollover)) {
            applyBrush(port);
            port.fillRect(r);
        }
        port.setPen(UPen(getLedGadgetColor()));
    } else {
        s->drawElement(port, r, isOpen() ? 10 : 9, nullptr);
        if (!isOpen())
            r.right -= 1;
        if (value && value->isEnabled())
            port.setPen(UPen());
        else
            port.setPen(UPen(s->getColor(21)));
    }
    drawArrowGlyph(port, r, kArrowDown);
}

bool UOptionMenu::drawBackground(const FTypes::Rect& update)
{
    if (style & kInvisible)
        return true;
    URect r = bounds;
    {
        UDrawPort port(this);
        port.useContentCoordinates();
        UScheme* s = scheme();
        const bool enabled = value && value->isEnabled();
        if (style & kRollover) {
            if ((flags & kHover) && enabled) {
                if (style & kTransparent)
                    s->drawFrame(port, getClientRect(), false);
                else
                    s->drawElement(port, getClientRect(), 7, nullptr);
            }
            return true;
        }
        if ((style & kLed) && !(style & kNoDropDown))
            r.right += 7;
        if (style & kBorder) {
            if (style & kLed) {
                port.setPen(UPen(font.getColor()));
                port.frameRect(r);
            } else {
                const int32_t b = s->getMetric(5);
                r = URect(r.left - b, r.top - b, r.right + b, r.bottom + b);
                if (style & kTransparent)
                    s->drawFrame(port, r, false);
                else
                    s->drawElement(port, r, enabled ? 7 : 8, nullptr);
            }
        }
        if (!(style & kNoDropDown) || ((style & kTransparent) && (style & kBorder))) {
            drawArrowBox(port);
            if (!(style & kLed))
                r.right += 15;
        }
    }
    (void)update;
    // With this view's port closed: the title lies outside what it may draw.
    if (getName()[0])
        drawTitle(r);
    return true;
}

bool UOptionMenu::draw(const FTypes::Rect& update)
{
    if (style & kInvisible)
        return true;
    if ((style & kHideFirst) && value && value->getValue() == value->getMin()) {
        if (!(style & kTransparent)) {
            UDrawPort port(this);
            applyBrush(port);
            port.fillRect(getClientRect());
        }
        return true;
    }
    if (!(style & kRollover))
        return UTextDisplay::draw(update);
    UDrawPort port(this);
    if ((flags & kHover) && value && value->isEnabled())
        drawArrowBox(port);
    URect r = getClientRect();
    r.left += 3;
    r.right += 3;
    drawText(port, r);
    return true;
}

bool UOptionMenu::redrawRect(const FTypes::Rect& r)
{
    if (style & kInvisible)
        return true;
    return UTextDisplay::redrawRect(r);
}

void UOptionMenu::getText(FTypes::String& out)
{
    if (!(style & kCommandMenu)) {
        UTextDisplay::getText(out);
        return;
    }
    UMenu* menu = getMenu();
    out = menu ? menu->getTitle() : getName();
}

UFont* UOptionMenu::getFont()
{
    if (!(style & kRollover) || ((flags & kHover) && !(style & kTransparent)))
        return UTextDisplay::getFont();
    UScheme* s = scheme();
    static UFont shared;
    const bool enabled = value && value->isEnabled();
    if (ownLook & kOwnFont) {
        shared = font;
        if (!enabled)
            shared.setColor(s->getColor(21));
    } else {
        shared = s->getFont(1);
        shared.setColor(s->getColor(enabled ? 20 : 21));
    }
    shared.setVariant(0);
    return &shared;
}

bool UOptionMenu::onMouseEnter(const FTypes::Point&)
{
    if (!(style & kRollover))
        return false;
    setHover(true);
    return true;
}

bool UOptionMenu::onMouseLeave(const FTypes::Point&)
{
    if (style & kRollover)
        setHover(false);
    return true;
}

bool UOptionMenu::onMouseDownInFrame(const FTypes::Point& p)
{
    if (style & kRollover)
        return false;
    if (value && value->isEnabled()) {
        if (isFocusable())
            UWindowServices::get().setFocus(this);
        onMouseDown(p);
    }
    return true;
}

bool UOptionMenu::onMouseDown(const FTypes::Point&)
{
    if (!value || !value->isEnabled())
        return true;
    OptionMenuHold holdSelf(this);
    OptionMenuHold holdWindow(getWindow());
    FTypes::Point where(0, 0);
    localToGlobal(where);
    where.y += frame.getHeight();
    ownLook |= kOpen;
    const bool redrawNow = (!(style & kNoDropDown) && !(style & kTransparent)) || (style & kRollover);
    if (redrawNow)
        invalidateFrame();
    UValue* v = getPlainValue();
    OptionMenuHold holdValue(v);
    auto* menuValue = cmCast<UMenuValue>(v);
    UMenu* menu = menuValue ? menuValue->getMenuObject() : nullptr;
    const bool listMode = (style & kPopupSelect) && !(style & kCommandMenu) && !(style & kRefreshMenu);
    if (menu && !listMode) {
        menuValue->prepareMenu();
        if (style & kRefreshMenu)
            menuValue->updateMenu();
        UMenuItem* checked = nullptr;
        int32_t markTag = UMenuItem::kNoMarkTag;
        if (!(style & kCommandMenu)) {
            menuValue->updateRange();
            if (menuValue->isTagMode()) {
                checked = menuValue->findTaggedItem(menuValue->getValue());
                markTag = menuValue->getValue();
            } else {
                checked = menu->getItem(menuValue->getValue());
            }
            if (checked)
                checked->setChecked(true);
        }
        int32_t outTag = 0;
        const int32_t chosen = menu->popup(where, -1, &outTag, markTag);
        if (checked && !(style & kCommandMenu))
            checked->setChecked(false);
        if (chosen >= 0) {
            menuValue->beginEdit();
            menuValue->setValueNotify(menuValue->isTagMode() ? outTag : chosen);
            menuValue->endEdit();
        }
        menuValue->menuClosed();
    } else if (!menuValue && !(style & kPopupSelect)) {
        auto* temp = new UMenu("", UMenuItem::kNoMnemonics);
        if (style & kMenuBreak)
            temp->setFlags(temp->getFlags() | 4);
        OptionMenuHold holdTarget(v->getTarget());
        v->enableNotify(false);
        const int32_t minimum = v->getMin(), maximum = v->getMax(), current = v->getValue();
        int32_t markTag = UMenuItem::kNoMarkTag;
        for (int32_t i = minimum; i <= maximum; ++i) {
            v->setValue(i);
            FTypes::String text;
            v->toString(text);
            if (style & kCommandMenu) {
                temp->addItem(text, 0);
            } else {
                UMenuItem* item = temp->addItem(text, i + 1);
                if (item && i == current) {
                    item->setChecked(true);
                    markTag = i + 1;
                }
            }
        }
        v->setValue(current);
        v->enableNotify(true);
        const int32_t chosen = temp->popup(where, -1, nullptr, markTag);
        if (chosen >= 0) {
            v->beginEdit();
            const int32_t next = minimum + chosen;
            if (next != current || (style & kCommandMenu))
                v->setValueNotify(next);
            v->endEdit();
        }
        temp->release();
    } else if (style & kPopupSelect) {
        runListPopup(where, v, menuValue, menu);
    }
    ownLook &= uint8_t(~kOpen);
    if (redrawNow && parent && (!(style & kRollover) || (flags & kHover)))
        invalidateFrame();
    return true;
}

// The choices as a list in a pop-up selector, the current one emphasised.
void UOptionMenu::runListPopup(const FTypes::Point& where, UValue* v, UMenuValue* menuValue, UMenu* menu)
{
    if (menuValue)
        menuValue->updateRange();
    UScheme* s = scheme();
    int32_t width = popupRect.getWidth() >= 1 ? s->getMetric(6) + popupRect.getWidth() : 0;
    if (width < 1)
        width = valueWidth >= 1 ? valueWidth : frame.getWidth();
    const int32_t height = popupRect.getHeight() >= 1 ? popupRect.getHeight() : 100;
    auto* list = new UStringList(FTypes::Rect(0, 0, width, height), 0x8000012, 0, nullptr);
    const bool byTag = menuValue && menu && menuValue->isTagMode();
    int32_t marked = -1;
    const int32_t minimum = v->getMin();
    if (byTag) {
        for (int32_t i = 0; UMenuItem* item = menu->getItem(i); ++i) {
            list->addString(item->getTitle());
            if (item->getTag() == v->getValue())
                marked = i;
        }
    } else {
        v->enableNotify(false);
        const int32_t current = v->getValue();
        for (int32_t i = minimum; i <= v->getMax(); ++i) {
            FTypes::String text;
            v->toStringFor(i, text);
            list->addString(text.text());
        }
        marked = current - minimum;
        v->setValue(current);
        v->enableNotify(true);
    }
    list->setBoldRow(marked);
    if (marked >= 0)
        list->makeCellVisible(0, marked);
    UMatrixPopupSelector selector(list);
    int32_t row = -1, column = -1;
    const FTypes::Point at(where.x + popupRect.left, where.y + popupRect.top);
    if (UPopupSelector::popup(&selector, at, row, column, 0) && row >= 0) {
        v->beginEdit();
        if (!byTag)
            v->setValueNotify(minimum + row);
        else if (UMenuItem* item = menu->getItem(row))
            v->setValueNotify(item->getTag());
        v->endEdit();
    }
    list->release();
}

bool UOptionMenu::onKeyDown(const UKeyCode& key)
{
    if ((style & kCommandMenu) || !value || !value->isEnabled() || key.modifiers)
        return false;
    const int32_t current = value->getValue();
    int32_t next = current;
    switch (key.virtualKey) {
    case kOptionSpace:
        if (!isFocusable())
            return false;
        onMouseDown(FTypes::Point(0, 0));
        return true;
    case kOptionEnd:
        next = value->getMax();
        break;
    case kOptionHome:
        next = value->getMin();
        break;
    case kOptionUp:
    case kOptionPageUp:
    case kOptionPadMinus:
        next = std::max(current - 1, value->getMin());
        break;
    case kOptionDown:
    case kOptionPageDown:
    case kOptionPadPlus:
        next = std::min(current + 1, value->getMax());
        break;
    default:
        return false;
    }
    if (next != current)
        value->setValueNotify(next);
    return true;
}

int32_t UOptionMenu::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("Wheel"))
        return UTextDisplay::receiveMessage(message);
    if (message->getInt("Axis") == 2)
        return 1;
    if (!value || !value->isEnabled() || (style & kCommandMenu))
        return 1;
    OptionMenuHold holdSelf(this);
    OptionMenuHold holdWindow(getWindow());
    int64_t d = -message->getInt("Distance");
    if (value->getMode() == 4)
        d = -d;
    auto step = [&] {
        if (d < 0)
            value->decrement();
        else
            value->increment();
    };
    step();
    FTypes::String text;
    value->toString(text);
    if (text.compare(UMenuItem::kSeparatorTitle) == 0)
        step();
    return 1;
}

void UOptionMenu::onBlur()
{
    UTextDisplay::onBlur();
    if (UWindow* window = getWindow()) {
        URect r(0, 0, frame.getWidth(), frame.getHeight());
        FTypes::Point o(0, 0);
        frameToWindow(o);
        window->invalidRect(URect(o.x - 10, o.y - 10, o.x + r.right + 10, o.y + r.bottom + 10));
    }
}

UMenu* UOptionMenu::buildValueMenu(UValue* v, CmObject* target, bool flag, bool noCheck)
{
    auto* menu = new UMenu(nullptr);
    menu->setTag(kOptionMenuTag);
    menu->setFlags(flag ? (menu->getFlags() | 4) : (menu->getFlags() & ~4));
    if (!v)
        return menu;
    v->enableNotify(false);
    const int32_t saved = v->getValue();
    for (int32_t i = v->getMin(); i <= v->getMax(); ++i) {
        v->setValue(i);
        FTypes::String text;
        v->toString(text);
        UMenuItem* item = menu->addItem(text, i, target);
        if (item && !noCheck && i == saved)
            item->setChecked(true);
    }
    v->setValue(saved);
    v->enableNotify(true);
    return menu;
}

int32_t UOptionMenu::popupValueMenu(const FTypes::Point& where, UValue* v, bool flag, bool noCheck)
{
    if (!v)
        return -1;
    auto* menuValue = cmCast<UMenuValue>(optionMenuInner(v));
    UMenu* menu = menuValue ? menuValue->getMenuObject() : nullptr;
    int32_t markTag = UMenuItem::kNoMarkTag;
    if (menu) {
        menuValue->prepareMenu();
        menu->incRef();
        if (!noCheck) {
            UMenuItem* item = menuValue->isTagMode() ? menuValue->findTaggedItem(menuValue->getValue())
                                                     : menu->getItem(menuValue->getValue());
            if (item)
                item->setChecked(true);
            if (menuValue->isTagMode())
                markTag = menuValue->getValue();
        }
    } else {
        menu = buildValueMenu(v, nullptr, flag, noCheck);
    }
    int32_t outTag = 0;
    int32_t answer = menu->popup(where, -1, &outTag, markTag);
    if (menuValue)
        menuValue->menuClosed();
    if (answer >= 0) {
        if (menuValue && menuValue->isTagMode()) {
            v->beginEdit();
            v->setValueNotify(outTag);
            v->endEdit();
        } else {
            v->enableNotify(false);
            const int32_t minimum = v->getMin();
            v->enableNotify(true);
            v->beginEdit();
            v->setValueNotify(minimum + answer);
            v->endEdit();
            answer = minimum + answer;
        }
    }
    menu->release();
    return answer;
}
