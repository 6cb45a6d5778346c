#include "framework/files/nmessenger.h"

#include "framework/base/cmstring.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/fstartup.h"
#include "framework/core/fworker.h"
#include "framework/files/fsimplearchive.h"
#include "framework/files/fstream.h"
#include "framework/files/furl.h"
#include "framework/files/nmessengerthreads.h"
#include "platform/fs/folders.h"
#include "platform/net/address.h"

#include <string>

CM_IMPLEMENT_CLASS(NMessenger, CmObject)

struct NMessenger::KnownMessenger
{
    FString host;
    uint16_t port = 0;
};

namespace {

constexpr const char* nmessengerReceiverName = "kNetMessengerName";
constexpr int32_t nmessengerStartPollMs = 20;

FLock& nmessengerGlobalLock()
{
    static FLock lock;
    return lock;
}

NMessenger* nmessengerGlobal = nullptr; // under the global lock

FLock& nmessengerVersionLock()
{
    static FLock lock;
    return lock;
}

FString& nmessengerVersion()
{
    static FString version("Uninitialized");
    return version;
}

// Empty until the application names the program.
FString& nmessengerProgramName()
{
    static FString name;
    return name;
}

void nmessengerSendRemote(const char* name, FMessage* message)
{
    FGuard hold(nmessengerGlobalLock());
    if (nmessengerGlobal)
        nmessengerGlobal->sendToAll(name, message);
}

bool nmessengerShutdown()
{
    NMessenger* m = NMessenger::getGlobal();
    if (m)
        m->release();
    return true;
}

FTerminator nmessengerTerminator(&nmessengerShutdown, "NMessenger");

// The sender's address as text, whether a text or a CmString object.
const char* nmessengerRemoteAddress(FMessage* message)
{
    return message->getString("kMsgRemoteIPAddr");
}

bool nmessengerPortOf(int64_t value, uint16_t& port)
{
    if (value <= 0 || value > 65535)
        return false;
    port = uint16_t(value);
    return true;
}

} // namespace

NMessenger* NMessenger::getGlobal()
{
    FGuard hold(nmessengerGlobalLock());
    return nmessengerGlobal;
}

void NMessenger::setProgramVersion(const char* version)
{
    FGuard hold(nmessengerVersionLock());
    nmessengerVersion().assign(version);
}

FString NMessenger::getProgramVersion()
{
    FGuard hold(nmessengerVersionLock());
    return nmessengerVersion();
}

void NMessenger::setProgramName(const char* name)
{
    FGuard hold(nmessengerVersionLock());
    nmessengerProgramName().assign(name ? name : "");
}

FString NMessenger::getProgramName()
{
    FGuard hold(nmessengerVersionLock());
    if (nmessengerProgramName().isEmpty())
        return FString(platform::fs::applicationName().c_str());
    return nmessengerProgramName();
}

NMessenger::NMessenger()
    : known(new std::vector<KnownMessenger>)
{
    {
        FGuard hold(nmessengerGlobalLock());
        if (!nmessengerGlobal) {
            nmessengerGlobal = this;
            FMessenger::setRemoteSender(&nmessengerSendRemote);
        }
    }
    if (gMessenger) {
        nameRegistered = gMessenger->registerName(nmessengerReceiverName, this);
        group = gMessenger->newGroup();
        gMessenger->addToGroup(group, this);
    }
}

NMessenger::NMessenger(const NMessenger& other)
    : CmObject(other)
    , known(new std::vector<KnownMessenger>)
{
    {
        FGuard hold(const_cast<NMessenger&>(other).listLock);
        *known = *other.known;
    }
    FGuard hold(const_cast<NMessenger&>(other).nameLock);
    hostName = other.hostName;
}

NMessenger::~NMessenger()
{
    stop();
    setStampSource(nullptr);
    {
        FGuard hold(nmessengerGlobalLock());
        if (nmessengerGlobal == this) {
            nmessengerGlobal = nullptr;
            FMessenger::setRemoteSender(nullptr);
        }
    }
    reapSendThreads(true);
    {
        FGuard hold(listLock);
        known->clear();
    }
    if (gMessenger) {
        if (group) {
            gMessenger->removeFromGroup(group, this);
            gMessenger->removeGroup(group);
        }
        gMessenger->cancelPosted(this);
    }
    if (nameServer)
        nameServer->terminate();
    delete known;
}

