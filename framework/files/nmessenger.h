#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/core/flock.h"

#include <atomic>
#include <cstdint>
#include <vector>

class FMessage;
class FStream;
class FUrl;
class FWorkerThread;
class NBroadcastRecvThread;
class NImportantMessageThread;
class NMessageRecvThread;
class NetMessageWork;

// A source of 64-bit stamps for the messages the messenger receives ("iTcK")
// and sends ("oTcK"). Called on the messenger's threads.
class NStampSource : public CmObject
{
    CM_DECLARE_IDENTITY(NStampSource, CmObject)
public:
    NStampSource* clone() const override = 0;
    virtual bool stamp(int64_t& value) = 0;
};

// Carries framework messages between programs: serves a TCP port on which
// other messengers deliver frames addressed to a receiver name, announces
// itself by UDP and learns of the others from their announcements, and sends
// a message to every messenger it knows. Off until started. Received messages
// reach their receivers through the message queue, on the main thread.
//
// Safe by default: the server and the datagram receiver bind 127.0.0.1 and
// announcements go to 127.0.0.1, unless the settings group kSettingsGroup
// names other addresses; a peer is known by its socket's source address;
// frames are bounded in size and time; send threads are bounded in number.
//
// Threads: start, stop, the handshake (receiveMessage) and the settings on the
// main thread; sendToAll and the known-messenger list from any thread.
// Lock order: port lock, then a receive thread's own lock; the list lock alone.
class NMessenger : public CmObject
{
    CM_DECLARE_CLASS(NMessenger, CmObject)
public:
    NMessenger();
    // A separate, unstarted messenger with copies of the known messengers and
    // the host name; no name registration, no receiver group of its own.
    NMessenger(const NMessenger& other);
    ~NMessenger() override;

    // Listens and announces; true when the TCP port could be served.
    bool start();
    // Ends both receive threads in bounded time, says goodbye and gives up the
    // receiver name.
    void stop();
    bool isStarted() const { return messageThread != nullptr; }

    int32_t receiveMessage(FMessage* message) override;

    // A copy of the message to the receiver name on every known messenger,
    // each on a send thread of its own; no report of the results.
    void sendToAll(const char* name, FMessage* message);
    // One send on a thread of its own to a URL that binds a handler ("stmp"
    // for a messenger); the caller keeps its message.
    void sendImportant(const FUrl& url, const char* name, FMessage* message);

    // At most kMaxKnownMessengers; an entry with the same host text and port
    // is not added twice.
    bool addKnownMessenger(const char* address, uint16_t port);
    bool removeKnownMessenger(const char* address, uint16_t port);
    bool isKnownMessenger(const char* address, uint16_t port);
    int32_t countKnownMessengers();

    // The receiver group to which the presence messages are posted.
    bool addReceiver(CmObject* receiver);
    bool removeReceiver(CmObject* receiver);
    int32_t getGroup() const { return group; }

    // Posts "IpToNameResult" ("IP", "Host") to the requester from the name
    // server thread, unless the requester has gone meanwhile. 0.
    int32_t lookupHostName(const char* address, CmObject* requester);

    // The local host name in upper case; empty when the system has none.
    FString getHostName();
    // The first address of a host name as dotted text; false, out unchanged,
    // when the name does not resolve.
    static bool resolveAddress(const char* hostName, FString& address);
    // The name registered for an address; false and the address text when none.
    static bool resolveHostName(const char* address, FString& name);

    // 0 while not known, the served port, or kPortFailed.
    uint16_t getPort();
    void setPort(uint16_t port);

    // Held with a reference; null removes it.
    void setStampSource(NStampSource* source);
    NStampSource* getStampSource() const { return stampSource; }
    // Takes a stamp from the source, when there is one; false otherwise.
    bool takeStamp(int64_t& value);

