#include "framework/gui/lists/umultipane.h"

#include "framework/core/fmessage.h"
#include "framework/gui/draw/uformatstring.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(UMultiPane, UView)

namespace {
// Scheme font, colours, brush and metrics of the tabs.
constexpr int32_t kMultiPaneTabFont = 10;
constexpr int32_t kMultiPaneLabelColor = 20;
constexpr int32_t kMultiPaneBrush = 17;
constexpr int32_t kMultiPaneTabHeight = 12;
constexpr int32_t kMultiPaneTabOverlap = 14;
// The virtual key of Tab.
constexpr uint8_t kMultiPaneTabKey = 2;

int16_t multiPaneOptions(int32_t style)
{
    int16_t options = 0;
    if (style & UMultiPane::kNoTabs)
        options |= UMultiPane::kOptionNoTabs;
    if (style & UMultiPane::kNoFrame)
        options |= UMultiPane::kOptionNoFrame;
    if (style & UMultiPane::kPlainSizeToFit)
        options |= UMultiPane::kOptionPlainSizeToFit;
    if (style & UMultiPane::kValueSelects)
        options |= UMultiPane::kOptionValueSelects;
    return options;
}

int32_t multiPaneMetric(const UView* view, int32_t index)
{
    UScheme* scheme = view->getScheme();
    return scheme ? scheme->getMetric(index) : 0;
}

} // namespace

UMultiPane::UMultiPane() = default;

UMultiPane::UMultiPane(const FTypes::Rect& frame, int32_t style)
    : UView(frame)
    , style(style)
    , options(multiPaneOptions(style))
{
    resetBounds();
    setFocusable(true);
}

UMultiPane::UMultiPane(const UMultiPane& other)
    : UView(other)
    , panes(other.panes)
    , style(other.style)
    , options(other.options)
    , tabWidth(other.tabWidth)
    , fixedTabWidth(other.fixedTabWidth)
    , tabStrip(other.tabStrip.left, other.tabStrip.top, other.tabStrip.right, other.tabStrip.bottom)
    , activeIndex(other.activeIndex)
    , value(other.value)
    , windowActive(other.windowActive)
{
    for (UView* pane : panes)
        pane->addRef();
    if (value) {
        value->addRef();
        value->addDependent(this);
    }
}

UMultiPane::~UMultiPane()
{
    releaseHeldViews(panes);
    if (value) {
        value->removeDependent(this);
        value->release();
        value = nullptr;
    }
}

UView* UMultiPane::getPane(int32_t index) const
{
    return index >= 0 && index < getPaneCount() ? panes[size_t(index)] : nullptr;
}

void UMultiPane::getTabRect(int32_t index, FTypes::Rect& out) const
{
    int32_t left = tabStrip.left + index * tabWidth;
    out.set(left, tabStrip.top, left + tabWidth, tabStrip.bottom);
}

void UMultiPane::setValue(UValue* v)
{
    if (value) {
        value->removeDependent(this);
        value->release();
    }
    value = v;
    if (!value)
        return;
    if (value->getMax() < getPaneCount() - 1)
        value->setMax(getPaneCount() - 1);
    if (activeIndex >= 0)
        value->setValue(activeIndex);
    value->addRef();
    value->addDependent(this);
}

void UMultiPane::sendActivePane(UView* pane, bool onAttach)
{
    FMessage m("SetActivePane");
    if (onAttach) {
        m.setInt("Index", activeIndex);
        m.setInt("onAttach", 1);
    } else {
        m.setObject("View", pane, 0);
        m.setInt("Index", activeIndex);
    }
    pane->receiveMessage(&m);
}

void UMultiPane::setActivePane(int32_t index)
{
    UWindow* window = getWindow();
    bool wasDeferred = window && window->isUpdateDeferred();
    if (window)
        window->setUpdateDeferred(true);
    if (subviews) {
        std::vector<UView*> shown(*subviews);
        for (UView* v : shown)
            UView::removeView(v);
    }
    activeIndex = index;
    if (UView* pane = getPane(index)) {
        UView::addView(pane);
        sendActivePane(pane, false);
    }
    if (value)
        value->setValueNotify(index);
    if (window && !wasDeferred) {
        window->setUpdateDeferred(false);
        window->redrawWindow(true);
    }
}

void UMultiPane::update(CmObject* sender, int32_t message)
{
    if (!value || sender != value)
        return;
    if (message == kChanged && value->getValue() != activeIndex) {
        setActivePane(value->getValue());
        invalidateFrame();
    } else if (message == kDestroyed) {
        value = nullptr;
    }
}

