// An imported key-commands file that is not a macro file: XML with root
// "KeyCommands", else the text format "# Key Commands File".
#include "framework/commands/fuzz/keycommandsfuzz.h"
#include "framework/commands/gkeycommandimport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KeyCommandsFuzzRun run;
    FMemoryStream* stream = KeyCommandsFuzzRun::stream(data, size);
    importKeyCommandStream(*run.manager, stream, false);
    stream->decRef();
    return 0;
}
