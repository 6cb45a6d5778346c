#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// How a program started a second time hands its documents to the instance
// already running: a Unix-domain socket (0600) in $XDG_RUNTIME_DIR, else in
// a private folder of the user's under $TMPDIR. Either end trusts the other
// only when it runs as the same user (SO_PEERCRED); every read is bounded in
// size and time.
namespace platform::launch {

class SecondStart
{
public:
    enum class Role {
        First, // no instance answered: this one listens now
        Second, // an instance of the same user answers
        Alone, // no safe folder for the socket: neither listens nor hands over
    };

    struct Timing
    {
        // The first instance gives a request this long to arrive whole.
        int requestMs = 5000;
        // The second waits this long for the first to open the documents
        // (a first still starting, or reading large banks, takes its time).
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

    // Looks for a running instance and, when none answers, becomes it. Two
    // programs starting at once agree through a lock beside the socket.
    Role claim();
    Role getRole() const { return role; }
    const std::string& getSocketPath() const { return socketPath; }

    // Second: hands the documents over and waits for the first's answer (its
    // own text: empty when it took every document). False, with the reason,
    // when the first could not be reached or did not answer in time.
    bool hand(const std::vector<std::string>& documents, std::string& answer, std::string& failure);

    // First: answers requests on a thread of its own, one at a time, until
    // stop. The handler runs on that thread.
    using Handler = std::function<std::string(const std::vector<std::string>& documents)>;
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
    void run();
    void answerOne(int connection);

    std::string socketPath;
    Timing timing;
    Role role = Role::Alone;
    int listener = -1;
    int wake[2] = { -1, -1 };
    Handler handler;
    std::thread thread;
    std::atomic<bool> stopping { false };
    std::mutex stopLock;
};

} // namespace platform::launch
