// Expands macro texts: "%name", "%name(argument)" with any bracket, "%%" and
// "%_", nested as deep as the input likes. Names starting with 'g' are
// argument macros that reverse their argument; names starting with 'v' have
// a value (the name twice).
#include "framework/files/fmemorystream.h"
#include "framework/files/fsimpatparser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class SimpatFuzzParser : public FSimpatParser
{
public:
    using FSimpatParser::FSimpatParser;

    int32_t groupId(const char* name) override { return name && name[0] == 'g' ? 1 : 0; }
    bool applyGroup(int32_t id, FTypes::String& text) override
    {
        if (id != 1)
            return false;
        std::string s(text.text() ? text.text() : "");
        std::reverse(s.begin(), s.end());
        text.assign(s.c_str());
        return true;
    }
    bool lookup(const char* name, FTypes::String& value) override
    {
        if (!name || name[0] != 'v')
            return false;
        value.assign(name);
        value.append(name);
        return true;
    }
    void onCharacter(char c) override { characters += uint8_t(c); }

    uint32_t characters = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* stream = new FMemoryStream;
    if (size)
        stream->writeRaw(data, int64_t(size));
    stream->rewind();
    {
        SimpatFuzzParser parser(stream);
        FTypes::String out;
        // The closing brackets that end no group stay current: step over them.
        for (int guard = 0; guard < 1 << 20; ++guard) {
            if (!parser.expand(out))
                break;
            if (!parser.accept(parser.getCurrent()))
                break;
        }
    }
    stream->release();
    return 0;
}