void NMessenger::readSettings()
{
    settings = Settings();
    FDefaults* d = gDefaultPool ? gDefaultPool->getDefaults(kSettingsGroup, 0, false) : nullptr;
    if (!d)
        return;
    uint32_t address = 0;
    if (const char* text = d->getString(kServerAddressKey); text && platform::net::parseDotted(text, address))
        settings.serverAddress = text;
    if (const char* text = d->getString(kAnnounceAddressKey); text && platform::net::parseDotted(text, address))
        settings.announceAddress = text;
    int32_t value = 0;
    if (d->getInt(kServerPortKey, value) && value >= 0 && value <= 65534)
        settings.serverPort = uint16_t(value);
    if (d->getInt(kBroadcastPortKey, value) && value >= 0 && value <= 65535)
        settings.broadcastPort = uint16_t(value);
    if (d->getInt(kAnnouncePortKey, value) && value > 0 && value <= 65535)
        settings.announcePort = uint16_t(value);
}

bool NMessenger::start()
{
    if (messageThread)
        return true;
    readSettings();
    // A restart serves the name again, so hellos keep reaching us.
    if (!nameRegistered && gMessenger)
        nameRegistered = gMessenger->registerName(nmessengerReceiverName, this);
    {
        FGuard hold(portLock);
        port = 0;
    }
    broadcastPortBound.store(0);
    messageThread = new NMessageRecvThread(this, settings.serverPort);
    broadcastThread = new NBroadcastRecvThread(this, settings.broadcastPort);
    messageThread->setPriority(1);
    messageThread->start("Network Message Receiver");
    broadcastThread->setPriority(0);
    broadcastThread->start("Network Broadcast Receiver");
    uint16_t p = getPort();
    for (int32_t waited = 0; p == 0 && waited < kStartTimeoutMs; waited += nmessengerStartPollMs) {
        FThread::sleep(nmessengerStartPollMs);
        p = getPort();
    }
    return p != 0 && p != kPortFailed;
}

void NMessenger::stop()
{
    if (messageThread) {
        messageThread->stop();
        messageThread = nullptr;
    }
    if (broadcastThread) {
        broadcastThread->stop();
        broadcastThread = nullptr;
    }
    if (gMessenger && nameRegistered) {
        gMessenger->unregisterName(nmessengerReceiverName);
        nameRegistered = false;
    }
}

int32_t NMessenger::receiveMessage(FMessage* message)
{
    if (!message)
        return 0;
    const bool available = message->isName("kNetAvailableMessage");
    const bool byeBye = message->isName("kNetByeByeMessage");
    const bool hello = message->isName("kSendHalloMsg");
    if (!available && !byeBye && !hello)
        return 0;
    const char* address = nmessengerRemoteAddress(message);
    if (!address || !*address)
        return 1;
    uint16_t remotePort = 0;
    if (!nmessengerPortOf(message->getInt(hello ? "msgPort" : "kMsgRemotePort"), remotePort))
        return 1;
    if (byeBye) {
        removeKnownMessenger(address, remotePort);
    } else if (hello) {
        addKnownMessenger(address, remotePort);
    } else {
        addKnownMessenger(address, remotePort);
        auto* halloMessage = new FMessage("kSendHalloMsg");
        halloMessage->setInt("msgPort", getPort());
        sendImportant(FUrl("stmp", address, remotePort, ""), nmessengerReceiverName, halloMessage);
        halloMessage->release();
    }
    return 1;
}

bool NMessenger::addKnownMessenger(const char* address, uint16_t remotePort)
{
    if (!address || !*address || remotePort == 0)
        return false;
    FGuard hold(listLock);
    for (const KnownMessenger& k : *known)
        if (k.port == remotePort && k.host.compare(address, 0) == 0)
            return false;
    if (int32_t(known->size()) >= kMaxKnownMessengers)
        return false;
    known->push_back({ FString(address), remotePort });
    return true;
}

bool NMessenger::removeKnownMessenger(const char* address, uint16_t remotePort)
{
    if (!address)
        return false;
    FGuard hold(listLock);
    for (auto i = known->begin(); i != known->end(); ++i) {
        if (i->port == remotePort && i->host.compare(address, 0) == 0) {
            known->erase(i);
            return true;
        }
    }
    return false;
}

bool NMessenger::isKnownMessenger(const char* address, uint16_t remotePort)
{
    if (!address)
        return false;
    FGuard hold(listLock);
    for (const KnownMessenger& k : *known)
        if (k.port == remotePort && k.host.compare(address, 0) == 0)
            return true;
    return false;
}

int32_t NMessenger::countKnownMessengers()
{
    FGuard hold(listLock);
    return int32_t(known->size());
}

