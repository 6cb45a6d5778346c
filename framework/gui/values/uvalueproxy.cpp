/*
 * Hands reads and edits on to an inner value and turns that value's notices into notices of the
 * proxy. An edit goes down through a forwarding setter; the answer comes back as a message to
 * update, which tells the proxy's dependents. Rebinding runs through the virtual setProxiedValue,
 * which the alias and the guard replace with their own rules for references, target and
 * announcement, and which the selector calls when its index value changes. The main thread id and
 * the per-thread mark of a dying value are shared by the proxies.
 */
#include "framework/gui/values/uvalueproxy.h"

#include "framework/core/ftypesstring.h"
#include "framework/gui/values/uintvalue.h"

#include <atomic>
#include <thread>

CM_IMPLEMENT_CLASS(UValueProxy, UValue)
CM_IMPLEMENT_CLASS(UAliasValue, UValueProxy)

namespace {

// The thread that loaded the module, until the controller names its own: in
// a plug-in the loading thread need not be the host's UI thread.
std::atomic<std::thread::id> gValueProxyMainThread { std::this_thread::get_id() };

bool uvalueProxyOnMainThread()
{
    return std::this_thread::get_id() == gValueProxyMainThread.load(std::memory_order_acquire);
}

// Set while a proxy lets go of an inner value that is being destroyed: that
// value's reference is not given back, it goes with the value.
thread_local const UValue* gValueProxyDying = nullptr;

void uvalueProxyRelease(UValue* value)
{
    // Giving back a reference to the marked value would count down an object already in its
    // destruction; other values are released as usual.
    if (value != gValueProxyDying)
        value->decRef();
}

// Runs the proxy's own unbinding for an inner value in its destruction.
template <class F>
void uvalueProxyForgetDying(const UValue* dying, F unbind)
{
    // The earlier mark is put back rather than cleared: unbinding tells dependents and may lead to
    // another value's destruction on this thread, and the first value must still be marked when
    // that nested call returns.
    const UValue* outer = gValueProxyDying;
    gValueProxyDying = dying;
    unbind();
    gValueProxyDying = outer;
}

} // namespace

UValueProxy::UValueProxy(UValue* value)
{
    // Holds until the first binding, which replaces it with the inner value's tag. An alias keeps
    // it, as its binding leaves the tag alone.
    tag = -1;
    // In a constructor this call reaches UValueProxy's own version, even while a derived object is
    // being built. The alias and the guard therefore construct this base empty and bind in their
    // own bodies.
    if (value)
        setProxiedValue(value);
}

UValueProxy::UValueProxy(const UValueProxy& other)
    : UValue()
{
    if (other.inner)
        setProxiedValue(other.inner);
}

UValueProxy::~UValueProxy()
{
    // Runs UValueProxy's version for derived objects too. An alias or a guard has already emptied
    // itself by then, so this returns at once; a selector's current choice is let go here.
    setProxiedValue(nullptr);
}

int32_t UValueProxy::queryInterface(const FUID& iid, void** obj)
{
    // Answered before the inner value is asked, so that the caller holds the proxy and stays bound
    // when the inner value is swapped.
    if (iid == IValue2::iid || iid == IValue::iid || iid == IParameter::iid)
        return UValue::queryInterface(iid, obj);
    if (CmObject::queryInterface(iid, obj) == kResultOk)
        return kResultOk;
    if (inner)
        return inner->queryInterface(iid, obj);
    *obj = nullptr;
    return kNoInterface;
}

void UValueProxy::setMainThread(std::thread::id thread)
{
    gValueProxyMainThread.store(thread, std::memory_order_release);
}

std::thread::id UValueProxy::getMainThread()
{
    return gValueProxyMainThread.load(std::memory_order_acquire);
}

void UValueProxy::announceRebinding()
{
    if (uvalueProxyOnMainThread())
        CmObject::changed(kChanged);
    else
        changed(kChanged);
}

