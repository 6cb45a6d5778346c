/*
 * Serves a component's resource files to the toolkit as in-memory streams. A path is cut to the
 * name below the root, checked by isAcceptedName, and sized by a readFile call without a buffer;
 * openRead then calls readFile again for the bytes and copies them into an FMemoryStream. An open
 * stream therefore no longer depends on the component.
 */
#include "sampler/pluginui/uplugfilesys.h"

#include "framework/files/fmemorystream.h"
#include "framework/files/fpath.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "sampler/pluginui/uplugincontroller.h"
#include "sampler/pluginui/uplugview.h"
#include "sampler/pluginui/uplugviewdescriptions.h"

#include <cstring>
#include <vector>

CM_IMPLEMENT_CLASS_ABSTRACT(UPlugFileSys, FFileSystem)

UPlugFileSys::UPlugFileSys(IPlugResourceFiles* files)
    : files(files)
{
}

UPlugFileSys::~UPlugFileSys()
{
    if (files)
        files->release();
}

bool UPlugFileSys::isAcceptedName(const char* name)
{
    if (!name || !*name || name[0] == '/')
        return false;
    // No ".." segment: the component's files are the whole of this file system.
    for (const char* segment = name; segment;) {
        // "a/../b" is refused at its second segment, while "a/..b" passes because that segment is
        // three characters long.
        const char* end = std::strchr(segment, '/');
        const size_t length = end ? size_t(end - segment) : std::strlen(segment);
        if (length == 2 && segment[0] == '.' && segment[1] == '.')
            return false;
        segment = end ? end + 1 : nullptr;
    }
    return true;
}

int32_t UPlugFileSys::sizeOf(const char* name)
{
    if (!files || !isAcceptedName(name))
        return -1;
    // Starting from 0 makes a component that reports success without writing a size look empty,
    // which openRead refuses.
    int32_t size = 0;
    if (files->readFile(name, nullptr, &size) != kResultOk)
        return -1;
    return size;
}

namespace {

// The name the component knows a file by: the path below this file system's
// root (the description names its files from "/").
FTypes::String plugFileName(FPath* path)
{
    FTypes::String text;
    if (path)
        path->getFullPath(text);
    // Just one slash is dropped, so "//a" becomes "/a" and isAcceptedName refuses it.
    if (text.length() > 0 && text.text()[0] == '/')
        return FTypes::String(text.text() + 1);
    return text;
}

} // namespace

FStream* UPlugFileSys::openWrite(FPath*, int32_t, int32_t* error)
{
    if (error)
        *error = 0;
    return nullptr;
}

FStream* UPlugFileSys::openRead(FPath* path, int32_t mode, int32_t* error)
{
    if (error)
        *error = 0;
    // The error value is 0 on refusals too, so callers must test the returned stream.
    if (mode & ~int32_t(kFileOpenRead | kFileOpenCopy))
        return nullptr;
    const FTypes::String name = plugFileName(path);
    const int32_t size = sizeOf(name.text());
    if (size <= 0 || size > kMaxResourceSize)
        return nullptr;
    std::vector<char> bytes(size_t(size), 0);
    // Passes the buffer's capacity in and takes the byte count out. With 100 announced, a count of
    // 60 is kept, while 150 or -1 becomes 100.
    int32_t filled = size;
    if (files->readFile(name.text(), bytes.data(), &filled) != kResultOk)
        return nullptr;
    // A component that claims more than it first announced is held to its first word.
    filled = filled < 0 || filled > size ? size : filled;
    auto* stream = new FMemoryStream;
    if (stream->writeRaw(bytes.data(), filled) != filled) {
        stream->release();
        return nullptr;
    }
    stream->rewind();
    return stream;
}

bool UPlugFileSys::closeStream(FStream* stream)
{
    // Other kinds of stream are refused and stay with the caller.
    if (!files || !cmCast<FMemoryStream>(stream))
        return false;
    stream->release();
    return true;
}

bool UPlugFileSys::fileExists(FPath* path)
{
    return isAcceptedName(plugFileName(path).text());
}

int64_t UPlugFileSys::getSize(FPath* path)
{
    const int32_t size = sizeOf(plugFileName(path).text());
    return size > 0 ? size : 0;
}

int64_t UPlugFileSys::getStreamSize(FStream* stream)
{
    auto* memory = cmCast<FMemoryStream>(stream);
    return memory ? memory->getSize() : 0;
}
