/*
 * Feeds header lines to the HTTP response reader by hand, without a socket, and checks which step
 * it calls for next. The status line goes in first through readStatusLine, and readLine takes the
 * others for as long as the answer is kMore. A table covers the decisions, and a second test
 * covers the header text that is kept and the limit on its lines.
 */
#include "framework/files/fhttpresponsereader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Outcome = FHttpResponseReader::Outcome;

// The list of lines needs at least one entry, as the first is fed as the status line. Status, size
// and location are what the reader holds once it has decided.
struct HeaderCase
{
    const char* what;
    std::vector<const char*> lines; // as readLine gives them
    Outcome outcome;
    int32_t status;
    int64_t size;
    const char* location;
};

TEST(HttpResponseReader, HeaderLinesDecideTheNextStep)
{
    // The 301, 302, 401 Basic and 407 Basic cases have no closing empty line: there the deciding
    // header ends the reading at once. Header names are matched with their letter case, so
    // "content-length: 5" leaves the size at 0, and so does a length of -5.
    const HeaderCase cases[] = {
        { "200 with a length", { "HTTP/1.0 200 OK", "Content-Length: 120", "Content-Type: text/plain", "" },
          FHttpResponseReader::kBody, 200, 120, "" },
        { "404 with CR LF", { "HTTP/1.0 404 Not Found", "Server: x", "" }, FHttpResponseReader::kFailed, 404, 0, "" },
        { "404 with bare LF", { "HTTP/1.0 404 Not Found", "Server: x", "\n" }, FHttpResponseReader::kFailed, 404, 0,
          "" },
        { "500", { "HTTP/1.0 500 Oops", "" }, FHttpResponseReader::kFailed, 500, 0, "" },
        { "200 with bare LF", { "HTTP/1.0 200 OK", "\n" }, FHttpResponseReader::kBody, 200, 0, "" },
        { "302", { "HTTP/1.0 302 Found", "Location:  http://127.0.0.2/a  " }, FHttpResponseReader::kRedirect, 302, 0,
          "http://127.0.0.2/a" },
        { "301", { "HTTP/1.0 301 Moved", "Location: http://x/" }, FHttpResponseReader::kRedirect, 301, 0,
          "http://x/" },
        { "Location on 200 is ignored", { "HTTP/1.0 200 OK", "Location: http://x/", "" }, FHttpResponseReader::kBody,
          200, 0, "" },
        { "401 Basic", { "HTTP/1.0 401 No", "WWW-Authenticate: Basic realm=\"r\"" },
          FHttpResponseReader::kServerAuth, 401, 0, "" },
        { "401 Digest", { "HTTP/1.0 401 No", "WWW-Authenticate: Digest realm=\"r\"", "" },
          FHttpResponseReader::kFailed, 401, 0, "" },
        { "407 Basic", { "HTTP/1.0 407 Proxy", "Proxy-Authenticate: Basic realm=\"p\"" },
          FHttpResponseReader::kProxyAuth, 407, 0, "" },
        { "407 header on a 401", { "HTTP/1.0 401 No", "Proxy-Authenticate: Basic", "" }, FHttpResponseReader::kFailed,
          401, 0, "" },
        { "lower-case name", { "HTTP/1.0 200 OK", "content-length: 5", "" }, FHttpResponseReader::kBody, 200, 0, "" },
        { "negative length", { "HTTP/1.0 200 OK", "Content-Length: -5", "" }, FHttpResponseReader::kBody, 200, 0, "" },
        { "connection ends at once", { "" }, FHttpResponseReader::kFailed, 0, 0, "" },
        { "no status", { "garbage", "" }, FHttpResponseReader::kBody, 0, 0, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FHttpResponseReader reader;
        Outcome o = reader.readStatusLine(FString(c.lines[0]));
        // Stops at the first answer other than kMore, as a caller would. Both "" and a lone LF
        // count as the end of the header.
        for (size_t i = 1; i < c.lines.size() && o == FHttpResponseReader::kMore; ++i)
            o = reader.readLine(FString(c.lines[i]));
        EXPECT_EQ(o, c.outcome);
        EXPECT_EQ(reader.getStatus(), c.status);
        EXPECT_EQ(reader.getSize(), c.size);
        EXPECT_STREQ(reader.getLocation().text(), c.location);
    }
}

TEST(HttpResponseReader, HeaderKeepsNonEmptyLinesAndIsBounded)
{
    FHttpResponseReader reader;
    ASSERT_EQ(reader.readStatusLine(FString("HTTP/1.0 200 OK")), FHttpResponseReader::kMore);
    ASSERT_EQ(reader.readLine(FString("A: 1")), FHttpResponseReader::kMore);
    ASSERT_EQ(reader.readLine(FString("")), FHttpResponseReader::kBody);
    // Each kept line ends with LF whatever its ending was, and the closing empty line is left out.
    EXPECT_STREQ(reader.getHeader().text(), "HTTP/1.0 200 OK\nA: 1\n");

    FHttpResponseReader endless;
    Outcome o = endless.readStatusLine(FString("HTTP/1.0 200 OK"));
    int32_t n = 0;
    // The 10000 only keeps the test from running forever if the reader never gives up. The status
    // line is not in n, so at most kMaxHeaderLines further lines may be taken.
    while (o == FHttpResponseReader::kMore && n < 10000) {
        o = endless.readLine(FString("X-Filler: 1"));
        ++n;
    }
    EXPECT_EQ(o, FHttpResponseReader::kFailed);
    EXPECT_LT(n, FHttpResponseReader::kMaxHeaderLines + 1);
}

} // namespace
