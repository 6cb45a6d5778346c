/*
 * Passes documents from the channel's thread to the main thread and waits there for the answer. A
 * hand-over moves through the flags begun, done and cancelled, all changed under its lock, with a
 * notify after changes the other side may wait for. The service posts it as a message, waits first
 * for the start and then for the answer, and on its own end cancels the one in progress.
 */
#include "player/app/quendrixhandover.h"

#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "player/app/quendrixapplication.h"
#include "platform/launch/secondstart.h"
#include "platform/ui/ui.h"

#include <chrono>

void QuendrixHandOver::complete(const std::string& answer)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        if (done || cancelled)
            return;
        answerText = answer;
        done = true;
    }
    changed.notify_all();
}

bool QuendrixHandOver::begin()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        // begin() and waitBegun() decide under the same lock, so a request that timed out unbegun
        // cannot be started afterwards.
        if (cancelled)
            return false;
        begun = true;
    }
    changed.notify_all();
    return true;
}

bool QuendrixHandOver::waitBegun(int ms)
{
    std::unique_lock<std::mutex> hold(lock);
    changed.wait_for(hold, std::chrono::milliseconds(ms), [this] { return begun || done || cancelled; });
    // An answer without a begin() counts too, as complete() does not require one.
    if (begun || done)
        return true;
    cancelled = true;
    return false;
}

void QuendrixHandOver::cancel()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        cancelled = true;
    }
    changed.notify_all();
}

bool QuendrixHandOver::wait(int ms, std::string& answer)
{
    std::unique_lock<std::mutex> hold(lock);
    changed.wait_for(hold, std::chrono::milliseconds(ms), [this] { return done || cancelled; });
    // A cancel wins even over an answer that is already there. Running out of time does not
    // cancel; the application may still finish its work.
    if (!done || cancelled)
        return false;
    answer = answerText;
    return true;
}

QuendrixHandOverService::QuendrixHandOverService(platform::launch::SecondStart& channel,
                                                 QuendrixApplication* application, int answerMs)
    : channel(channel)
    , application(application)
    , answerMs(answerMs)
{
    channel.serve([this](platform::launch::SecondStart::Request& request) {
        return handOver(request.documents, request.takeMs, request.opening);
    });
}

QuendrixHandOverService::~QuendrixHandOverService()
{
    channel.beginStop();
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
        // Wakes a handOver() that may otherwise wait up to answerMs, before the channel is
        // stopped.
        if (current)
            current->cancel();
    }
    channel.stop();
}

std::optional<std::string> QuendrixHandOverService::handOver(const std::vector<std::string>& documents, int takeMs,
                                                              const std::function<void()>& opening)
{
    auto* request = new QuendrixHandOver(documents);
    {
        std::lock_guard<std::mutex> hold(lock);
        if (stopping) {
            request->release();
            return std::string();
        }
        current = request;
    }
    // A second reference keeps the request alive for the waits below, whatever becomes of the
    // message meanwhile.
    request->incRef();
    auto* message = new FMessage(QuendrixApplication::kHandOverMessage);
    message->setObject("HandOver", request, 1);
    FMessenger::getMain()->post(application, message);
    // Wakes the main thread's event loop, so that it gets to the posted message.
    platform::ui::backend().wake();
    std::optional<std::string> answer;
    // A main thread held elsewhere (a modal alert, a long load) makes the
    // second start wait no longer than a few seconds.
    if (request->waitBegun(takeMs)) {
        if (opening)
            opening();
        std::string text;
        // Once begun, the caller gets a text in either case; the result stays without a value only
        // when the application did not begin in time.
        answer = request->wait(answerMs, text) ? text
                                               : "quendrix: the running player did not open the documents in time\n";
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        // Cleared under the lock before the release, so the destructor cannot cancel a request
        // that is already gone.
        current = nullptr;
    }
    request->release();
    return answer;
}
