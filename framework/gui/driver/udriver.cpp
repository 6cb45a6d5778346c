/*
 * Runs one scene from command line to files: the arguments are parsed, the scene is looked up by
 * name and drawn into a 32-bit bitmap, and the pixels go out as a PNG. With x11 capture, pixels
 * read back from the server take the bitmap's place. An event script, if given, runs only once the
 * PNG is written. Log lines gather in memory throughout and reach the disk last, so a run that
 * fails after the scene lookup still tries to leave its log. The number readers at file scope
 * serve the script commands.
 */
#include "framework/gui/driver/udriver.h"

#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/driver/udriverevents.h"
#include "framework/gui/driver/udriverwindows.h"
#include "framework/gui/driver/udriverx11.h"
#include "platform/image/png.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace {

std::map<std::string, UDriverSceneFunction>& driverScenes()
{
    // Built on the first call, so static registrars in other source files can add scenes whatever
    // order static initialization takes.
    static std::map<std::string, UDriverSceneFunction> scenes;
    return scenes;
}

bool driverParseSize(const char* text, int32_t& width, int32_t& height)
{
    char* end = nullptr;
    // strtol sets errno on overflow but doesn't clear it on success, so an old value would reject
    // a good size.
    errno = 0;
    long w = std::strtol(text, &end, 10);
    if (errno || end == text || (*end != 'x' && *end != 'X'))
        return false;
    // For "640x480" the first parse stops at the x and the second must use up the rest; "640x480a"
    // fails.
    const char* rest = end + 1;
    long h = std::strtol(rest, &end, 10);
    if (errno || end == rest || *end)
        return false;
    // Checked while still long, so the casts below can't truncate.
    if (w < 1 || h < 1 || w > UDriver::kMaxSide || h > UDriver::kMaxSide)
        return false;
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

// Written beside the target, synced, then renamed over it.
bool driverWriteFile(const std::string& path, const std::string& content)
{
    std::string dir = ".";
    // "logs/a.log" gives "logs", "/a.log" gives "/", and a bare "a.log" keeps ".". The temporary
    // file has to share the target's directory because rename can't cross file systems.
    size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        dir = slash == 0 ? "/" : path.substr(0, slash);
    std::string temp = dir + "/.guidriver-XXXXXX";
    // mkstemp replaces the X's in place, so it needs a writable, null-terminated buffer.
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back(0);
    int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < content.size()) {
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A short write just moves the loop on; a write of zero bytes counts as failure, so the
        // loop can't spin.
        ok = n > 0;
        if (ok)
            done += size_t(n);
    }
    ok = ok && fsync(fd) == 0;
    // close stands first in the expression so the descriptor is released even after an earlier
    // failure.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(name.data(), path.c_str()) == 0;
    if (!ok)
        unlink(name.data());
    return ok;
}

} // namespace

bool driverReadInt(const std::string& text, int32_t& out)
{
    // Nine characters reach at most 999999999, which fits int32_t, so no overflow check is needed.
    // A minus sign uses up one of the nine.
    if (text.empty() || text.size() > 9)
        return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (!end || *end)
        return false;
    out = int32_t(v);
    return true;
}

bool driverReadLong(const std::string& text, long& out)
{
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 0);
    // Empty text also leaves end at the terminator, hence the separate test.
    return end && *end == 0 && !text.empty();
}

bool driverReadRect(const std::vector<std::string>& args, size_t from, FTypes::Rect& r, std::string& error)
{
    // The caller guarantees four arguments from args[from] on: "tree" and "folderlist" pass 2 and
    // register minimums of 7 and 6.
    long v[4];
    for (size_t i = 0; i < 4; ++i)
        if (!driverReadLong(args[from + i], v[i])) {
            error = "bad number " + args[from + i];
            return false;
        }
    r = FTypes::Rect(int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3]));
    return true;
}

void UDriver::registerScene(const char* name, UDriverSceneFunction function)
{
    if (name && function)
        driverScenes()[name] = function;
}

UDriverSceneFunction UDriver::findScene(const char* name)
{
    auto it = driverScenes().find(name ? name : "");
    return it == driverScenes().end() ? nullptr : it->second;
}

