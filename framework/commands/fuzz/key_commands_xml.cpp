// The "Key Commands" settings file: any bytes as the XML archive with root
// "KeyCommands", read into a manager.
#include "framework/commands/fuzz/keycommandsfuzz.h"
#include "framework/xml/fsettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KeyCommandsFuzzRun run;
    FMemoryStream* stream = KeyCommandsFuzzRun::stream(data, size);
    readSettingsStream(stream, "KeyCommands", run.manager);
    stream->decRef();
    return 0;
}
