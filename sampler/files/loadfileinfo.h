#pragma once
#include <sys/stat.h>

// What a load learns about files by their paths, kept while it runs: a bank
// names each sample file for every zone that plays it, and each step of the
// load (relocation, the missing-sample check, every zone's open) asks about
// the file again. The answers are kept per thread from the start of the
// outermost Scope to its end; without a scope every question goes to the
// system. A file changed while a load runs is seen by the next load.
namespace VstLoadFileInfo {

class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    void* own = nullptr;
};

// lstat (follow false) or stat (follow true) of the path; false with errno
// set when it fails.
bool look(const char* path, struct stat& info, bool follow);

// Whether the path names an item, a link or not (as lstat finds it). A folder
// asked about often in a scope is listed once and answers for all its names.
bool exists(const char* path);

} // namespace VstLoadFileInfo
