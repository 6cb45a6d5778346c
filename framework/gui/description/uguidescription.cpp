/*
 * Offers a skin builder to components through plain interfaces with integer results, where 0 means
 * success. Loads go to the wizard the object owns. Views, windows and dialogs are made from a
 * template name and a component's object, which the bridge turns into a controller. While a
 * template is being built, the wizard is put in place as the current one and the previous one is
 * restored afterwards. Windows opened here are tracked until they report their destruction, and
 * those still open are closed with the object.
 */
#include "framework/gui/description/uguidescription.h"

#include "framework/core/fcontroller.h"
#include "framework/core/fhostclasses.h"
#include "framework/files/fnpath.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/uresource.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uview.h"

#include <algorithm>

CM_IMPLEMENT_CLASS_ABSTRACT(UGuiDescription, CmObject)

namespace {

// The Resources folder a bundle object names, or none for the program's own.
FPath* guiBundleFolder(FUnknown* bundle)
{
    auto* path = cmCast<FPath>(bundle);
    return path ? path->clone() : nullptr;
}

// The description's own loads leave the application scheme alone.
class GuiOptionsWithoutReset
{
public:
    // Meant to live in a small block around one load, so that the option is back before any error
    // is reported.
    GuiOptionsWithoutReset() { gDescriptionOptions &= ~uint32_t(kDescriptionResetScheme); }
    ~GuiOptionsWithoutReset() { gDescriptionOptions |= kDescriptionResetScheme; }
};

FUnknown* newGuiDescription()
{
    // Both interface ids get this same factory, and the cast picks the interface that
    // queryInterface() also hands out for either id.
    return static_cast<IGuiDescription2*>(new UGuiDescription);
}

void registerGuiDescriptionFirst()
{
    FHostClasses::registerClass(IGuiDescription::iid, newGuiDescription);
}

void registerGuiDescriptionSecond()
{
    FHostClasses::registerClass(IGuiDescription2::iid, newGuiDescription);
}

// Shared by every UGuiDescription. setBridge() replaces it whole, and each function it holds is
// tested for null before use.
UGuiDescriptionBridge gGuiDescriptionBridge;

// While the service builds, its builder is the one resources and the
// shell's dialogs consult; the previous ones come back after.
class GuiBuildScope
{
public:
    explicit GuiBuildScope(UIWizard* wizard)
        : current(gCurrentWizard)
        , shell(UIWizard::setShellBuilder(wizard))
    {
        gCurrentWizard = wizard;
    }
    ~GuiBuildScope()
    {
        gCurrentWizard = current;
        UIWizard::setShellBuilder(shell);
    }
    GuiBuildScope(const GuiBuildScope&) = delete;
    GuiBuildScope& operator=(const GuiBuildScope&) = delete;

private:
    UIWizard* current;
    UIWizard* shell;
};

// A template of the service's description built for a component's object, or null.
UView* buildForComponent(UIWizard* wizard, const char* templateName, FUnknown* object)
{
    // Without a way to make controllers nothing is built, and callers see the same null as for a
    // template that fails.
    if (!gGuiDescriptionBridge.makeController || !templateName)
        return nullptr;
    FController* controller = gGuiDescriptionBridge.makeController(object);
    UView* view;
    {
        // The block ends the scope as soon as the view exists, so the previous builders are back
        // before the controller is released.
        GuiBuildScope scope(wizard);
        view = wizard->createView(templateName, controller, nullptr);
    }
    // The reference from makeController() is given up here whether or not a view came out.
    if (controller)
        controller->release();
    return view;
}

FStartupRegistration guiDescriptionFirst(registerGuiDescriptionFirst);
FStartupRegistration guiDescriptionSecond(registerGuiDescriptionSecond);

} // namespace

UGuiDescription::UGuiDescription()
    : wizard(new UIWizard)
{
}

UGuiDescription::~UGuiDescription()
{
    wizard->release();
    std::vector<CmObject*> open;
    // The list is emptied and each window unhooked before it is closed. Otherwise the closing
    // window could call update() on an object being destroyed and change the list during the walk.
    open.swap(windows);
    for (CmObject* window : open) {
        window->removeDependent(this);
        static_cast<UWindow*>(window)->close();
    }
}

