/*
 * Holds, for each output of a plug-in, the driver output it plays to, and keeps that table in the
 * defaults pool. Each pair of plug-in name and driver name has its own group, so one plug-in can
 * be routed differently on each driver.
 */
#include "player/app/vstplugrouting.h"

#include "framework/core/fdefaults.h"
#include "player/app/vstplughost.h"

#include <cstdio>

namespace {
// Load and save both build the group name here; if they differed, saved routings wouldn't be found
// again.
void vstPlugRoutingGroup(char* group, size_t size, const FString& plugin, const char* driver)
{
    snprintf(group, size, VstPlugRouting::kGroupFormat, plugin.text(), driver);
}
} // namespace

VstPlugRouting::VstPlugRouting(VstPlug* plug)
{
    if (!plug)
        return;
    pluginName = plug->getName();
    count = plug->getNumOutputs();
    current = new int32_t[size_t(count)]();
    defaults = new int32_t[size_t(count)]();
    // A stereo pair goes to driver outputs 0 and 1, any other output to 0.
    for (int32_t i = 0; i < count; ++i) {
        // With outputs 0 and 1 a stereo pair and 2 and 3 mono, the defaults are 0, 1, 0, 0. The
        // extra step passes over the pair's second half, and a stereo output at the very end has
        // no partner and goes to 0.
        if (i + 1 < count && plug->isOutputStereo(i)) {
            defaults[i] = 0;
            defaults[i + 1] = 1;
            ++i;
        } else {
            defaults[i] = 0;
        }
    }
    resetToDefaults();
}

VstPlugRouting::~VstPlugRouting()
{
    // Sent before the arrays are freed, while the routing can still be read.
    changed(kDestroyed);
    delete[] current;
    delete[] defaults;
}

void VstPlugRouting::resetToDefaults()
{
    for (int32_t i = 0; i < count; ++i)
        current[i] = defaults[i];
}

void VstPlugRouting::load(const char* driverName)
{
    if (!gDefaultPool || !driverName)
        return;
    char group[512];
    vstPlugRoutingGroup(group, sizeof group, pluginName, driverName);
    for (int32_t p = 0; p < count; ++p) {
        char key[32];
        snprintf(key, sizeof key, kKeyFormat, p);
        int32_t value = 0;
        // An output without a stored key keeps its present value.
        if (gDefaultPool->getInt(group, key, value))
            current[p] = value;
    }
}

void VstPlugRouting::save(const char* driverName)
{
    if (!gDefaultPool || !driverName)
        return;
    char group[512];
    vstPlugRoutingGroup(group, sizeof group, pluginName, driverName);
    for (int32_t p = 0; p < count; ++p) {
        char key[32];
        snprintf(key, sizeof key, kKeyFormat, p);
        gDefaultPool->setInt(group, key, current[p]);
    }
}
