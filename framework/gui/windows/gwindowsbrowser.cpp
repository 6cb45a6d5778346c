#include "framework/gui/windows/gwindowsbrowser.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/gui/app/uonlinehelp.h"
#include "framework/gui/controls/uhelpbutton.h"
#include "framework/gui/controls/utextbutton.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowmanagerseam.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(GWindowsBrowserView, UView)
CM_IMPLEMENT_CLASS(GWindowsBrowserWindow, UDocWindow)
CM_IMPLEMENT_CLASS(GWindowsBrowserDialog, UModalDialog)

namespace {

constexpr const char* kBrowserGroup = "GWindowsBrowser";

bool browserSetDefaults()
{
    if (gDefaultPool)
        if (FDefaults* group = gDefaultPool->getDefaults(kBrowserGroup, 0, true)) {
            group->setIntDefault("Width", 350);
            group->setIntDefault("Height", 350);
            group->setIntDefault("XPos", -1);
            group->setIntDefault("YPos", -1);
        }
    return true;
}
const FInitializer windowsBrowserInitializer(&browserSetDefaults, "GWindowsBrowser");

bool browserInstallOpener()
{
    UWindowManagerSeam::openWindowsBrowser = &openWindowsBrowser;
    return true;
}
[[maybe_unused]] const bool windowsBrowserOpenerInstalled = browserInstallOpener();

int32_t browserMetric(UView* view, int32_t index, int32_t fallback)
{
    UScheme* scheme = view ? view->getScheme() : nullptr;
    if (!scheme)
        scheme = UScheme::getApplicationScheme();
    return scheme ? scheme->getMetric(index) : fallback;
}

// The browser view among the window's subviews.
GWindowsBrowserView* browserViewOf(const UView* window)
{
    if (const auto* list = window ? window->getSubviews() : nullptr)
        for (UView* v : *list)
            if (auto* view = cmCast<GWindowsBrowserView>(v))
                return view;
    return nullptr;
}

} // namespace

// ---- GWindowsBrowserView ----

GWindowsBrowserView::GWindowsBrowserView(const FTypes::Rect& frame)
    : UView(frame, nullptr)
{
    int32_t m = browserMetric(this, 0, 8);
    int32_t B = int32_t(1.5 * browserMetric(this, 2, 82));
    int32_t H = browserMetric(this, 1, 26);
    int32_t w = frame.getWidth();
    int32_t h = frame.getHeight();

    informer = new GWindowsInformer;
    FTypes::Rect area(0, 0, w, h);
    area.inset(m);
    area.right -= m + B;
    treeView = new GTreeView(area, informer, 0x43a, 0x13, 16);
    addView(treeView);

    FTypes::Rect r(w - m - B, m, w - m, m + H);
    auto addButton = [this, &r](int32_t tag, const char* title) {
        auto* button = new UTextButton(r, 0, nullptr, title);
        button->setAttachment(0x700);
        button->setTarget(this, tag);
        addView(button);
    };
    addButton(kTagOk, translateLiteral("OK"));
    r.offset(0, H + 2 * m);
    r.bottom = r.top + H - m / 2;

    static const char* const kModes[] = { "Selected", "Cascaded", "All", nullptr };
    const char* modes[] = { translateLiteral(kModes[0]), translateLiteral(kModes[1]), translateLiteral(kModes[2]),
                            nullptr };
    modeValue = new UStringListValue(modes);
    auto* toggle = new UOptionToggle(r, 1, modeValue, translateLiteral("Mode"), 3 * B / 4);
    modeValue->release();
    addView(toggle);
    r.offset(0, toggle->getFrame().getHeight() + m);
    r.bottom = r.top + H;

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
        if (auto* entry = cmCast<GTreeEntry>(o))
            o = entry->getObject();
        auto* window = cmCast<UWindow>(o);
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
        if (UWindow* window = getWindow())
            window->update(sender, message);
        return;
    }
    if (tag == kTagCascade) {
        UWindow::setMinimizeChildren(value->getValue() != 0);
        return;
    }
    bool savedCascade = UWindow::getMinimizeChildren();
    int32_t mode = modeValue ? modeValue->getValue() : kSelected;
    UWindow::setMinimizeChildren(mode == kCascaded);
    if (tag == kTagClose) {
        bool savedClose = UWindow::getCloseWhileModal();
        UWindow::setCloseWhileModal(true);
        std::vector<UWindow*> targets = mode == kAll ? GWindowsInformer::topLevelWindows() : selectedWindows();
        for (UWindow* window : targets)
            window->requestClose();
        UWindow::setCloseWhileModal(savedClose);
    } else if (tag == kTagActivate || tag == kTagMinimize || tag == kTagRestore) {
        if (tag == kTagActivate) {
            std::vector<UWindow*> selected = selectedWindows();
            if (!selected.empty())
                selected.front()->bringToFront();
        }
        std::vector<UWindow*> targets;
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
            if (minimize && targets.size() > 1)
                window->setMaximized(false);
            window->setMinimized(minimize);
        }
    }
    UWindow::setMinimizeChildren(savedCascade);
}

