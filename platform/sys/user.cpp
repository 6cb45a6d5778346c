/*
 * Looks up the process's real user ID in the password database and derives a display name from the
 * entry, or returns an empty string when the lookup fails.
 */
#include "platform/sys/user.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform::sys {

std::string userFullName()
{
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    // The strings of the entry point into this buffer, so it must outlive their use.
    std::vector<char> buffer(hint > 0 ? size_t(hint) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // A user without an entry gives result 0 with a null found, so both are checked.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    // The comment field holds "Full Name,Room,Phone,...".
    std::string name = found->pw_gecos ? found->pw_gecos : "";
    if (size_t comma = name.find(','); comma != std::string::npos)
        name.resize(comma);
    if (name.empty() && found->pw_name)
        name = found->pw_name;
    return name;
}

} // namespace platform::sys
