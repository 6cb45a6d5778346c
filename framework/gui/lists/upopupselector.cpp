#include "framework/gui/lists/upopupselector.h"

#include "framework/base/cmarray.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/ui.h"

#include <algorithm>

namespace {

UPopupSelectorWindow* runningSelectorWindow = nullptr;
UPopupSelector::StepRunner popupSelectorRunner;

constexpr uint8_t kSelectorKeyReturn = 4;
constexpr uint8_t kSelectorKeyEscape = 6;

} // namespace

void UPopupSelector::setStepRunner(StepRunner runner)
{
    popupSelectorRunner = std::move(runner);
}

bool UPopupSelector::popup(UPopupSelector* selector, const FTypes::Point& global, int32_t& row, int32_t& column,
                           uint32_t windowStyle)
{
    if (runningSelectorWindow || !selector || !selector->content)
        return false;
    UView* content = selector->content;
    const int32_t w = content->getFrame().getWidth(), h = content->getFrame().getHeight();
    content->setFrame(FTypes::Rect(0, 0, w, h), false);
    FTypes::Rect frame(global.x, global.y, global.x + w, global.y + h);
    UWindowServices& services = UWindowServices::get();
    const FTypes::Rect desk = services.getDesktopBounds();
    if (desk.left <= global.x && global.x < desk.right && desk.top <= global.y && global.y < desk.bottom) {
        const int32_t margin = 8;
        const int32_t dx = std::min(0, desk.right - margin - frame.right);
        const int32_t dy = std::min(0, desk.bottom - margin - frame.bottom);
        frame = FTypes::Rect(frame.left + dx, frame.top + dy, frame.right + dx, frame.bottom + dy);
    }
    services.endTextInput();
    bool result = false;
    auto* window = new UPopupSelectorWindow(selector, windowStyle, content, frame, &row, &column, &result);
    runningSelectorWindow = window;
    window->show();
    // The window takes the keys: Return and Escape first, the rest goes on to the content.
    services.setFocus(window);
    const bool wasTracking = services.setMouseTracking(false);
    services.setCaptureWindow(window);
    window->incRef();
    while (runningSelectorWindow == window) {
        const bool stepped = popupSelectorRunner ? popupSelectorRunner() : services.processEvents();
        if (!stepped && runningSelectorWindow == window)
            window->finish(false);
    }
    services.setCaptureWindow(nullptr);
    if (wasTracking)
        services.setMouseTracking(true);
    window->decRef();
    return result;
}

UMatrixPopupSelector::UMatrixPopupSelector(UMatrixView* matrix)
    : UPopupSelector(matrix)
    , matrix(matrix)
{
}

bool UMatrixPopupSelector::hitTest(const FTypes::Point& p, int32_t& row, int32_t& column)
{
    return matrix->cellAtPoint(p, column, row);
}

bool UMatrixPopupSelector::setHighlight(int32_t row, int32_t, bool on)
{
    if (on)
        matrix->select(row);
    else
        matrix->deselect(row);
    return true;
}

bool UMatrixPopupSelector::getSelection(int32_t& row, int32_t&)
{
    row = matrix->getFirstSelected();
    return row >= 0;
}

UPopupSelectorWindow::UPopupSelectorWindow(UPopupSelector* selector, uint32_t windowStyle, UView* content,
                                           const FTypes::Rect& frame, int32_t* row, int32_t* column, bool* result)
    : UPopupWindow(frame, windowStyle, "popupselector")
    , selector(selector)
    , content(content)
    , row(row)
    , column(column)
    , result(result)
{
    scrollView = cmCast<UScrollView>(content);
    if (!scrollView) {
        CmArray found;
        content->collectViewsOfKind("UScrollView", &found, true);
        if (found.getCount() == 1)
            scrollView = cmCast<UScrollView>(found.at(0));
    }
    if (IWindowShape* shape = selector->getWindowShape())
        setShape(shape);
    addView(content);
    *result = false;
    setFocusable(true);
    selector->getSelection(*row, *column);
}

UPopupSelectorWindow* UPopupSelectorWindow::getRunning()
{
    return runningSelectorWindow;
}

