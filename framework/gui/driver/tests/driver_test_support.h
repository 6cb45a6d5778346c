#pragma once
#include "framework/gui/driver/udriver.h"
#include "platform/image/png.h"
#include "platform/image/tests/goldenpicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Runs the driver as its program would and reads back what it wrote.
class DriverRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/guidriver-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    int32_t runDriver(std::vector<std::string> args)
    {
        std::vector<const char*> argv { "guidriver" };
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        return UDriver::run(int(argv.size()), argv.data(), errors);
    }

    // Draws the scene and reads its PNG; fails the test when the driver does.
    platform::image::Pixels draw(const char* scene, int32_t width, int32_t height)
    {
        platform::image::Pixels pixels;
        std::string png = folder + "/out.png", log = folder + "/out.log";
        int32_t result = runDriver({ "--scene", scene, "--size", std::to_string(width) + "x" + std::to_string(height),
                                     "--out", png, "--log", log });
        EXPECT_EQ(result, UDriver::kOk) << errors;
        std::string error;
        EXPECT_TRUE(platform::image::readPngFile(png, pixels, error)) << error;
        std::ifstream in(log);
        std::string line;
        logLines.clear();
        while (std::getline(in, line))
            logLines.push_back(line);
        return pixels;
    }

    // Runs an event script after a 4 x 4 "events" scene and answers the
    // log's lines after the scene's; the driver's result goes to `result`.
    std::vector<std::string> runScriptLines(const std::string& script, int32_t& result)
    {
        std::string path = folder + "/script.txt";
        std::ofstream(path) << script;
        std::string png = folder + "/out.png", log = folder + "/out.log";
        result = runDriver({ "--scene", "events", "--size", "4x4", "--out", png, "--log", log, "--script", path });
        std::ifstream in(log);
        std::vector<std::string> lines;
        std::string line;
        bool after = false;
        while (std::getline(in, line)) {
            if (after)
                lines.push_back(line);
            after = after || line.rfind("wrote ", 0) == 0;
        }
        return lines;
    }

    // The script's log lines that begin with one of the words and a space.
    std::vector<std::string> runKeptLines(const std::string& script, const std::vector<std::string>& words)
    {
        int32_t result = -1;
        std::vector<std::string> all = runScriptLines(script, result);
        EXPECT_EQ(result, UDriver::kOk) << errors;
        std::vector<std::string> kept;
        for (const std::string& l : all)
            for (const std::string& w : words)
                if (l.rfind(w + " ", 0) == 0) {
                    kept.push_back(l);
                    break;
                }
        return kept;
    }

    // The value after "key " in the log, or -1.
    int32_t logValue(const std::string& key) const
    {
        for (const std::string& l : logLines)
            if (l.rfind(key + " ", 0) == 0)
                return std::atoi(l.c_str() + key.size() + 1);
        return -1;
    }

    std::string folder;
    std::string errors;
    std::vector<std::string> logLines;
};

// A driver run whose preferences folder lies in the test's own folder; the
// caller's XDG_CONFIG_HOME comes back afterwards.
class DriverConfigRun : public DriverRun
{
protected:
    void SetUp() override
    {
        DriverRun::SetUp();
        const char* old = std::getenv("XDG_CONFIG_HOME");
        savedConfig = old ? old : "";
        hadConfig = old != nullptr;
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    }
    void TearDown() override
    {
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        DriverRun::TearDown();
    }

    // Runs the script in an application and answers the log lines that begin
    // with one of the words and a space.
    std::vector<std::string> runApp(const std::string& script, const std::vector<std::string>& words)
    {
        return runKeptLines("app 1\n" + script, words);
    }

private:
    std::string savedConfig;
    bool hadConfig = false;
};