    // Frames: int32 L, the receiver name and its zero (L bytes), int32 0,
    // then the message's binary form; big-endian on a network stream.
    static bool writeFrame(FStream& stream, const char* name, FMessage* message);
    // The message (one reference for the caller) and its receiver name, or
    // null for a malformed frame.
    static FMessage* readFrame(FStream& stream, FString& name);

    // Presence datagrams: the announcement waits until the TCP port is
    // known; both go to the announce address at the port.
    void sendAnnouncement(uint16_t port);
    void sendByeBye(uint16_t port);
    // Program name, version, port, host name and addresses, spaces and all.
    void buildAnnouncementBody(FString& text);
    // Parses one datagram from sender (its source address) and posts its
    // message to the receiver group. Trusts no address in the datagram that
    // differs from the source.
    void handleDatagram(const void* bytes, int32_t count, const char* sender);

    // The program's version text in the announcement, set at start-up.
    static void setProgramVersion(const char* version);
    static FString getProgramVersion();
    // The program's name in the announcement; empty: the platform's name of it.
    static void setProgramName(const char* name);
    static FString getProgramName();

    // The first messenger made, until it goes.
    static NMessenger* getGlobal();

    // Where the messenger serves and announces; read at each start.
    static constexpr const char* kSettingsGroup = "NetMessengerDefaults";
    static constexpr const char* kServerAddressKey = "Server Address";
    static constexpr const char* kServerPortKey = "Server Port";
    static constexpr const char* kBroadcastPortKey = "Broadcast Port";
    static constexpr const char* kAnnounceAddressKey = "Announce Address";
    static constexpr const char* kAnnouncePortKey = "Announce Port";

    static constexpr uint16_t kMessagePort = 6991;
    static constexpr uint16_t kBroadcastPort = 6990;
    static constexpr uint16_t kPortFailed = 65535;
    static constexpr int32_t kMaxKnownMessengers = 64;
    static constexpr int32_t kMaxSendThreads = 16;
    // Bounds of one received frame.
    static constexpr int32_t kMaxFrameSize = 1 << 20;
    static constexpr int32_t kFrameTimeoutMs = 5000;
    // Connect and write time-out of one send.
    static constexpr int32_t kSendTimeoutMs = 5000;
    static constexpr int32_t kStartTimeoutMs = 10000;
    static constexpr int32_t kJoinStepMs = 100;

    static constexpr const char* kAnnouncePrefix = "pock...pock...KORVELUND ";
    static constexpr const char* kByeByePrefix = "bye bye";

    // What start read from the settings, for the receive threads.
    struct Settings
    {
        FString serverAddress { "127.0.0.1" };
        FString announceAddress { "127.0.0.1" };
        uint16_t serverPort = kMessagePort;
        uint16_t broadcastPort = kBroadcastPort;
        uint16_t announcePort = kBroadcastPort;
    };
    const Settings& getSettings() const { return settings; }
    // The port the datagram receiver is bound to, 0 until it is.
    uint16_t getBroadcastPort() const { return broadcastPortBound.load(); }
    void setBroadcastPortBound(uint16_t port) { broadcastPortBound.store(port); }

    FLock& getPortLock() { return portLock; }

private:
    struct KnownMessenger;
    friend class NImportantMessageThread;

    void readSettings();
    void reapSendThreads(bool all);
    void startSend(NetMessageWork* work);

    std::vector<KnownMessenger>* known;
    std::vector<NImportantMessageThread*> sendThreads; // under the list lock
    FWorkerThread* nameServer = nullptr;
    NMessageRecvThread* messageThread = nullptr;
    NBroadcastRecvThread* broadcastThread = nullptr;
    NStampSource* stampSource = nullptr;
    FString hostName;
    Settings settings;
    int32_t group = 0;
    uint16_t port = 0;
    std::atomic<uint16_t> broadcastPortBound { 0 };
    bool nameRegistered = false;
    FLock portLock;
    FLock listLock;
    FLock stampLock;
    FLock nameLock;
};
