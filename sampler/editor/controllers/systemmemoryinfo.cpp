/*
 * Turns the platform's memory figures into totals, free amounts and fractions. The constructor
 * fills in the page size and the total, and the other fields stay zero until an update() succeeds.
 * One counter, shared by all records, grows with each call of update(); the constructor's own read
 * is not counted.
 */
#include "sampler/editor/controllers/systemmemoryinfo.h"

#include "framework/base/cmstring.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/editor/gcommandeditcontroller.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/utooltips.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/controls/uknob.h"
#include "framework/gui/controls/uslider.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/lists/uvaluebox.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "platform/sys/memory.h"
#include "platform/vst2/vst2.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vsdisplayvalues.h"
#include "sampler/editor/controllers/vskeyzonescontroller.h"
#include "sampler/editor/controllers/vsoptionseditorcontroller.h"
#include "sampler/editor/controllers/vsplexorcontroller.h"
#include "sampler/engine/vsmidicontroller.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/files/platformutils.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/pluginui/cpresetcontroller.h"
#include "sampler/streaming/sampleaudiofilenewds.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

SystemMemoryInfo::SystemMemoryInfo()
{
    const long page = sysconf(_SC_PAGESIZE);
    // sysconf() answers -1 on failure; 4096 then takes its place, so pageSize is never zero.
    pageSize = page > 0 ? uint64_t(page) : 4096;
    platform::sys::MemoryFigures figures;
    if (platform::sys::memoryFigures(figures))
        totalBytes = uint64_t(figures.total);
}

namespace {
int64_t gMemoryInfoUpdates = 0;
}

int64_t SystemMemoryInfo::updateCount() { return gMemoryInfoUpdates; }

bool SystemMemoryInfo::update()
{
    ++gMemoryInfoUpdates;
    platform::sys::MemoryFigures f;
    // Leaving before the first assignment keeps the old figures together as one consistent set.
    if (!platform::sys::memoryFigures(f) || f.total <= 0)
        return true;
    // The total is the sum of the three parts and has to come first, as the lines below divide by
    // it or subtract from it. With 2 GB free, 1 GB inactive and 5 GB active or wired, the total is
    // 8 GB, free and inactive 3 GB, usedFraction 0.75 and activeFraction 0.625. Inactive memory
    // thus counts as used in the first fraction but not in the second.
    totalBytes = uint64_t(f.free + f.inactive + f.activeWired);
    freeBytes = uint64_t(f.free);
    freeAndInactiveBytes = totalBytes - uint64_t(f.activeWired);
    usedFraction = float(totalBytes - freeBytes) / float(totalBytes);
    activeFraction = float(f.activeWired) / float(totalBytes);
    return true;
}
