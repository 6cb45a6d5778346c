// "Key Commands.bin": any bytes as the record file, read into a manager.
#include "framework/commands/fuzz/keycommandsfuzz.h"
#include "framework/files/farchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KeyCommandsFuzzRun run;
    FMemoryStream* stream = KeyCommandsFuzzRun::stream(data, size);
    {
        FNewArchive archive(stream, false);
        run.manager->load(archive);
    }
    stream->decRef();
    return 0;
}
