#include "cmake/testpaths.h"

#include <map>
#include <mutex>
#include <string>

// Test modules are built into the folder "testmodules" of the build tree.
extern "C" const char* brisel_test_module(const char* name)
{
    static std::mutex lock;
    static std::map<std::string, std::string> paths;
    std::lock_guard<std::mutex> guard(lock);
    std::string& path = paths[name];
    if (path.empty())
        path = std::string(brisel_binary_dir()) + "/testmodules/" + name + ".so";
    return path.c_str();
}
