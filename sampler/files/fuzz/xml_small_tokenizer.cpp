// The small XML tokenizer over any bytes, walking every element's content as
// the program exchange and preset readers do.
#include "sampler/files/xmlsmalltokenizer.h"

#include <cstdint>
#include <cstring>

namespace {

class FuzzSmallXmlWalker : public XmlSmallTokenizer
{
public:
    using XmlSmallTokenizer::XmlSmallTokenizer;
    bool onText(const char* text) override { return strlen(text) < size_t(kAreaSize); }
    bool onElement(
        const char* name, bool isEmpty, int32_t count, const char* const* names, const char* const* values) override
    {
        size_t total = strlen(name);
        for (int32_t i = 0; i < count; ++i)
            total += strlen(names[i]) + strlen(values[i]);
        if (total >= size_t(kAreaSize))
            return false;
        return isEmpty || parseContent(name);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1 << 20))
        return 0;
    FuzzSmallXmlWalker walker(reinterpret_cast<const char*>(data), int32_t(size));
    walker.parseContent(nullptr);
    return 0;
}
