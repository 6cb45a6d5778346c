#pragma once
#include <string>

class VstPlug;

// A program ("fxp") or bank ("fxb") file given on the command line or handed
// over by a second start, loaded into the plug-in as "Load Program..." and
// "Load Bank..." load theirs. Which of the two it is comes from the file's
// own record, whatever its name. Answers empty when the plug-in took it,
// else why not ("No such file or directory", "is not a VST program or bank
// file", a path too long to tell the plug-in, ...). Main thread.
std::string quendrixLoadDocument(VstPlug& plug, const std::string& path);
