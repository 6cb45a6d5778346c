/*
 * Keeps pointers to the live instruments in the order they were added, without owning them, and
 * passes the host's idle call to the oldest one.
 */
#include "sampler/pluginui/vstpluginapplication.h"

#include "framework/files/fnativefilesystem.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/views/uchildwindow.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/pluginui/vstplugineditor.h"

#include <algorithm>

VSTPluginApplication::VSTPluginApplication(const char* name)
    : UPluginApplication(name)
{
    instances.reserve(10);
}

VSTPluginApplication::~VSTPluginApplication() = default;

void VSTPluginApplication::addInstance(VstSampler* instrument)
{
    // Capacity grows by ten at a time, so most additions need no reallocation.
    if (instances.size() == instances.capacity())
        instances.reserve(instances.size() + 10);
    instances.push_back(instrument);
}

void VSTPluginApplication::removeInstance(VstSampler* instrument)
{
    // An instrument that is not in the list is ignored; the others keep their order.
    auto found = std::find(instances.begin(), instances.end(), instrument);
    if (found != instances.end())
        instances.erase(found);
}

// The instrument's own host idle is empty: its engine is serviced by the
// module's idle timer and service thread.
void VSTPluginApplication::hostIdle()
{
    if (!instances.empty())
        instances.front()->hostIdle();
}
