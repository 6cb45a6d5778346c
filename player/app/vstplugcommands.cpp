/*
 * Saves a plug-in's programs and banks to files and loads them again. The menu calls ask for a
 * path and pass it to the calls that take one, which share one writer and one reader. These open
 * the file, name it to the host as its current file and let the plug-in's record code fill or
 * parse the stream. Results are 1 for done, 0 when no path was chosen or no record was written or
 * taken, and -1 when the file could not be opened, checked or finished.
 */
#include "framework/core/utranslator.h"
#include "framework/files/ffilestream.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnpath.h"
#include "framework/files/fsavefile.h"
#include "framework/gui/app/ualert.h"
#include "player/app/vstplughost.h"
#include "platform/dialogs/dialogs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The File menu's program and bank commands.

const FFileType& vstProgramFileType()
{
    // Built on the first call and shared by later ones, so callers may hold the reference.
    static const FFileType type("VST Effect Program", "AFxP", "fxp", nullptr,
                                "application/x-vnd.Korvelund-vst-effect-program");
    return type;
}

const FFileType& vstBankFileType()
{
    static const FFileType type("VST Effect Bank", "AFxB", "fxb", nullptr,
                                "application/x-vnd.Korvelund-vst-effect-bank");
    return type;
}

namespace {

// The host's current file is set while a record is read or written, so the
// plug-in can ask for it; cleared whatever the result.
class VstPlugCurrentFile
{
public:
    explicit VstPlugCurrentFile(const std::string& path)
    {
        if (VstPlugHost* host = VstPlugHost::getInstance())
            host->setCurrentFile(path.c_str());
    }
    // Sets null instead of the former value, so two of these must not overlap: the inner one would
    // clear the file for the outer.
    ~VstPlugCurrentFile()
    {
        if (VstPlugHost* host = VstPlugHost::getInstance())
            host->setCurrentFile(nullptr);
    }
    // A copy would clear the current file when it went, while the original was still in use.
    VstPlugCurrentFile(const VstPlugCurrentFile&) = delete;
    VstPlugCurrentFile& operator=(const VstPlugCurrentFile&) = delete;
};

// An empty result means a cancelled dialog or a path that is too long. The callers treat both as
// nothing to do, since the alert for a long path has been shown here already.
std::string vstPlugAskFile(bool save, const FFileType& type, const char* displayName, const std::string& title)
{
    platform::dialogs::FileDialogRequest request;
    request.kind = save ? platform::dialogs::FileDialogKind::SaveFile : platform::dialogs::FileDialogKind::OpenFile;
    request.title = title;
    platform::dialogs::FileFilter filter;
    filter.name = translateLiteral(displayName);
    filter.extension = type.getExtension();
    filter.typeCode = 0;
    request.filters.push_back(filter);
    std::vector<std::string> chosen = platform::dialogs::runFileDialog(request);
    if (chosen.empty())
        return {};
    std::string path = chosen.front();
    const std::string extension = std::string(".") + type.getExtension();
    // The extension is added when saving to a name that lacks it: "lead" becomes "lead.fxp" and
    // "lead.fxp" stays. The size is compared first so that the subtraction cannot wrap for a path
    // shorter than the extension.
    if (save && (path.size() < extension.size()
                 || path.compare(path.size() - extension.size(), extension.size(), extension) != 0))
        path += extension;
    // Tested after the extension is added, because those characters count towards the limit too.
    if (const std::string fault = VstPlug::pathFault(path); !fault.empty()) {
        // The reason before the path: an alert shows the start of a long text.
        UAlert::show(((save ? "Cannot save: " : "Cannot open: ") + fault + "\n" + path).c_str());
        return {};
    }
    return path;
}

std::string vstPlugTitle(const char* pattern, const FString& name)
{
    char text[512];
    // The translated pattern serves as the format, so a translation must keep its one %s. A long
    // name is cut to fit and the text still ends with a zero.
    std::snprintf(text, sizeof(text), translateLiteral(pattern), name.text());
    return text;
}

} // namespace

std::string VstPlug::pathFault(const std::string& path)
{
    // A path of kVstChunkFilePathSize - 1 still passes, which leaves one place for the closing
    // zero.
    if (path.size() < size_t(kVstChunkFilePathSize))
        return {};
    return "the path is too long: its full path has " + std::to_string(path.size())
        + " characters; the instrument names a file by at most " + std::to_string(kVstChunkFilePathSize - 1)
        + " characters";
}

