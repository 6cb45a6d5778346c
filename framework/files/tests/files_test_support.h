#pragma once
#include "framework/files/fnpath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// A folder made for one test and removed after it. HOME, the XDG folders and
// TMPDIR point into it, so nothing outside is touched.
class FilesTestFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/brisel-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        home = root + "/home";
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((root + "/tmp").c_str(), 0700), 0);
        saveAndSet("HOME", home);
        saveAndSet("XDG_CONFIG_HOME", home + "/.config");
        saveAndSet("XDG_DATA_HOME", home + "/.local/share");
        saveAndSet("TMPDIR", root + "/tmp");
    }

    void TearDown() override
    {
        for (auto& [name, value] : saved) {
            if (value.second)
                setenv(name.c_str(), value.first.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        nftw(
            root.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }

    // Native (UTF-8) path of a name inside the test folder.
    std::string at(const std::string& relative) const { return root + "/" + relative; }

    void writeFile(const std::string& relative, const std::string& content) const
    {
        std::ofstream f(at(relative), std::ios::binary);
        f << content;
    }

    std::string readFile(const std::string& relative) const
    {
        std::ifstream f(at(relative), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    bool exists(const std::string& relative) const
    {
        struct stat st;
        return lstat(at(relative).c_str(), &st) == 0;
    }

    void makeFolder(const std::string& relative) const { ASSERT_EQ(mkdir(at(relative).c_str(), 0755), 0); }

    FNPath path(const std::string& relative, int32_t kind = FPath::kFile) const
    {
        return FNPath(at(relative).c_str(), kind);
    }

    std::string root;
    std::string home;

private:
    void saveAndSet(const char* name, const std::string& value)
    {
        const char* old = getenv(name);
        saved.push_back({ name, { old ? old : "", old != nullptr } });
        setenv(name, value.c_str(), 1);
    }

    std::vector<std::pair<std::string, std::pair<std::string, bool>>> saved;
};

inline std::string full(const FPath& p)
{
    FTypes::String s;
    p.getFullPath(s);
    return s.text();
}

inline std::string full(const FPath* p)
{
    return full(*p);
}
