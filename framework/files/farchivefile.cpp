#include "framework/files/farchive.h"
#include "framework/files/ffilestream.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fsavefile.h"
#include "framework/files/fstream.h"

#include <cstdio>
#include <unistd.h>

// The binary files of FNewArchive: plain names in the preferences folder.
namespace {

FFileType& binFileType()
{
    static FFileType type("Korvelund BIN File", "DATA", "bin");
    return type;
}

[[maybe_unused]] const bool binFileTypeRegistered = (FFileType::registerType(&binFileType()), true);

FNPath* binPath(const char* name, int32_t folder)
{
    auto* path = new FNPath(name, folder, FPath::kFile);
    path->setFileType(binFileType());
    path->adjustExtension(true);
    return path;
}

bool loadFrom(const char* name, int32_t folder, CmObject* object, bool& opened)
{
    opened = false;
    FNPath* path = binPath(name, folder);
    FStream* stream = gFileSystem ? gFileSystem->openRead(path, kFileOpenRead) : nullptr;
    path->release();
    if (!stream)
        return false;
    opened = true;
    bool ok;
    {
        FNewArchive archive(stream, false);
        ok = object->load(archive) && archive.getError() == 0;
    }
    gFileSystem->closeStream(stream);
    return ok;
}

} // namespace

bool FNewArchive::loadFromFile(const char* name, CmObject* object)
{
    if (!name || !object)
        return false;
    bool opened = false;
    bool ok = loadFrom(name, FNPath::kPreferencesFolder, object, opened);
    if (!opened)
        ok = loadFrom(name, FNPath::kContentsFolder, object, opened);
    return ok;
}

bool FNewArchive::saveToFile(const char* name, CmObject* object)
{
    if (!name || !object || !gFileSystem)
        return false;
    // Written beside the file, under a name of its own, and renamed over it
    // once complete, so an interrupted, failed or concurrent save leaves a
    // whole file.
    FNPath* path = binPath(name, FNPath::kPreferencesFolder);
    FTypes::String finalText = path->getNativePath();
    FNPath* temp = nullptr;
    bool ok = false;
    if (!finalText.isEmpty() && gFileSystem->createFolder(path)) {
        if (FFileStream* stream = openSaveStream(finalText.text(), temp)) {
            {
                FNewArchive archive(stream, true);
                ok = object->store(archive) && archive.getError() == 0;
            }
            stream->flush();
            ok = ok && !stream->hasError() && (!stream->getFile() || fsync(fileno(stream->getFile())) == 0);
            // Closed once in place: until then the open file's lock marks it as a save's.
            FTypes::String tempText = temp->getNativePath();
            ok = ok && ::rename(tempText.text(), finalText.text()) == 0;
            if (ok)
                gFileSystem->notifyChange(FNFileSystem::kChangeCreated, path);
            else
                gFileSystem->deleteFile(temp);
            gFileSystem->closeStream(stream);
            temp->release();
        }
    }
    path->release();
    return ok;
}

bool FNewArchive::deleteFile(const char* name)
{
    if (!name || !gFileSystem)
        return false;
    FNPath* path = binPath(name, FNPath::kPreferencesFolder);
    bool ok = gFileSystem->deleteFile(path);
    path->release();
    return ok;
}

bool FNewArchive::fileExists(const char* name)
{
    if (!name || !gFileSystem)
        return false;
    FNPath* path = binPath(name, FNPath::kPreferencesFolder);
    bool ok = gFileSystem->fileExists(path);
    path->release();
    return ok;
}
