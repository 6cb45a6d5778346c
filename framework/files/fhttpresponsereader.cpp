/*
 * Turns response lines into the client's next action while collecting status, size, redirect
 * target and the raw header. readStatusLine must come first, since it clears what an earlier
 * response left; readLine then takes one line at a time until it returns something other than
 * kMore. Both store lines through keep, which enforces the limits, and end decides between body
 * and failure.
 */
#include "framework/files/fhttpresponsereader.h"

#include <cstdlib>
#include <cstring>

namespace {

bool fhttpStartsWith(const FString& line, const char* prefix)
{
    return std::strncmp(line.text(), prefix, std::strlen(prefix)) == 0;
}

// The text from a position on, "" when the line is shorter.
const char* fhttpFrom(const FString& line, int32_t position)
{
    return line.length() > position ? line.text() + position : "";
}

bool fhttpIsErrorStatus(int32_t status)
{
    return status >= 400 && status <= 599;
}

} // namespace

bool FHttpResponseReader::keep(const FString& line)
{
    if (line.isEmpty())
        return true;
    // The 200th line still passes, the 201st fails; the 1 stands for the line feed added below.
    if (++lines > kMaxHeaderLines || header.length() + line.length() + 1 > kMaxHeaderBytes)
        return false;
    header.append(line).append("\n");
    return true;
}

// An empty header means that no line came at all.
FHttpResponseReader::Outcome FHttpResponseReader::end() const
{
    // A refusal of any kind fails the open, whatever its line ends.
    if (header.isEmpty() || fhttpIsErrorStatus(status))
        return kFailed;
    return kBody;
}

FHttpResponseReader::Outcome FHttpResponseReader::readStatusLine(const FString& line)
{
    header.assign(nullptr);
    location.assign(nullptr);
    size = 0;
    lines = 0;
    int32_t space = line.indexOf(' ');
    // atoi skips the space and stops after the digits: "HTTP/1.0 404 Not Found" gives 404.
    status = space >= 0 ? std::atoi(line.text() + space) : 0;
    if (!keep(line))
        return kFailed;
    return line.isEmpty() ? end() : kMore;
}

FHttpResponseReader::Outcome FHttpResponseReader::readLine(const FString& line)
{
    if (line.isEmpty())
        return end();
    if (!keep(line))
        return kFailed;
    if (std::strcmp(line.text(), "\n") == 0)
        return end();
    if (fhttpStartsWith(line, "Content-Length:")) {
        long long value = std::atoll(fhttpFrom(line, 16));
        size = value > 0 ? int64_t(value) : 0;
    } else if (fhttpStartsWith(line, "Location:") && (status == 301 || status == 302 || status == 307)) {
        location.assign(fhttpFrom(line, 9));
        location.trim();
        return kRedirect;
    } else if (fhttpStartsWith(line, "Proxy-Authenticate:") && status == 407) {
        // Another scheme falls through to kMore, and the header's end then fails on the 4xx
        // status.
        if (std::strncmp(fhttpFrom(line, 20), "Basic", 5) == 0)
            return kProxyAuth;
    } else if (fhttpStartsWith(line, "WWW-Authenticate:") && status == 401) {
        if (std::strncmp(fhttpFrom(line, 18), "Basic", 5) == 0)
            return kServerAuth;
    }
    return kMore;
}
