#include "framework/core/flibraryloader.h"

#include "platform/bundle/bundle.h"
#include "platform/bundle/image.h"

#include <cstring>
#include <string>

namespace {

// The folder of the program image that holds this code, with its '/'.
std::string imageFolder()
{
    FTypes::String path;
    if (!getExecutablePath(path))
        return {};
    std::string text(path.text());
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
}

// Whether a relative name climbs out of the folder it is joined to.
bool climbsOut(const std::string& path)
{
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Absolute as given, or beside the program image (never above it); never the
// working folder.
std::string resolve(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    if (climbsOut(path))
        return {};
    std::string folder = imageFolder();
    return folder.empty() ? std::string() : folder + path;
}

} // namespace

bool getExecutablePath(FTypes::String& path)
{
    std::string text = platform::bundle::imagePathOf(reinterpret_cast<const void*>(&imageFolder));
    if (text.empty())
        return false;
    path = text.c_str();
    return true;
}

FLibrary::FLibrary(const char* path, bool tryExtensions)
{
    if (!path || !*path || strlen(path) + kMaxExtension + 1 > size_t(kMaxPath))
        return;
    std::string name(path);
    if (loadBundle((name + (tryExtensions ? ".bundle" : "")).c_str())) {
        isBundle = true;
        loaded = true;
        return;
    }
    loaded = loadSharedObject((name + (tryExtensions ? ".so" : "")).c_str());
}

FLibrary::~FLibrary()
{
    if (bundle) {
        bundle->unloadExecutable();
        delete bundle;
        bundle = nullptr;
    }
    if (sharedObject) {
        // A shared object stays in the process: its code may still be in use.
        sharedObject->keepLoaded();
        delete sharedObject;
        sharedObject = nullptr;
    }
}

bool FLibrary::loadBundle(const char* path)
{
    std::string full = resolve(path);
    if (full.empty())
        return false;
    std::unique_ptr<platform::bundle::Bundle> b = platform::bundle::Bundle::create(full);
    if (!b || !b->loadExecutable())
        return false;
    loadedPath = b->executablePath().c_str();
    bundle = b.release();
    return true;
}

bool FLibrary::loadSharedObject(const char* path)
{
    std::string full = resolve(path);
    if (full.empty())
        return false;
    sharedObject = platform::bundle::SharedObject::open(full);
    if (!sharedObject)
        return false;
    loadedPath = full.c_str();
    return true;
}

void* FLibrary::getFunction(const char* name)
{
    if (!loaded || !name)
        return nullptr;
    if (bundle)
        return bundle->getFunction(name);
    void* f = sharedObject ? sharedObject->symbol(name) : nullptr;
    if (f && !firstSymbol)
        firstSymbol = f;
    return f;
}
