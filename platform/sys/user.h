#pragma once
#include <string>

namespace platform::sys {

// The current user's full name from the password database (the first field
// of the comment, up to a comma), else the login name; empty when neither is
// known. Any thread.
std::string userFullName();

} // namespace platform::sys
