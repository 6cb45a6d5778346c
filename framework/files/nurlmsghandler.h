#pragma once
#include "framework/files/furlhandler.h"

class NStream;

// The handler of "stmp" URLs: a TCP connection to the remote messenger at the
// URL's host and port (6991 when the URL names none), bounded by the send
// time-out. Opened, written and closed by one send thread.
class NUrlMsgHandler : public FUrlHandler
{
    CM_DECLARE_CLASS(NUrlMsgHandler, FUrlHandler)
public:
    explicit NUrlMsgHandler(FUrl* url = nullptr);
    // Serves the same URL and shares the connection.
    NUrlMsgHandler(const NUrlMsgHandler& other) = default;

    bool open() override;
    bool close() override;

    // Registers "stmp" with its default port once; the start-up hook calls it.
    static bool registerMessageProtocol();
};
