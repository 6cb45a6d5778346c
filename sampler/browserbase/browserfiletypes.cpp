#include "sampler/browserbase/browserfiletypes.h"

#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fstream.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsamplerhost.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginshell/brisel.h"

#include <cstring>

namespace {

const char kSampleListMagic[] = "vst samples";
// The length of the text without its closing zero, which a file does not contain.
constexpr int32_t kSampleListMagicLength = 11;

// Answers the preset header's plug-in id test for the file tests, which run
// without an instrument.
class BrowserPresetIdHost : public IVstSamplerHost
{
public:
    // The ids are asked of BriselSamplerID, so no sampler instance is needed.
    bool isAcceptedPluginId(int32_t id) override { return BriselSamplerID().isPluginId(id); }
};

bool browserIsOwnPreset(FPath* path, bool bankFile)
{
    if (path == nullptr)
        return false;
    // Paths of other kinds, such as items in content archives, pass here before anything is
    // opened.
    if (!path->isTypeOf("FNPath"))
        return true;
    VstPathFromFNPath vstPath(*path);
    BrowserPresetIdHost host;
    return bankFile ? VstSamplerPatch::isBankFile(vstPath, &host) : VstSamplerPatch::isProgramFile(vstPath, &host);
}

} // namespace

namespace BrowserFileTypes {

// A Mac code of three characters ends in a zero byte.
FFileType& content()
{
    // Built at the first call and the same object ever after, so callers may keep its address. The
    // other types here work the same way.
    static FFileType type("Brisel Content File", "QZB", "qzb", "qzb");
    return type;
}

FFileType& bank()
{
    static FFileType type("Effect Bank", "AFxB", "fxb", "fxb", "application/x-vnd.Korvelund-vst-effect-bank");
    return type;
}

FFileType& program()
{
    static FFileType type("Effect Program", "AFxP", "fxp", "fxp", "application/x-vnd.Korvelund-vst-effect-program");
    return type;
}

FFileType& sampleList()
{
    // Shares its extension and MIME type with ordinary text, which is why acceptSampleListFile
    // must look at the content.
    static FFileType type("Kadri/Pelto File", nullptr, "txt", "txt", "text/plain");
    return type;
}

FFileType& wave()
{
    static FFileType type("Wave File", "WAVE", "wav", "wav", "audio/wav", "audio/x-wav");
    return type;
}

FFileType& aiff()
{
    static FFileType type("AIFF File", "AIFF", "aif", "aiff", "audio/aiff", "audio/x-aiff");
    return type;
}

FFileType& aifc()
{
    static FFileType type("AIFC File", "AIFC", "aif", "aifc", "audio/aifc", "audio/x-aifc");
    return type;
}

FFileType& rex()
{
    static FFileType type("REX File", "REX ", "rex", "rex", "audio/x-rex");
    return type;
}

FFileType& rex2()
{
    static FFileType type("REX2 File", "RX2 ", "rx2", "rx2", "audio/x-rx2");
    return type;
}

FFileType& soundDesigner2()
{
    static FFileType type("SoundDesigner II File", "Sd2f", "sd2", "sd2");
    return type;
}

FFileType& unknown()
{
    static FFileType type("", "???", "???");
    return type;
}

FFileType& groove()
{
    static FFileType type("Zero-X Groove File", ".ZGR", "zgr", "zgr");
    return type;
}

} // namespace BrowserFileTypes

bool isSampleListHead(const uint8_t* data, int32_t count)
{
    // The null and length tests come first so that memcmp never reads beyond the data. Twelve
    // bytes are refused, thirteen are enough.
    return data != nullptr && count > 12 && std::memcmp(data, kSampleListMagic, kSampleListMagicLength) == 0;
}

bool acceptBankFile(FPath* path)
{
    return browserIsOwnPreset(path, true);
}

bool acceptProgramFile(FPath* path)
{
    return browserIsOwnPreset(path, false);
}

bool acceptSampleListFile(FPath* path)
{
    if (path == nullptr)
        return false;
    // A file that cannot be opened, or a missing file system, passes the test: only content that
    // was read can rule a file out.
    FStream* stream = gFileSystem ? gFileSystem->openRead(path, kFileOpenRead | kFileOpenCopy) : nullptr;
    if (stream == nullptr)
        return true;
    // Sixteen bytes cover the thirteen that isSampleListHead needs.
    uint8_t head[16] = {};
    int32_t got = 0;
    stream->read(head, int32_t(sizeof(head)), &got);
    if (got < 0)
        got = 0;
    // Closed before the result is judged, so both ways out leave no open stream.
    gFileSystem->closeStream(stream);
    if (isSampleListHead(head, got))
        return true;
    // This changes the caller's path object, not a copy, so the new type stays with it after the
    // refusal.
    path->setFileType(BrowserFileTypes::unknown());
    return false;
}

FFileType* sniffSampleList(const uint8_t* data, int32_t count)
{
    // The eleven bytes of the text suffice here, two fewer than isSampleListHead asks for.
    if (data == nullptr || count < kSampleListMagicLength
        || std::memcmp(data, kSampleListMagic, kSampleListMagicLength) != 0)
        return nullptr;
    return &BrowserFileTypes::sampleList();
}
