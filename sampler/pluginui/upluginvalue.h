#pragma once
#include "framework/core/fdependencies.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/values/uvalue.h"

#include <cstdint>
#include <vector>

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
