#include "framework/base/cmstring.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/files/naddresslookup.h"
#include "framework/files/nbroadcaststream.h"
#include "framework/files/nmessenger.h"
#include "platform/fs/folders.h"
#include "platform/net/address.h"

#include <cstring>
#include <vector>

namespace {

void nmessengerSendDatagram(NMessenger& messenger, const char* prefix, uint16_t port)
{
    auto* s = new NBroadcastStream(NBroadcastStream::kSend);
    if (s->setTargetAddress(messenger.getSettings().announceAddress) && s->open(port)) {
        FString text(prefix);
        messenger.buildAnnouncementBody(text);
        s->writeRaw(text.text(), text.length() + 1);
    }
    s->close();
    s->release();
}

// Exactly five digits at most, 1 to 65535.
bool nmessengerParsePort(const FString& text, uint16_t& port)
{
    int32_t n = text.length();
    if (n < 1 || n > 5)
        return false;
    int32_t value = 0;
    for (int32_t i = 0; i < n; ++i) {
        char c = text.text()[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535)
        return false;
    port = uint16_t(value);
    return true;
}

} // namespace

void NMessenger::sendAnnouncement(uint16_t announcePort)
{
    // The TCP thread sets the port soon after start; it is 0 only until then.
    for (int32_t waited = 0; getPort() == 0 && waited < kStartTimeoutMs; waited += kJoinStepMs)
        FThread::sleep(kJoinStepMs);
    nmessengerSendDatagram(*this, kAnnouncePrefix, announcePort);
}

void NMessenger::sendByeBye(uint16_t announcePort)
{
    nmessengerSendDatagram(*this, kByeByePrefix, announcePort);
}

void NMessenger::buildAnnouncementBody(FString& text)
{
    FString program = getProgramName();
    program.replaceChar(' ', '_');
    FString version = getProgramVersion();
    version.replaceChar(' ', '_');
    FString number;
    number.printf("%d", int32_t(getPort()));
    text.append(program).append(" ").append(version).append(" ").append(number);

    FString host;
    CmLinkedList addresses;
    if (!getHostNameAndAddresses(host, addresses)) {
        host.assign("unknown");
        addresses.removeAll();
    }
    text.append(" ").append(host);
    for (int32_t i = 0; i < addresses.getCount(); ++i)
        text.append(" ").append(*static_cast<CmString*>(addresses.at(i)));
}

void NMessenger::handleDatagram(const void* bytes, int32_t count, const char* sender)
{
    if (!bytes || count <= 0)
        return;
    const auto* chars = static_cast<const char*>(bytes);
    FString text(chars, int32_t(strnlen(chars, size_t(count))));
    text.trim();
    if (text.isEmpty())
        return;
    const char* kind;
    int32_t skip;
    if (text.compareN(kAnnouncePrefix, int32_t(strlen(kAnnouncePrefix)), 1) == 0) {
        kind = "kNetAvailableMessage";
        skip = int32_t(strlen(kAnnouncePrefix));
    } else if (text.compareN(kByeByePrefix, int32_t(strlen(kByeByePrefix)), 1) == 0) {
        kind = "kNetByeByeMessage";
        skip = int32_t(strlen(kByeByePrefix));
    } else {
        return;
    }

    std::vector<FString> tokens;
    const char* rest = text.text() + skip;
    for (const char* start = rest;;) {
        const char* space = std::strchr(start, ' ');
        if (!space) {
            tokens.emplace_back(start);
            break;
        }
        tokens.emplace_back(start, int32_t(space - start));
        start = space + 1;
    }
    if (tokens.size() < 4)
        return;
    tokens[0].replaceChar('_', ' ');
    tokens[1].replaceChar('_', ' ');

    FString ownHost = getHostName();
    if (!ownHost.isEmpty() && ownHost.compare(tokens[3], 2) == 0)
        return;
    uint16_t remotePort = 0;
    if (!nmessengerParsePort(tokens[2], remotePort))
        return;
    // The peer is who sent the datagram. One that lists addresses must list
    // that one; any other address in it is not ours to trust or to call.
    uint32_t source = 0;
    if (!sender || !platform::net::parseDotted(sender, source))
        return;
    if (tokens.size() > 4) {
        bool listed = false;
        for (size_t i = 4; i < tokens.size() && !listed; ++i)
            listed = tokens[i].compare(sender, 0) == 0;
        if (!listed)
            return;
    }

    auto* message = new FMessage(kind);
    message->setObject("kNetProgramName", new CmString(tokens[0]), 1);
    message->setObject("kNetProgramVersion", new CmString(tokens[1]), 1);
    message->setInt("kMsgRemotePort", remotePort);
    message->setObject("Sender", new CmString(tokens[3]), 1);
    message->setObject("kMsgRemoteIPAddr", new CmString(sender), 1);
    if (gMessenger && group)
        gMessenger->postToGroup(group, message);
    else
        message->release();
}
