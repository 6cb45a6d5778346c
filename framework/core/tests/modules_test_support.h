#pragma once
#include "framework/core/fcomponentregistry.h"
#include "framework/core/fdefaults.h"
#include "framework/files/fnpath.h"
#include "framework/xml/fattributes.h"
#include "platform/bundle/image.h"
#include "platform/fs/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>

// A folder made for one test and removed after it. HOME, the XDG folders and
// TMPDIR point into it; the running bundle's Contents folder is
// <root>/App.bundle/Contents, whose "Components" folder holds the modules a
// test lays out. The global defaults pool starts empty and the registry
// pointer is restored after the test.
class ModulesTest : public ::testing::Test
{
public:
    // Empties the global pool, as at a fresh start, and marks it loaded.
    static void resetPool()
    {
        auto* empty = new FAttributes;
        gDefaultPool->loadAttributes(*empty);
        empty->release();
        gDefaultPool->restoreAutoSavers();
    }

protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/brisel-modules-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        std::filesystem::create_directories(root + "/home");
        std::filesystem::create_directories(root + "/tmp");
        setVariable("HOME", root + "/home");
        setVariable("XDG_CONFIG_HOME", root + "/home/.config");
        setVariable("XDG_DATA_HOME", root + "/home/.local/share");
        setVariable("XDG_DATA_DIRS", root + "/system");
        setVariable("TMPDIR", root + "/tmp");
        setVariable("BRISEL_TEST_MODULE_LOG", root + "/module.log");
        platform::fs::setApplicationName("BriselModulesTest");
        contents = root + "/App.bundle/Contents";
        std::filesystem::create_directories(contents);
        platform::bundle::setContentsFolderOverride(contents);
        savedRegistry = gComponentRegistry;
        resetPool();
    }

    void TearDown() override
    {
        gComponentRegistry = savedRegistry;
        platform::bundle::setContentsFolderOverride("");
        for (auto& [name, value] : saved) {
            if (value.second)
                setenv(name.c_str(), value.first.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // Lays the module out as <folder>/<name>.bundle with its executable
    // copied in; answers the bundle's path.
    std::string makeBundle(const std::string& folder, const std::string& name, const std::string& library,
                           const std::string& bundleName = "") const
    {
        std::string bundleBase = bundleName.empty() ? name : bundleName;
        std::string bundle = folder + "/" + bundleBase + ".bundle";
        std::filesystem::create_directories(bundle + "/Contents/Linux");
        std::filesystem::create_directories(bundle + "/Contents/Resources");
        std::filesystem::copy_file(library, bundle + "/Contents/Linux/" + bundleBase + ".so",
                                   std::filesystem::copy_options::overwrite_existing);
        return bundle;
    }

    std::string componentsFolder() const { return contents + "/Components"; }

    std::string moduleLog() const
    {
        std::ifstream in(root + "/module.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    int countInLog(const std::string& line) const
    {
        std::istringstream in(moduleLog());
        std::string l;
        int n = 0;
        while (std::getline(in, l))
            n += l == line;
        return n;
    }

    // Sets the modification time of a file or folder to seconds since 1970.
    static void setModified(const std::string& path, int64_t seconds)
    {
        struct timespec times[2] = { { seconds, 0 }, { seconds, 0 } };
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }

    void setVariable(const std::string& name, const std::string& value)
    {
        if (!saved.count(name)) {
            const char* old = getenv(name.c_str());
            saved[name] = { old ? old : "", old != nullptr };
        }
        setenv(name.c_str(), value.c_str(), 1);
    }

    std::string root;
    std::string contents;
    FComponentRegistry* savedRegistry = nullptr;
    std::map<std::string, std::pair<std::string, bool>> saved;
};

// The 16 bytes of a test-module class id: variant of the module, class kind
// (0 "Test Service", 1 "Failing Service", 2 "Stubborn Service", 3
// "Persistent Thing").
inline FUID testModuleClassId(int variant, int kind)
{
    const uint8_t id[16] = { 0xB1, 0x15, 0xE1, 0x00, uint8_t(variant), uint8_t(kind), 0x4D, 0x4F,
                             0x44, 0x55, 0x4C, 0x45, 0x54, 0x45, 0x53, 0x54 };
    return FUID(id);
}

// A component factory that makes nothing, for registrations that are only listed.
inline CmObject* makeNothing(CmObject*, FComponentDescription*)
{
    return nullptr;
}
