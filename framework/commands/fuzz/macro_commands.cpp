// A macro file: any bytes as the XML archive with root "MacroCommands".
#include "framework/commands/fuzz/keycommandsfuzz.h"
#include "framework/commands/gkeycommandimport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KeyCommandsFuzzRun run;
    FMemoryStream* stream = KeyCommandsFuzzRun::stream(data, size);
    importKeyCommandStream(*run.manager, stream, true);
    stream->decRef();
    return 0;
}
