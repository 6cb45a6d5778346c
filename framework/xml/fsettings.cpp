#include "framework/xml/fsettings.h"

#include "framework/files/ffilestream.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fsavefile.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fxmlarchive.h"
#include "framework/xml/fxmlobject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <unistd.h>
#include <vector>

namespace {

FFileType settingsType("Korvelund XML File", "TEXT", "xml", "xml");

FSettingsQuestion question = nullptr;

// The folder exists as a configured or platform folder (the bundle's Contents
// folder is unknown until the platform start-up names it).
bool hasWellKnownFolder(int32_t folder)
{
    FNPath known(FPath::kFolder);
    FTypes::String text;
    return FNPath::getWellKnownPath(folder, known) && known.getFullPath(text) && !text.isEmpty();
}

// Flushes a written stream to the disk; false when anything did not arrive.
bool flushToDisk(FStream* stream)
{
    stream->flush();
    auto* file = cmCast<FFileStream>(stream);
    if (!file)
        return true;
    if (file->hasError())
        return false;
    if (FILE* f = file->getFile())
        return fflush(f) == 0 && !ferror(f) && fsync(fileno(f)) == 0;
    if (file->getDescriptor() != -1)
        return fsync(file->getDescriptor()) == 0;
    return true;
}

// The path with a suffix added to its name (before nothing: the name already
// carries its extension).
FNPath* siblingPath(const char* name, const char* suffix)
{
    FTypes::String n(name);
    n.append(suffix);
    return newSettingsPath(n.text(), FNPath::kPreferencesFolder, true);
}

} // namespace

const FFileType& getSettingsFileType()
{
    return settingsType;
}

FNPath* newSettingsPath(const char* name, int32_t folder, bool createFolder)
{
    if (!name || !*name || !hasWellKnownFolder(folder))
        return nullptr;
    auto* path = new FNPath(name, folder, FPath::kFile, nullptr, createFolder);
    path->setFileType(settingsType);
    path->adjustExtension(false);
    return path;
}

void setSettingsQuestion(FSettingsQuestion q)
{
    question = q;
}

FStream* openSettingsFile(const char* name)
{
    if (!gFileSystem)
        return nullptr;
    for (int32_t folder : { int32_t(FNPath::kPreferencesFolder), int32_t(FNPath::kContentsFolder) }) {
        FNPath* path = newSettingsPath(name, folder, false);
        if (!path)
            continue;
        FStream* stream = gFileSystem->openRead(path, kFileOpenRead);
        path->decRef();
        if (stream && gFileSystem->getStreamSize(stream) > kMaxSettingsFileSize) {
            gFileSystem->closeStream(stream);
            return nullptr;
        }
        if (stream)
            return stream;
    }
    return nullptr;
}

bool readSettingsStream(FStream* stream, const char* rootTag, CmObject* object)
{
    if (!stream || !object)
        return false;
    auto* list = new FAttributes;
    bool ok;
    {
        FXmlArchive archive(stream, false);
        ok = archive.read(rootTag, *list);
    }
    ok = ok && object->loadAttributes(*list);
    // Members the object did not take may hold records that name themselves.
    releaseArchiveRecords(list);
    return ok;
}

bool loadSettingsXml(const char* name, const char* rootTag, CmObject* object)
{
    FStream* stream = openSettingsFile(name);
    if (!stream)
        return false;
    bool ok = readSettingsStream(stream, rootTag, object);
    gFileSystem->closeStream(stream);
    return ok;
}

bool loadSettingsAttributes(const char* name, const char* rootTag, FAttributes& list)
{
    FStream* stream = openSettingsFile(name);
    if (!stream)
        return false;
    bool ok;
    {
        FXmlArchive archive(stream, false);
        ok = archive.read(rootTag, list);
    }
    gFileSystem->closeStream(stream);
    return ok;
}

FStream* beginSettingsFile(const char* name, bool ask, FNPath*& tempPath)
{
    tempPath = nullptr;
    if (!gFileSystem)
        return nullptr;
    FNPath* path = newSettingsPath(name, FNPath::kPreferencesFolder, true);
    if (!path)
        return nullptr;
    bool exists = gFileSystem->fileExists(path);
    path->decRef();
    if (ask && exists) {
        FTypes::String message("Do you want to replace ");
        message.append(name);
        message.append("?");
        if (!question || !question(message.text(), "Replace", "Cancel"))
            return nullptr;
    }
    // The new file sits beside the settings file, so that the rename that
    // replaces the old file stays on one disk and is atomic; its name is
    // unique, so saves running at once never share it.
    FNPath* target = newSettingsPath(name, FNPath::kPreferencesFolder, true);
    FTypes::String targetText = target->getNativePath();
    target->decRef();
    if (targetText.isEmpty())
        return nullptr;
    FNPath* temp = nullptr;
    FStream* stream = openSaveStream(targetText.text(), temp);
    if (!stream)
        return nullptr;
    tempPath = temp;
    return stream;
}