void UMultiPane::resetBounds()
{
    int32_t w = frame.getWidth(), h = frame.getHeight();
    bounds.set(8, 4, w - 8, h - 8);
    int32_t tabHeight = multiPaneMetric(this, kMultiPaneTabHeight);
    if (style & kTabsTop)
        bounds.top = 4 + tabHeight + tabHeight / 2;
    else if (style & kTabsBottom)
        bounds.bottom = h - 8 - tabHeight;
}

void UMultiPane::layoutTabs()
{
    if (!isAttached() || (options & kOptionNoTabs))
        return;
    int32_t count = getPaneCount();
    if (fixedTabWidth > 0) {
        tabWidth = fixedTabWidth;
    } else {
        UFont font;
        if (UScheme* scheme = getScheme())
            font = scheme->getFont(kMultiPaneTabFont);
        font.setStyle(UFont::kBold);
        int32_t widest = 0;
        for (UView* pane : panes)
            widest = std::max(widest, font.getStringWidth(pane->getName()));
        tabWidth = widest ? widest + 18 : 0;
        if (count > 0 && int64_t(tabWidth) * count > frame.getWidth())
            tabWidth = frame.getWidth() / count;
    }
    int32_t w = frame.getWidth(), h = frame.getHeight();
    int32_t tabHeight = multiPaneMetric(this, kMultiPaneTabHeight);
    tabStrip.set(8, 0, w - 16, h);
    if (style & kTabsTop)
        tabStrip.bottom = tabHeight;
    else
        tabStrip.top = h - tabHeight;
    // The strip is as wide as its tabs, centred, and straddles the pane frame's edge.
    int32_t stripWidth = tabWidth * count;
    tabStrip.left = (w - stripWidth) / 2;
    tabStrip.right = tabStrip.left + stripWidth;
    int32_t half = tabStrip.getHeight() / 2;
    tabStrip.top += half;
    tabStrip.bottom += half;
}

bool UMultiPane::drawBackground(const FTypes::Rect&)
{
    UScheme* scheme = getScheme();
    if (!scheme)
        return true;
    UDrawPort port(this);
    port.useContentCoordinates();
    // The port draws in content coordinates; the frame area starts at minus the bounds' origin.
    int32_t ox = -bounds.left, oy = -bounds.top;
    int32_t w = frame.getWidth(), h = frame.getHeight();
    int32_t tabHeight = scheme->getMetric(kMultiPaneTabHeight);
    FTypes::Rect paneFrame(8, 0, w - 8, h);
    if (style & kTabsTop) {
        paneFrame.top = tabHeight;
        paneFrame.bottom = h - 8;
    } else if (style & kTabsBottom) {
        paneFrame.top = 8;
        paneFrame.bottom = h - tabHeight;
    }
    paneFrame.offset(ox, oy);
    if (!(options & kOptionNoFrame))
        scheme->drawElement(port, paneFrame, windowActive ? 11 : 12, nullptr);
    if (options & kOptionNoTabs)
        return true;
    FTypes::Rect savedClip;
    port.getClipRect(savedClip);
    UFont font = scheme->getFont(0);
    font.setSize(12);
    font.setColor(scheme->getColor(kMultiPaneLabelColor));
    int32_t overlap = scheme->getMetric(kMultiPaneTabOverlap);
    bool top = style & kTabsTop;
    for (int32_t i = 0; i < getPaneCount(); i++) {
        FTypes::Rect r;
        getTabRect(i, r);
        if (top)
            r.bottom += overlap;
        else
            r.top -= overlap;
        r.offset(ox, oy);
        port.setClipRect(r);
        bool isActive = i == activeIndex;
        int32_t element = top ? (isActive ? 13 : 14) : (isActive ? 15 : 16);
        scheme->drawElement(port, r, element, nullptr);
        FTypes::Rect label = r;
        label.bottom -= 2;
        font.setStyle(isActive ? UFont::kBold : 0);
        port.setFont(font);
        const char* name = panes[size_t(i)]->getName();
        if (port.getStringWidth(name) > tabWidth) {
            label.inset(2, 0);
            FTypes::String shortened(name);
            UFormatString::shortenText(&port, shortened, label, 1);
            port.drawStringInRect(shortened.text(), label, 1, 0);
        } else {
            port.drawStringInRect(name, label, 0, 0);
        }
    }
    port.setClipRect(savedClip);
    return true;
}

