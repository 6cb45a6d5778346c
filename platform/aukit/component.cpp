/*
 * Holds what units share with their host: the host's identity, a fixed table of parameter
 * listeners, arithmetic on version texts and the turning of exceptions into statuses. The identity
 * and the table are shared statics without locks, so the order of setting them up and using them
 * is the caller's duty. A parameter change from the host runs through setParameterThroughHost,
 * which asks the unit first and tells the listeners only once the unit has accepted the value.
 */
#include "platform/aukit/component.h"

#include "platform/aukit/musicdevice.h"

#include <cstdlib>

namespace platform::aukit {

Status statusOfCurrentException(ExceptionStatus other)
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (const KitError& e) {
        return e.status;
    } catch (...) {
        // The exception is still the current one inside this handler, which is what lets other()
        // rethrow and sort it once more.
        return other ? other() : kGenericFailure;
    }
}

void setInstanceStorage(ComponentInstance* instance, void* storage)
{
    if (instance)
        instance->storage = storage;
}

namespace {

HostIdentity& componentHostIdentity()
{
    // Built at the first use, so it is ready even for code that runs before main.
    static HostIdentity identity;
    return identity;
}

struct ComponentListenerSlot
{
    ParameterListener listener = nullptr;
    void* userData = nullptr;
};

ComponentListenerSlot componentListeners[kMaxParameterListeners];

// The numbers of a version text: digits runs separated by anything else.
std::vector<long> componentVersionParts(const std::string& text)
{
    std::vector<long> parts;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] >= '0' && text[i] <= '9') {
            long v = 0;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                // Further digits are dropped once v reaches 100000000, so v stays below 1000000000
                // and fits a 32-bit long.
                if (v < 100000000)
                    v = v * 10 + (text[i] - '0');
                ++i;
            }
            parts.push_back(v);
        } else if (text[i] == '.') {
            ++i;
        } else {
            break; // "6.4.1 beta" compares by its numbers
        }
    }
    return parts;
}

} // namespace

const HostIdentity& hostIdentity() { return componentHostIdentity(); }

void setHostIdentity(const HostIdentity& identity) { componentHostIdentity() = identity; }

int32_t hostBundleVersionNumber()
{
    const std::vector<long> parts = componentVersionParts(componentHostIdentity().version);
    // "6.4.1" gives 0x06040100; parts after the third are left out.
    int32_t packed = 0;
    for (size_t i = 0; i < 3 && i < parts.size(); ++i)
        packed |= int32_t(parts[i] & 0xFF) << (24 - 8 * i);
    return packed;
}

int compareVersionTexts(const std::string& a, const std::string& b)
{
    const std::vector<long> pa = componentVersionParts(a);
    const std::vector<long> pb = componentVersionParts(b);
    for (size_t i = 0; i < pa.size() || i < pb.size(); ++i) {
        const long x = i < pa.size() ? pa[i] : 0;
        const long y = i < pb.size() ? pb[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool addParameterListener(ParameterListener listener, void* userData)
{
    for (auto& slot : componentListeners)
        if (!slot.listener) {
            // A pair added twice takes two slots and is called twice; one removal clears both.
            slot.listener = listener;
            slot.userData = userData;
            return true;
        }
    return false;
}

void removeParameterListener(ParameterListener listener, void* userData)
{
    for (auto& slot : componentListeners)
        if (slot.listener == listener && slot.userData == userData)
            slot = ComponentListenerSlot {};
}

void notifyParameterListeners(const ParameterEvent& event)
{
    for (const auto& slot : componentListeners)
        if (slot.listener)
            slot.listener(slot.userData, event);
}

Status setParameterThroughHost(MusicDevice& unit, uint32_t id, uint32_t scope, uint32_t element, float value)
{
    Status s = unit.SetParameter(id, scope, element, value, 0);
    if (s != kNoErr)
        return s;
    ParameterEvent e;
    e.kind = kParameterEventValueChange;
    e.unit = &unit;
    e.id = id;
    e.scope = scope;
    e.element = element;
    e.value = value;
    notifyParameterListeners(e);
    return kNoErr;
}

} // namespace platform::aukit
