/*
 * Shows the application's windows as a tree and carries out the chosen button's action on them.
 * Buttons report to update with their tag; the mode value then decides whether the selection or
 * every listed window is the target, and whether minimizing reaches child windows. Targets are
 * gathered into a vector before any window is touched. The cascade and close flags are static in
 * UWindow, so update saves them and puts them back.
 */
#include "framework/gui/windows/gwindowsbrowserview.h"

#include "framework/core/utranslator.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/gui/app/uonlinehelp.h"
#include "framework/gui/controls/uhelpbutton.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/gui/windows/gwindowsbrowsershared.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(GWindowsBrowserView, UView)

GWindowsBrowserView::GWindowsBrowserView(const FTypes::Rect& frame)
    : UView(frame, nullptr)
{
    int32_t m = windowsbrowser::browserMetric(this, 0, 8);
    // Without a scheme the metrics are m = 8, B = 1.5 * 82 = 123 and H = 26.
    int32_t B = int32_t(1.5 * windowsbrowser::browserMetric(this, 2, 82));
    int32_t H = windowsbrowser::browserMetric(this, 1, 26);
    int32_t w = frame.getWidth();
    int32_t h = frame.getHeight();

    informer = new GWindowsInformer;
    FTypes::Rect area(0, 0, w, h);
    area.inset(m);
    // Leaves room for the button column. In a frame 450 wide the tree spans 8 to 442 - 131 = 311,
    // and the buttons 319 to 442, so a gap of m remains.
    area.right -= m + B;
    treeView = new GTreeView(area, informer, 0x43a, 0x13, 16);
    addView(treeView);

    FTypes::Rect r(w - m - B, m, w - m, m + H);
    // The lambda holds r by reference: moving r between calls is what stacks the buttons.
    auto addButton = [this, &r](int32_t tag, const char* title) {
        auto* button = new UTextButton(r, 0, nullptr, title);
        button->setAttachment(0x700);
        button->setTarget(this, tag);
        addView(button);
    };
    addButton(kTagOk, translateLiteral("OK"));
    r.offset(0, H + 2 * m);
    // A little lower than a button: with the fallback metrics 26 - 4 = 22.
    r.bottom = r.top + H - m / 2;

    static const char* const kModes[] = { "Selected", "Cascaded", "All", nullptr };
    const char* modes[] = { translateLiteral(kModes[0]), translateLiteral(kModes[1]), translateLiteral(kModes[2]),
                            nullptr };
    modeValue = new UStringListValue(modes);
    auto* toggle = new UOptionToggle(r, 1, modeValue, translateLiteral("Mode"), 3 * B / 4);
    // The toggle's reference keeps the value alive from here on; the member is a plain pointer
    // that the destructor must not release.
    modeValue->release();
    addView(toggle);
    r.offset(0, toggle->getFrame().getHeight() + m);
    r.bottom = r.top + H;

    // Mode 0 is the one in which the browser runs as a modal dialog. Without this button the ones
    // below move up by H + m.
    if (UWindowServices::get().getApplicationMode() == 0) {
        addButton(kTagActivate, translateLiteral("Activate"));
        r.offset(0, H + m);
    }
    addButton(kTagMinimize, translateLiteral("Minimize"));
    r.offset(0, H + m);
    addButton(kTagRestore, translateLiteral("Restore"));
    r.offset(0, H + m);
    addButton(kTagClose, translateLiteral("Close Windows"));

    if (UOnlineHelp::get()) {
        FTypes::Rect help(r.left, h - m - H, r.right, h - m);
        auto* button = new UHelpButton(help, 0, nullptr, "window/windows");
        button->setAttachment(0x700);
        addView(button);
    }
    sizeToFit(m, m);
    treeView->setAttachment(0xF00);
}

GWindowsBrowserView::GWindowsBrowserView(const GWindowsBrowserView& other)
    : UView(other)
    , informer(other.informer)
    , modeValue(other.modeValue)
    , treeView(other.treeView)
{
    // The copy shares the informer, and each view's destructor releases it, so the copy needs a
    // reference of its own.
    if (informer)
        informer->incRef();
}

GWindowsBrowserView::~GWindowsBrowserView()
{
    if (informer)
        informer->release();
}

std::vector<UWindow*> GWindowsBrowserView::selectedWindows() const
{
    std::vector<UWindow*> windows;
    if (!informer)
        return windows;
    CmLinkedList list;
    informer->collectSelection(list, false, nullptr);
    for (int32_t i = 0; i < list.getCount(); ++i) {
        CmObject* o = list.at(i);
        // The selection can hold tree entries, so the object behind an entry is taken before the
        // cast.
        if (auto* entry = cmCast<GTreeEntry>(o))
            o = entry->getObject();
        auto* window = cmCast<UWindow>(o);
        // The desktop is a window too but must not be closed or minimized from here. The search
        // drops repeats and keeps the selection's order.
        if (window && window != gDesktop && std::find(windows.begin(), windows.end(), window) == windows.end())
            windows.push_back(window);
    }
    list.removeAll();
    return windows;
}

void GWindowsBrowserView::update(CmObject* sender, int32_t message)
{
    auto* value = cmCast<UValue>(sender);
    if (!value || message != 1)
        return;
    int32_t tag = value->getTag();
    if (tag == kTagOk || tag == -1) {
        // The view can't close itself; the surrounding dialog or window handles OK and cancel in
        // its own update.
        if (UWindow* window = getWindow())
            window->update(sender, message);
        return;
    }
    if (tag == kTagCascade) {
        UWindow::setMinimizeChildren(value->getValue() != 0);
        return;
    }
    // Restored on the last line, so no return may be added in between.
    bool savedCascade = UWindow::getMinimizeChildren();
    int32_t mode = modeValue ? modeValue->getValue() : kSelected;
    UWindow::setMinimizeChildren(mode == kCascaded);
    if (tag == kTagClose) {
        bool savedClose = UWindow::getCloseWhileModal();
        // The browser may itself be running modally, so closing is allowed for the length of this
        // loop.
        UWindow::setCloseWhileModal(true);
        std::vector<UWindow*> targets = mode == kAll ? GWindowsInformer::topLevelWindows() : selectedWindows();
        for (UWindow* window : targets)
            window->requestClose();
        UWindow::setCloseWhileModal(savedClose);
    } else if (tag == kTagActivate || tag == kTagMinimize || tag == kTagRestore) {
        if (tag == kTagActivate) {
            std::vector<UWindow*> selected = selectedWindows();
            // Only the first selected window comes to the front. The code below then restores the
            // targets, because minimize is false for this tag.
            if (!selected.empty())
                selected.front()->bringToFront();
        }
        std::vector<UWindow*> targets;
        // Takes windows from the whole tree, whereas closing with kAll takes only the top-level
        // ones.
        if (mode == kAll && informer && informer->getTree()) {
            GTreeIterator it(informer->getTree(), 9);
            while (GTreeEntry* entry = it.next())
                if (auto* window = cmCast<UWindow>(entry->getObject()); window && window != gDesktop)
                    targets.push_back(window);
        } else {
            targets = selectedWindows();
        }
        bool minimize = tag == kTagMinimize;
        for (UWindow* window : targets) {
            // Several windows leave the maximized state before they are minimized; a single target
            // keeps it.
            if (minimize && targets.size() > 1)
                window->setMaximized(false);
            window->setMinimized(minimize);
        }
    }
    UWindow::setMinimizeChildren(savedCascade);
}
