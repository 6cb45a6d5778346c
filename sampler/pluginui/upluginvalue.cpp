/*
 * Makes one parameter of a component usable as a toolkit value. Reads and edits are forwarded to
 * the component, through its extended interface where it has one and otherwise through the plain
 * one or the toolkit's base class. Changes come back through update or valueChanged, depending on
 * how the constructor registered, and both end in changed(). Without a component value, reads
 * answer 0 or an empty text and edits do not go out.
 */
#include "sampler/pluginui/upluginvalue.h"

#include "sampler/pluginui/uplugincontroller.h"
#include "sampler/pluginui/uplugincontrollershared.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

CM_IMPLEMENT_CLASS_ABSTRACT(UPluginValue, UValue)

UPluginValue::UPluginValue(IParameter* value, const char* name)
    : name(name ? name : "")
    , value(value)
{
    setImmediateNotify(true);
    // A component value has a range of its own, not two states.
    setMode(kModeRange);
    if (!value)
        return;
    value->addRef();
    // The reference from the query is given back at once. The extended pointer stays good because
    // it is the same object, held by the reference taken above.
    if (IValue* second = plugincontroller::pluginAsk<IValue>(value)) {
        extended = second;
        second->release();
    }
    // One of two ways to hear of changes, never both: the value's own link if it has one, else the
    // shared dependency registry. The destructor makes the same choice to undo it.
    if (IPlugValueLink* link = plugincontroller::pluginAsk<IPlugValueLink>(value)) {
        link->addController(static_cast<IPlugController*>(this));
        link->release();
        linked = true;
    } else {
        getPlugDependencies()->addDependent(value, static_cast<IDependent*>(this));
    }
}

UPluginValue::~UPluginValue()
{
    if (value) {
        if (IPlugValueLink* link = plugincontroller::pluginAsk<IPlugValueLink>(value)) {
            link->removeController(static_cast<IPlugController*>(this));
            link->release();
        } else if (FPlugDependencies* registry = findPlugDependencies()) {
            // The pointer must be cast to the same base as at registration, since each base of
            // this object can have its own address. The registry may be gone by now, hence the
            // test.
            registry->removeDependent(value, static_cast<IDependent*>(this));
        }
        value->release();
    }
}

int32_t UPluginValue::queryInterface(const FUID& iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // The class reaches FUnknown through more than one base, so the IDependent one is picked for
    // it, and repeated queries give the same pointer.
    if (iid == FUnknown::iid || iid == IDependent::iid) {
        addRef();
        *obj = static_cast<IDependent*>(this);
        return kResultOk;
    }
    if (iid == IPlugController::iid) {
        addRef();
        *obj = static_cast<IPlugController*>(this);
        return kResultOk;
    }
    return UValue::queryInterface(iid, obj);
}

void UPluginValue::update(FUnknown*, int32_t message)
{
    changed(message);
}

int32_t UPluginValue::getValue(const char* text, IValue** out)
{
    if (!out)
        return kInvalidArgument;
    // Answers only to its own name, and only with an extended value. The pointer goes out without
    // a reference added here.
    if (text && value && name.compare(text, 0) == 0 && extended) {
        *out = extended;
        return kResultOk;
    }
    *out = nullptr;
    return kResultFalse;
}

int32_t UPluginValue::valueChanged(IValue*, int32_t)
{
    changed(kChanged);
    return kResultOk;
}

int32_t UPluginValue::getValue() const
{
    return value ? value->getValue() : 0;
}

void UPluginValue::setValue(int32_t v)
{
    if (!value)
        return;
    // With a range of 0 to 127, a request for 200 becomes 127, and nothing is sent if the
    // component already stands at 127.
    const int32_t bounded = std::min(std::max(v, value->getMin()), value->getMax());
    if (bounded == value->getValue())
        return;
    if (extended)
        extended->setValueNotify(bounded, false);
    else
        value->setValueNotify(bounded);
}

void UPluginValue::setValueNotify(int32_t v)
{
    if (!value)
        return;
    if (extended)
        extended->setValueNotify(v, true);
    else
        value->setValueNotify(v);
}

int32_t UPluginValue::getMin() const
{
    return value ? value->getMin() : 0;
}

int32_t UPluginValue::getMax() const
{
    return value ? value->getMax() : 0;
}

void UPluginValue::setMin(int32_t v)
{
    // The plain interface is given no range change, so without an extended value the call has no
    // effect.
    if (extended)
        extended->setMin(v);
}

void UPluginValue::setMax(int32_t v)
{
    if (extended)
        extended->setMax(v);
}

float UPluginValue::getNormalized() const
{
    return extended ? extended->getNormalized() : UValue::getNormalized();
}

void UPluginValue::setNormalized(float x)
{
    if (extended)
        extended->setNormalizedNotify(x, false);
    else
        UValue::setNormalized(x);
}

void UPluginValue::enableNotify(bool state)
{
    UValue::enableNotify(state);
    if (extended)
        extended->enableNotify(state);
    // The flag is a separate interface that a value may have with or without the extended one; a
    // null value simply yields no interface.
    if (IPlugValueFlags* valueFlags = plugincontroller::pluginAsk<IPlugValueFlags>(value)) {
        valueFlags->setValueFlag(IPlugValueFlags::kNotifyFlag, state);
        valueFlags->release();
    }
}

void UPluginValue::beginEdit()
{
    if (extended)
        extended->edit(true);
    UValue::beginEdit();
}

void UPluginValue::endEdit()
{
    if (extended)
        extended->edit(false);
    UValue::endEdit();
}

bool UPluginValue::isEditing() const
{
    return extended ? extended->isEditing() : UValue::isEditing();
}

void UPluginValue::setEditing(bool state)
{
    if (extended)
        extended->edit(state);
    UValue::setEditing(state);
}

void UPluginValue::toString(FTypes::String& text) const
{
    if (!value) {
        text = "";
        return;
    }
    if (extended) {
        int32_t size = 0;
        // The call without a buffer only asks for the size. An answer of 0 is raised to 1 below,
        // so there is room for the terminator.
        extended->toCString(nullptr, &size);
        // A component's text of any size, within reason.
        size = std::clamp(size, 1, 1 << 20);
        std::unique_ptr<char[]> buffer(new char[size_t(size)]());
        extended->toCString(buffer.get(), &size);
        buffer[size_t(size) - 1] = 0;
        text = buffer.get();
        return;
    }
    char buffer[512] = {};
    value->toText(buffer);
    buffer[sizeof buffer - 1] = 0;
    text = buffer;
}

void UPluginValue::fromString(const char* text)
{
    if (value)
        value->fromString(text);
}
