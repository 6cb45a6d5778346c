#pragma once
#include "framework/base/fstring.h"
#include "framework/core/fcontroller.h"
#include "framework/core/fdependencies.h"
#include "framework/core/ftypesstring.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/gui/description/ftagnode.h"
#include "framework/gui/values/uvalue.h"
#include "sampler/pluginui/fviewnodewrapper.h"
#include "sampler/pluginui/iplugcontroller.h"
#include "sampler/pluginui/upluginvalue.h"

#include <cstdint>
#include <vector>

class FViewNode;
class FAttributes;
class UPresetController;

// The controller of views built for a component: values, conditions,
// commands, sub-controllers and custom views are asked of the component's
// controller object through its optional interfaces; what it does not answer
// goes to the parent controller. Main thread only.
class UPluginController : public FController, public IPresetStorage
{
    CM_DECLARE_CLASS_ABSTRACT(UPluginController, FController)
public:
    // Takes its own reference on the component's controller (null allowed).
    explicit UPluginController(FUnknown* component);
    UPluginController(const UPluginController&) = delete;
    UPluginController& operator=(const UPluginController&) = delete;
    ~UPluginController() override;
    // A copy would share the component, the values and the sub-controllers.
    UPluginController* clone() const override { return nullptr; }

    CmObject* findValue(const char* name) override;
    bool checkCondition(const char* term) override;
    // "Preset", else the component's sub-controller of that name.
    IController* getController(const char* name) override;
    UView* createControl(FViewNode* node, CmObject* description) override;
    // 1 taken, -1 refused, else the parent's answer.
    int32_t receiveMessage(FMessage* message) override;

    // Attached while held.
    void setParentController(IController* controller);
    IController* getParentController() const { return parent; }
    FUnknown* getComponent() const { return component; }
    int32_t countValues() const { return int32_t(values.size()); }

    // The component's persistent state as new attributes (the caller owns
    // them), or null; and loaded back.
    FAttributes* storePreset();
    bool restorePreset(CmObject* preset);
    // The preset value's storage: the two above.
    CmObject* makePreset(void* context) override;
    int32_t applyPreset(void* context, CmObject* preset) override;

private:
    // The component's interface of that id with a reference, or null.
    template <class T>
    T* ask() const;

    FUnknown* component;
    std::vector<UPluginValue*> values; // one reference each, creation order
    IController* parent = nullptr;
    UPresetController* presetController = nullptr;
    struct SubController
    {
        FString name;
        UPluginController* controller;
    };
    std::vector<SubController> subControllers;
};
