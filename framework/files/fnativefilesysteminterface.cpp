// The native file system as component code sees it: IFileSystem2 and the
// host classes of the file-system ids.
#include "framework/base/cmtime.h"
#include "framework/core/fhostclasses.h"
#include "framework/files/ffileiterator.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fstream.h"
#include "framework/files/furl.h"
#include "framework/core/uhostlist.h"

#include <cstring>

namespace {

// Lets component code reach the process's file system through interfaces and plain result codes. A
// call arrives on the face inside FNFileSystem, has its path objects cast back to FNPath, goes on
// to the owner's method and returns as success, no or invalid argument. The host classes hand out
// a new iterator for each request but the same face for both file-system ids, so gFileSystem must
// exist before that face can be had. Paths and lists given back carry a reference that the caller
// must release.
FUnknown* newIteratorInterface()
{
    auto* it = new FNFileIterator;
    IFileIterator* face = nullptr;
    // The query adds the reference that the caller gets; the release after it drops the one from
    // construction. After a failed query that release frees the iterator and null is answered.
    it->queryInterface(IFileIterator::iid, reinterpret_cast<void**>(&face));
    it->release();
    return face;
}

FUnknown* fileSystemInterface()
{
    return gFileSystem ? gFileSystem->asIFileSystem2() : nullptr;
}

const FStartupRegistration fileSystemClasses([] {
    FHostClasses::registerClass(IFileIterator::iid, &newIteratorInterface);
    FHostClasses::registerClass(IFileSystem::iid, &fileSystemInterface);
    FHostClasses::registerClass(IFileSystem2::iid, &fileSystemInterface);
});

// Null for an object that is no native path. Where a path is required, callers answer
// kInvalidArgument to that; the dialogs go on without a start folder.
FNPath* interfacePath(FUnknown* path)
{
    return cmCast<FNPath>(path);
}

int32_t interfaceAnswer(bool ok)
{
    return ok ? kResultOk : kResultFalse;
}

// Adds no reference: the one the path already carries passes to the caller with the interface. A
// cancelled dialog gives null.
IPath2* interfaceHandOut(FPath* path)
{
    return path ? path->asIPath2() : nullptr;
}

// A host list made through the host classes (a plain one before they are
// registered), holding the paths' interfaces.
FUnknown* interfaceListOf(FPath* const* paths, int32_t count)
{
    FUnknown* made = FHostClasses::createInstance(IList::iid);
    IList* list = nullptr;
    if (made && made->queryInterface(IList::iid, reinterpret_cast<void**>(&list)) == kResultOk)
        made->release();
    else if (made)
        made->release();
    if (!list)
        list = new UHostList;
    // chooseFiles releases its paths after this, so the list's own references are what keeps them
    // alive.
    for (int32_t i = 0; i < count; ++i)
        list->add(paths[i]->asIPath2());
    return list;
}

} // namespace

int32_t FNFileSystem::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IFileSystem::iid || iid == IFileSystem2::iid) {
        // The face counts nothing; the object is the process's own.
        *obj = static_cast<IFileSystem2*>(&face);
        return kResultOk;
    }
    return FFileSystem::queryInterface(iid, obj);
}

int32_t FNFileSystem::Interface::openWrite(FUnknown* path, int32_t mode, IBStream** stream)
{
    // Cleared before the arguments are checked, so a caller who ignores the result finds null and
    // not an old pointer.
    if (stream)
        *stream = nullptr;
    FNPath* p = interfacePath(path);
    if (!p || !stream)
        return kInvalidArgument;
    // Only the low four bits of the mode go on: 0x13 arrives as 0x03.
    FStream* s = owner->openWrite(p, mode & 0x0F, nullptr);
    *stream = s ? static_cast<IBStream*>(s) : nullptr;
    return interfaceAnswer(s != nullptr);
}