// ---- GWindowsBrowserWindow ----

GWindowsBrowserWindow::GWindowsBrowserWindow()
    : UDocWindow(FTypes::Rect(0, 0, 350, 350), 0x420F3, translateLiteral("Windows"))
{
    FTypes::Rect client(0, 0, getFrame().getWidth(), getFrame().getHeight());
    auto* view = new GWindowsBrowserView(client);
    view->setAttachment(0xF00);
    addView(view);
    FDefaults* group = gDefaultPool ? gDefaultPool->getDefaults(kBrowserGroup, 0, true) : nullptr;
    int32_t x = -1;
    if (group && group->getInt("XPos", x) && x != -1) {
        int32_t y = 0;
        int32_t width = 350;
        int32_t height = 350;
        group->getInt("YPos", y);
        group->getInt("Width", width);
        group->getInt("Height", height);
        setPosition(FTypes::Point(x, y));
        setSize(FTypes::Point(width, height));
    } else {
        moveOnScreen();
    }
    int32_t m = browserMetric(this, 0, 8);
    int32_t B = int32_t(1.5 * browserMetric(this, 2, 82));
    int32_t H = browserMetric(this, 1, 26);
    setSizeLimits(FTypes::Rect(2 * B, 7 * m + 6 * H, 1000, 1000));
    show();
}

GWindowsBrowserWindow::~GWindowsBrowserWindow()
{
    if (FDefaults* group = gDefaultPool ? gDefaultPool->getDefaults(kBrowserGroup, 0, true) : nullptr) {
        FTypes::Point size;
        getSize(size);
        FTypes::Point where;
        getPosition(where);
        group->setInt("Width", size.x);
        group->setInt("Height", size.y);
        group->setInt("XPos", where.x);
        group->setInt("YPos", where.y);
    }
}

GWindowsBrowserView* GWindowsBrowserWindow::getBrowserView() const
{
    return browserViewOf(this);
}

void GWindowsBrowserWindow::update(CmObject* sender, int32_t message)
{
    auto* value = cmCast<UValue>(sender);
    if (value && message == 1 && (value->getTag() == 1 || value->getTag() == -1)) {
        requestClose();
        return;
    }
    UDocWindow::update(sender, message);
}

// ---- GWindowsBrowserDialog ----

GWindowsBrowserDialog::GWindowsBrowserDialog()
    : UModalDialog(FTypes::Rect(0, 0, 450, 350), 0x2000, translateLiteral("Windows"))
{
    FTypes::Rect client(0, 0, getFrame().getWidth(), getFrame().getHeight());
    addView(new GWindowsBrowserView(client));
    sizeToFit(0, 0);
}

GWindowsBrowserView* GWindowsBrowserDialog::getBrowserView() const
{
    return browserViewOf(this);
}

void GWindowsBrowserDialog::update(CmObject* sender, int32_t message)
{
    auto* value = cmCast<UValue>(sender);
    if (!value || message != 1 || (value->getTag() != 1 && value->getTag() != -1)) {
        UModalDialog::update(sender, message);
        return;
    }
    if (value->getTag() == 1)
        if (GWindowsBrowserView* view = getBrowserView()) {
            std::vector<UWindow*> selected = view->selectedWindows();
            if (!selected.empty() && gMessenger)
                gMessenger->post(static_cast<CmObject*>(selected.front()), new FMessage("Activate"));
        }
    requestClose();
}

// ---- opening ----

void openWindowsBrowser()
{
    if (UWindowServices::get().getApplicationMode() != 0) {
        if (UWindow* open = gDesktop ? gDesktop->findWindow("GWindowsBrowserWindow") : nullptr)
            open->bringToFront();
        else
            new GWindowsBrowserWindow;
        return;
    }
    auto* dialog = new GWindowsBrowserDialog;
    dialog->runModal();
    dialog->release();
}
