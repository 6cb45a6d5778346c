#pragma once
#include "platform/aukit/kittypes.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

// The component entry: the open call makes the object and stores it with the
// host's instance, the close call deletes it, every other call goes to the
// object's dispatcher. A failure inside any call becomes a status for the
// host. Main thread, except the render and MIDI selectors.
namespace platform::aukit {

// Called inside a catch handler for an exception the kit does not know: it
// rethrows, catches the types its layer knows and answers their status.
using ExceptionStatus = Status (*)();

// The status of the exception being handled: std::bad_alloc kOutOfMemory, a
// KitError its status, another through `other`, else kGenericFailure.
Status statusOfCurrentException(ExceptionStatus other);

void setInstanceStorage(ComponentInstance* instance, void* storage);

template <class Object, class Base>
Status dispatchEntry(ComponentCall* call, void* storage, ExceptionStatus other)
{
    if (!call)
        return kInvalidPropertyValue;
    try {
        if (call->selector == kSelectOpen) {
            if (!call->instance)
                return kInvalidPropertyValue;
            // A construction that throws releases what it built.
            std::unique_ptr<Object> object(new Object(call->instance));
            object->PostConstructor();
            setInstanceStorage(call->instance, static_cast<Base*>(object.release()));
            return kNoErr;
        }
        Base* object = static_cast<Base*>(storage);
        if (!object)
            return kInvalidPropertyValue;
        if (call->selector == kSelectClose) {
            delete object;
            if (call->instance)
                setInstanceStorage(call->instance, nullptr);
            return kNoErr;
        }
        return object->dispatch(*call);
    } catch (...) {
        return statusOfCurrentException(other);
    }
}

// What the host application says of itself. Set by the host before it opens
// a unit; read on any thread afterwards.
struct HostIdentity
{
    std::string bundleIdentifier;
    std::string version; // "6.4.1"
    std::string vendor;
    std::vector<std::string> canDo;
};

const HostIdentity& hostIdentity();
void setHostIdentity(const HostIdentity& identity);
// The version text packed as (major << 24) | (minor << 16) | (bug << 8); 0
// when there is none.
int32_t hostBundleVersionNumber();

// Orders two version texts by their numbers, part by part ("10.0" is newer
// than "6.4.1"; missing parts count as 0): below 0, 0 or above 0.
int compareVersionTexts(const std::string& a, const std::string& b);

// Parameter events of units, for the host's listeners. Listeners are added
// and removed on the main thread while no unit sends events.
constexpr uint32_t kParameterEventValueChange = 0;
constexpr uint32_t kParameterEventBeginGesture = 1;
constexpr uint32_t kParameterEventEndGesture = 2;

class MusicDevice;

struct ParameterEvent
{
    uint32_t kind = kParameterEventValueChange;
    MusicDevice* unit = nullptr;
    uint32_t id = 0;
    uint32_t scope = kScopeGlobal;
    uint32_t element = 0;
    float value = 0;
};

using ParameterListener = void (*)(void* userData, const ParameterEvent& event);

constexpr int kMaxParameterListeners = 16;
// False when the table is full.
bool addParameterListener(ParameterListener listener, void* userData);
void removeParameterListener(ParameterListener listener, void* userData);
void notifyParameterListeners(const ParameterEvent& event);
// Sets a parameter as the host's listener interface does: into the unit
// through its own SetParameter, then a value-change event to the listeners.
Status setParameterThroughHost(MusicDevice& unit, uint32_t id, uint32_t scope, uint32_t element, float value);

} // namespace platform::aukit