int32_t FNFileSystem::Interface::openRead(FUnknown* path, int32_t mode, IBStream** stream)
{
    if (stream)
        *stream = nullptr;
    FNPath* p = interfacePath(path);
    if (!p || !stream)
        return kInvalidArgument;
    FStream* s = owner->openRead(p, mode & 0x0F, nullptr);
    *stream = s ? static_cast<IBStream*>(s) : nullptr;
    return interfaceAnswer(s != nullptr);
}

int32_t FNFileSystem::Interface::closeStream(FUnknown* stream)
{
    FStream* s = cmCast<FStream>(stream);
    if (!s)
        return kInvalidArgument;
    owner->closeStream(s);
    return kResultOk;
}

int32_t FNFileSystem::Interface::remove(FUnknown* path)
{
    FNPath* p = interfacePath(path);
    if (!p)
        return kInvalidArgument;
    // The kind held by the path decides, not a look at the disk. createPath builds its paths with
    // kFile, and folderExists is what switches the path of an existing folder to kFolder, so ask
    // it first when a text may name a folder.
    return interfaceAnswer(p->isFolder() ? owner->deleteFolder(p, true) : owner->deleteFile(p));
}

int32_t FNFileSystem::Interface::fileExists(FUnknown* path, bool* exists)
{
    FNPath* p = interfacePath(path);
    if (!p)
        return kInvalidArgument;
    bool found = owner->fileExists(p);
    if (exists)
        *exists = found;
    return interfaceAnswer(found);
}

int32_t FNFileSystem::Interface::rename(FUnknown* path, const char* newName)
{
    FNPath* p = interfacePath(path);
    if (!p)
        return kInvalidArgument;
    return interfaceAnswer(owner->rename(p, newName));
}

int32_t FNFileSystem::Interface::move(FUnknown* source, FUnknown* destination, bool updateSource)
{
    FNPath* s = interfacePath(source);
    FNPath* d = interfacePath(destination);
    if (!s || !d)
        return kInvalidArgument;
    return interfaceAnswer(owner->move(s, d, updateSource));
}

int32_t FNFileSystem::Interface::makeValidName(char* name)
{
    if (!name)
        return kInvalidArgument;
    FTypes::String repaired(name);
    if (!owner->makeValidName(repaired, 0))
        return kResultFalse;
    // Repairs only replace or cut, so the text fits where it came from.
    size_t n = strlen(repaired.text());
    // The size of the caller's buffer is unknown, so nothing longer than the old text is written;
    // n + 1 takes the terminating zero along.
    if (n <= strlen(name))
        memcpy(name, repaired.text(), n + 1);
    return kResultOk;
}

int32_t FNFileSystem::Interface::createPath(const char* text, IPath2** path)
{
    if (!path)
        return kInvalidArgument;
    FTypes::String original(text ? text : "");
    original.trim();
    FTypes::String native;
    if (original.find("://", -1, 1) < 0) {
        // A plain path text: the URL parser would take its first segment
        // for a host, so the whole text is the path (from the root when it
        // begins with '/').
        native = original;
        // Escapes are resolved in plain texts too, so /tmp/a%20b names the item "a b" in /tmp.
        FUrl::unescape(native);
    } else {
        FUrl url(original.text());
        // A URL without a file part keeps its whole text as the path and is not unescaped.
        native = url.getFile().isEmpty() ? original : url.getFile();
        if (!url.getFile().isEmpty()) {
            FUrl::unescape(native);
            // "file:///tmp/x" has the file part "tmp/x": it names /tmp/x.
            if (url.getProtocol().compare("file", 1) == 0 && native.text()[0] != '/')
                native.insert(0, '/');
        }
    }
    *path = (new FNPath(native.text(), FPath::kFile))->asIPath2();
    return kResultOk;
}

