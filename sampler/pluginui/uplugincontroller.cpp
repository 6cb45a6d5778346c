/*
 * Adapts a component's controller object to the toolkit's controller role. Requests ask the
 * component for an optional interface through ask(), hold it in a PluginHeld for the scope, and
 * turn the answer into toolkit objects. Wrapped values and sub-controllers are made on first
 * request and kept until the destructor, so a repeated name gives the same object. Values are
 * looked up in the parent first, whereas controls and messages go to it when the component has not
 * taken them. A static installer at the end registers the factory functions with UGuiDescription.
 */
#include "sampler/pluginui/uplugincontroller.h"

#include "framework/commands/gaction.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/editor/fpresetpool.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/editor/upresetwidgets.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uguidescription.h"
#include "framework/gui/views/uview.h"
#include "framework/xml/fattributes.h"
#include "sampler/pluginui/uplugincontrollershared.h"
#include "sampler/pluginui/uplugview.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

CM_IMPLEMENT_CLASS_ABSTRACT(UPluginController, CmObject)

namespace {

// Releases an interface at the end of a scope.
template <class T>
struct PluginHeld
{
    // Takes over the reference that ask() returns and adds none, so a borrowed pointer passed here
    // would be released once too often.
    explicit PluginHeld(T* face)
        : face(face)
    {
    }
    ~PluginHeld()
    {
        if (face)
            face->release();
    }
    PluginHeld(const PluginHeld&) = delete;
    PluginHeld& operator=(const PluginHeld&) = delete;
    T* operator->() const { return face; }
    explicit operator bool() const { return face != nullptr; }
    T* face;
};

} // namespace

UPluginController::UPluginController(FUnknown* component)
    : component(component)
{
    if (component)
        component->addRef();
}

UPluginController::~UPluginController()
{
    // Values and sub-controllers came from the component, so they are let go before the reference
    // on it.
    for (UPluginValue* v : values)
        v->release();
    values.clear();
    for (SubController& sub : subControllers)
        sub.controller->release();
    subControllers.clear();
    if (component)
        component->release();
    if (presetController)
        presetController->release();
    setParentController(nullptr);
}

template <class T>
T* UPluginController::ask() const
{
    return plugincontroller::pluginAsk<T>(component);
}

void UPluginController::setParentController(IController* controller)
{
    if (controller == parent)
        return;
    // The new parent is attached and stored before the old one is detached, so code that runs
    // during detach() already finds the new parent.
    if (controller)
        controller->attach();
    IController* old = parent;
    parent = controller;
    if (old)
        old->detach();
}

CmObject* UPluginController::findValue(const char* name)
{
    // A value of the parent hides one of the same name in the component.
    if (parent)
        if (CmObject* found = parent->findValue(name))
            return found;
    if (!component || !name)
        return nullptr;
    for (UPluginValue* v : values)
        if (FTypes::String(v->getName()).compare(name, 0) == 0)
            return v;
    PluginHeld<IPlugController> controller(ask<IPlugController>());
    if (!controller)
        return nullptr;
    IValue* answer = nullptr;
    if (controller->getValue(name, &answer) != kResultOk || !answer)
        return nullptr;
    // If the component's answer is itself a toolkit UValue, that object is returned directly,
    // neither wrapped nor added to the list.
    void* object = nullptr;
    if (answer->queryInterface(kCastQueryId, &object) == kResultOk && object
        && static_cast<CmObject*>(object)->isKindOf("UValue"))
        return static_cast<CmObject*>(object);
    auto* made = new UPluginValue(answer, name);
    // The list keeps the creation reference; callers get a borrowed pointer that lives as long as
    // this controller.
    values.push_back(made);
    return made;
}

bool UPluginController::checkCondition(const char* term)
{
    // A component with an IConditionHandler decides alone: when it says no, the view factory is
    // not asked.
    if (PluginHeld<IConditionHandler> handler { ask<IConditionHandler>() })
        return handler->testCondition(term) == kResultOk;
    if (PluginHeld<IPlugViewFactory> factory { ask<IPlugViewFactory>() })
        return factory->testCondition(term) == kResultOk;
    return false;
}

IController* UPluginController::getController(const char* name)
{
    if (!name)
        return nullptr;
    // The name is reserved: each path in this branch returns, so a component's own sub-controller
    // called "Preset" is never reached.
    if (std::strcmp(name, "Preset") == 0) {
        if (presetController)
            return presetController;
        PluginHeld<IPlugPersistent> persistent(ask<IPlugPersistent>());
        if (!persistent)
            return nullptr;
        FUID classId;
        if (persistent->getClassId(&classId) != kResultOk)
            return nullptr;
        char listName[33];
        classId.toString(listName);
        // The pool files presets under the component's class id as text. Without such a list
        // nothing is cached, and a later call tries again.
        FPresetList* list = getPresetPool()->findList(listName, 0, nullptr);
        if (!list)
            return nullptr;
        // Passing this as the storage routes the preset value's saving to makePreset and its
        // loading to applyPreset.
        auto* value = new UPresetListValue(nullptr, list, static_cast<IPresetStorage*>(this));
        presetController = new UPresetController(value);
        return presetController;
    }
    for (const SubController& sub : subControllers)
        if (sub.name.compare(name, 0) == 0)
            return sub.controller;
    PluginHeld<IPlugSubControllers> subs(ask<IPlugSubControllers>());
    FUnknown* object = nullptr;
    if (!subs || subs->getSubController(name, &object) != kResultOk || !object)
        return nullptr;
    auto* made = new UPluginController(object);
    subControllers.push_back(SubController { FString(name), made });
    return made;
}