bool UMultiPane::activate(bool state)
{
    if (state != windowActive) {
        windowActive = state;
        invalidateFrame();
    }
    return UView::activate(state);
}

UBrush* UMultiPane::getBackground() const
{
    UScheme* scheme = getScheme();
    return scheme ? &scheme->getBrush(kMultiPaneBrush) : UView::getBackground();
}

bool UMultiPane::onKeyDown(const UKeyCode& key)
{
    if (key.virtualKey == kMultiPaneTabKey && (key.modifiers & UKeyCode::kCommand)) {
        int32_t count = getPaneCount();
        if (count > 0) {
            bool back = key.modifiers & UKeyCode::kShift;
            int32_t next = back ? (activeIndex - 1 + count) % count : (activeIndex + 1) % count;
            if (next < 0)
                next += count;
            setActivePane(next);
            invalidateFrame();
        }
        return true;
    }
    return UView::onKeyDown(key);
}

bool UMultiPane::addView(UView* view)
{
    if (!view)
        return false;
    panes.push_back(view);
    if (getSubviewCount() == 0 && !(options & kOptionValueSelects))
        setActivePane(0);
    layoutTabs();
    if (value && value->getMax() < getPaneCount() - 1)
        value->setMax(getPaneCount() - 1);
    return true;
}

bool UMultiPane::removeView(UView* view)
{
    auto it = std::find(panes.begin(), panes.end(), view);
    if (it == panes.end())
        return false;
    bool wasActive = int32_t(it - panes.begin()) == activeIndex;
    panes.erase(it);
    if (wasActive) {
        UView::removeView(view);
        setActivePane(0);
    }
    return false;
}

bool UMultiPane::onParentResized(const FTypes::Rect&)
{
    int32_t oldWidth = tabWidth;
    FTypes::Rect oldBounds = bounds;
    layoutTabs();
    resetBounds();
    if (tabWidth != oldWidth)
        invalidateFrame();
    int32_t dw = bounds.getWidth() - oldBounds.getWidth();
    int32_t dh = bounds.getHeight() - oldBounds.getHeight();
    for (UView* pane : panes) {
        uint32_t f = pane->getFlags();
        if (!(f & kAttachMask))
            continue;
        FTypes::Rect r = pane->getFrame();
        if (f & kAttachRight) {
            r.right += dw;
            if (!(f & kAttachLeft))
                r.left += dw;
        }
        if (f & kAttachBottom) {
            r.bottom += dh;
            if (!(f & kAttachTop))
                r.top += dh;
        }
        if (r != pane->getFrame())
            pane->setFrame(r, pane->getParent() == this && pane->isVisible());
    }
    return true;
}

void UMultiPane::sizeToFit(int32_t marginRight, int32_t marginBottom)
{
    if (options & kOptionPlainSizeToFit) {
        UView::sizeToFit(marginRight, marginBottom);
        return;
    }
    FTypes::Rect u(0, 30000, tabWidth * getPaneCount(), -30000);
    for (UView* pane : panes)
        u.join(pane->getFrame());
    FTypes::Rect n = frame;
    if (marginRight >= 0)
        n.right = frame.left + u.right + marginRight + (frame.getWidth() - bounds.getWidth());
    if (marginBottom >= 0)
        n.bottom = frame.top + u.bottom + marginBottom + (frame.getHeight() - bounds.getHeight());
    n.right += 8;
    n.bottom += 8;
    if (n == frame)
        return;
    if (parent)
        parent->setSubviewFrame(this, n, isVisible());
    else
        setFrame(n, false);
}

bool UMultiPane::onMouseDownInFrame(const FTypes::Point& p)
{
    if (value && !value->isEnabled())
        return true;
    if (options & kOptionNoTabs)
        return false;
    for (int32_t i = 0; i < getPaneCount(); i++) {
        FTypes::Rect r;
        getTabRect(i, r);
        if (r.pointInside(p)) {
            setActivePane(i);
            invalidateFrame();
            if (UWindow* window = getWindow())
                window->redrawWindow(true);
            return true;
        }
    }
    return false;
}

bool UMultiPane::onAttach(UView* parent)
{
    if ((options & kOptionValueSelects) && value)
        setActivePane(value->getValue());
    layoutTabs();
    windowActive = true;
    if (UView* pane = getPane(activeIndex); pane && pane->getParent() == this)
        sendActivePane(pane, true);
    return UView::onAttach(parent);
}
