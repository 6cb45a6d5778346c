#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/fthread.h"

#include <cstdint>

// Runs on a thread of its own: hands "threadEntry" to the target's
// receiveMessage on that thread, then posts "threadFinished" to the target for
// the main thread; both carry the integer "id". The object releases its own
// reference when the run ends.
class FNotifiyInThread : public FThread, public CmObject
{
    CM_DECLARE_IDENTITY(FNotifiyInThread, CmObject)
public:
    FNotifiyInThread(CmObject* target, const char* name, int32_t id, bool doNotStart = false);
    // A running thread is not copied.
    FNotifiyInThread* clone() const override { return nullptr; }

    int32_t run() override;

protected:
    ~FNotifiyInThread() override;

private:
    CmObject* target;
    int32_t id;
};
