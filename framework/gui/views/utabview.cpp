/*
 * Shows a row of named tabs and keeps the chosen index in step with an optional value object.
 * Clicks, value changes and attaching go through setActiveIndex(), which stores the index and
 * passes it to the value; update() brings changes back the other way. layoutTabs() computes the
 * tab width and bar that getTabRect() turns into rectangles, and both drawing and hit testing use
 * those, so it must run after the tabs or the view's width change.
 */
#include "framework/gui/views/utabview.h"

#include "framework/core/fmessage.h"
#include "framework/gui/draw/uformatstring.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(UTabView, UView)

namespace {
// Scheme font, colour and metric of the tabs.
constexpr int32_t kTabViewFont = 10;
constexpr int32_t kTabViewTextColor = 20;
constexpr int32_t kTabViewHeightMetric = 12;
} // namespace

UTabView::UTabView() = default;

UTabView::UTabView(const FTypes::Rect& frame, int32_t style)
    : UView(frame)
    , style(style)
    , valueSelects(style & kValueSelects)
{
    resetBounds();
}

UTabView::UTabView(const UTabView& other)
    : UView(other)
    , tabs(other.tabs)
    , style(other.style)
    , valueSelects(other.valueSelects)
    , tabWidth(other.tabWidth)
    , fixedTabWidth(other.fixedTabWidth)
    , tabBar(other.tabBar.left, other.tabBar.top, other.tabBar.right, other.tabBar.bottom)
    , activeIndex(other.activeIndex)
    , value(other.value)
    , active(other.active)
{
    // The copy shares the tab views, so it takes a reference to each, matching the release in the
    // destructor. It also registers itself with the value, since dependents are kept per object.
    for (UView* tab : tabs)
        tab->addRef();
    if (value) {
        value->addRef();
        value->addDependent(this);
    }
}

UTabView::~UTabView()
{
    releaseHeldViews(tabs);
    setValue(nullptr);
}

void UTabView::setValue(UValue* v)
{
    if (value) {
        value->removeDependent(this);
        value->release();
    }
    value = v;
    if (!value)
        return;
    // The range is widened before an index is exchanged, so that the last tab's index fits. With
    // valueSelects the value decides the tab; otherwise a tab already chosen is written to the
    // value.
    raiseValueMaximum();
    if (valueSelects)
        setActiveIndex(value->getValue());
    else if (activeIndex >= 0)
        value->setValue(activeIndex);
    value->addRef();
    value->addDependent(this);
}

void UTabView::raiseValueMaximum()
{
    // The maximum is raised but never lowered: four tabs need at least 3, and a value that already
    // reaches 10 keeps it.
    if (value && value->getMax() < getTabCount() - 1)
        value->setMax(getTabCount() - 1);
}

void UTabView::setActiveIndex(int32_t index)
{
    // Stored before the value notifies: when the kChanged message comes back to update(), both
    // numbers agree and it does not call in here again. The index is not range-checked; getTab()
    // and getTabRect() do that.
    activeIndex = index;
    if (value)
        value->setValueNotify(index);
}

bool UTabView::getTabRect(int32_t index, FTypes::Rect& out) const
{
    if (index < 0 || index >= getTabCount())
        return false;
    // Tabs lie side by side without gaps: with a width of 60 and the bar at 0, tab 2 spans 120 to
    // 180.
    out.set(tabBar.left + index * tabWidth, tabBar.top, tabBar.left + (index + 1) * tabWidth, tabBar.bottom);
    return true;
}

UView* UTabView::getTab(int32_t index) const
{
    return index >= 0 && index < getTabCount() ? tabs[size_t(index)] : nullptr;
}

bool UTabView::addView(UView* view)
{
    if (!view)
        return false;
    // The view goes into the tab list and not among the subviews. No reference is added here, so
    // the list keeps the caller's until the destructor releases it.
    tabs.push_back(view);
    if (getSubviewCount() == 0 && !valueSelects)
        setActiveIndex(0);
    layoutTabs();
    raiseValueMaximum();
    return true;
}

bool UTabView::removeView(UView* view)
{
    auto it = std::find(tabs.begin(), tabs.end(), view);
    // Erasing does not release, so the list's reference is left to the caller. The result is true
    // for a view that was not listed, too.
    if (it != tabs.end())
        tabs.erase(it);
    return true;
}

