/*
 * Implements the two-state value, the ranged float value and the lookup of an object's value
 * interface. The base class keeps its state in one word of flags: on, enabled and whether the
 * target is owned. Setters announce a change to dependents only when something changed, while
 * setValueNotify also tells the target, changed or not. It does so through the virtual setValue,
 * so a subclass need only replace the storing, as UFloatValue does.
 */
#include "framework/gui/controls/uvalue.h"

#include "framework/core/fhostclasses.h"
#include "framework/core/ftypesstring.h"

#include <cmath>
#include <cstdio>
#include <cstring>

CM_IMPLEMENT_CLASS(UValue, CmObject)
CM_IMPLEMENT_CLASS(UFloatValue, UValue)

UValue::UValue(const UValue& other)
    : CmObject(other)
    , IValue2()
    , flags(other.flags)
    , tag(other.tag)
    , target(other.target)
{
    // Original and copy each release an owned target when destroyed, so the copy needs a reference
    // of its own.
    if ((flags & kOwnsTarget) && target)
        target->incRef();
}

UValue::~UValue()
{
    if ((flags & kOwnsTarget) && target)
        target->decRef();
}

int32_t UValue::queryInterface(const FUID& iid, void** obj)
{
    // One face answers all three ids. The cast matters because IValue2 is a second base, whose
    // address can differ from that of the object.
    if (iid == IValue2::iid || iid == IValue::iid || iid == IParameter::iid) {
        incRef();
        *obj = static_cast<IValue2*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

// Adds no reference of its own: with owned set, the caller's reference passes to the value.
// Setting the same target again does not release it, since the pointer stays in use.
void UValue::setTarget(CmObject* newTarget, int32_t newTag, bool owned)
{
    if ((flags & kOwnsTarget) && target && target != newTarget)
        target->decRef();
    target = newTarget;
    tag = newTag;
    if (owned && newTarget)
        flags |= kOwnsTarget;
    else
        flags &= ~uint32_t(kOwnsTarget);
}

// Any nonzero number means on, so setting 5 reads back as 1.
void UValue::setValue(int32_t value)
{
    const uint32_t old = flags;
    if (value)
        flags |= kOn;
    else
        flags &= ~uint32_t(kOn);
    if (flags != old)
        changed(kChanged);
}

int32_t UValue::getValue() const
{
    return (flags & kOn) ? 1 : 0;
}

int32_t UValue::bound(int32_t value) const
{
    if (value < getMin())
        value = getMin();
    if (value > getMax())
        value = getMax();
    return value;
}

float UValue::getNormalized() const
{
    const int32_t minimum = getMin();
    const int32_t maximum = getMax();
    if (maximum == minimum)
        return 0.f;
    // The subtraction is done in 64 bits because a range from a large negative to a large positive
    // number would overflow 32. Value 15 in 10 to 30 gives 0.25.
    return float(int64_t(getValue()) - minimum) / float(int64_t(maximum) - minimum);
}

void UValue::setNormalized(float fraction)
{
    const int32_t minimum = getMin();
    // The offset is cut, not rounded: 0.57 of 0 to 10 gives 5.
    setValue(int32_t(minimum + int64_t(float(int64_t(getMax()) - minimum) * fraction)));
}

void UValue::setEnabled(bool state)
{
    const uint32_t old = flags;
    if (state)
        flags |= kEnabled;
    else
        flags &= ~uint32_t(kEnabled);
    if (flags != old)
        changed(kChanged);
}

void UValue::setValueNotify(int32_t value)
{
    setValue(value);
    notifyTarget();
}

void UValue::toString(FTypes::String& text) const
{
    text.assign(getValue() ? "On" : "Off");
}

void UValue::fromString(const char* text)
{
    // Only the exact text "On" sets 1. Null, "on" and all other text set 0, and the target is told
    // in each case.
    setValueNotify(text && strcmp(text, "On") == 0 ? 1 : 0);
}

void UValue::notifyTarget()
{
    if (target)
        target->update(this, kChanged);
}

UFloatValue::UFloatValue(float minimum, float maximum)
    : value(minimum)
    , minimum(minimum)
    , maximum(maximum)
{
    // Replaces the whole word, which removes the two-state mode set by the base class.
    flags = kModeRange | kEnabled;
}

void UFloatValue::setFloatValue(float v)
{
    if (v < minimum)
        v = minimum;
    if (v > maximum)
        v = maximum;
    if (v != value) {
        value = v;
        changed(kChanged);
    }
}

void UFloatValue::setMinFloat(float m)
{
    if (m == minimum)
        return;
    // The maximum is raised before the value is bounded, so the value lands in the new range. With
    // 0 to 1 and value 0.5, a minimum of 2 makes all three 2. Either branch announces the change
    // once.
    minimum = m;
    if (maximum < m)
        maximum = m;
    if (value < m)
        setFloatValue(m);
    else
        changed(kChanged);
}

void UFloatValue::setMaxFloat(float m)
{
    if (m == maximum)
        return;
    maximum = m;
    if (value > m)
        setFloatValue(m);
    else
        changed(kChanged);
}

float UFloatValue::getNormalized() const
{
    if (maximum == minimum)
        return 0.f;
    return (value - minimum) / (maximum - minimum);
}

void UFloatValue::setNormalized(float fraction)
{
    setFloatValue(minimum + (maximum - minimum) * fraction);
}

void UFloatValue::toString(FTypes::String& text) const
{
    double v = value;
    if (decimals < 0) {
        char buffer[64];
        snprintf(buffer, sizeof buffer, "%.2lf", v);
        if (char* point = strchr(buffer, '.')) {
            // Cuts trailing zeros: 2.00 becomes 2 and 1.50 becomes 1.5, while 1.25 and 1.05 stay
            // as they are.
            if (point[2] == '0')
                point[point[1] == '0' ? 0 : 2] = 0;
        }
        text.assign(buffer);
        return;
    }
    // No negative zero: a value that rounds to 0 prints as 0.
    if (v < 0 && std::fabs(v * std::pow(10.0, decimals)) < 0.5)
        v = 0.0;
    text.printf("%.*lf", int(decimals), v);
}

void UFloatValue::fromString(const char* text)
{
    float v;
    // Text without a leading number changes nothing and tells nobody. A number tells the target
    // even if bounding leaves the value as it was.
    if (text && sscanf(text, "%f", &v) == 1) {
        setFloatValue(v);
        notifyTarget();
    }
}

IValue* getValueInterface(CmObject* object)
{
    if (!object)
        return nullptr;
    void* face = nullptr;
    if (FUnknown* wrapper = FHostClasses::createWrapper(object)) {
        // The face's reference keeps the wrapper alive.
        if (wrapper->queryInterface(IValue::iid, &face) != kResultOk)
            face = nullptr;
        wrapper->release();
        return static_cast<IValue*>(face);
    }
    if (object->queryInterface(IValue2::iid, &face) != kResultOk)
        return nullptr;
    // The pointer was stored as void, so it is first cast to the type asked for and then converted
    // to IValue.
    return static_cast<IValue2*>(face);
}
