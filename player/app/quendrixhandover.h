#pragma once
#include "framework/base/cmobject.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QuendrixApplication;

namespace platform::launch {
class SecondStart;
}

// The documents of one second start, carried from the socket's thread to the
// application on the main thread; the application's answer (the lines of the
// documents it could not open) goes back the same way. Any thread.
class QuendrixHandOver : public CmObject
{
    CM_DECLARE_IDENTITY(QuendrixHandOver, CmObject)
public:
    explicit QuendrixHandOver(std::vector<std::string> documents)
        : documents(std::move(documents))
    {
    }
    CmObject* clone() const override { return nullptr; }

    const std::vector<std::string>& getDocuments() const { return documents; }
    // The application starts on the documents: false when the second start
    // was given up on before, and then they are not opened.
    bool begin();
    // The first answer counts; later ones are dropped.
    void complete(const std::string& answer);
    // Whether the application began (or answered) within the time; if not,
    // the hand-over is cancelled, so that it never begins.
    bool waitBegun(int ms);
    // The answer, or false once the time is up or the hand-over was cancelled.
    bool wait(int ms, std::string& answer);
    void cancel();

private:
    std::vector<std::string> documents;
    std::mutex lock;
    std::condition_variable changed;
    std::string answerText;
    bool begun = false;
    bool done = false;
    bool cancelled = false;
};

// The running player's side of the second start: serves the channel and
// posts each request to the application (kHandOverMessage, object
// "HandOver"), waiting for it to begin within the request's time (else the
// second start hears that the player is busy) and then for its answer.
// Stopped before the application goes.
class QuendrixHandOverService
{
public:
    QuendrixHandOverService(platform::launch::SecondStart& channel, QuendrixApplication* application, int answerMs);
    ~QuendrixHandOverService();
    QuendrixHandOverService(const QuendrixHandOverService&) = delete;
    QuendrixHandOverService& operator=(const QuendrixHandOverService&) = delete;

private:
    std::optional<std::string> handOver(const std::vector<std::string>& documents, int takeMs,
                                        const std::function<void()>& opening);

    platform::launch::SecondStart& channel;
    QuendrixApplication* application;
    int answerMs;
    std::mutex lock;
    QuendrixHandOver* current = nullptr;
    bool stopping = false;
};