int32_t UDriver::run(int argc, const char* const* argv, std::string& errors)
{
    std::string scene, out, logPath, script, capture;
    int32_t width = 0, height = 0;
    bool sized = false;
    for (int i = 1; i < argc; i++) {
        std::string option = argv[i] ? argv[i] : "";
        // Every option takes a value, so this test comes before the name is looked at: a trailing
        // unknown option is reported as missing its value.
        if (i + 1 >= argc || !argv[i + 1]) {
            errors = "missing value after " + option;
            return kUsage;
        }
        const char* value = argv[++i];
        if (option == "--scene")
            scene = value;
        else if (option == "--out")
            out = value;
        else if (option == "--log")
            logPath = value;
        else if (option == "--script")
            script = value;
        else if (option == "--capture") {
            capture = value;
            if (capture != "x11") {
                errors = "unknown capture: " + capture;
                return kUsage;
            }
        }
        else if (option == "--size") {
            if (!driverParseSize(value, width, height)) {
                errors = std::string("bad size: ") + value;
                return kUsage;
            }
            sized = true;
        } else {
            errors = "unknown option: " + option;
            return kUsage;
        }
    }
    if (scene.empty() || !sized || out.empty() || logPath.empty()) {
        errors = "usage: guidriver --scene NAME --size WxH --out file.png --log file.log [--script events.txt] [--capture x11]";
        return kUsage;
    }
    // Looked up before anything is allocated; returns up to here write no log.
    UDriverSceneFunction function = findScene(scene.c_str());
    if (!function) {
        errors = "unknown scene: " + scene;
        return kUnknownScene;
    }
    UDriverLog log;
    log.line("scene " + scene);
    log.line("size " + std::to_string(width) + "x" + std::to_string(height));
    auto* bitmap = new UDIBitmap(UPoint(width, height), 32);
    int32_t result = kOk;
    bool windowsFailed = false;
    if (!bitmap->getPixels()) {
        errors = "no memory for the offscreen";
        result = kNoMemory;
    } else {
        {
            // Scenes that show windows show them on the server too.
            UDriverWindowScope::setX11(capture == "x11");
            auto* offscreen = new UOffscreen(bitmap);
            function(*offscreen, width, height, log);
            // The drawing device goes first; the bitmap stays in use until the PNG is written and
            // is released near the end.
            offscreen->release();
            windowsFailed = UDriverWindowScope::x11Failed();
            UDriverWindowScope::setX11(false);
        }
        const uint8_t* pixels = bitmap->getPixels();
        int32_t stride = UDIBitmap::getRowBytes(bitmap);
        std::vector<uint8_t> captured;
        // A window that failed during the scene fails the run before any capture is tried.
        if (capture == "x11" && windowsFailed) {
            errors = "a window of the scene could not be shown or read back on the X server";
            result = kCaptureFailed;
        } else if (capture == "x11") {
            if (UDriverX11::capture(pixels, width, height, stride, captured, errors)) {
                // pixels now points into captured, which therefore has to outlive the PNG write.
                // Its rows are packed: a width of 100 gives a stride of 400.
                pixels = captured.data();
                stride = width * 4;
                log.line("captured x11");
            } else {
                result = kCaptureFailed;
            }
        }
        std::string error;
        if (result == kOk) {
            if (!platform::image::writePngFile(out, pixels, width, height, stride, error)) {
                errors = "cannot write " + out + ": " + error;
                result = kWriteFailed;
            } else {
                log.line("wrote " + out);
            }
        }
    }
    // The event script runs after the scene, on its own window and clock.
    if (result == kOk && !script.empty()) {
        std::string error;
        if (!UDriverEvents::runFile(script, log, error)) {
            errors = "script: " + error;
            log.line("script failed: " + error);
            // A failed script shares the exit code of bad arguments; the PNG is already on disk by
            // then.
            result = kUsage;
        }
    }
    bitmap->release();
    std::string text;
    for (const std::string& line : log.getLines())
        text += line + "\n";
    // The log is written whatever the result, but its own failure is reported only when nothing
    // failed earlier, so the first error is kept.
    if (!driverWriteFile(logPath, text) && result == kOk) {
        errors = "cannot write " + logPath;
        result = kWriteFailed;
    }
    return result;
}

int32_t UDriver::main(int argc, const char* const* argv)
{
    std::string errors;
    int32_t result = run(argc, argv, errors);
    if (!errors.empty())
        std::fprintf(stderr, "guidriver: %s\n", errors.c_str());
    return result;
}
