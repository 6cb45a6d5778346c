/*
 * Captures the open desktop windows as per-window states plus a stacking order and later rebuilds
 * that arrangement. capture asks the manager for each window's factory, puts owners before the
 * windows they own and lets a state record each one; apply runs the states back, closes leftover
 * windows that take part in layouts and restacks the rest. Stacking positions refer to states by
 * index, so both storage forms keep the states in order. The shared restore context links
 * restoreWindow with a following apply: the first leaves a window and its state there, the second
 * uses them up.
 */
#include "framework/gui/windows/uwindowlayout.h"

#include "framework/base/upoint.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/views/upanel.h"
#include "framework/gui/windows/uwindowfactory.h"
#include "framework/gui/windows/uwindowmanager.h"
#include "framework/xml/fattributes.h"

#include <algorithm>
#include <cstring>
#include <utility>

CM_IMPLEMENT_CLASS(UWindowLayout, CmObject)

UWindowRestoreContext& windowRestoreContext()
{
    // One context serves all layouts; it holds plain pointers without references, which is why the
    // layout destructor has to clear those that point at itself or its states.
    static UWindowRestoreContext context;
    return context;
}

namespace {

// The windows of the panel plane, then those of the top plane, each front first.
std::vector<UWindow*> layoutDesktopWindows()
{
    std::vector<UWindow*> windows;
    if (!gDesktop)
        return windows;
    for (UWindowPlane* plane : { gDesktop->getPanelPlane(), gDesktop->getTopPlane() })
        if (plane)
            windows.insert(windows.end(), plane->getWindows().begin(), plane->getWindows().end());
    return windows;
}

bool layoutPlaneHolds(UWindowPlane* plane, const UWindow* window)
{
    return plane && plane->containsWindow(window);
}

// Asks the planes whether they still list the window. Restoring or closing one window can take
// others off the desktop, so apply repeats this test before it uses a collected pointer. Without a
// desktop the answer is false.
bool layoutStillOpen(const UWindow* window)
{
    return gDesktop
           && (layoutPlaneHolds(gDesktop->getTopPlane(), window) || layoutPlaneHolds(gDesktop->getPanelPlane(), window));
}

// Sets the manager's restoring flag for its lifetime.
class LayoutRestoring
{
public:
    // The flag is not counted: the destructor sets it to false whatever it was before, so these
    // scopes must not be nested.
    LayoutRestoring() { UWindowManager::instance()->setRestoring(true); }
    ~LayoutRestoring() { UWindowManager::instance()->setRestoring(false); }
    LayoutRestoring(const LayoutRestoring&) = delete;
    LayoutRestoring& operator=(const LayoutRestoring&) = delete;
};

} // namespace

UWindowLayout::UWindowLayout() = default;

UWindowLayout::UWindowLayout(const UWindowLayout& other)
    : CmObject(other)
    , id(other.id)
    , name(other.name)
    , zOrder(other.zOrder)
    , flags(other.flags)
    , screenWidth(other.screenWidth)
    , screenHeight(other.screenHeight)
{
    // States are cloned, not shared, so each layout releases its own in clearStates. The positions
    // in zOrder stay valid because the clones keep the order.
    for (UWindowState* state : other.windowStates)
        windowStates.push_back(state->clone());
}

UWindowLayout::~UWindowLayout()
{
    UWindowRestoreContext& context = windowRestoreContext();
    if (context.layout == this)
        context.layout = nullptr;
    // The remembered window goes together with its state: apply matches on the state, and a window
    // left behind alone would still be skipped when apply collects the windows to close.
    for (UWindowState* state : windowStates)
        if (context.rememberedState == state) {
            context.rememberedState = nullptr;
            context.rememberedWindow = nullptr;
        }
    clearStates();
}

// Drops the one reference the layout holds on each state. The stacking positions are left alone,
// so a caller that refills the states has to refill zOrder too.
void UWindowLayout::clearStates()
{
    for (UWindowState* state : windowStates)
        state->release();
    windowStates.clear();
}

UWindowState* UWindowLayout::getState(int32_t index) const
{
    return index >= 0 && index < countStates() ? windowStates[size_t(index)] : nullptr;
}

bool UWindowLayout::getWindowRect(int32_t index, FTypes::Rect& rect, FString& text) const
{
    UWindowState* state = getState(index);
    return state && state->getWindowRect(rect, text);
}

