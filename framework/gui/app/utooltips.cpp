#include "framework/gui/app/utooltips.h"

#include "framework/base/cmarray.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <climits>

CM_IMPLEMENT_CLASS(UToolTipCollection, CmObject)

UToolTipCollection gToolTipCollection;

namespace {

constexpr int32_t kToolTipMargin = 4;
constexpr int32_t kToolTipGap = 2;
// The scheme's colours of the tag: "tooltipback", "tooltipfore" and "frame".
constexpr int32_t kToolTipBack = 32;
constexpr int32_t kToolTipFore = 33;
constexpr int32_t kToolTipFrame = 6;

// Views whose text is built on each request keep a space as their own
// tooltip, so that they always have one: a tag of it would be an empty box.
bool toolTipShowsText(const char* text)
{
    for (; text && *text; ++text)
        if (*text != ' ')
            return true;
    return false;
}

// The tag: a borderless pop-up window below the view that neither takes
// the pointer nor the activation nor joins the desktop's planes, so that the
// window under the pointer stays the one the user looks at.
class UToolTipWindow : public UWindow
{
    CM_DECLARE_CLASS_UNREGISTERED(UToolTipWindow, UWindow)
public:
    // The label (taken over) is sized to its text; the window fits around it.
    UToolTipWindow(const FTypes::Point& where, ULabel* label)
        : UWindow(FTypes::Rect(where.x, where.y, where.x + label->getFrame().getWidth() + 2 * kToolTipMargin,
                               where.y + label->getFrame().getHeight() + kToolTipMargin),
                  "ToolTip", kNoFrame)
    {
        const URect& lf = label->getFrame();
        label->setFrame(FTypes::Rect(kToolTipMargin, kToolTipMargin / 2, kToolTipMargin + lf.getWidth(),
                                     kToolTipMargin / 2 + lf.getHeight()),
                        false);
        // A tag of its own colours with a frame, not text printed over
        // the views under it.
        UScheme* app = UScheme::getApplicationScheme();
        UScheme* scheme = app ? app : UScheme::getCurrent();
        UFont font(label->getFont());
        font.setColor(scheme->getColor(kToolTipFore));
        label->setFont(font);
        addView(label);
        setBackground(scheme->getBrush(kToolTipBack));
        frameColor = scheme->getColor(kToolTipFrame);
        createPlatformWindow();
        resetBounds();
    }
    UToolTipWindow(const UToolTipWindow&) = default;

    bool draw(const FTypes::Rect& update) override
    {
        const bool drawn = UWindow::draw(update);
        UDrawPort port(this);
        port.setPen(UPen(frameColor));
        port.frameRect(FTypes::Rect(0, 0, getWidth(), getHeight()));
        return drawn;
    }

    bool createPlatformWindow() override
    {
        if (platformWindow)
            return true;
        platform::ui::WindowSpec desc;
        desc.kind = platform::ui::WindowKind::popup;
        desc.flags = platform::ui::kNoFrame;
        desc.frame = platform::ui::Rect { frame.left, frame.top, frame.getWidth(), frame.getHeight() };
        desc.title = getName();
        platformWindow = platform::ui::backend().createWindow(desc);
        if (platformWindow)
            registerPlatformWindow();
        return platformWindow != 0;
    }
    bool show() override
    {
        if (!platformWindow)
            return false;
        flags |= kVisible;
        state |= kOpened | kStateApplied;
        platform::ui::backend().showWindow(platformWindow, true);
        invalidRect(FTypes::Rect(0, 0, getWidth(), getHeight()));
        return true;
    }
    bool deactivateWindow() override { return true; }
    const char* getText() const
    {
        UView* label = getFirstSubview();
        return label ? label->getName() : "";
    }

private:
    UColor frameColor;
};

} // namespace

UToolTipCollection::UToolTipCollection(const UToolTipCollection& other)
    : CmObject()
    , shownView(other.shownView)
    , state(other.state)
    , flags(other.flags)
    , displays(other.displays)
{
}

UToolTipCollection::~UToolTipCollection()
{
    // At exit the windowing layer may be gone: the tag is left to it.
    tagWindow = nullptr;
}

void UToolTipCollection::addDisplay(IToolTipDisplay* display)
{
    if (display)
        displays.push_back(display);
}

void UToolTipCollection::removeDisplay(IToolTipDisplay* display)
{
    auto found = std::find(displays.begin(), displays.end(), display);
    if (found != displays.end())
        displays.erase(found);
}

UView* UToolTipCollection::findTipView(UView* view, const FTypes::Point& p)
{
    if (!view)
        return nullptr;
    CmArray views;
    view->collectViewsAt(p, &views, true);
    for (int32_t i = views.getCount() - 1; i >= 0; --i)
        if (auto* v = static_cast<UView*>(views.at(i)); v && v->hasTooltip())
            return v;
    return nullptr;
}

void UToolTipCollection::stopWaiting()
{
    if (state == kWaiting && gController)
        gController->removeIdleHandler(this);
}

void UToolTipCollection::hideTag()
{
    tagPending = false;
    if (!tagWindow)
        return;
    UWindow* tag = tagWindow;
    tagWindow = nullptr;
    tag->hide();
    tag->release();
}