int32_t FNFileSystem::Interface::chooseFileOfType(bool save, const char* title, const FFileTypeRecord* record,
                                                  IPath2** path)
{
    if (!record || !path)
        return kInvalidArgument;
    FFileType type;
    type.fromRecord(*record);
    // With no start folder passed, the dialog goes by the folder remembered for this type.
    FPath* chosen = save ? owner->chooseSaveFileOfType(title, &type, nullptr) : owner->chooseFileOfType(title, &type, nullptr);
    *path = interfaceHandOut(chosen);
    return interfaceAnswer(chosen != nullptr);
}

int32_t FNFileSystem::Interface::folderExists(FUnknown* path)
{
    FNPath* p = interfacePath(path);
    if (!p)
        return kInvalidArgument;
    return interfaceAnswer(owner->folderExists(p));
}

int32_t FNFileSystem::Interface::createFolder(FUnknown* path)
{
    FNPath* p = interfacePath(path);
    if (!p)
        return kInvalidArgument;
    return interfaceAnswer(owner->createFolder(p));
}

int32_t FNFileSystem::Interface::getPathFlags(FUnknown*, int32_t* flags)
{
    // The path is not looked at; any object gets success and flags of 0.
    if (flags)
        *flags = 0;
    return kResultOk;
}

int32_t FNFileSystem::Interface::chooseFolder(bool create, const char* title, FUnknown* startFolder, IPath2** path)
{
    if (!path)
        return kInvalidArgument;
    FNPath* start = interfacePath(startFolder);
    FPath* chosen = create ? owner->chooseOrCreateFolder(title, start) : owner->chooseFolder(title, start);
    *path = interfaceHandOut(chosen);
    return interfaceAnswer(chosen != nullptr);
}

int32_t FNFileSystem::Interface::getTime(FUnknown* path, int32_t which, FUnknown* time)
{
    FNPath* p = interfacePath(path);
    CmTime* t = cmCast<CmTime>(time);
    if (!p || !t || (which != 0 && which != 1))
        return kInvalidArgument;
    // getTimes is handed a place for both times, so the one not asked for lands in scratch: which
    // 1 passes scratch as modified and t as created.
    CmTime scratch;
    return interfaceAnswer(owner->getTimes(p, which == 0 ? t : &scratch, which == 1 ? t : &scratch));
}

int32_t FNFileSystem::Interface::chooseFiles(const char* title, const FFileTypeRecord* records, int32_t count,
                                             int16_t typeIndex, FUnknown* startFolder, int32_t flags, FUnknown** list)
{
    if (!list || (!records && count > 0))
        return kInvalidArgument;
    *list = nullptr;
    CmTLinkedList<FFileType*> types;
    for (int32_t i = 0; i < count; ++i) {
        // The list holds bare pointers, so each type's reference belongs to this method until the
        // loop at the end releases it, after the dialog has finished with it.
        auto* t = new FFileType;
        t->fromRecord(records[i]);
        types.append(t);
    }
    FNPath* start = interfacePath(startFolder);
    int32_t answer = kResultFalse;
    if (flags == 4 || flags == 2) {
        FPath* chosen = flags == 4 ? owner->chooseSaveFile(title, &types, typeIndex, start)
                                   : owner->chooseFile(title, &types, typeIndex, start);
        if (chosen) {
            *list = interfaceListOf(&chosen, 1);
            chosen->release();
            answer = kResultOk;
        }
    } else {
        CmTLinkedList<FNPath*> chosen;
        if (owner->chooseFiles(title, chosen, &types, typeIndex, start) > 0) {
            // interfaceListOf needs an array of FPath pointers, and an array of FNPath pointers
            // does not convert to one. Each path's reference moves over with it.
            std::vector<FPath*> paths;
            while (!chosen.isEmpty())
                paths.push_back(chosen.removeFirst());
            *list = interfaceListOf(paths.data(), int32_t(paths.size()));
            for (FPath* p : paths)
                p->release();
            answer = kResultOk;
        }
    }
    while (!types.isEmpty())
        types.removeFirst()->release();
    return answer;
}
