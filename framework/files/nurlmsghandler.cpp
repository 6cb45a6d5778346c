/*
 * A start-up hook registers a protocol together with a factory, and the factory makes a handler
 * for a URL. The constructor prepares a stream that has its time-out but no connection yet; open
 * connects it and close shuts it down.
 */
#include "framework/files/nurlmsghandler.h"

#include "framework/core/fstartup.h"
#include "framework/files/furl.h"
#include "framework/files/nmessenger.h"
#include "framework/files/nstream.h"

#include <atomic>

CM_IMPLEMENT_CLASS(NUrlMsgHandler, FUrlHandler)

namespace {

FUrlHandler* nurlNewMessageHandler(FUrl* url)
{
    return new NUrlMsgHandler(url);
}

bool nurlMessageStartup()
{
    return NUrlMsgHandler::registerMessageProtocol();
}

FInitializer nurlMessageHook(&nurlMessageStartup, "NUrlMsgHandler");

} // namespace

bool NUrlMsgHandler::registerMessageProtocol()
{
    static std::atomic<bool> registered { false };
    // exchange answers the old value, so among several callers just the first registers.
    if (!registered.exchange(true))
        FUrlHandler::registerProtocol("stmp", NMessenger::kMessagePort, &nurlNewMessageHandler);
    return true;
}

NUrlMsgHandler::NUrlMsgHandler(FUrl* url)
    : FUrlHandler(url)
{
    auto* connection = new NStream;
    connection->setTimeout(NMessenger::kSendTimeoutMs);
    // open and close cast this back to NStream, so no other type of stream may be put here.
    stream = connection;
}

bool NUrlMsgHandler::open()
{
    if (!url || !stream)
        return false;
    if (url->getPort() == 0)
        url->setPort(NMessenger::kMessagePort); // rebuilds the path
    return static_cast<NStream*>(stream)->connect(url->getHost(), url->getPort(), 6);
}

bool NUrlMsgHandler::close()
{
    return stream && static_cast<NStream*>(stream)->close();
}
