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

#include <cstdint>
#include <vector>

class FViewNode;
class FAttributes;
class UPresetController;

// A toolkit value that mirrors one value of a component, so that any control
// can be bound to it: edits go to the component, the component's changes
// reach the controls at once. Lives by the CmObject count; the component's
// value is held with one reference.
class UPluginValue : public UValue, public IDependent, public IPlugController
{
    CM_DECLARE_CLASS_ABSTRACT(UPluginValue, UValue)
public:
    // Takes its own reference on the value and registers with it.
    UPluginValue(IParameter* value, const char* name);
    UPluginValue(const UPluginValue&) = delete;
    UPluginValue& operator=(const UPluginValue&) = delete;
    ~UPluginValue() override;
    // A copy would share the component value without a reference of its own.
    UPluginValue* clone() const override { return nullptr; }

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    // The component tells of a change.
    using UValue::update;
    void update(FUnknown* changed, int32_t message) override;
    using UValue::getValue;
    int32_t getValue(const char* name, IValue** value) override;
    int32_t valueChanged(IValue* value, int32_t tag) override;

    int32_t getValue() const override;
    // Bounded to the component's range; nothing when the component has the number already.
    void setValue(int32_t v) override;
    using UValue::setValueNotify;
    // Forwarded as it is: a user edit always reaches the component.
    void setValueNotify(int32_t v) override;
    int32_t getMin() const override;
    int32_t getMax() const override;
    void setMin(int32_t v) override;
    void setMax(int32_t v) override;
    float getNormalized() const override;
    void setNormalized(float x) override;
    void enableNotify(bool state) override;
    void beginEdit() override;
    void endEdit() override;
    bool isEditing() const override;
    void setEditing(bool state) override;
    void toString(FTypes::String& text) const override;
    void fromString(const char* text) override;

    const char* getName() const { return name.text(); }
    IParameter* getComponentValue() const { return value; }
    bool hasExtendedValue() const { return extended != nullptr; }

private:
    FTypes::String name;
    IParameter* value;
    IValue* extended = nullptr; // the same object's extended face, not counted
    bool linked = false;
};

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
