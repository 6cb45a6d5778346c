#include "framework/core/fnotifiyinthread.h"

#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"

FNotifiyInThread::FNotifiyInThread(CmObject* target, const char* name, int32_t id, bool doNotStart)
    : target(target)
    , id(id)
{
    this->name = name;
    if (!doNotStart)
        start();
}

FNotifiyInThread::~FNotifiyInThread() = default;

int32_t FNotifiyInThread::run()
{
    FMessenger* messenger = gMessenger;
    if (target && messenger) {
        target->incRef();
        FMessage* entry = new FMessage("threadEntry");
        entry->setInt("id", id);
        target->receiveMessage(entry);
        entry->release();

        // Posted while this run's reference keeps the target alive, then the
        // reference goes. When that release was the last, the message is taken
        // back; the target's count is never read after the release.
        FMessage* finished = new FMessage("threadFinished");
        finished->setInt("id", id);
        messenger->post(target, finished, false);
        if (target->decRef() == 0) {
            FMessage key("threadFinished");
            messenger->cancelPosted(target, &key);
        }
    }
    release();
    return 0;
}
