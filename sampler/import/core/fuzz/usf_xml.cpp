// The XML element reader over the input, read plainly or (first byte odd)
// through zlib: elements of every depth with their attributes; the reader
// must end at the end of its input and stay inside its buffers.
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfimportadv.h"

#include <cstddef>
#include <cstdint>

namespace {

class UsfFuzzXml : public UsfImportAdv
{
public:
    UsfFuzzXml(const uint8_t* data, size_t size)
    {
        auto* source = new UsfDataMemory(data, size);
        source->markOwned();
        setData(source);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    UsfFuzzXml reader(data + 1, size - 1);
    // A small cap lets inputs of a few kilobytes reach the cut.
    reader.setInflateLimit(1 << 20);
    reader.beginXml(0);
    if ((data[0] & 1) != 0)
        reader.startInflate();
    char name[64];
    int32_t depth = 0;
    int32_t elements = 0;
    // Each element's children, then its following siblings, as a reader of a
    // nested document walks them.
    while (depth >= 0 && elements < 100000) {
        if (!reader.readElement(depth, name, sizeof name)) {
            --depth;
            continue;
        }
        ++elements;
        for (int32_t i = 0; i < reader.getAttributeCount(); ++i) {
            reader.getAttributeFloat(i);
            reader.getAttributeInt(i);
        }
        reader.findAttribute("name");
        if (reader.getXmlDepth() == depth && depth < 100)
            ++depth;
    }
    return 0;
}
