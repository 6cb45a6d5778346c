#include "framework/gui/app/utextfilter.h"

#include "framework/base/cmstring.h"
#include "framework/files/fstream.h"
#include "framework/gui/app/uconverter.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

CM_IMPLEMENT_CLASS(UTextFilter, UFileFilter)

namespace {

// A chunk of the text filter: a zero byte in it ends what is appended.
constexpr int32_t kUConverterChunk = 255;

} // namespace

UTextFilter::UTextFilter(FStream* stream)
    : UFileFilter(stream, "CmString", UConverter::getTextFileType())
{
}

bool UTextFilter::read(CmObject* object)
{
    auto* text = cmCast<CmString>(object);
    if (!text || !stream)
        return false;
    // Chunks gather here and join the text at once: a text beyond the bound
    // is refused whole, and long texts do not grow the string step by step.
    std::string gathered;
    char chunk[kUConverterChunk + 1];
    for (;;) {
        int64_t count = stream->readRaw(chunk, kUConverterChunk);
        if (count < 0)
            count = 0;
        chunk[count] = 0;
        gathered.append(chunk, strnlen(chunk, size_t(count)));
        if (int64_t(gathered.size()) > kMaxReadBytes)
            return false;
        if (count < kUConverterChunk)
            break;
    }
    text->append(gathered.c_str(), int32_t(gathered.size()));
    return true;
}

bool UTextFilter::write(CmObject* object)
{
    auto* text = cmCast<CmString>(object);
    if (!text || !stream)
        return false;
    for (const char* c = text->text(); *c; ++c)
        stream->writeInt8u(static_cast<uint8_t>(*c));
    stream->writeInt8u(0);
    return true;
}