void UValueProxy::setProxiedValue(UValue* value)
{
    if (value == inner) {
        if (!value)
            return;
        // Compared before setTarget overwrites both. Setting the same value again is silent when
        // nothing moved; if the inner value's tag went from 3 to 7 unnoticed, the proxy takes 7
        // and announces it.
        const bool matched = target == inner->getTarget() && tag == inner->getTag();
        UValue::setTarget(inner->getTarget(), inner->getTag(), false);
        if (matched)
            return;
    } else {
        UValue* old = inner;
        if (old) {
            old->removeDependent(this);
            // Binding to null thus leaves the proxy with no target and tag 0.
            UValue::setTarget(nullptr, 0, false);
        }
        inner = value;
        if (value) {
            // The new value is retained before the old one is released below: the old one may hold
            // the last other reference to it, as a proxy around it can.
            value->incRef();
            value->addDependent(this);
            UValue::setTarget(value->getTarget(), value->getTag(), false);
        }
        if (old)
            uvalueProxyRelease(old);
    }
    announceRebinding();
}

void UValueProxy::setSharedTarget(CmObject* newTarget, int32_t newTag)
{
    UValue::setTarget(newTarget, newTag, false);
    if (inner)
        inner->setTarget(newTarget, newTag, false);
    CmObject::changed(kChanged);
}

UValue* UValueProxy::getInnermostValue() const
{
    if (!inner)
        return nullptr;
    // A proxy around an empty proxy answers null, not the empty proxy. The chain must not lead
    // back to this object, or the recursion never ends.
    if (auto* p = cmCast<UValueProxy>(inner))
        return p->getInnermostValue();
    return inner;
}

void UValueProxy::update(CmObject* sender, int32_t message)
{
    if (!sender || sender != inner)
        return;
    if (message == kDestroyed) {
        // The call is virtual, so a guard unbinds by its own rules. For the others the mark keeps
        // uvalueProxyRelease from touching the count of the dying value.
        uvalueProxyForgetDying(inner, [this] { setProxiedValue(nullptr); });
        return;
    }
    // Refreshed before the message goes on, so a dependent that reads the target or tag while
    // handling it sees the new ones.
    if (target != inner->getTarget() || tag != inner->getTag())
        UValue::setTarget(inner->getTarget(), inner->getTag(), false);
    CmObject::changed(message);
}

void UValueProxy::setValue(int32_t v)
{
    // No notice is sent from here; the inner value's own change message comes back through update.
    // The plain setters below rely on the same path.
    if (inner)
        inner->setValue(v);
}

int32_t UValueProxy::getValue() const
{
    return inner ? inner->getValue() : UValue::getValue();
}

int32_t UValueProxy::getMin() const
{
    return inner ? inner->getMin() : UValue::getMin();
}

void UValueProxy::setMin(int32_t m)
{
    if (inner)
        inner->setMin(m);
}

int32_t UValueProxy::getMax() const
{
    return inner ? inner->getMax() : UValue::getMax();
}

void UValueProxy::setMax(int32_t m)
{
    if (inner)
        inner->setMax(m);
}

int32_t UValueProxy::bound(int32_t v) const
{
    // An empty proxy has no range and gives 0 for any input: bound(5) is 0, not 5.
    return inner ? inner->bound(v) : 0;
}

float UValueProxy::getNormalized() const
{
    return inner ? inner->getNormalized() : 0.f;
}

void UValueProxy::setNormalized(float f)
{
    if (inner)
        inner->setNormalized(f);
}

void UValueProxy::setEnabled(bool state)
{
    if (inner)
        inner->setEnabled(state);
}

bool UValueProxy::isEnabled() const
{
    return inner && inner->isEnabled();
}

void UValueProxy::enableNotify(bool on)
{
    if (inner)
        inner->enableNotify(on);
    UValue::enableNotify(on);
}

