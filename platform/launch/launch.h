#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Starting other programs. Children are started with posix_spawn and an
// argument vector, never through a shell, so no text handed in can change
// what runs. Any thread.
namespace platform::launch {

// Starts the program (an absolute path) with the arguments. With an exit
// status asked for, waits for the program and hands it back (the exit code,
// or -1 when it did not exit normally); otherwise the child is reaped in the
// background. False when the program is not absolute or cannot be started.
bool startProgram(const std::string& program, const std::vector<std::string>& arguments,
                  int* exitStatus = nullptr);

// Starts the program as startProgram does without waiting, and answers the
// child's process id; 0 when it could not be started.
int64_t startProgramProcess(const std::string& program, const std::vector<std::string>& arguments);
// Whether a child started here has not ended yet (its id is not reused
// while this answers true).
bool isChildRunning(int64_t processId);

// Opens a file (absolute native path) or a URL with the desktop's default
// program. A target that is empty or begins with '-' (which the opener would
// take as an option) is refused.
bool openWithDefault(const std::string& target);

// The targets openWithDefault could not open, each once and in order: no
// opener, one that could not be started, or one that ended with a failure
// status within a few seconds (when nothing can show the target, xdg-open
// says so at once; a viewer that runs longer has opened it). Nobody waits
// for the opener: its status comes in on the thread that reaps it.
std::vector<std::string> takeFailedOpenings();

// Shows the item in the file manager: its folder is opened. False when the
// item does not exist.
bool reveal(const std::string& path);

// The program that opens files and URLs: "xdg-open" from an absolute folder
// of PATH unless set. Tests set their own; an empty text goes back to the
// search.
void setOpener(const std::string& absolutePath);
std::string opener();

// The program's absolute path in an absolute folder of PATH (a relative entry
// would run whatever the working folder holds); empty when none has it.
std::string findOnPath(const char* name);

} // namespace platform::launch
