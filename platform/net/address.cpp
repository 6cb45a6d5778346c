/*
 * Converts IPv4 addresses to and from text and asks the system resolver for names and addresses.
 * Addresses stay in network byte order throughout, so they pass unchanged between the functions
 * and the socket structures. The last function chains the others: host name, then lookup, then
 * dotted text.
 */
#include "platform/net/address.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net {

bool parseDotted(const char* text, uint32_t& address)
{
    if (!text)
        return false;
    in_addr a {};
    // The result is 1 just for a valid address; on anything else the caller's value is left as it
    // was.
    if (inet_pton(AF_INET, text, &a) != 1)
        return false;
    address = a.s_addr;
    return true;
}

std::string dotted(uint32_t address)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr a {};
    a.s_addr = address;
    inet_ntop(AF_INET, &a, text, sizeof(text));
    return text;
}

bool isLoopback(uint32_t address)
{
    return (ntohl(address) >> 24) == 127;
}

bool resolve(const char* name, std::vector<uint32_t>& addresses)
{
    addresses.clear();
    if (!name || !*name)
        return false;
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM; // one entry per address
    addrinfo* list = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &list) != 0 || !list)
        return false;
    for (addrinfo* i = list; i; i = i->ai_next) {
        if (i->ai_family != AF_INET || !i->ai_addr || i->ai_addrlen < sizeof(sockaddr_in))
            continue;
        uint32_t a = reinterpret_cast<const sockaddr_in*>(i->ai_addr)->sin_addr.s_addr;
        // Keeps the first of equal addresses, so the order A, B, A becomes A, B.
        if (std::find(addresses.begin(), addresses.end(), a) == addresses.end())
            addresses.push_back(a);
    }
    freeaddrinfo(list);
    return !addresses.empty();
}

bool nameOf(uint32_t address, std::string& name)
{
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = address;
    char host[NI_MAXHOST] = {};
    // NI_NAMEREQD makes the lookup fail when there is no name; otherwise the dotted text would
    // come back as if it were one.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof(sa), host, sizeof(host), nullptr, 0,
                    NI_NAMEREQD)
        != 0)
        return false;
    name = host;
    return true;
}

bool localHostName(std::string& name)
{
    char host[256] = {};
    // The last byte is held back and stays zero, so the text ends even if the system cuts a long
    // name.
    if (gethostname(host, sizeof(host) - 1) != 0 || !host[0])
        return false;
    name = host;
    return true;
}

bool hostNameAndAddresses(std::string& name, std::vector<std::string>& addresses)
{
    addresses.clear();
    if (!localHostName(name))
        return false;
    std::vector<uint32_t> found;
    // When this lookup fails, name has been set already although the result is false.
    if (!resolve(name.c_str(), found))
        return false;
    for (uint32_t a : found)
        addresses.push_back(dotted(a));
    return true;
}

} // namespace platform::net
