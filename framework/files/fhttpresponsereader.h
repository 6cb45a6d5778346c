#pragma once
#include "framework/base/fstring.h"

#include <cstdint>

// Reads the header of an HTTP/1.0 response line by line and says what the
// client must do next. Header names and the scheme match at the start of a
// line, in full and with exact case. The header is bounded in lines and
// bytes; a longer one fails. One thread.
class FHttpResponseReader
{
public:
    enum Outcome : int32_t {
        kMore,       // read the next line
        kBody,       // the header ended; the body follows
        kFailed,     // the response is refused
        kRedirect,   // follow getLocation
        kProxyAuth,  // the proxy asks for Basic credentials
        kServerAuth, // the server asks for Basic credentials
    };

    // The status line: status := the number after its first space (0 without one).
    Outcome readStatusLine(const FString& line);
    // Each later line as NStream::readLine gives it (an empty text at the end
    // of the header or of the connection, "\n" for a bare line feed).
    Outcome readLine(const FString& line);

    int32_t getStatus() const { return status; }
    // The last "Content-Length:" value; 0 until one came.
    int64_t getSize() const { return size; }
    // Every non-empty line, each followed by "\n".
    const FString& getHeader() const { return header; }
    const FString& getLocation() const { return location; }

    static constexpr int32_t kMaxHeaderLines = 200;
    static constexpr int32_t kMaxHeaderBytes = 65536;

private:
    bool keep(const FString& line);
    Outcome end() const;

    FString header;
    FString location;
    int64_t size = 0;
    int32_t status = 0;
    int32_t lines = 0;
};