void UValueProxy::setImmediateNotify(bool immediate)
{
    if (inner)
        inner->setImmediateNotify(immediate);
    UValue::setImmediateNotify(immediate);
}

void UValueProxy::decrement()
{
    if (inner)
        inner->decrement();
}

void UValueProxy::increment()
{
    if (inner)
        inner->increment();
}

void UValueProxy::setFrom(UValue* other)
{
    if (inner)
        inner->setFrom(other);
}

bool UValueProxy::resetToDefault()
{
    return inner && inner->resetToDefault();
}

bool UValueProxy::getDefault(int32_t& v) const
{
    return inner && inner->getDefault(v);
}

bool UValueProxy::setDefault(int32_t v)
{
    return inner && inner->setDefault(v);
}

void UValueProxy::setValueNotify(int32_t v)
{
    if (!inner)
        return;
    inner->setValueNotify(v);
    // Checked on the inner value, so the proxy's own target is left alone here whenever the inner
    // value has one.
    if (!inner->getTarget() && target)
        target->update(this, kChanged);
}

void UValueProxy::notifyTarget()
{
    if (inner)
        inner->notifyTarget();
}

void UValueProxy::beginEdit()
{
    if (inner)
        inner->beginEdit();
}

void UValueProxy::endEdit()
{
    if (inner)
        inner->endEdit();
}

void UValueProxy::setEditBracket(bool state)
{
    if (inner)
        inner->setEditBracket(state);
}

bool UValueProxy::hasEditBracket() const
{
    return inner && inner->hasEditBracket();
}

void UValueProxy::setStepped(bool state)
{
    if (inner)
        inner->setStepped(state);
}

bool UValueProxy::isStepped() const
{
    // Unlike the other yes-or-no queries here, this answers true when empty.
    return inner ? inner->isStepped() : true;
}

bool UValueProxy::isEditing() const
{
    return inner && inner->isEditing();
}

void UValueProxy::setEditing(bool state)
{
    if (inner)
        inner->setEditing(state);
}

void UValueProxy::toString(FTypes::String& text) const
{
    if (inner)
        inner->toString(text);
}

void UValueProxy::getText(FTypes::String& text) const
{
    if (inner)
        inner->getText(text);
}

void UValueProxy::fromString(const char* text)
{
    if (inner)
        inner->fromString(text);
}

void UValueProxy::setMode(int32_t mode)
{
    if (inner)
        inner->setMode(mode);
}

int32_t UValueProxy::getMode() const
{
    return inner ? inner->getMode() : 0;
}

void UValueProxy::setValueFloat(float v, bool notify)
{
    if (inner)
        inner->setValueFloat(v, notify);
}

float UValueProxy::getValueFloat() const
{
    return inner ? inner->getValueFloat() : 0.f;
}

float UValueProxy::getMinFloat() const
{
    return inner ? inner->getMinFloat() : 0.f;
}

float UValueProxy::getMaxFloat() const
{
    return inner ? inner->getMaxFloat() : 0.f;
}

void UValueProxy::setMinFloat(float m)
{
    if (inner)
        inner->setMinFloat(m);
}

void UValueProxy::setMaxFloat(float m)
{
    if (inner)
        inner->setMaxFloat(m);
}

int32_t UValueProxy::getValueType() const
{
    return inner ? inner->getValueType() : 0;
}

void UValueProxy::setNormalizedNotify(float position, bool notify)
{
    if (inner)
        inner->setNormalized(position);
    if (notify)
        notifyTarget();
}

void UValueProxy::setTag(int32_t t)
{
    tag = t;
    if (inner)
        inner->setTag(t);
}

UAliasValue::UAliasValue(UValue* value)
{
    if (value)
        setProxiedValue(value);
}

// Built on an empty base, not a copied one, so that binding follows the alias's rules and the
// other alias's target and tag are not carried over.
UAliasValue::UAliasValue(const UAliasValue& other)
    : UValueProxy()
{
    tag = 0;
    if (other.inner)
        setProxiedValue(other.inner);
}