bool UWindowLayout::capture(CmObject* context)
{
    UWindowManager* manager = UWindowManager::instance();
    // The screen size is recorded just while the manager's workspace capture flag is set.
    // Otherwise the earlier values stay, and in a new layout they are 0, which makes apply skip
    // scaling.
    if (manager->isWorkspaceCapture() && gDesktop) {
        FTypes::Rect screen = gDesktop->getMainScreenArea();
        screenWidth = screen.getWidth();
        screenHeight = screen.getHeight();
    }
    clearStates();
    flags |= kFilled;

    std::vector<UWindow*> collected;
    std::vector<std::pair<UWindow*, UWindowFactory*>> pairs;
    for (UWindow* window : layoutDesktopWindows())
        if (UWindowFactory* factory = manager->findFactoryForWindow(window)) {
            pairs.emplace_back(window, factory);
            collected.push_back(window);
        }

    // Owners first: a window whose parent comes later moves behind it.
    for (size_t i = 0; i < pairs.size();) {
        // With a child C at 0 and its parent P at 1, C is erased and appended, giving P, C. When
        // the states are restored in this order, the parent's state comes before the child's.
        UWindow* parent = pairs[i].first->getParentWindow();
        bool moved = false;
        if (parent && parent != gDesktop)
            for (size_t j = i + 1; j < pairs.size(); ++j)
                if (pairs[j].first == parent) {
                    auto pair = pairs[i];
                    pairs.erase(pairs.begin() + std::ptrdiff_t(i));
                    pairs.push_back(pair);
                    moved = true;
                    break;
                }
        // Erasing shifted the entries after i, so the scan starts over after a move. It ends when
        // no window has its parent further back in the list.
        i = moved ? 0 : i + 1;
    }

    std::vector<UWindow*> captured;
    for (auto& [window, factory] : pairs) {
        const char* factoryId = factory->getFactoryId();
        // A state finds its factory again by this id text, so a window whose factory has none gets
        // no state.
        if (!factoryId)
            continue;
        auto* state = new UWindowState(factoryId);
        if (state->captureWindow(factory, window, context)) {
            windowStates.push_back(state);
            // Kept in step with windowStates: entry n here is the window of state n, which the
            // stacking positions below depend on.
            captured.push_back(window);
        } else {
            state->release();
        }
    }

    // The collected list is still front first, while captured follows the owner order. For
    // collected C, P and captured P, C the result is 1, 0: the front window is state 1, the next
    // one state 0. Windows whose capture failed get no position.
    zOrder.clear();
    for (UWindow* window : collected) {
        auto found = std::find(captured.begin(), captured.end(), window);
        if (found != captured.end())
            zOrder.push_back(int32_t(found - captured.begin()));
    }
    return true;
}

// The position is worked out from the stored rectangle but the size from the window's present
// size, so a second call on the same window would shrink it again. With factors of 0.75 a stored
// left of 200 becomes 150; fractions are cut off. Windows without the sizable style are moved but
// keep their size.
bool UWindowLayout::scaleWindow(UWindow* window, UWindowState* state, double xFactor, double yFactor)
{
    if (!window || !state)
        return false;
    FTypes::Rect stored;
    FString text;
    if (state->getWindowRect(stored, text))
        window->setPosition(FTypes::Point(int32_t(stored.left * xFactor), int32_t(stored.top * yFactor)));
    if (window->getStyle() & UWindow::kSizable) {
        FTypes::Point size;
        window->getSize(size);
        window->setSize(FTypes::Point(int32_t(size.x * xFactor), int32_t(size.y * yFactor)));
    }
    return true;
}

