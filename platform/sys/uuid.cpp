/*
 * Fills the buffer with random bytes from the kernel, then overwrites the six bits that mark the
 * version and variant, which leaves 122 random bits.
 */
#include "platform/sys/uuid.h"

#include <cerrno>
#include <sys/random.h>

namespace platform::sys {

bool generateUuid(uint8_t bytes[16])
{
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from what it has.
    while (got < 16) {
        ssize_t n = getrandom(bytes + got, 16 - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        got += size_t(n);
    }
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return true;
}

} // namespace platform::sys