UAliasValue::~UAliasValue()
{
    setProxiedValue(nullptr);
}

// Unlike the base version this leaves target and tag untouched, so they outlast every swap. The
// notice goes through UValue::changed on every thread, without the thread check of
// announceRebinding.
void UAliasValue::setProxiedValue(UValue* value)
{
    if (value == inner)
        return;
    UValue* old = inner;
    if (old)
        old->removeDependent(this);
    inner = value;
    if (value) {
        value->incRef();
        value->addDependent(this);
    }
    if (old)
        uvalueProxyRelease(old);
    UValue::changed(kChanged);
}

void UAliasValue::setSharedTarget(CmObject* newTarget, int32_t newTag)
{
    if (inner)
        inner->setTarget(newTarget, newTag, false);
}

void UAliasValue::update(CmObject* sender, int32_t message)
{
    if (!sender || sender != inner)
        return;
    if (message == kDestroyed) {
        uvalueProxyForgetDying(inner, [this] { setProxiedValue(nullptr); });
        return;
    }
    CmObject::changed(message);
}

UValueSelector::UValueSelector()
    : indexValue(new UIntValue(0, 1))
    , choices(10)
{
    choices.ownership = CmContainer::kRetains;
    indexValue->addDependent(this);
}

UValueSelector::UValueSelector(const UValueSelector& other)
    : UValueProxy(other)
    , indexValue(other.indexValue)
    , choices(10)
{
    indexValue->incRef();
    // Set before the loop, so that each added choice is retained for the copy.
    choices.ownership = CmContainer::kRetains;
    for (int32_t i = 0; i < other.choices.getCount(); ++i)
        choices.add(other.choices.at(i));
}

UValueSelector::~UValueSelector()
{
    // A copy is no dependent; removing it does nothing.
    indexValue->removeDependent(this);
    indexValue->decRef();
    // The presented choice outlives this, since the proxy holds a reference of its own on it until
    // the base destructor runs.
    choices.removeAll();
}

void UValueSelector::addChoice(UValue* value)
{
    if (!value)
        return;
    choices.add(value);
    // The maximum follows the count: a third choice makes it 2. A copy shares the index value, so
    // adding to either one moves the maximum for both.
    indexValue->setMax(choices.getCount() - 1);
}

void UValueSelector::update(CmObject* sender, int32_t message)
{
    if (sender && sender == indexValue) {
        if (message == kDestroyed)
            return;
        const int32_t i = indexValue->getValue();
        // With three choices, index 2 presents the last one, while 3 or -1 empties the proxy.
        // Picking the choice already presented is silent unless its target or tag moved.
        setProxiedValue(i >= 0 && i < choices.getCount() ? static_cast<UValue*>(choices.at(i)) : nullptr);
        return;
    }
    UValueProxy::update(sender, message);
}

UValueGuard::UValueGuard(UValue* value)
{
    if (value)
        setProxiedValue(value);
}

UValueGuard::UValueGuard(const UValueGuard& other)
    : UValueProxy()
{
    tag = 0;
    if (other.inner)
        setProxiedValue(other.inner);
}

UValueGuard::~UValueGuard()
{
    // Must happen before the base destructor, whose version of setProxiedValue would give back a
    // reference the guard never took.
    setProxiedValue(nullptr);
}

// Takes and gives back no reference, so the order of release does not matter here. Unlike the base
// version it does not call announceRebinding.
void UValueGuard::setProxiedValue(UValue* value)
{
    if (value == inner)
        return;
    if (inner) {
        inner->removeDependent(this);
        UValue::setTarget(nullptr, 0, false);
    }
    inner = value;
    if (value) {
        value->addDependent(this);
        UValue::setTarget(value->getTarget(), value->getTag(), false);
    }
}
