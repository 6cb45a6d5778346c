#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// How a program started a second time hands its documents to the instance
// already running: a Unix-domain socket (0600) in $XDG_RUNTIME_DIR, else in
// a private folder of the user's under $TMPDIR. Either end trusts the other
// only when it runs as the same user (SO_PEERCRED); every read is bounded in
// size and time, and every wait of the second start in time: an instance
// that takes no connection, or does not start on the documents, in a few
// seconds counts as busy.
namespace platform::launch {

class SecondStart
{
public:
    enum class Role {
        First, // no instance answered: this one listens now
        Second, // an instance of the same user answers
        Alone, // no safe folder or socket (getProblem says why), or cancelled
        Busy, // an instance listens but took no connection in time
    };

    struct Timing
    {
        // The first instance gives a request this long to arrive whole.
        int requestMs = 5000;
        // The second waits this long for the lock beside the socket and for
        // the first to take its connection.
        int connectMs = 5000;
        // Then this long, from its request on, for the first to start on
        // the documents; the first gives up on them a little sooner (its
        // own answer arrives in time).
        int takeMs = 6000;
        // Once the first started on them, this long for it to open them (a
        // large bank takes its time).
        int answerMs = 180000;
    };

    // The most documents and bytes one request carries.
    static constexpr uint32_t kMaxDocuments = 1024;
    static constexpr uint32_t kMaxDocumentBytes = 4096;
    static constexpr uint32_t kMaxAnswerBytes = 65536;

    // The socket is "<folder>/<name>-start".
    explicit SecondStart(const std::string& name);
    SecondStart(const std::string& name, Timing timing);
    // Stops serving; the first instance removes its socket.
    ~SecondStart();
    SecondStart(const SecondStart&) = delete;
    SecondStart& operator=(const SecondStart&) = delete;

    // A descriptor whose becoming readable ends every wait of claim and hand
    // at once (the quit signals' signalfd); -1: none. Not owned.
    void setCancel(int fd) { cancel = fd; }
    bool wasCancelled() const { return cancelled; }

    // Looks for a running instance and, when none answers, becomes it. Two
    // programs starting at once agree through a lock beside the socket,
    // held only while one looks and binds, never across a wait for the other.
    Role claim();
    Role getRole() const { return role; }
    const std::string& getSocketPath() const { return socketPath; }
    // Why claim answered Alone: the folder or socket it could not trust;
    // empty when there is nothing to tell.
    const std::string& getProblem() const { return problem; }
    // The running instance's process (0: unknown), once claim met it.
    pid_t getPeer() const { return peer; }

    // Second: hands the documents over and waits for the first's answer (its
    // own text: empty when it took every document). False, with the reason,
    // when the first could not be reached, is busy (isBusy), did not answer
    // in time, or the wait was cancelled.
    bool hand(const std::vector<std::string>& documents, std::string& answer, std::string& failure);
    bool isBusy() const { return busy; }

    // One request as the first's handler gets it.
    struct Request
    {
        std::vector<std::string> documents;
        // How long the handler may wait for the documents to be started on.
        int takeMs = 0;
        // Tells the second start that they are being opened now: it waits
        // for the answer from then on. The handler's thread.
        std::function<void()> opening;
    };
    // The answer; nothing when the documents were not started on in time
    // (the second start then says that the instance is busy).
    using Handler = std::function<std::optional<std::string>(Request& request)>;
    // First: answers requests on a thread of its own until stop. Connections
    // are read side by side, each within its own time, so peers that send
    // nothing do not hold up the others; the handler runs on that thread for
    // one whole request at a time.
    void serve(Handler handler);
    // Ends serving (a request being handled gets no answer) and closes the
    // socket. Any thread but the serving one. beginStop alone only marks it,
    // so that a handler still waiting can be let go before the join.
    void beginStop();
    void stop();

    // The folder the socket lies in; empty when there is no safe one.
    static std::string socketFolder(const std::string& name);

    // Reads one request from a connection within the time: its documents, or
    // false for one that is broken, too large, late, or cut by `wake` (a
    // descriptor that became readable; -1: none).
    static bool readRequest(int connection, int timeoutMs, int wake, std::vector<std::string>& documents);

private:
    struct Pending;
    void run();
    void answerOne(Pending& connection);
    bool cancelReady() const;

    std::string socketPath;
    std::string problem;
    Timing timing;
    Role role = Role::Alone;
    int listener = -1;
    int cancel = -1;
    bool cancelled = false;
    bool busy = false;
    pid_t peer = 0;
    int wake[2] = { -1, -1 };
    Handler handler;
    std::thread thread;
    std::atomic<bool> stopping { false };
    std::mutex stopLock;
};

} // namespace platform::launch
