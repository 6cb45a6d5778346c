#include "framework/gui/controls/uvalue.h"

#include <cstdio>
#include <cstring>

CM_IMPLEMENT_CLASS(UValue, CmObject)
CM_IMPLEMENT_CLASS(UFloatValue, UValue)

UValue::UValue(const UValue& other)
    : CmObject(other)
    , flags(other.flags)
    , tag(other.tag)
    , target(other.target)
{
    if ((flags & kOwnsTarget) && target)
        target->incRef();
}

UValue::~UValue()
{
    if ((flags & kOwnsTarget) && target)
        target->decRef();
}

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

void UValue::fromString(const char* text)
{
    setValue(text && strcmp(text, "On") == 0 ? 1 : 0);
    notifyTarget();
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

void UFloatValue::fromString(const char* text)
{
    float v;
    if (text && sscanf(text, "%f", &v) == 1) {
        setFloatValue(v);
        notifyTarget();
    }
}