// Works in a fixed order: collect the windows that may have to close, restore the states, close
// what was not reused, restack, then maximize or highlight. Restoring before closing lets a
// factory hand back a window that is already open. A layout that was never filled changes nothing
// and returns false.
bool UWindowLayout::apply(CmObject* context)
{
    if (!isFilled())
        return false;
    UWindowManager* manager = UWindowManager::instance();
    bool scale = false;
    double xFactor = 1.0;
    double yFactor = 1.0;
    if (screenWidth > 0 && screenHeight > 0 && gDesktop) {
        FTypes::Rect screen = gDesktop->getMainScreenArea();
        // Scaling starts when either stored side is larger than the present screen, and both
        // factors are then used. A layout from 2560 x 1440 applied on 1920 x 1080 gets 0.75 for
        // both; one from a smaller screen is left at its own size.
        if (screenWidth > screen.getWidth() || screenHeight > screen.getHeight()) {
            scale = true;
            xFactor = double(screen.getWidth()) / screenWidth;
            yFactor = double(screen.getHeight()) / screenHeight;
        }
    }
    UWindowRestoreContext& restore = windowRestoreContext();
    restore.layout = this;

    std::vector<UWindow*> closeList;
    for (UWindow* window : layoutDesktopWindows()) {
        // restoreWindow has already placed this window, so it must neither lose its maximized
        // state nor land on the close list.
        if (window == restore.rememberedWindow)
            continue;
        UWindowFactory* factory = manager->findFactoryForWindow(window);
        if (factory && factory->includeInLayouts(window, context)) {
            if (window->isMaximized())
                window->setMaximized(false);
            closeList.push_back(window);
        }
    }

    std::vector<UWindow*> restored;
    UWindow* maximized = nullptr;
    {
        LayoutRestoring restoring;
        for (UWindowState* state : windowStates) {
            UWindow* window = nullptr;
            // The remembered pair is used once: the window takes the place of a second restore of
            // the same state, and the context is emptied so that later applies restore normally.
            if (state == restore.rememberedState) {
                window = restore.rememberedWindow;
                restore.rememberedState = nullptr;
                restore.rememberedWindow = nullptr;
            } else {
                window = state->restoreWindow(context);
            }
            if (!window)
                continue;
            if (scale)
                scaleWindow(window, state, xFactor, yFactor);
            if (window->isMaximized())
                maximized = window;
            restored.push_back(window);
            // createWindow may find an existing window instead of making one. Such a window is
            // taken off the close list, or it would be closed right after being restored.
            closeList.erase(std::remove(closeList.begin(), closeList.end(), window), closeList.end());
        }

        for (UWindow* window : closeList)
            if (layoutStillOpen(window))
                window->requestClose();

        std::vector<UWindow*> order;
        if (!zOrder.empty()) {
            // Loaded positions are stored without a range check of their own, so values outside
            // the list are skipped here.
            for (int32_t position : zOrder)
                if (position >= 0 && position < int32_t(restored.size()))
                    order.push_back(restored[size_t(position)]);
        } else {
            order = restored;
        }
        std::vector<UWindow*> windowArray;
        std::vector<UWindow*> panelArray;
        for (UWindow* window : order) {
            if (!layoutStillOpen(window) || window->isMinimized())
                continue;
            (window->isKindOf("UPanel") ? panelArray : windowArray).push_back(window);
        }
        // Raising goes from back to front, because the last window raised ends on top: for A, B, C
        // the calls go C, B, A. The desktop needs no null test here, since without one
        // layoutStillOpen has kept both arrays empty. With a maximized window this restacking is
        // left out.
        if (!maximized) {
            for (auto it = windowArray.rbegin(); it != windowArray.rend(); ++it)
                if (layoutPlaneHolds(gDesktop->getTopPlane(), *it))
                    (*it)->bringToFront();
            for (auto it = panelArray.rbegin(); it != panelArray.rend(); ++it)
                if (layoutPlaneHolds(gDesktop->getPanelPlane(), *it))
                    (*it)->bringToFront();
        }
        // From here on restored holds the open, not minimized windows that are not panels, front
        // first, which is the list the highlight step needs.
        restored.swap(windowArray);
    }

    // Runs after the restoring scope has ended, so the manager's flag is already off when the
    // window is maximized.
    if (maximized) {
        if (gDesktop && layoutStillOpen(maximized))
            gDesktop->getTopPlane()->moveToTop(maximized);
        maximized->setMaximized(true);
    } else {
        for (size_t i = 0; i < restored.size(); ++i)
            restored[i]->setHilite(i == 0);
    }
    restore.layout = nullptr;
    return true;
}

bool UWindowLayout::restoreWindow(CmObject* context, UWindow* window)
{
    UWindowManager* manager = UWindowManager::instance();
    UWindowFactory* factory = manager->findFactoryForWindow(window);
    if (!factory)
        return false;
    UWindowRestoreContext& restore = windowRestoreContext();
    restore.layout = this;
    const char* factoryId = factory->getFactoryId();
    for (UWindowState* state : windowStates) {
        if (std::strcmp(state->getFactoryId(), factoryId ? factoryId : "") != 0)
            continue;
        // Set before restoring and left in place on return, so that the next apply can reuse the
        // window for this state.
        restore.rememberedState = state;
        restore.rememberedWindow = window;
        UWindow* made = nullptr;
        {
            LayoutRestoring restoring;
            made = state->restoreWindow(context);
            if (made && !made->isMinimized())
                made->bringToFront();
        }
        restore.layout = nullptr;
        // Just the first state with this factory id is tried. A factory that makes a different
        // window gives false here, although that window has been restored.
        return made == window;
    }
    restore.layout = nullptr;
    return false;
}

