#include "framework/core/fmainloop.h"

#include "framework/core/fdependencies.h"
#include "framework/core/fmessenger.h"

void processMainLoopStep()
{
    if (gDependencies)
        gDependencies->flushDeferred(nullptr);
    if (gMessenger)
        gMessenger->deliverPosted();
    if (gDependencies)
        gDependencies->flushDeferred(nullptr);
}
