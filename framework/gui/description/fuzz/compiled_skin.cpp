// Compiled skins from outside (a cache file in the preferences folder). Each
// input is read twice: as a whole file, and as the sections after a file
// start of the current language, so that the sections are reached whatever
// the language is. A description that reads writes back and reads again.
#include "framework/files/fmemorystream.h"
#include "framework/gui/description/ucompiledskin.h"
#include "framework/gui/description/uidescription.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

UIDescription* compiledSkinFrom(const std::string& bytes, bool headerOnly)
{
    FMemoryStream in(bytes.empty() ? nullptr : const_cast<char*>(bytes.data()), int32_t(bytes.size()));
    CompiledSkinReader reader { &in, nullptr, nullptr };
    return readCompiledSkin(reader, headerOnly);
}

// The start of a file written now: tag, version and language.
std::string compiledSkinStart()
{
    auto* empty = new UIDescription;
    FMemoryStream out;
    writeCompiledSkin(out, empty);
    empty->release();
    std::string all(out.getData(), size_t(out.getSize()));
    // Four empty sections end it.
    return all.substr(0, all.size() - 16);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static const std::string start = compiledSkinStart();
    std::string input(reinterpret_cast<const char*>(data), size);
    for (const std::string& bytes : { input, start + input }) {
        if (UIDescription* header = compiledSkinFrom(bytes, true))
            header->release();
        UIDescription* description = compiledSkinFrom(bytes, false);
        if (!description)
            continue;
        FMemoryStream out;
        if (!writeCompiledSkin(out, description))
            std::abort();
        description->release();
        UIDescription* again = compiledSkinFrom(std::string(out.getData(), size_t(out.getSize())), false);
        if (!again)
            std::abort();
        again->release();
    }
    return 0;
}
