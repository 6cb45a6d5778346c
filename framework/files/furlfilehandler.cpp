#include "framework/files/furlfilehandler.h"

#include "framework/core/fstartup.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fstream.h"
#include "framework/files/furl.h"
#include "platform/fs/metadata.h"

#include <atomic>

CM_IMPLEMENT_CLASS(FUrlFileHandler, FUrlHandler)

namespace {

FUrlHandler* newUrlFileHandler(FUrl* url)
{
    return new FUrlFileHandler(url);
}

bool urlFileHandlerStartup()
{
    return FUrlFileHandler::registerFileProtocol();
}

FInitializer urlFileHandlerHook(&urlFileHandlerStartup, "FUrlFileHandler");

} // namespace

FUrlFileHandler::FUrlFileHandler(const FUrlFileHandler& other)
    : FUrlHandler(other)
    , size(other.size)
{
}

FUrlFileHandler::~FUrlFileHandler()
{
    close();
}

bool FUrlFileHandler::registerFileProtocol()
{
    static std::atomic<bool> registered { false };
    if (!registered.exchange(true))
        FUrlHandler::registerProtocol("file", 0, &newUrlFileHandler);
    return true;
}

bool FUrlFileHandler::open()
{
    if (!url || !gFileSystem)
        return false;
    // A second open starts over on a fresh stream.
    close();
    FTypes::String text(url->getFile());
    FUrl::unescape(text);
    // The file part of "file:///tmp/x" is "tmp/x": file URLs name absolute paths.
    if (text.text()[0] != '/')
        text.insert(0, '/');
    // A URL may come from outside: only regular files are opened, so a
    // pipe or a device never blocks the reader.
    platform::fs::ItemInfo info;
    if (!platform::fs::getInfo(text.text(), info, true) || info.kind != platform::fs::ItemKind::File)
        return false;
    auto* path = new FNPath(text.text(), FPath::kFile);
    FStream* s = gFileSystem->openRead(path, kFileOpenRead | kFileOpenCopy);
    path->release();
    if (!s)
        return false;
    size = gFileSystem->getStreamSize(s);
    stream = s;
    return true;
}

bool FUrlFileHandler::close()
{
    if (!stream)
        return false;
    FStream* s = stream;
    stream = nullptr;
    if (gFileSystem)
        return gFileSystem->closeStream(s);
    s->release();
    return true;
}
