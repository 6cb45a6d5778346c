#pragma once
#include <string>

// One shared object loaded through the dynamic loader. Only absolute paths
// are accepted, so nothing is ever found through the working folder or the
// loader's search path. Loaded with RTLD_NOW | RTLD_LOCAL: unresolved symbols
// fail the load at once, and the object's symbols never bind another copy of
// the framework in the process. Any thread; one object per thread at a time.
namespace platform::bundle {

class SharedObject
{
public:
    // Null, with the reason in error, when the path is not absolute or the
    // loader refuses the file.
    static SharedObject* open(const std::string& absolutePath, std::string* error = nullptr);

    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;
    // Hands the object back to the loader (dlclose).
    ~SharedObject();

    // The address of an exported symbol, or null.
    void* symbol(const char* name) const;
    const std::string& path() const { return filePath; }

    // Forgets the handle without closing it: the code stays in the process.
    void keepLoaded() { handle = nullptr; }

private:
    SharedObject(void* handle, const std::string& path);

    void* handle;
    std::string filePath;
};

} // namespace platform::bundle
