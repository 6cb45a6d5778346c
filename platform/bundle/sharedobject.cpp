#include "platform/bundle/sharedobject.h"

#include <dlfcn.h>

namespace platform::bundle {

SharedObject::SharedObject(void* h, const std::string& path)
    : handle(h)
    , filePath(path)
{
}

SharedObject* SharedObject::open(const std::string& absolutePath, std::string* error)
{
    // A name without '/' would go through the loader's search path and a
    // relative one through the working folder: neither is ever loaded.
    if (absolutePath.empty() || absolutePath[0] != '/') {
        if (error)
            *error = "not an absolute path";
        return nullptr;
    }
    dlerror();
    void* h = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        if (error) {
            const char* reason = dlerror();
            *error = reason ? reason : "cannot be loaded";
        }
        return nullptr;
    }
    return new SharedObject(h, absolutePath);
}

SharedObject::~SharedObject()
{
    if (handle)
        dlclose(handle);
}

void* SharedObject::symbol(const char* name) const
{
    if (!handle || !name || !*name)
        return nullptr;
    return dlsym(handle, name);
}

} // namespace platform::bundle