bool UWindowLayout::storeAttributes(FAttributes& list) const
{
    list.setString("Name", name.text(), true);
    for (UWindowState* state : windowStates)
        list.appendStoredObject("Window States", state, false);
    for (int32_t position : zOrder)
        list.appendInt("Z-Order", position);
    // Sizes of 0 and an unset lock are left out; loadAttributes falls back to 0 and false when the
    // keys are absent, so both read back the same.
    if (screenWidth > 0)
        list.setIntAttribute("ScreenWidth", screenWidth);
    if (screenHeight > 0)
        list.setIntAttribute("ScreenHeight", screenHeight);
    if (isLocked())
        list.setIntAttribute("Locked", 1);
    list.setIntAttribute("ID", id);
    return true;
}

bool UWindowLayout::loadAttributes(FAttributes& list)
{
    // States and positions are appended to what is there, so this expects a newly made layout, as
    // the manager's loadLayouts gives it.
    flags |= kFilled;
    FTypes::String text;
    if (list.getString("Name", text))
        name.assign(text.text());
    for (;;) {
        // The state is made before it is known whether another entry exists, so the last one made
        // finds nothing and is released.
        auto* state = new UWindowState;
        if (!list.loadNextSubAttributes("Window States", state)) {
            state->release();
            break;
        }
        windowStates.push_back(state);
    }
    int32_t position = 0;
    while (list.getNextInt("Z-Order", position))
        zOrder.push_back(position);
    screenWidth = 0;
    screenHeight = 0;
    list.getInt("ScreenWidth", screenWidth);
    list.getInt("ScreenHeight", screenHeight);
    bool locked = false;
    list.getBool("Locked", locked);
    setFlag(kLocked, locked);
    list.getInt("ID", id);
    return true;
}

// The order is version, name, state count, one attribute list per state, position count,
// positions, flags and screen size. load reads the same order, so a change here needs a new
// version number. The id is not part of this form.
bool UWindowLayout::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(kVersion) || !name.writeToArchive(archive)
        || !stream->writeInt32(countStates()))
        return false;
    for (UWindowState* state : windowStates) {
        FAttributes list;
        state->storeAttributes(list);
        if (!list.store(archive))
            return false;
    }
    if (!stream->writeInt32(int32_t(zOrder.size())))
        return false;
    for (int32_t position : zOrder)
        if (!stream->writeInt32(position))
            return false;
    return stream->writeInt16(int16_t(flags)) && stream->writeInt32(screenWidth) && stream->writeInt32(screenHeight);
}

bool UWindowLayout::load(FArchive& archive)
{
    clearStates();
    FStream* stream = archive.getStream();
    int32_t version = 0;
    if (!stream || !stream->readInt32(version) || version < 3)
        return false;
    int16_t stateDataVersion = 0;
    // Version 3 has one data version for all states, followed by states in their own binary form;
    // later versions hold an attribute list per state.
    if (version == 3 && !stream->readInt16(stateDataVersion))
        return false;
    if (!name.readFromArchive(archive))
        return false;
    int32_t count = 0;
    // Every state takes at least its four-byte count.
    if (!stream->readInt32(count) || count < 0 || count > kMaxStates || int64_t(count) * 4 > stream->getBytesLeft())
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto* state = new UWindowState;
        bool read = false;
        if (version == 3) {
            state->setStateDataVersion(stateDataVersion);
            read = state->load(archive);
        } else {
            auto* list = new FAttributes;
            read = list->load(archive) && state->loadAttributes(*list);
            list->release();
        }
        if (!read) {
            state->release();
            return false;
        }
        windowStates.push_back(state);
    }
    int32_t zCount = 0;
    // There can be no more positions than states, and each takes four bytes. The values themselves
    // are tested in apply.
    if (!stream->readInt32(zCount) || zCount < 0 || zCount > countStates()
        || int64_t(zCount) * 4 > stream->getBytesLeft())
        return false;
    zOrder.clear();
    for (int32_t i = 0; i < zCount; ++i) {
        int32_t position = 0;
        if (!stream->readInt32(position))
            return false;
        zOrder.push_back(position);
    }
    int16_t stored = 0;
    if (!stream->readInt16(stored))
        return false;
    // Replaces all flags at once, including the filled bit, without which apply would refuse the
    // layout.
    flags = uint16_t(stored);
    // Older versions have no screen size, so the fields keep their values; in a new layout these
    // are 0 and apply does not scale.
    if (version >= 5) {
        int32_t width = 0;
        int32_t height = 0;
        if (!stream->readInt32(width) || !stream->readInt32(height))
            return false;
        screenWidth = width;
        screenHeight = height;
    }
    return true;
}