bool endSettingsFile(bool success, const char* name, FStream* stream, FNPath* tempPath)
{
    // The stream stays open until its file is in place: its lock tells a
    // cleaner the file is still a save's.
    if (stream)
        success = flushToDisk(stream) && success;
    if (!tempPath) {
        if (stream)
            gFileSystem->closeStream(stream);
        return false;
    }
    FNPath* path = success ? newSettingsPath(name, FNPath::kPreferencesFolder, true) : nullptr;
    if (path) {
        FTypes::String from = tempPath->getNativePath();
        FTypes::String to = path->getNativePath();
        success = !from.isEmpty() && !to.isEmpty() && std::rename(from.text(), to.text()) == 0;
        if (success) {
            gFileSystem->notifyChange(FNFileSystem::kChangeCreated, path);
            // A backup left by an interrupted save of the old kind goes too.
            if (FNPath* backup = siblingPath(name, "_old")) {
                if (gFileSystem->fileExists(backup))
                    gFileSystem->deleteFile(backup);
                backup->decRef();
            }
        }
        path->decRef();
    } else {
        success = false;
    }
    if (!success)
        gFileSystem->deleteFile(tempPath);
    if (stream)
        gFileSystem->closeStream(stream);
    tempPath->decRef();
    return success;
}

namespace {

// Whether the settings file of the preferences folder holds exactly these
// bytes: then a save has nothing to write.
bool settingsFileHolds(const char* name, const FMemoryStream& content)
{
    FNPath* path = gFileSystem ? newSettingsPath(name, FNPath::kPreferencesFolder, false) : nullptr;
    FStream* stream = path ? gFileSystem->openRead(path, kFileOpenRead) : nullptr;
    if (path)
        path->decRef();
    if (!stream)
        return false;
    const int64_t size = content.getSize();
    bool same = gFileSystem->getStreamSize(stream) == size;
    std::vector<char> held(size_t(same ? std::min<int64_t>(size, kMaxSettingsFileSize) : 0));
    same = same && size <= kMaxSettingsFileSize && stream->readRaw(held.data(), size) == size
        && (size == 0 || std::memcmp(held.data(), content.getData(), size_t(size)) == 0);
    gFileSystem->closeStream(stream);
    return same;
}

// The archive as it would be written, then written only when the file does
// not already hold it: a start that changed nothing leaves its settings alone.
bool writeSettingsArchive(const char* name, const char* rootTag, FAttributes& list, bool ask)
{
    auto* content = new FMemoryStream;
    bool ok;
    {
        FXmlArchive archive(content, true);
        ok = archive.write(rootTag, list);
    }
    content->flush();
    if (ok && settingsFileHolds(name, *content)) {
        content->release();
        return true;
    }
    FNPath* temp = nullptr;
    FStream* stream = ok ? beginSettingsFile(name, ask, temp) : nullptr;
    if (stream)
        ok = stream->writeRaw(content->getData(), content->getSize()) == content->getSize();
    content->release();
    return stream && endSettingsFile(ok, name, stream, temp);
}

} // namespace

bool saveSettingsAttributes(const char* name, const char* rootTag, FAttributes& list, bool ask)
{
    return writeSettingsArchive(name, rootTag, list, ask);
}

bool saveSettingsXml(const char* name, const char* rootTag, const CmObject* object, bool ask)
{
    auto* list = new FAttributes;
    const bool ok = object && object->storeAttributes(*list) && writeSettingsArchive(name, rootTag, *list, ask);
    list->decRef();
    return ok;
}

bool settingsFileExists(const char* name)
{
    FNPath* path = newSettingsPath(name, FNPath::kPreferencesFolder, false);
    bool exists = path && gFileSystem && gFileSystem->fileExists(path);
    if (path)
        path->decRef();
    return exists;
}

bool removeSettingsFile(const char* name)
{
    FNPath* path = newSettingsPath(name, FNPath::kPreferencesFolder, false);
    bool removed = path && gFileSystem && gFileSystem->deleteFile(path);
    if (path)
        path->decRef();
    return removed;
}

int removeStaleSettingsTemporaries()
{
    FNPath folder(FPath::kFolder);
    if (!FNPath::getWellKnownPath(FNPath::kPreferencesFolder, folder))
        return 0;
    FTypes::String text = folder.getNativePath();
    return text.isEmpty() ? 0 : removeStaleSaveTemporaries(text.text());
}
