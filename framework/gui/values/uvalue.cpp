#include "framework/gui/values/uvalue.h"

#include "framework/gui/values/uplugtarget.h"

#include "framework/base/cmnumber.h"
#include "framework/base/cmvariant.h"
#include "framework/base/fstring.h"
#include "framework/core/fdependencies.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/core/fmessage.h"
#include "framework/core/ftypesstring.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "framework/core/utranslator.h"
#include "framework/xml/fattributes.h"

#include <cmath>
#include <cstring>

CM_IMPLEMENT_CLASS(UValue, CmObject)

namespace {

// The two-state texts, translated on first use.
const char* uvalueOnText()
{
    static const char* text = translateLiteral("On");
    return text;
}

const char* uvalueOffText()
{
    static const char* text = translateLiteral("Off");
    return text;
}

// Hands a "BeginEdit" or "EndEdit" message naming the value to its target at once.
void uvalueSendEditMessage(UValue* value, CmObject* target, const char* name)
{
    auto* message = new FMessage(name);
    message->setObject("Value", value, 0);
    target->receiveMessage(message);
    message->decRef();
}

int32_t gRememberedTaggedValue = 0;

} // namespace

UValue::UValue(const UValue& other)
    : CmObject(other)
    , IValue2()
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
    target = nullptr;
    if (gDependencies) {
        gDependencies->changed(this, kDestroyed);
        gDependencies->cancelDeferred(this);
        // Pairs left behind would reach whatever object is made at this
        // address next.
        gDependencies->removeDependent(this, nullptr);
    }
}

int32_t UValue::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IValue2::iid || iid == IValue::iid || iid == IParameter::iid) {
        incRef();
        *obj = static_cast<IValue2*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

bool UValue::addDependent(CmObject* dependent)
{
    flags &= ~uint32_t(kHoldBack);
    return CmObject::addDependent(dependent);
}

void UValue::changed(int32_t message)
{
    if (flags & (kNotifyOff | kHoldBack))
        return;
    if (flags & kImmediate)
        CmObject::changed(message);
    else
        CmObject::deferChanged(message);
}

bool UValue::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    int32_t v = 0;
    // A short stream is a failed load, not a value of 0.
    if (!stream || !stream->readInt32(v))
        return false;
    setValue(v);
    return true;
}

bool UValue::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(getValue()))
        return false;
    return archive.getError() == 0;
}

bool UValue::storeAttributes(FAttributes& list) const
{
    list.setIntAttribute("Value", getValue());
    list.setIntAttribute("Min", getMin());
    list.setIntAttribute("Max", getMax());
    return true;
}

bool UValue::loadAttributes(FAttributes& list)
{
    int32_t v;
    if (list.getInt("Min", v))
        setMin(v);
    if (list.getInt("Max", v))
        setMax(v);
    if (list.getInt("Value", v))
        setValue(v);
    return true;
}

void UValue::setTarget(CmObject* newTarget, int32_t newTag, bool owned)
{
    // Setting the owned target again keeps its one reference.
    if ((flags & kOwnsTarget) && target && target != newTarget)
        target->decRef();
    target = newTarget;
    tag = newTag;
    setFlag(kOwnsTarget, owned && newTarget);
}

void UValue::setFlag(uint32_t bit, bool state)
{
    if (state)
        flags |= bit;
    else
        flags &= ~bit;
}

void UValue::setValue(int32_t value)
{
    const uint32_t old = flags;
    setFlag(kOn, value != 0);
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
    return float(int64_t(getValue()) - minimum) / float(int64_t(maximum) - minimum);
}

void UValue::setNormalized(float fraction)
{
    const int32_t minimum = getMin();
    setValue(truncateToInt32(double(minimum) + double(int64_t(float(int64_t(getMax()) - minimum) * fraction))));
}

void UValue::setEnabled(bool state)
{
    const uint32_t old = flags;
    setFlag(kEnabled, state);
    if (flags != old)
        changed(kChanged);
}

