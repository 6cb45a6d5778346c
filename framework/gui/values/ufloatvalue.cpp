/*
 * Stores a bounded float and lets integer, normalized and text access all work on it. Changes of
 * the value funnel into setFloatValue, which bounds the number and announces only a real
 * difference; the Notify variant then also tells the target, difference or not. The range setters
 * pull the value along when it falls outside. The derived classes add a stored default and a
 * reference-counted transform that replaces the linear mapping between position and value.
 */
#include "framework/gui/values/ufloatvalue.h"

#include "framework/base/cmnumber.h"
#include "framework/core/ftypesstring.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "framework/gui/values/uformatedvalue.h"
#include "framework/gui/values/uspecialvalues.h"
#include "framework/xml/fattributes.h"

#include <cmath>
#include <cstdio>
#include <string>

CM_IMPLEMENT_CLASS(UFloatValue, UValue)
CM_IMPLEMENT_CLASS(UFloatDefValue, UFloatValue)

UFloatValue::UFloatValue(float minimum, float maximum)
    : value(minimum)
    , minimum(minimum)
    , maximum(maximum)
{
    flags = kModeRange | kEnabled;
}

UFloatValue::UFloatValue(const UFloatValue& other)
    : UValue(other)
    , IFloatValue()
    , value(other.value)
    , minimum(other.minimum)
    , maximum(other.maximum)
    , decimals(other.decimals)
{
}

int32_t UFloatValue::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IFloatValue::iid) {
        // The reference taken here belongs to the caller, who has to release it.
        incRef();
        *obj = static_cast<IFloatValue*>(this);
        return kResultOk;
    }
    return UValue::queryInterface(iid, obj);
}

bool UFloatValue::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    float v = 0.f;
    // Infinity and NaN are refused before the stored value is touched.
    if (!stream || !stream->readFloat(v) || !std::isfinite(v))
        return false;
    setFloatValueNotify(v);
    return true;
}

bool UFloatValue::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeFloat(value))
        return false;
    return archive.getError() == 0;
}

bool UFloatValue::storeAttributes(FAttributes& list) const
{
    list.setFloat("Value", value);
    return true;
}

bool UFloatValue::loadAttributes(FAttributes& list)
{
    double v;
    if (list.getFloat("Value", v) && std::isfinite(v))
        setFloatValueNotify(float(v));
    // A missing or non-finite "Value" still counts as success and leaves the current number in
    // place.
    return true;
}

float UFloatValue::boundFloat(float v) const
{
    // The maximum is tested last, so it wins if the two limits are ever crossed: with minimum 5
    // and maximum 3, 4 becomes 5 and then 3. NaN fails both comparisons and passes through, which
    // is why the loaders and fromString filter it beforehand.
    if (v < getMinFloat())
        v = getMinFloat();
    if (v > getMaxFloat())
        v = getMaxFloat();
    return v;
}

void UFloatValue::setFloatValue(float v)
{
    v = boundFloat(v);
    if (v != value) {
        value = v;
        changed(kChanged);
    }
}

void UFloatValue::setFloatValueNotify(float v)
{
    setFloatValue(v);
    notifyTarget();
}

int32_t UFloatValue::getValue() const
{
    return truncateToInt32(value);
}

int32_t UFloatValue::getMin() const
{
    return truncateToInt32(minimum);
}

int32_t UFloatValue::getMax() const
{
    return truncateToInt32(maximum);
}

void UFloatValue::setMinFloat(float m)
{
    if (m == minimum)
        return;
    minimum = m;
    // The maximum has to move before the value does, because setFloatValue bounds against it. With
    // range 0 to 1, value 0.5 and a new minimum of 2, the maximum becomes 2 and the value follows
    // to 2; against the old maximum it would stop at 1.
    if (maximum < m)
        maximum = m;
    // setFloatValue announces the change itself, so the other branch announces only when the value
    // stays put.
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
    // An empty range has no positions, and the division below would be by zero.
    if (maximum == minimum)
        return 0.f;
    return (value - minimum) / (maximum - minimum);
}

void UFloatValue::setNormalized(float fraction)
{
    setFloatValue(minimum + (maximum - minimum) * fraction);
}

namespace {

float ufloatStep(int32_t decimals)
{
    // The default of 4 decimals falls through to a step of 1.
    if (decimals == 1)
        return 0.1f;
    if (decimals == 2 || decimals < 0)
        return 0.01f;
    return 1.f;
}

} // namespace

void UFloatValue::decrement()
{
    setFloatValueNotify(value - ufloatStep(decimals));
}

void UFloatValue::increment()
{
    setFloatValueNotify(value + ufloatStep(decimals));
}

void UFloatValue::setFrom(UValue* other)
{
    if (!other)
        return;
    // The float type is tried first to keep the fraction; the last branch passes on only an
    // integer.
    if (auto* f = cmCast<UFloatValue>(other)) {
        setFloatValueNotify(f->getFloatValue());
    } else if (auto* r = cmCast<URationalValue>(other)) {
        // Whole-number division, as the fraction's integer quotient.
        const int64_t quotient = int64_t(r->getNumerator()) / r->getDenominator();
        setFloatValueNotify(float(quotient));
    } else {
        setValueNotify(other->getValue());
    }
}