UView* UPluginController::createControl(FViewNode* node, CmObject* description)
{
    PluginHeld<IPlugViewFactory> first(ask<IPlugViewFactory>());
    PluginHeld<IPlugViewFactory2> second(ask<IPlugViewFactory2>());
    if (!node || (!first && !second))
        return parent ? parent->createControl(node, description) : nullptr;
    const URect r = node->getRect();
    ViewRect rect;
    rect.left = r.left;
    rect.top = r.top;
    rect.right = r.right;
    rect.bottom = r.bottom;
    IPlugView* plugView = nullptr;
    // The newer interface wins when both exist. If it makes nothing, the older one is not tried
    // and the request goes to the parent.
    if (second) {
        auto* wrapper = new FViewNodeWrapper(node);
        // An in-out argument: the node goes in through this pointer, and the created view comes
        // back in its place.
        FUnknown* object = wrapper;
        second->createPlugView(node->getName(), &rect, &object);
        // A factory that leaves the node in place made nothing.
        if (object == static_cast<FUnknown*>(wrapper))
            object = nullptr;
        wrapper->release();
        if (object) {
            // A component built on the toolkit may return a real UView, which is used as it is;
            // anything else must offer IPlugView and gets a UPlugView around it.
            void* behind = nullptr;
            if (object->queryInterface(kCastQueryId, &behind) == kResultOk && behind
                && static_cast<CmObject*>(behind)->isKindOf("UView"))
                return static_cast<UView*>(static_cast<CmObject*>(behind));
            // The view interface is asked for before the object is released, since that release
            // may drop the last other reference.
            plugView = plugincontroller::pluginAsk<IPlugView>(object);
            object->release();
        }
    } else if (first->createPlugView(node->getName(), &rect, &plugView) != kResultOk) {
        // A failing factory may still have written a pointer; it is released and cleared so that
        // the parent gets its turn.
        if (plugView)
            plugView->release();
        plugView = nullptr;
    }
    if (plugView)
        return new UPlugView(r, node->title.text(), plugView);
    return parent ? parent->createControl(node, description) : nullptr;
}

int32_t UPluginController::receiveMessage(FMessage* message)
{
    if (!message)
        return 0;
    // Both messages take the same path; the flag tells the component whether it is only being
    // asked if it could run the command.
    const bool canInterpret = message->isName("CanInterpret");
    if (canInterpret || message->isName("Interpret")) {
        auto* action = cmCast<GAction>(message->getObject("Action"));
        PluginHeld<ICommandHandler> handler(action ? ask<ICommandHandler>() : nullptr);
        if (handler) {
            const int32_t result = handler->interpretCommand(action->getCategory(), action->getName(), canInterpret);
            if (result == kResultOk)
                return 1;
            // An outright failure stops the search with -1, while other results, such as
            // kResultFalse, let the parent try.
            if (result == kResultFailed)
                return -1;
        }
    } else if (message->isName("modal apply") || message->isName("Apply")) {
        // Only kResultFailed refuses here; kResultFalse still counts as taken and gives 1, unlike
        // in the command branch.
        if (PluginHeld<IApplyHandler> handler { ask<IApplyHandler>() })
            return handler->apply() == kResultFailed ? -1 : 1;
    } else if (message->isName("Selection Changed")) {
        if (PluginHeld<IMessageReceiver> receiver { ask<IMessageReceiver>() }) {
            // The receiver's own result is ignored, and the parent does not hear a message
            // delivered here.
            receiver->receiveMessage(static_cast<IMessage*>(message));
            return 1;
        }
    }
    return parent ? parent->notify(message) : 0;
}

FAttributes* UPluginController::storePreset()
{
    PluginHeld<IPlugPersistent> persistent(ask<IPlugPersistent>());
    if (!persistent)
        return nullptr;
    auto* list = new FAttributes;
    if (persistent->storeAttributes(list->getIAttributes()) == kResultOk)
        return list;
    // Attributes the component may have half filled are dropped, so callers never see a partial
    // preset.
    list->release();
    return nullptr;
}

bool UPluginController::restorePreset(CmObject* preset)
{
    auto* list = cmCast<FAttributes>(preset);
    // A preset that is not an FAttributes leaves this empty, so the component is not asked and the
    // result is false.
    PluginHeld<IPlugPersistent> persistent(list ? ask<IPlugPersistent>() : nullptr);
    return persistent && persistent->loadAttributes(list->getIAttributes()) == kResultOk;
}

CmObject* UPluginController::makePreset(void*)
{
    return storePreset();
}

int32_t UPluginController::applyPreset(void*, CmObject* preset)
{
    return restorePreset(preset) ? kResultOk : kResultFalse;
}

namespace {

FController* pluginMakeController(FUnknown* object)
{
    return new UPluginController(object);
}

FUnknown* pluginLendView(UView* view)
{
    return static_cast<IPlugView2*>(new UHostPlugView(view));
}

struct PluginDescriptionBridgeInstaller
{
    // Runs during static initialisation, so no explicit call is needed. The order relative to
    // statics in other source files is not fixed, so nothing here may rely on them.
    PluginDescriptionBridgeInstaller()
    {
        UGuiDescriptionBridge bridge;
        bridge.makeController = pluginMakeController;
        bridge.lendView = pluginLendView;
        UGuiDescription::setBridge(bridge);
    }
} pluginDescriptionBridge;

} // namespace