// Written beside the target and renamed over it, as every save is, so a
// failed write leaves the older file as it was.
static int32_t vstPlugWriteFile(VstPlug* plug, const std::string& path, bool bank)
{
    // Tested again because the path may come from a caller that showed no dialog. Setting errno
    // lets the caller explain this like a failed system call.
    if (!VstPlug::pathFault(path).empty()) {
        errno = ENAMETOOLONG;
        return -1;
    }
    FNPath* temporary = nullptr;
    FFileStream* stream = openSaveStream(path.c_str(), temporary);
    if (!stream)
        return -1;
    bool written = false;
    {
        // The plug-in is told the target's path, not the temporary one. The inner scope clears it
        // again before the save is finished.
        VstPlugCurrentFile current(path);
        written = bank ? plug->writeBank(*stream) : plug->writeProgram(*stream);
    }
    // A record that was written but could not be finished is a file error, -1; a record the
    // plug-in did not write gives 0.
    if (!finishSaveStream(stream, temporary, path.c_str(), written))
        return written ? -1 : 0;
    return 1;
}

static int32_t vstPlugReadFile(VstPlug* plug, const std::string& path, bool bank)
{
    if (!VstPlug::pathFault(path).empty()) {
        errno = ENAMETOOLONG;
        return -1;
    }
    // Without blocking: a FIFO or a device in its place would hold the player.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    int code = 0;
    // The open descriptor is examined, not the path, so the answer concerns the very file that is
    // read below. The chain stops at the first failure, and a code of 0 means a regular file whose
    // reads block.
    if (::fstat(fd, &st) != 0)
        code = errno;
    else if (S_ISDIR(st.st_mode))
        code = EISDIR;
    else if (!S_ISREG(st.st_mode))
        code = EINVAL;
    else if (::fcntl(fd, F_SETFL, 0) != 0) // reads block as usual from here
        code = errno;
    if (code != 0) {
        ::close(fd);
        // Kept in a variable until here because close may change errno.
        errno = code;
        return -1;
    }
    FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        const int code = errno;
        ::close(fd);
        errno = code;
        return -1;
    }
    FFileStream stream;
    stream.setFile(file);
    VstPlugCurrentFile current(path);
    // A record that was refused or damaged gives 0, not -1: the file itself opened well, so errno
    // says nothing about it.
    return (bank ? plug->readBank(stream) : plug->readProgram(stream)) ? 1 : 0;
}

int32_t VstPlug::saveProgramTo(const std::string& path)
{
    return vstPlugWriteFile(this, path, false);
}

int32_t VstPlug::saveBankTo(const std::string& path)
{
    if (!effect || effect->numPrograms <= 0)
        return 0;
    return vstPlugWriteFile(this, path, true);
}

int32_t VstPlug::loadProgramFrom(const std::string& path)
{
    return vstPlugReadFile(this, path, false);
}

int32_t VstPlug::loadBankFrom(const std::string& path)
{
    return vstPlugReadFile(this, path, true);
}

int32_t VstPlug::saveProgram()
{
    const std::string path =
        vstPlugAskFile(true, vstProgramFileType(), "Effect Program", vstPlugTitle("Save %s Program", name));
    return path.empty() ? 0 : saveProgramTo(path);
}

int32_t VstPlug::saveBank()
{
    // The same test as in saveBankTo, made before the dialog so that a plug-in without programs
    // does not ask for a path in vain.
    if (!effect || effect->numPrograms <= 0)
        return 0;
    const std::string path =
        vstPlugAskFile(true, vstBankFileType(), "Effect Bank", vstPlugTitle("Save %s Bank", name));
    return path.empty() ? 0 : saveBankTo(path);
}

int32_t VstPlug::loadProgram()
{
    const std::string path =
        vstPlugAskFile(false, vstProgramFileType(), "Effect Program", translateLiteral("Open Effect Program"));
    return path.empty() ? 0 : loadProgramFrom(path);
}

int32_t VstPlug::loadBank()
{
    const std::string path =
        vstPlugAskFile(false, vstBankFileType(), "Effect Bank", translateLiteral("Open Effect Bank"));
    return path.empty() ? 0 : loadBankFrom(path);
}