void UPopupSelectorWindow::closeSelector()
{
    if (runningSelectorWindow == this)
        runningSelectorWindow = nullptr;
    // The content is the caller's: it leaves with the window but lives on.
    if (content && content->getParent() == this)
        removeView(content);
    close();
}

void UPopupSelectorWindow::finish(bool accepted)
{
    *result = accepted && !(*row < 0 && *column < 0);
    closeSelector();
}

bool UPopupSelectorWindow::deactivateWindow()
{
    closeSelector();
    return true;
}

bool UPopupSelectorWindow::onMouseMove(const FTypes::Point& p)
{
    FTypes::Point q = p;
    content->windowToLocal(q);
    int32_t newRow = -1, newColumn = -1;
    if (content->containsPoint(q) || FTypes::Rect(0, 0, content->getWidth(), content->getHeight()).pointInside(q))
        if (!selector->hitTest(q, newRow, newColumn))
            newRow = newColumn = -1;
    if (newRow == *row && newColumn == *column)
        return true;
    if (!(*row == -1 && *column == -1))
        selector->setHighlight(*row, *column, false);
    *row = newRow;
    *column = newColumn;
    if (!(newRow == -1 && newColumn == -1))
        selector->setHighlight(newRow, newColumn, true);
    return true;
}

int32_t UPopupSelectorWindow::scrollInterval(int32_t distance)
{
    return std::max(105 - 15 * (distance / 10), 5);
}

bool UPopupSelectorWindow::autoScroll(const FTypes::Point& q, uint32_t now)
{
    if (!scrollView)
        return false;
    const int32_t height = content->getHeight();
    if (q.y >= 0 && q.y <= height)
        return false;
    const int32_t d = q.y < 0 ? -q.y : q.y - height;
    if (scrolledOnce && int32_t(now - lastScroll) <= scrollInterval(d))
        return false;
    UScheme* scheme = UScheme::getApplicationScheme();
    const int32_t step = scrollView->getVStepSize() <= 1 ? (scheme ? scheme->getMetric(7) : 16) : 1;
    const int32_t position = scrollView->getVScrollPosition();
    scrollView->setVScrollPosition(q.y < 0 ? position - step : position + step);
    lastScroll = now;
    scrolledOnce = true;
    return true;
}

bool UPopupSelectorWindow::onMouseDown(const FTypes::Point& p)
{
    FTypes::Point q = p;
    content->windowToLocal(q);
    if (!FTypes::Rect(0, 0, content->getWidth(), content->getHeight()).pointInside(q))
        return true;
    if (selector->handleClick(q))
        return true;
    FTypes::Point inFrame = p;
    UView* hit = findViewAt(inFrame, true);
    if (hit && hit->isKindOf("UControl"))
        return content->onMouseDown(q);
    // The row pressed is the one chosen, also when no move came before the press.
    onMouseMove(p);
    UWindowServices& services = UWindowServices::get();
    for (;;) {
        if (!services.getMouseButtons()) {
            FTypes::Point m;
            content->getMousePosition(m);
            if (FTypes::Rect(0, 0, content->getWidth(), content->getHeight()).pointInside(m))
                finish(true);
            return true;
        }
        FTypes::Point m;
        content->getMousePosition(m);
        autoScroll(m, platform::ui::backend().getTicks());
        FTypes::Point w = m;
        content->localToWindow(w);
        onMouseMove(w);
        if (!services.trackIdle()) {
            finish(false);
            return true;
        }
    }
}

bool UPopupSelectorWindow::offerKey(UView* view, const UKeyCode& key)
{
    if (view->onKeyDown(key))
        return true;
    if (const std::vector<UView*>* subs = view->getSubviews())
        for (UView* sub : std::vector<UView*>(*subs))
            if (offerKey(sub, key))
                return true;
    return false;
}

bool UPopupSelectorWindow::onKeyDown(const UKeyCode& key)
{
    if (key.virtualKey == kSelectorKeyEscape) {
        finish(false);
        return true;
    }
    if (key.virtualKey == kSelectorKeyReturn) {
        if (selector->getSelection(*row, *column) && !(*row < 0 && *column < 0))
            finish(true);
        return true;
    }
    offerKey(content, key);
    return true;
}