void UValue::enableNotify(bool on)
{
    setFlag(kNotifyOff, !on);
}

void UValue::setImmediateNotify(bool immediate)
{
    setFlag(kImmediate, immediate);
}

void UValue::decrement()
{
    if (getValue() == getMin())
        return;
    setValueNotify(getValue() - 1);
}

void UValue::increment()
{
    if (getValue() == getMax())
        return;
    setValueNotify(getValue() + 1);
}

void UValue::setFrom(UValue* other)
{
    if (other)
        setValueNotify(other->getValue());
}

bool UValue::resetToDefault()
{
    int32_t def;
    if (!getDefault(def))
        return false;
    if (getValue() == def)
        return true;
    const bool bracket = hasEditBracket();
    if (bracket)
        beginEdit();
    setValueNotify(def);
    if (bracket)
        endEdit();
    return true;
}

void UValue::setValueNotify(int32_t value)
{
    setValue(value);
    notifyTarget();
}

void UValue::notifyTarget()
{
    if (target)
        target->update(this, kChanged);
}

void UValue::beginEdit()
{
    flags |= kEditing;
    if ((flags & kEditMessages) && target) {
        uvalueSendEditMessage(this, target, "BeginEdit");
        if (!hasEditBracket())
            return;
        if (!target || !target->isKindOf("UPlugTarget"))
            notifyTarget();
        return;
    }
    if (hasEditBracket())
        notifyTarget();
}

void UValue::endEdit()
{
    flags &= ~uint32_t(kEditing);
    bool plugTarget = false;
    if ((flags & kEditMessages) && target) {
        plugTarget = target->isKindOf("UPlugTarget");
        uvalueSendEditMessage(this, target, "EndEdit");
    }
    if (flags & kAlwaysEndEdit) {
        notifyTarget();
        return;
    }
    const int32_t mode = getMode();
    if (hasEditBracket() && !plugTarget && (mode == kModeRange || mode == 4))
        notifyTarget();
}

void UValue::toString(FTypes::String& text) const
{
    text.assign(getValue() ? uvalueOnText() : uvalueOffText());
}

void UValue::toStringFor(int32_t number, FTypes::String& text)
{
    const bool notifying = !(flags & kNotifyOff);
    if (notifying)
        enableNotify(false);
    const int32_t kept = getValue();
    setValue(number);
    toString(text);
    setValue(kept);
    if (notifying)
        enableNotify(true);
}

void UValue::toStringForNormalized(float position, FTypes::String& text)
{
    const bool notifying = !(flags & kNotifyOff);
    if (notifying)
        enableNotify(false);
    // The number itself is kept: going back through a position can round.
    const int32_t kept = getValue();
    setNormalized(position);
    toString(text);
    setValue(kept);
    if (notifying)
        enableNotify(true);
}

void UValue::getText(FTypes::String& text) const
{
    toString(text);
}

void UValue::fromString(const char* text)
{
    setValueNotify(text && strcmp(text, uvalueOnText()) == 0 ? 1 : 0);
}

void UValue::setMode(int32_t mode)
{
    flags = (flags & ~uint32_t(kModeMask)) | (uint32_t(mode) & kModeMask);
}

void UValue::toText(char text128[128]) const
{
    FTypes::String text;
    toString(text);
    strncpy(text128, text.text(), 127);
    text128[127] = 0;
}

int32_t UValue::setPlugTarget(FUnknown* controller, int32_t plugTag)
{
    UPlugTarget* plugTarget = nullptr;
    if (controller) {
        void* face = nullptr;
        if (controller->queryInterface(IPlugController::iid, &face) == kResultOk && face) {
            // The plug target holds no reference on the controller.
            auto* plugController = static_cast<IPlugController*>(face);
            plugController->release();
            plugTarget = new UPlugTarget(plugController);
        } else {
            return kResultFalse;
        }
        void* editFace = nullptr;
        if (controller->queryInterface(IValueEditHandler::iid, &editFace) == kResultOk && editFace) {
            flags |= kEditMessages;
            static_cast<IValueEditHandler*>(editFace)->release();
        }
    }
    setTarget(plugTarget, plugTag, true);
    return kResultOk;
}