bool UFloatValue::resetToDefault()
{
    float def;
    if (!getFloatDefault(def))
        return false;
    // Already at the default: no edit is opened and the target is not told.
    if (value == def)
        return true;
    const bool bracket = hasEditBracket();
    if (bracket)
        beginEdit();
    // The default is bounded on its way in, so one outside the range ends at the nearer limit.
    setFloatValueNotify(def);
    if (bracket)
        endEdit();
    return true;
}

bool UFloatValue::getDefault(int32_t& v) const
{
    float def;
    if (!getFloatDefault(def))
        return false;
    v = truncateToInt32(def);
    return true;
}

void UFloatValue::toString(FTypes::String& text) const
{
    UFormatedValue::formatFloatText(text, value, decimals);
}

void UFloatValue::toStringFor(int32_t number, FTypes::String& text)
{
    const bool notifying = !(flags & kNotifyOff);
    if (notifying)
        enableNotify(false);
    // The number is stored for a moment so that toString can format it with the usual bounds and
    // decimals, then the old float is put back. Notices are off meanwhile, and are switched on
    // again only if they were on at entry.
    const float kept = value;
    setValue(number);
    toString(text);
    setFloatValue(kept);
    if (notifying)
        enableNotify(true);
}

void UFloatValue::toStringForNormalized(float position, FTypes::String& text)
{
    const bool notifying = !(flags & kNotifyOff);
    if (notifying)
        enableNotify(false);
    const float kept = value;
    // This call is virtual, so a value with a transform shows the text for its transformed
    // position.
    setNormalized(position);
    toString(text);
    setFloatValue(kept);
    if (notifying)
        enableNotify(true);
}

void UFloatValue::fromString(const char* text)
{
    std::string t = text ? text : "";
    // The operator is the last character, so "5-" subtracts 5 while "-5" sets minus 5. From 10,
    // "3*" gives 30, "2/" gives 5 and "2,5+" gives 12.5.
    const char op = t.empty() ? 0 : t.back();
    const size_t comma = t.find(',');
    if (comma != std::string::npos)
        t[comma] = '.';
    float n = 0.f;
    // Text without a leading number counts as 0, which is then bounded like any other result.
    if (sscanf(t.c_str(), "%f", &n) != 1)
        n = 0.f;
    // sscanf also accepts "nan" as a number; the current value takes its place.
    if (std::isnan(n))
        n = value;
    float result;
    switch (op) {
    case '*':
        result = value * n;
        break;
    case '+':
        result = value + n;
        break;
    case '-':
        result = value - n;
        break;
    case '/':
        // Dividing by zero leaves the value as it was.
        result = n == 0.f ? value : value / n;
        break;
    default:
        result = n;
        break;
    }
    // An infinite product or quotient is clamped by the range; NaN keeps the value.
    if (std::isnan(result))
        result = value;
    setFloatValueNotify(result);
}

void UFloatValue::setValueFloat(float v, bool notify)
{
    setFloatValue(v);
    if (notify)
        notifyTarget();
}

UFloatDefValue::UFloatDefValue(float minimum, float maximum, float defaultValue)
    : UFloatValue(minimum, maximum)
    , defaultValue(defaultValue)
{
}

bool UFloatDefValue::getFloatDefault(float& v) const
{
    v = defaultValue;
    return true;
}

bool UFloatDefValue::setFloatDefault(float v)
{
    defaultValue = v;
    return true;
}

UFloatTransformValue::UFloatTransformValue(IValueTransform* t)
    : UFloatDefValue(0.f, 1.f, 0.f)
{
    // The member starts as null, so there is no earlier transform to release here.
    setTransform(t);
}

UFloatTransformValue::UFloatTransformValue(const UFloatTransformValue& other)
    : UFloatDefValue(other)
    , IValueTransformTarget()
    , transform(other.transform)
{
    // Both copies share one transform, and each holds its own reference. The range came with the
    // base copy and needs no new setup.
    if (transform)
        transform->addRef();
}

UFloatTransformValue::~UFloatTransformValue()
{
    // Passing null drops the held reference and leaves the range alone.
    setTransform(nullptr);
}

int32_t UFloatTransformValue::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IValueTransformTarget::iid) {
        incRef();
        *obj = static_cast<IValueTransformTarget*>(this);
        return kResultOk;
    }
    return UFloatDefValue::queryInterface(iid, obj);
}

void UFloatTransformValue::setTransform(IValueTransform* t)
{
    // The new one is taken before the old one goes, so setting the same
    // transform again keeps it alive.
    if (t)
        t->addRef();
    if (transform)
        transform->release();
    transform = t;
    if (t) {
        // The minimum goes first, since setMinFloat raises the maximum where needed. For ends of
        // 20 and 20000 on a fresh 0 to 1 range, the first call makes minimum, maximum and value
        // 20, and the second opens the range up to 20000.
        setMinFloat(t->fromNormalized(0.f));
        setMaxFloat(t->fromNormalized(1.f));
    }
}

float UFloatTransformValue::getNormalized() const
{
    return transform ? transform->toNormalized(value) : UFloatValue::getNormalized();
}

void UFloatTransformValue::setNormalized(float fraction)
{
    // The transform's answer still passes through the bounds.
    if (transform)
        setFloatValue(transform->fromNormalized(fraction));
    else
        UFloatValue::setNormalized(fraction);
}