int32_t UGuiDescription::queryInterface(const FUID& id, void** obj)
{
    if (!obj)
        return kResultFalse;
    if (id == IGuiDescription::iid || id == IGuiDescription2::iid) {
        *obj = static_cast<IGuiDescription2*>(this);
        addRef();
        return kResultOk;
    }
    // This query yields the wizard, not this object, and adds no reference, unlike the branch
    // above.
    if (id == kCastQueryId) {
        *obj = static_cast<CmObject*>(wizard);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

int32_t UGuiDescription::loadSkin(FUnknown* path)
{
    auto* skinPath = cmCast<FNPath>(path);
    // 2 tells a caller that the argument was not a usable path, 1 that the load itself failed.
    if (!skinPath)
        return 2;
    bool ok;
    {
        GuiOptionsWithoutReset options;
        ok = wizard->loadSkin(skinPath);
    }
    if (!ok)
        wizard->reportValidationError();
    return ok ? 0 : 1;
}

int32_t UGuiDescription::loadDescriptionResource(FUnknown* bundle, const char* fileName)
{
    // The folder is a clone owned by this method, or null when the bundle is no path; it is
    // released whether or not the load works.
    FPath* folder = guiBundleFolder(bundle);
    UResource resource(UResource::kData, fileName, folder);
    bool ok;
    {
        GuiOptionsWithoutReset options;
        ok = wizard->loadDescriptionResource(&resource, false);
    }
    if (folder)
        folder->release();
    if (!ok)
        wizard->reportValidationError();
    return ok ? 0 : 1;
}

int32_t UGuiDescription::loadSkinResource(FUnknown* bundle, const char* fileName)
{
    FPath* folder = guiBundleFolder(bundle);
    UResource resource(UResource::kData, fileName, folder);
    bool ok;
    {
        GuiOptionsWithoutReset options;
        ok = wizard->loadSkinResource(&resource);
    }
    if (folder)
        folder->release();
    if (!ok)
        wizard->reportValidationError();
    return ok ? 0 : 1;
}

int32_t UGuiDescription::loadDescriptionText(const char* text)
{
    wizard->loadDescriptionText(text);
    return 0;
}

void UGuiDescription::setBridge(const UGuiDescriptionBridge& bridge)
{
    gGuiDescriptionBridge = bridge;
}

int32_t UGuiDescription::runDialog(const char* templateName, FUnknown* object)
{
    // 1 stands both for a dialog that could not be run and for one that was not confirmed.
    if (!gGuiDescriptionBridge.makeController || !templateName)
        return 1;
    FController* controller = gGuiDescriptionBridge.makeController(object);
    bool confirmed;
    {
        // The scope spans the whole run of the dialog, not just its building, so what is looked up
        // while it is open also comes from this wizard.
        GuiBuildScope scope(wizard);
        confirmed = UModalDialog::runTemplate(templateName, controller, 0, nullptr, wizard, nullptr, nullptr);
    }
    if (controller)
        controller->release();
    return confirmed ? 0 : 1;
}

int32_t UGuiDescription::openWindow(const char* templateName, FUnknown* object, int32_t mode, FUnknown** window)
{
    // Cleared first, so every early return leaves the caller with null instead of an old pointer.
    if (window)
        *window = nullptr;
    UView* built = buildForComponent(wizard, templateName, object);
    auto* view = cmCast<UBaseView>(built);
    // Only a UBaseView can be put in a window. A template with another root is released again and
    // reported as 1.
    if (!view) {
        if (built)
            built->release();
        return 1;
    }
    view->setName(templateName);
    UWindow* opened = view->setWindowMode(mode, true, true);
    // The window took over the view's reference; without one nothing holds it.
    if (!opened || view->getWindow() != opened) {
        view->release();
        opened = nullptr;
    }
    if (opened) {
        // Listing and observing go together: update() undoes both when the window is destroyed,
        // and the destructor relies on the list holding live windows only.
        windows.push_back(opened);
        opened->addDependent(this);
        if (window) {
            void* face = nullptr;
            // The caller gets the window's IWindow face, and null stays in place if the window
            // does not offer one.
            if (opened->queryInterface(IWindow::iid, &face) == kResultOk)
                *window = static_cast<IWindow*>(face);
        }
    }
    return 0;
}

int32_t UGuiDescription::openDocumentWindow(const char* templateName, FUnknown* object, FUnknown** window)
{
    return openWindow(templateName, object, UBaseView::kDocument, window);
}

int32_t UGuiDescription::openPanel(const char* templateName, FUnknown* object, FUnknown** window)
{
    return openWindow(templateName, object, UBaseView::kPanel, window);
}

int32_t UGuiDescription::createView(const char* templateName, FUnknown* object, FUnknown** view)
{
    if (view)
        *view = nullptr;
    // 2 means there is nowhere to put the result; it is checked before building, so no view is
    // made that nobody could release.
    if (!view)
        return 2;
    UView* built = buildForComponent(wizard, templateName, object);
    if (!built)
        return 1;
    *view = static_cast<CmObject*>(built);
    return 0;
}

int32_t UGuiDescription::getBitmap(const char* name, FUnknown** bitmap)
{
    UBitmap* found = wizard->getDescription()->getBitmap(name, true);
    if (bitmap) {
        *bitmap = found;
        if (found)
            found->addRef();
    }
    return found ? 0 : 1;
}

int32_t UGuiDescription::createPlugView(const char* templateName, FUnknown* object, FUnknown** plugView)
{
    if (plugView)
        *plugView = nullptr;
    if (!plugView)
        return 2;
    // Checked before building, since a finished view could not be passed on without this function.
    if (!gGuiDescriptionBridge.lendView)
        return 1;
    UView* built = buildForComponent(wizard, templateName, object);
    if (!built)
        return 1;
    *plugView = gGuiDescriptionBridge.lendView(built);
    // The lending function may itself give null, which is reported like a failed build.
    return *plugView ? 0 : 1;
}

void UGuiDescription::update(CmObject* sender, int32_t message)
{
    if (message != kDestroyed)
        return;
    // A sender that is not in the list is ignored. Erasing the entry keeps the destructor from
    // closing a window that no longer exists.
    auto it = std::find(windows.begin(), windows.end(), sender);
    if (it != windows.end()) {
        sender->removeDependent(this);
        windows.erase(it);
    }
}
