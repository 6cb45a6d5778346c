/*
 * Gives tests a scratch folder on disk and a fixture that redirects the application data folder
 * into it. The base fixture creates the folder before each test and deletes it afterwards, and its
 * writers return full paths that its reader accepts. The log fixture builds on that folder, so its
 * set-up runs after the base's and its tear-down before it.
 */
#pragma once
#include "platform/sys/tests/childwait.h"
#include "platform/fs/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// A private folder per test, removed afterwards, with small writers.
class UsfTempFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/usf-core-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { childwait::shell("rm -rf '" + folder + "'"); }

    std::string write(const std::string& name, const std::string& bytes)
    {
        std::string path = folder + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        return path;
    }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        return write(name, std::string(bytes.begin(), bytes.end()));
    }
    std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string folder;
};

// Bytes 0, 1, 2 ... wrapping at 256.
inline std::string usfCountingBytes(size_t length)
{
    // Index 300 gets 300 & 0xFF = 44, so a block read from a wrong offset usually shows up as a
    // mismatch.
    std::string bytes(length, 0);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(i & 0xFF);
    return bytes;
}

// The log lives in the application data folder, which the test points into
// its own folder.
class UsfLogTest : public UsfTempFolder
{
protected:
    void SetUp() override
    {
        UsfTempFolder::SetUp();
        const char* old = std::getenv("XDG_DATA_HOME");
        // Copied, because setenv may invalidate the pointer from getenv; hadOld tells an unset
        // variable from an empty one.
        saved = old != nullptr ? old : "";
        hadOld = old != nullptr;
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    void TearDown() override
    {
        if (hadOld)
            ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        UsfTempFolder::TearDown();
    }
    std::string logText()
    {
        return read(platform::fs::applicationDataFolder(false) + "/import.log");
    }
    // What follows the dated banner.
    std::string body()
    {
        std::string text = logText();
        size_t at = text.find("*****************************\r\n\r\n");
        // Without a banner the whole text is returned.
        return at == std::string::npos ? text : text.substr(at + 33);
    }

    std::string saved;
    bool hadOld = false;
};