bool UToolTipCollection::hide()
{
    if (state != kIdle) {
        stopWaiting();
        hideTag();
        state = kIdle;
        shownView = nullptr;
    }
    return true;
}

void UToolTipCollection::viewRemoved(UView* view)
{
    if (!view)
        return;
    if (view == pendingView)
        pendingView = nullptr;
    if (view == shownView)
        hide();
}

bool UToolTipCollection::onMouseMove(UView* window, const FTypes::Point& p)
{
    UView* v = findTipView(window, p);
    if (!v) {
        if (state != kIdle)
            hide();
        lastPoint = FTypes::Point(INT32_MIN, INT32_MIN);
        return true;
    }
    if (gController && v == gController->getTextInputView())
        return true;
    if (state == kShown) {
        if (v == pendingView)
            return true;
        hideTag();
        state = kIdle;
        shownView = nullptr;
    }
    // Every move starts the wait over; the idle pass's look at an unmoved pointer is no move.
    FTypes::Point global = p;
    window->localToGlobal(global);
    bool moved = v != pendingView || global.x != lastPoint.x || global.y != lastPoint.y;
    lastPoint = global;
    // After a click or a key the unmoved pointer starts nothing.
    if (!moved && state == kIdle)
        return true;
    pendingView = v;
    if (moved)
        waitStart = gController ? uint32_t(gController->getTicks()) : 0;
    if (state != kWaiting && (flags & kShowTags) && gController) {
        gController->addIdleHandler(this);
        state = kWaiting;
    }
    if ((flags & kTellDisplays) && !displays.empty()) {
        std::vector<IToolTipDisplay*> list(displays);
        for (IToolTipDisplay* d : list)
            d->tipViewChanged(window, p, v);
    }
    return true;
}

int32_t UToolTipCollection::receiveMessage(FMessage* message)
{
    if (message && message->isName("ShowToolTip")) {
        if (tagPending && state == kShown && shownView && !tagWindow && toolTipShowsText(shownView->getTooltip()))
            showTag(shownView, shownView->getTooltip());
        tagPending = false;
        return 1;
    }
    if (!message || !message->isName("Idle"))
        return 0;
    if (!gController)
        return 1;
    uint32_t now = uint32_t(gController->getTicks());
    if (now - waitStart <= uint32_t(kDelay))
        return 1;
    stopWaiting();
    hideTag();
    state = kIdle;
    shownView = nullptr;
    if (!(flags & kShowTags))
        return 1;
    FTypes::Point where;
    gController->getMousePosition(where);
    UWindow* window = gDesktop ? gDesktop->findWindowAt(where) : nullptr;
    if (!window || !pendingView || window != pendingView->getWindow())
        return 1;
    // An embedded window whose host has put a window of its own in front (a
    // modal dialog) is in the background and shows no tag; a later move
    // over it starts the wait again.
    if (window->getPlatformWindow() && platform::ui::backend().hostWindowInFront(window->getPlatformWindow()))
        return 1;
    FTypes::Point local = where;
    pendingView->globalToLocal(local);
    if (!pendingView->isVisible() || !pendingView->containsPoint(local)) {
        pendingView = nullptr;
        return 1;
    }
    const char* text = pendingView->getTooltip();
    if (toolTipShowsText(text) && gController->getMouseButtons() == 0) {
        // Made right after the idle pass: the pass holds the controller's
        // lock, and the tag measures its text through the font layer.
        tagPending = true;
        if (gMessenger)
            gMessenger->post(static_cast<CmObject*>(this), new FMessage("ShowToolTip"), true);
        else
            showTag(pendingView, text);
    }
    // An empty tooltip (or a blank one) or a held button keeps this view quiet
    // until the pointer leaves it.
    state = kShown;
    shownView = pendingView;
    return 1;
}

void UToolTipCollection::showTag(UView* view, const char* text)
{
    FTypes::Rect hot;
    if (!view->getVisibleRect(hot))
        return;
    FTypes::Point origin(0, 0);
    view->localToGlobal(origin);
    int32_t left = origin.x + hot.left;
    int32_t top = origin.y + hot.bottom + kToolTipGap;
    auto* label = new ULabel(FTypes::Rect(0, 0, 400, 40), text, ULabel::kLeft, 0);
    label->sizeToFit(0, 0);
    auto* tag = new UToolTipWindow(FTypes::Point(left, top), label);
    tag->show();
    tagWindow = tag;
}

bool UToolTipCollection::getTag(FTypes::String& text, FTypes::Rect& frame) const
{
    if (!tagWindow)
        return false;
    text = static_cast<UToolTipWindow*>(tagWindow)->getText();
    frame = tagWindow->getFrame();
    return true;
}

void UToolTipCollection::notifyDisplays(UView* view)
{
    if (!view || displays.empty() || !gController)
        return;
    FTypes::Point p;
    gController->getMousePosition(p);
    view->globalToLocal(p);
    if (UView* tip = findTipView(view, p)) {
        std::vector<IToolTipDisplay*> list(displays);
        for (IToolTipDisplay* d : list)
            d->tipViewChanged(view, p, tip);
    }
}
