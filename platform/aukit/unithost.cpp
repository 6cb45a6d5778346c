/*
 * Turns each host operation into a ComponentCall with a selector and hands it to the unit's single
 * entry function. Opening passes the instance, and its storage then marks the unit as open and
 * goes along with later calls. The property helpers share one set of call fields, and the typed
 * setters go through setProperty. Apart from open and close, nothing here checks that the unit is
 * open.
 */
#include "platform/aukit/unithost.h"

namespace platform::aukit {

UnitHost::UnitHost(ComponentEntry entry, const ComponentDescription& description)
    : entry(entry)
{
    instance.description = description;
}

UnitHost::~UnitHost()
{
    // Does nothing when the unit is already closed, so an earlier close by the owner is harmless.
    close();
}

Status UnitHost::open()
{
    if (isOpen())
        return kNoErr;
    ComponentCall c;
    c.selector = kSelectOpen;
    c.instance = &instance;
    // There is no storage to pass yet; success shows in instance.storage, which isOpen reads.
    return entry(&c, nullptr);
}

Status UnitHost::close()
{
    if (!isOpen())
        return kNoErr;
    ComponentCall c;
    c.selector = kSelectClose;
    c.instance = &instance;
    Status s = entry(&c, instance.storage);
    // Cleared whatever the status, so a failed close is not tried again on the same storage.
    instance.storage = nullptr;
    return s;
}

Status UnitHost::call(ComponentCall& c) { return entry(&c, instance.storage); }

Status UnitHost::initialize()
{
    ComponentCall c;
    c.selector = kSelectInitialize;
    return call(c);
}

Status UnitHost::uninitialize()
{
    ComponentCall c;
    c.selector = kSelectUninitialize;
    return call(c);
}

Status UnitHost::setSampleRate(double rate) { return setProperty(kPropertySampleRate, kScopeGlobal, 0, &rate, sizeof rate); }

Status UnitHost::setMaxFrames(uint32_t frames)
{
    return setProperty(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, &frames, sizeof frames);
}

Status UnitHost::setHostCallbacks(const HostCallbacks& callbacks)
{
    return setProperty(kPropertyHostCallbacks, kScopeGlobal, 0, &callbacks, sizeof callbacks);
}

Status UnitHost::getPropertyInfo(uint32_t id, uint32_t scope, uint32_t element, uint32_t& size, bool& writable)
{
    ComponentCall c;
    c.selector = kSelectGetPropertyInfo;
    c.id = id;
    c.scope = scope;
    c.element = element;
    c.size = &size;
    c.writable = &writable;
    return call(c);
}

Status UnitHost::getProperty(uint32_t id, uint32_t scope, uint32_t element, void* data, uint32_t& size)
{
    ComponentCall c;
    c.selector = kSelectGetProperty;
    c.id = id;
    c.scope = scope;
    c.element = element;
    c.data = data;
    c.size = &size;
    return call(c);
}

Status UnitHost::setProperty(uint32_t id, uint32_t scope, uint32_t element, const void* data, uint32_t size)
{
    ComponentCall c;
    c.selector = kSelectSetProperty;
    c.id = id;
    c.scope = scope;
    c.element = element;
    // The call has one data pointer for reading and writing, so const has to be cast away here.
    c.data = const_cast<void*>(data);
    // Points at this function's own parameter, so it is valid only during the call.
    c.size = &size;
    return call(c);
}

} // namespace platform::aukit
