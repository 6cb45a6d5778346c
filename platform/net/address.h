#pragma once
#include <cstdint>
#include <string>
#include <vector>

// IPv4 addresses and the resolver. An address is a 32-bit value in network
// byte order, a port a 16-bit value in host order. The lookups block while
// the system resolver works; any thread.
namespace platform::net {

// Four decimal numbers 0-255 separated by dots, nothing else.
bool parseDotted(const char* text, uint32_t& address);
std::string dotted(uint32_t address);
bool isLoopback(uint32_t address);

// The IPv4 addresses of a host name (or of a dotted text), in the resolver's
// order, without repeats. False when there is none.
bool resolve(const char* name, std::vector<uint32_t>& addresses);
// The name registered for an address; false when there is none.
bool nameOf(uint32_t address, std::string& name);
// This machine's host name; false when the system gives none.
bool localHostName(std::string& name);
// The host name and its addresses as dotted texts; false when either lookup fails.
bool hostNameAndAddresses(std::string& name, std::vector<std::string>& addresses);

} // namespace platform::net
