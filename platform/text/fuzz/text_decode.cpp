// Decodes the input in every encoding and, where it decodes, encodes it back
// in every encoding.
#include "platform/text/systemstring.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace platform::text;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Encoding all[] = { Encoding::ASCII, Encoding::MacRoman, Encoding::ShiftJISX0213, Encoding::UTF8,
                             Encoding::UTF16 };
    for (Encoding from : all) {
        std::unique_ptr<SystemString> s(SystemString::create(data, size, from));
        if (!s)
            continue;
        std::string out;
        for (Encoding to : all)
            s->getBytes(to, out);
    }
    return 0;
}
