#pragma once
#include <cstdint>
#include <string>
#include <vector>

class UDrawDevice;
namespace FTypes {
struct Rect;
}

// What a scene reports beside its pixels, one line at a time.
class UDriverLog
{
public:
    void line(const std::string& text) { lines.push_back(text); }
    const std::vector<std::string>& getLines() const { return lines; }

private:
    std::vector<std::string> lines;
};

// A scene draws into a device whose area is (0, 0, width, height).
using UDriverSceneFunction = void (*)(UDrawDevice& device, int32_t width, int32_t height, UDriverLog& log);

// The driver program: `--scene NAME --size WxH --out file.png --log file.log`
// draws the named scene into an offscreen of that size over a transparent
// ground and writes the PNG and the log (each through a temporary file and a
// rename). With `--capture x11` the PNG holds the scene as an X11 window
// showed it, read back from the server. Scenes are registered by the code that links the driver, usually
// from static registrars. Main thread only.
class UDriver
{
public:
    enum : int32_t {
        kOk = 0,
        kUsage = 2,        // arguments missing or malformed
        kUnknownScene = 3,
        kNoMemory = 4,     // the offscreen could not be made
        kWriteFailed = 5,
        kCaptureFailed = 6, // no display, or the window could not be read back
    };
    static constexpr int32_t kMaxSide = 16384;

    // A later registration under the same name replaces the earlier one.
    static void registerScene(const char* name, UDriverSceneFunction function);
    static UDriverSceneFunction findScene(const char* name);
    // Runs the program's arguments (argv[0] is the program); messages go to `errors`.
    static int32_t run(int argc, const char* const* argv, std::string& errors);
    static int32_t main(int argc, const char* const* argv);
};

struct UDriverSceneRegistration
{
    UDriverSceneRegistration(const char* name, UDriverSceneFunction function)
    {
        UDriver::registerScene(name, function);
    }
};

// Script and scene arguments. A decimal number of at most nine characters:
bool driverReadInt(const std::string& text, int32_t& out);
// A number in C notation (decimal, 0x hex, 0 octal):
bool driverReadLong(const std::string& text, long& out);
// Four of those from args[from] on as left, top, right, bottom; false with
// "bad number ..." in error.
bool driverReadRect(const std::vector<std::string>& args, size_t from, FTypes::Rect& r, std::string& error);
