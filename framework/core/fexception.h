#pragma once
#include <cstdint>

// The one exception type: thrown to abort a whole user-level operation from
// deep inside it, caught by reference in the main-loop step, which shows the
// message. Everything else reports failures by return values.
class FException
{
public:
    static constexpr int32_t kMessageSize = 256;
    static constexpr int32_t kMaxMessageLength = 254;

    // Keeps at most kMaxMessageLength characters of the message; a null
    // message is kept as the empty text.
    FException(int32_t code, const char* message);
    virtual ~FException() = default;

    const char* getMessage() const { return message; }
    int32_t getCode() const { return code; }

private:
    int32_t code;
    char message[kMessageSize];
};