void UTabView::update(CmObject* sender, int32_t message)
{
    if (!value || sender != value)
        return;
    if (message == kChanged && value->getValue() != activeIndex) {
        setActiveIndex(value->getValue());
        invalidate();
    }
    // Clearing the pointer keeps setValue() and the destructor from reaching a value that is gone.
    if (message == kDestroyed)
        value = nullptr;
}

bool UTabView::activate(bool state)
{
    if (state != active) {
        active = state;
        invalidate();
    }
    return UView::activate(state);
}

void UTabView::layoutTabs()
{
    if (!isAttached())
        return;
    UScheme* scheme = getScheme();
    if (fixedTabWidth > 0) {
        tabWidth = fixedTabWidth;
    } else {
        UFont font;
        if (scheme)
            font = scheme->getFont(kTabViewFont);
        // Measured in bold because the active tab is drawn bold; the widths then do not depend on
        // which tab is chosen.
        font.setStyle(UFont::kBold);
        int32_t widest = 0;
        for (UView* tab : tabs)
            widest = std::max(widest, font.getStringWidth(tab->getName()));
        tabWidth = widest ? widest + 18 : 0;
        int32_t count = getTabCount();
        // Shrinks the tabs to share the view: a widest name of 62 gives 80, five tabs would need
        // 400, and in a view 300 wide each gets 60. The product is taken in 64 bits so it cannot
        // overflow. A fixed width skips this step.
        if (count > 0 && int64_t(tabWidth) * count > getWidth())
            tabWidth = getWidth() / count;
    }
    tabBar.set(0, 0, getWidth(), getHeight());
    tabBar.bottom = scheme ? scheme->getMetric(kTabViewHeightMetric) : 0;
}

bool UTabView::draw(const FTypes::Rect&)
{
    UScheme* scheme = getScheme();
    if (!scheme || tabs.empty())
        return true;
    UDrawPort port(this);
    port.useFrameCoordinates();
    UFont font = scheme->getFont(kTabViewFont);
    font.setColor(scheme->getColor(kTabViewTextColor));
    port.setFont(font);
    FTypes::Rect savedClip;
    port.getClipRect(savedClip);
    for (int32_t i = 0; i < getTabCount(); i++) {
        FTypes::Rect r;
        getTabRect(i, r);
        port.setClipRect(r);
        bool isActive = i == activeIndex;
        scheme->drawElement(port, r, isActive ? 13 : 14, nullptr);
        font.setStyle(isActive ? UFont::kBold : 0);
        port.setFont(font);
        const char* name = tabs[size_t(i)]->getName();
        // A name can be too wide when the tabs were shrunk or have a fixed width; it is then
        // shortened to the tab less 2 at each side.
        if (port.getStringWidth(name) > tabWidth) {
            r.inset(2, 0);
            FTypes::String shortened(name);
            UFormatString::shortenText(&port, shortened, r, 1);
            port.drawStringInRect(shortened.text(), r, 1, 0);
        } else {
            port.drawStringInRect(name, r, 0, 0);
        }
    }
    // The loop narrowed the clip to single tabs, so the caller's clip is put back.
    port.setClipRect(savedClip);
    return true;
}

bool UTabView::onMouseDown(const FTypes::Point& p)
{
    // A disabled value consumes the click without changing the tab; a click outside the tabs
    // returns false.
    if (value && !value->isEnabled())
        return true;
    for (int32_t i = 0; i < getTabCount(); i++) {
        FTypes::Rect r;
        getTabRect(i, r);
        if (r.pointInside(p)) {
            setActiveIndex(i);
            invalidate();
            return true;
        }
    }
    return false;
}

// The tabs share the new width: a narrower view shrinks them, a wider one
// gives them back their room.
bool UTabView::onParentResized(const FTypes::Rect& oldBounds)
{
    layoutTabs();
    invalidate();
    return UView::onParentResized(oldBounds);
}

bool UTabView::onAttach(UView* parent)
{
    // The value's index is taken first, so the message below carries the current tab to the first
    // subview.
    if (valueSelects && value)
        setActiveIndex(value->getValue());
    layoutTabs();
    active = true;
    if (UView* first = getFirstSubview()) {
        FMessage m("SetActivePane");
        m.setInt("Index", activeIndex);
        m.setInt("onAttach", 1);
        first->receiveMessage(&m);
    }
    return UView::onAttach(parent);
}
