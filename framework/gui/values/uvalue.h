#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/ivalue.h"

#include <cstdint>

class CmVariant;

namespace FTypes {
class String;
}

// The model object behind a control: one value with its range that tells its
// dependents when it changes and its target when the user edits it. The base
// class is a two-state value (0 off, 1 on, range 0 to 1). Components reach it
// through its IValue2 face.
//
// Two audiences: dependents hear change notices (deferred to the main loop by
// default; immediate, off or held back until the first dependent by flag);
// the target hears update(value, kChanged) from every notifying setter,
// whatever the notice mode. setValue, setNormalized, setMin, setMax, load
// and loadAttributes never tell the target. Main thread; no lock.
class UValue : public CmObject, public IValue2
{
public:
    UValue() = default;
    // The same flags, tag and target; an owned target gets a reference of the
    // copy's own.
    UValue(const UValue& other);
    // Releases an owned target, tells the dependents kDestroyed at once and
    // drops the notices still queued.
    ~UValue() override;

    // The ids of IValue2, IValue and IParameter answer the IValue2 face.
    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }
    // Ends the hold-back of notices.
    bool addDependent(CmObject* dependent) override;
    using CmObject::removeDependent;
    // Nothing while notices are off or held back; at once when immediate;
    // otherwise queued for the main loop.
    void changed(int32_t message = kChanged) override;
    // One int32; load sets it without telling the target.
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    // "Value", "Min", "Max".
    bool storeAttributes(FAttributes& list) const override;
    // "Min", "Max", "Value", each when present; the target is not told.
    bool loadAttributes(FAttributes& list) override;

    // Releases an owned old target; with owned the value releases the new one.
    virtual void setTarget(CmObject* target, int32_t tag, bool owned = false);
    virtual void setTag(int32_t t) { tag = t; }
    int32_t getTag() const override { return tag; }

    // Announces a change when the value changed; the target is not told.
    virtual void setValue(int32_t value);
    int32_t getValue() const override;
    int32_t getMin() const override { return 0; }
    void setMin(int32_t /*minimum*/) override {}
    int32_t getMax() const override { return 1; }
    void setMax(int32_t /*maximum*/) override {}
    // Raised to the minimum, then lowered to the maximum (which wins when the
    // range is inverted).
    virtual int32_t bound(int32_t value) const;
    // The position in the range from 0 to 1; 0 for an empty range.
    float getNormalized() const override;
    virtual void setNormalized(float fraction);
    // Announces a change when the state changed.
    void setEnabled(bool state) override;
    bool isEnabled() const override { return flags & kEnabled; }
    void enableNotify(bool on) override;
    virtual void setImmediateNotify(bool immediate);
    // One step down or up through setValueNotify; nothing at the end.
    virtual void decrement();
    virtual void increment();
    // The other's value through setValueNotify.
    virtual void setFrom(UValue* other);
    // Brackets the edit when the value has an edit bracket; false without a
    // default, true without a notice when the value is already the default.
    bool resetToDefault() override;
    // The default of a value that has one; false, and nothing stored, otherwise.
    virtual bool getDefault(int32_t& /*value*/) const { return false; }
    virtual bool setDefault(int32_t /*value*/) { return false; }
    // Sets the value, then tells the target: the way a user edit reaches the model.
    void setValueNotify(int32_t value) override;
    // The target's update with this value and kChanged.
    virtual void notifyTarget();
    // One edit gesture; the edit flags decide whether the target is told at
    // either end and whether it gets "BeginEdit"/"EndEdit" messages.
    virtual void beginEdit();
    virtual void endEdit();
    virtual void setEditBracket(bool state) { setFlag(kEditBracket, state); }
    virtual bool hasEditBracket() const { return flags & kEditBracket; }
    virtual void setStepped(bool state) { setFlag(kStepped, state); }
    virtual bool isStepped() const { return flags & kStepped; }
    virtual void setMarked(bool state) { setFlag(kMarked, state); }
    virtual bool isMarked() const { return flags & kMarked; }
    bool isEditing() const override { return flags & kEditing; }
    // Sends nothing.
    virtual void setEditing(bool state) { setFlag(kEditing, state); }
    // Replaces the text by the value's text form.
    virtual void toString(FTypes::String& text) const;
    // The text the value would show holding that number (clamped); no
    // notice, no target call.
    virtual void toStringFor(int32_t number, FTypes::String& text);
    virtual void toStringForNormalized(float position, FTypes::String& text);
    // The text a display shows; toString unless a proxy answers otherwise.
    virtual void getText(FTypes::String& text) const;
    // Sets the value from its text and tells the target.
    void fromString(const char* text) override;
    virtual void setMode(int32_t mode);
    virtual int32_t getMode() const { return int32_t(flags & kModeMask); }

    // The rest of the public face.
    void toText(char text128[128]) const override;
    int32_t setPlugTarget(FUnknown* controller, int32_t tag) override;
    float getValueFloat() const override { return float(getValue()); }
    void setValueFloat(float value, bool notify) override;
    float getMinFloat() const override { return float(getMin()); }
    float getMaxFloat() const override { return float(getMax()); }
    void setMinFloat(float minimum) override;
    void setMaxFloat(float maximum) override;
    int32_t getValueType() const override { return 0; }
    void edit(bool begin) override;
    void toCString(char* text, int32_t* size) const override;
    void fromStringSilently(const char* text, bool tellTarget) override;
    void setNormalizedNotify(float position, bool notify) override;
    void setValueNotify(int32_t value, bool notify) override;
    CmObject* getTarget() const override { return target; }
    // The default rounded to the nearest integer.
    bool setDefaultFloat(float value) override;
    bool getDefaultFloat(float& value) const override;
    bool hasOption(int32_t kind) const override;
    void setOption(int32_t kind, bool state) override;

    // The default as a position in the range; false without a default or
    // with an empty range.
    bool getDefaultNormalized(float& position) const;

    enum : uint32_t {
        kModeTwoState = 0x1,
        kModeRange = 0x2,
        kModeList = 0x3,
        kModeMask = 0xF,
        kHoldBack = 0x10,
        kOwnsTarget = 0x20,
        kOn = 0x100,
        kEnabled = 0x200,
        kEditing = 0x400,
        kNotifyOff = 0x800,
        kImmediate = 0x1000,
        kEditBracket = 0x2000,
        kOption2 = 0x4000,
        kStepped = 0x8000,
        kEditMessages = 0x10000,
        kOption4 = 0x20000,
        kMarked = 0x40000,
        kAlwaysEndEdit = 0x80000,
        kOption8 = 0x100000,
    };
    uint32_t getFlags() const { return flags; }

    CM_DECLARE_CLASS(UValue, CmObject)

protected:
    void setFlag(uint32_t bit, bool state);

    uint32_t flags = kModeTwoState | kEnabled;
    int32_t tag = 0;
    CmObject* target = nullptr;
};

// Sets the value from the variant: a double through the float value's own
// setter (truncated for other values), a text through fromString, an integer
// as is, anything else through its text.
void applyToValue(const CmVariant& variant, UValue* uvalue);

// Only for a value of tag 123: store keeps its number in one process-wide
// place, otherwise the kept number is set.
void rememberTaggedValue(UValue* value, bool store);
