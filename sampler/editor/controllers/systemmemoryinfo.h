#pragma once
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/editor/controllers/iidletimerinstaller.h"
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/voicedata/ipresetlist.h"

#include <cstdint>

class CPresetController;
class UMatrixView;
class UMenu;
class VsMidiControllerMap;
class VsMidiControllerReceiver;

// Physical and free memory of the machine; a failed read keeps the last
// figures.
struct SystemMemoryInfo
{
    SystemMemoryInfo();
    bool update();
    // How often any record asked the system, for tests of who asks how often.
    static int64_t updateCount();

    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;
    uint64_t freeAndInactiveBytes = 0;
    uint64_t pageSize = 0;
    float usedFraction = 0.0f;
    float activeFraction = 0.0f;
};
