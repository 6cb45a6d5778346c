#pragma once
#include "framework/gui/draw/ukeycode.h"

#include <cstdint>

class FFileType;
class FStream;
class GCommandManager;

namespace FTypes {
class String;
}

// "Key Commands File" (Mac type "TEXT", extension "key"): an XML archive with
// root "KeyCommands", or the older text format "# Key Commands File".
const FFileType& getKeyCommandsFileType();
// "Macro Commands File" ("TEXT", "mac"): an XML archive with root "MacroCommands".
const FFileType& getMacroCommandsFileType();

// Asks for a file and loads it into the manager; true when something was read.
bool importKeyCommandFile(GCommandManager& manager);
// The content of a chosen file: a macro file, or key commands as XML and
// failing that as text.
bool importKeyCommandStream(GCommandManager& manager, FStream* stream, bool macroFile);
// The text format. A wrong header or version shows its alert and changes nothing.
bool importKeyCommandText(GCommandManager& manager, FStream* stream);

// Asks for a file and writes the key commands, or the macros into a file
// whose extension is not "key".
bool exportKeyCommandFile(GCommandManager& manager);
bool writeKeyCommandStream(GCommandManager& manager, FStream* stream, bool macros);

// One listing line of a binding: the plain form with display 0, else the
// display form. A null key lists none.
void formatKeyCommandLine(const char* category, const char* command, const UKeyCode* key, FTypes::String& out,
                          bool display);
