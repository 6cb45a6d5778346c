/*
 * Builds the toolkit view for one view index of a component. A skin description is preferred: its
 * text is fetched, parsed and turned into views by a wizard made for this one call. Otherwise a
 * provider's plug view is wrapped in a container.
 */
#include "sampler/pluginui/uplugviewdescriptions.h"

#include "framework/files/fmemorystream.h"
#include "framework/files/fpath.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "sampler/pluginui/uplugincontroller.h"
#include "sampler/pluginui/uplugview.h"

#include <cstring>
#include <vector>

namespace {

// The interface of that id with a reference, or null.
template <class T>
T* descriptionsAsk(FUnknown* object)
{
    void* face = nullptr;
    if (!object || object->queryInterface(T::iid, &face) != kResultOk || !face)
        return nullptr;
    return static_cast<T*>(face);
}

// A description text a component hands over is read up to this size.
constexpr int32_t kMaxDescriptionSize = 16 << 20;

UView* buildFromDescription(FUnknown* component, IPlugViewDescriptions* descriptions, int32_t index,
                            IController* parent)
{
    char name[128] = {};
    int32_t size = 0;
    if (descriptions->getViewDescription(index, name, nullptr, &size) != kResultOk)
        return nullptr;
    name[sizeof name - 1] = 0;
    if (size <= 0 || size > kMaxDescriptionSize)
        return nullptr;
    // One byte more than announced, set to zero after the second call, so that strlen finds an end
    // even if the component wrote no terminator.
    std::vector<char> text(size_t(size) + 1, 0);
    if (descriptions->getViewDescription(index, nullptr, text.data(), nullptr) != kResultOk)
        return nullptr;
    text[size_t(size)] = 0;

    FUnknown* viewController = nullptr;
    // A view without a controller of its own is still built; the UPluginController below then gets
    // null.
    if (descriptions->getViewController(index, &viewController) != kResultOk)
        viewController = nullptr;

    UView* view = nullptr;
    auto* wizard = new UIWizard;
    if (UIDescription* description = wizard->parseText(text.data(), int32_t(std::strlen(text.data())), true)) {
        description->resolveTemplates();
        wizard->setDescription(description);
        // The description is used further down, so from here on it lives by the wizard's hold on
        // it, and the wizard must be released last.
        description->release();
        auto* files = new UPlugFileSys(descriptionsAsk<IPlugResourceFiles>(component));
        description->setFileSystem(files, nullptr);
        auto* controller = new UPluginController(viewController);
        controller->setParentController(parent);
        view = wizard->createView(name, controller, nullptr);
        controller->release();
        // The file system is needed only while the views are created. It is unhooked before its
        // release, so the description keeps no pointer to it.
        description->setFileSystem(nullptr, nullptr);
        files->release();
    }
    wizard->release();
    if (viewController)
        viewController->release();
    return view;
}

UView* buildFromProvider(IPlugViewProvider* provider, int32_t index)
{
    ViewRect rect;
    if (provider->getIndexedViewSize(index, &rect) != kResultOk)
        return nullptr;
    IPlugView* plugView = nullptr;
    if (provider->createIndexedView(index, &rect, &plugView) != kResultOk || !plugView) {
        // A failed call may still have handed over a view, whose reference would otherwise be
        // lost.
        if (plugView)
            plugView->release();
        return nullptr;
    }
    // The container keeps the provider's position and the plug view starts at its origin: 10, 10,
    // 410, 310 gives an inner frame of 0, 0, 400, 300.
    const URect frame(rect.left, rect.top, rect.right, rect.bottom);
    auto* container = new UBaseView(frame, 0, nullptr);
    container->addView(new UPlugView(URect(0, 0, frame.getWidth(), frame.getHeight()), "", plugView));
    return container;
}

} // namespace

UView* buildPlugInView(FUnknown* component, int32_t index, IController* parent)
{
    // The first interface found decides: if its view cannot be built, the result is null and the
    // provider is not tried.
    if (auto* descriptions = descriptionsAsk<IPlugViewDescriptions>(component)) {
        UView* view = buildFromDescription(component, descriptions, index, parent);
        descriptions->release();
        return view;
    }
    if (auto* provider = descriptionsAsk<IPlugViewProvider>(component)) {
        UView* view = buildFromProvider(provider, index);
        provider->release();
        return view;
    }
    return nullptr;
}