void UValue::setValueFloat(float value, bool notify)
{
    setValueNotify(truncateToInt32(value), notify);
}

void UValue::setMinFloat(float minimum)
{
    setMin(truncateToInt32(minimum));
}

void UValue::setMaxFloat(float maximum)
{
    setMax(truncateToInt32(maximum));
}

void UValue::edit(bool begin)
{
    if (begin)
        beginEdit();
    else
        endEdit();
}

void UValue::toCString(char* buffer, int32_t* size) const
{
    FTypes::String text;
    toString(text);
    const auto length = int32_t(strlen(text.text()));
    if (buffer && size) {
        if (*size <= 0)
            return;
        const int32_t n = length < *size - 1 ? length : *size - 1;
        memcpy(buffer, text.text(), size_t(n));
        buffer[n] = 0;
        buffer[*size - 1] = 0;
    } else if (buffer) {
        memcpy(buffer, text.text(), size_t(length) + 1);
    } else if (size) {
        *size = length + 1;
    }
}

void UValue::fromStringSilently(const char* text, bool tellTarget)
{
    if (!text)
        return;
    if (tellTarget) {
        fromString(text);
        return;
    }
    CmObject* kept = target;
    target = nullptr;
    fromString(text);
    target = kept;
}

void UValue::setNormalizedNotify(float position, bool notify)
{
    setNormalized(position);
    if (notify)
        notifyTarget();
}

void UValue::setValueNotify(int32_t value, bool notify)
{
    setValue(value);
    if (notify)
        notifyTarget();
}

bool UValue::setDefaultFloat(float value)
{
    return setDefault(truncateToInt32(double(value) + 0.5));
}

bool UValue::getDefaultFloat(float& value) const
{
    int32_t def;
    if (!getDefault(def))
        return false;
    value = float(def);
    return true;
}

bool UValue::hasOption(int32_t kind) const
{
    switch (kind) {
    case 1:
        return hasEditBracket();
    case 2:
        return flags & kOption2;
    case 4:
        return flags & kOption4;
    case 8:
        return flags & kOption8;
    default:
        return false;
    }
}

void UValue::setOption(int32_t kind, bool state)
{
    if (kind == 1)
        setEditBracket(state);
    else if (kind == 2)
        setFlag(kOption2, state);
}

bool UValue::getDefaultNormalized(float& position) const
{
    float def;
    if (!getDefaultFloat(def))
        return false;
    const float minimum = getMinFloat();
    const float maximum = getMaxFloat();
    if (maximum == minimum)
        return false;
    position = (def - minimum) / (maximum - minimum);
    return true;
}

void applyToValue(const CmVariant& variant, UValue* uvalue)
{
    if (!uvalue)
        return;
    switch (variant.getKind()) {
    case CmVariant::kDouble:
        if (auto* f = cmCast<UFloatValue>(uvalue))
            f->setFloatValue(float(variant.toDouble()));
        else
            uvalue->setValue(truncateToInt32(variant.toDouble()));
        break;
    case CmVariant::kText:
        uvalue->fromString(variant.getText() ? variant.getText() : "");
        break;
    case CmVariant::kInteger:
        uvalue->setValue(int32_t(uint32_t(uint64_t(variant.toInt64()))));
        break;
    default: {
        FString text;
        if (!variant.toString(text))
            text.assign("");
        uvalue->fromString(text.text());
        break;
    }
    }
}

void rememberTaggedValue(UValue* value, bool store)
{
    if (!value || value->getTag() != 123)
        return;
    if (store)
        gRememberedTaggedValue = value->getValue();
    else
        value->setValue(gRememberedTaggedValue);
}
