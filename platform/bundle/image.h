#pragma once
#include <string>

// Where the running code lives. Any thread.
namespace platform::bundle {

// The file of the program image (executable or shared object) that holds the
// address, as its real absolute path, however it was loaded; empty when the
// loader cannot tell. The program's own file comes from the kernel, a shared
// object's from the absolute name it was opened by or, opened by a relative
// name, from the kernel's mapping of the address; nothing is resolved against
// the working folder.
std::string imagePathOf(const void* address);
// The running program's file as the kernel reports it; empty when unknown.
std::string programImagePath();
// The image that holds this layer's code: the program, or the plug-in's
// shared object when the framework is built into one.
std::string ownImagePath();

// ".../Name.ext/Contents" when the image lies in ".../Name.ext/Contents/Linux/";
// empty otherwise.
std::string contentsFolderOfImage(const std::string& imagePath);

// The Contents folder of the running bundle: the override when one is set,
// else the one of ownImagePath(); empty when the code does not run from a
// bundle.
std::string contentsFolder();
// Names the Contents folder for tests and for hosts that lay the program out
// differently; an empty text removes the override.
void setContentsFolderOverride(const std::string& path);

} // namespace platform::bundle
