#pragma once
#include "framework/base/cmarray.h"
#include "framework/gui/values/uvalue.h"

#include <cstdint>
#include <thread>

class UIntValue;

// A value that presents another value (its inner value): reads and edits go
// to the inner value, whose change notices are passed on to the proxy's own
// dependents at once. The inner value can be swapped while controls stay
// bound. A proxy takes over the inner value's target and tag, so edits
// through it reach the same target under the same tag. Holds one reference
// on the inner value and watches it; a destroyed inner value leaves the
// proxy empty. An empty proxy answers neutral values and ignores setters.
// Main thread.
class UValueProxy : public UValue
{
public:
    explicit UValueProxy(UValue* inner = nullptr);
    // Presents the same inner value; starts with tag 0.
    UValueProxy(const UValueProxy& other);
    ~UValueProxy() override;

    // The value ids answer the proxy's own face; any other id the proxy does
    // not answer is asked of the inner value.
    int32_t queryInterface(const FUID& iid, void** obj) override;

    virtual void setProxiedValue(UValue* value);
    // The target and tag of the proxy and of the inner value; a notice at once.
    virtual void setSharedTarget(CmObject* target, int32_t tag);
    UValue* getProxiedValue() const { return inner; }
    // Through proxies of proxies to the last inner value; null when empty.
    UValue* getInnermostValue() const;

    void update(CmObject* sender, int32_t message) override;

    void setValue(int32_t v) override;
    int32_t getValue() const override;
    int32_t getMin() const override;
    void setMin(int32_t m) override;
    int32_t getMax() const override;
    void setMax(int32_t m) override;
    int32_t bound(int32_t v) const override;
    float getNormalized() const override;
    void setNormalized(float f) override;
    void setEnabled(bool state) override;
    bool isEnabled() const override;
    void enableNotify(bool on) override;
    void setImmediateNotify(bool immediate) override;
    void decrement() override;
    void increment() override;
    void setFrom(UValue* other) override;
    bool resetToDefault() override;
    bool getDefault(int32_t& v) const override;
    bool setDefault(int32_t v) override;
    // The inner value's; when it has no target, the proxy's own target is
    // told with the proxy as sender.
    void setValueNotify(int32_t v) override;
    using UValue::setValueNotify;
    void notifyTarget() override;
    void beginEdit() override;
    void endEdit() override;
    void setEditBracket(bool state) override;
    bool hasEditBracket() const override;
    void setStepped(bool state) override;
    bool isStepped() const override;
    bool isEditing() const override;
    void setEditing(bool state) override;
    void toString(FTypes::String& text) const override;
    void getText(FTypes::String& text) const override;
    void fromString(const char* text) override;
    void setMode(int32_t mode) override;
    int32_t getMode() const override;
    void setValueFloat(float v, bool notify) override;
    float getValueFloat() const override;
    float getMinFloat() const override;
    float getMaxFloat() const override;
    void setMinFloat(float m) override;
    void setMaxFloat(float m) override;
    int32_t getValueType() const override;
    // The inner value's position, then the proxy's notifyTarget.
    void setNormalizedNotify(float position, bool notify) override;
    // The proxy's own tag, then the inner value's.
    void setTag(int32_t t) override;

    // The thread whose rebindings are announced at once; the others post
    // theirs. The controller names the thread that built it.
    static void setMainThread(std::thread::id thread);
    static std::thread::id getMainThread();

    CM_DECLARE_CLASS(UValueProxy, UValue)

protected:
    // Announces a rebinding: at once on the main thread, else as the
    // proxy's own notice mode says.
    void announceRebinding();

    UValue* inner = nullptr;
};

// A second face of a value with an identity of its own: it keeps its own
// target and tag, and the inner value keeps telling its own target.
class UAliasValue : public UValueProxy
{
public:
    explicit UAliasValue(UValue* inner = nullptr);
    UAliasValue(const UAliasValue& other);
    ~UAliasValue() override;

    void setProxiedValue(UValue* value) override;
    // The inner value's target and tag only.
    void setSharedTarget(CmObject* target, int32_t tag) override;
    // The alias's own tag only.
    void setTag(int32_t t) override { tag = t; }
    void update(CmObject* sender, int32_t message) override;

    CM_DECLARE_CLASS(UAliasValue, UValueProxy)
};

// A proxy that presents one of its choices, picked by the number of its
// index value (0 to count - 1; outside, it presents nothing). Owns the index
// value and holds a reference on every choice.
class UValueSelector : public UValueProxy
{
public:
    UValueSelector();
    // The same index value and choices, each with a reference of the copy's
    // own; the copy does not follow the index value.
    UValueSelector(const UValueSelector& other);
    ~UValueSelector() override;

    void addChoice(UValue* value);
    UIntValue* getIndexValue() const { return indexValue; }
    int32_t getChoiceCount() const { return choices.getCount(); }
    void update(CmObject* sender, int32_t message) override;

    CM_DECLARE_CLASS_UNREGISTERED(UValueSelector, UValueProxy)

private:
    UIntValue* indexValue;
    CmArray choices;
};

// A proxy that stands for a value without keeping it alive: it holds no
// reference, only watches it, and lets go of it when it is destroyed.
class UValueGuard : public UValueProxy
{
public:
    explicit UValueGuard(UValue* value = nullptr);
    UValueGuard(const UValueGuard& other);
    ~UValueGuard() override;

    void setProxiedValue(UValue* value) override;

    CM_DECLARE_CLASS_UNREGISTERED(UValueGuard, UValueProxy)
};