void NMessenger::sendToAll(const char* name, FMessage* message)
{
    if (!message)
        return;
    FGuard hold(listLock);
    reapSendThreads(false);
    for (const KnownMessenger& k : *known) {
        FUrl url("stmp", k.host, k.port, "");
        if (url.bindHandler())
            startSend(new NetMessageWork(this, url, name, message->clone()));
    }
}

void NMessenger::sendImportant(const FUrl& url, const char* name, FMessage* message)
{
    if (!message)
        return;
    FUrl target(url.getProtocol(), url.getHost(), url.getPort(), url.getFile());
    if (!target.bindHandler())
        return;
    FGuard hold(listLock);
    reapSendThreads(false);
    startSend(new NetMessageWork(this, target, name, message->clone()));
}

void NMessenger::startSend(NetMessageWork* work)
{
    FGuard hold(listLock);
    if (int32_t(sendThreads.size()) >= kMaxSendThreads) {
        work->release();
        return;
    }
    auto* t = new NImportantMessageThread(work);
    sendThreads.push_back(t);
    t->setPriority(1);
    t->start("Send Message");
}

void NMessenger::reapSendThreads(bool all)
{
    std::vector<NImportantMessageThread*> done;
    {
        FGuard hold(listLock);
        for (auto i = sendThreads.begin(); i != sendThreads.end();) {
            if (all || (*i)->isFinished()) {
                done.push_back(*i);
                i = sendThreads.erase(i);
            } else {
                ++i;
            }
        }
    }
    // Joined outside the lock: a running send may still want it.
    for (NImportantMessageThread* t : done) {
        t->join(-1);
        delete t;
    }
}

bool NMessenger::addReceiver(CmObject* receiver)
{
    return gMessenger && group && gMessenger->addToGroup(group, receiver);
}

bool NMessenger::removeReceiver(CmObject* receiver)
{
    return gMessenger && group && gMessenger->removeFromGroup(group, receiver);
}

int32_t NMessenger::lookupHostName(const char* address, CmObject* requester)
{
    if (!address || !requester)
        return 0;
    FGuard hold(listLock);
    if (!nameServer)
        nameServer = new FWorkerThread("Name Server", 0);
    nameServer->addJob(new NetNameWork(address, requester), nullptr);
    return 0;
}

FString NMessenger::getHostName()
{
    FGuard hold(nameLock);
    if (hostName.isEmpty()) {
        std::string name;
        if (platform::net::localHostName(name)) {
            hostName.assign(name.c_str());
            hostName.toUpper();
        }
    }
    return hostName;
}

bool NMessenger::resolveAddress(const char* name, FString& address)
{
    std::vector<uint32_t> found;
    if (!name || !platform::net::resolve(name, found))
        return false;
    address.assign(platform::net::dotted(found.front()).c_str());
    return true;
}

bool NMessenger::resolveHostName(const char* address, FString& name)
{
    uint32_t a = 0;
    std::string found;
    if (address && platform::net::parseDotted(address, a) && platform::net::nameOf(a, found)) {
        name.assign(found.c_str());
        return true;
    }
    name.assign(address);
    return false;
}

uint16_t NMessenger::getPort()
{
    FGuard hold(portLock);
    return port;
}

void NMessenger::setPort(uint16_t value)
{
    port = value;
}

void NMessenger::setStampSource(NStampSource* source)
{
    if (source)
        source->addRef();
    NStampSource* previous;
    {
        FGuard hold(stampLock);
        previous = stampSource;
        stampSource = source;
    }
    if (previous)
        previous->release();
}

bool NMessenger::takeStamp(int64_t& value)
{
    value = 0;
    NStampSource* source;
    {
        FGuard hold(stampLock);
        source = stampSource;
        if (source)
            source->addRef();
    }
    if (!source)
        return false;
    bool ok = source->stamp(value);
    source->release();
    return ok;
}

bool NMessenger::writeFrame(FStream& stream, const char* name, FMessage* message)
{
    if (!message)
        return false;
    FSimpleArchive archive(&stream, true);
    FString receiver(name);
    return receiver.writeToArchive(archive) && stream.writeInt32(0) && message->store(archive);
}

FMessage* NMessenger::readFrame(FStream& stream, FString& name)
{
    FSimpleArchive archive(&stream, false);
    if (!name.readFromArchive(archive))
        return nullptr;
    int32_t zero = -1;
    if (!stream.readInt32(zero) || zero != 0)
        return nullptr;
    auto* message = new FMessage;
    if (!message->load(archive) || archive.getError() != 0) {
        message->release();
        return nullptr;
    }
    return message;
}
