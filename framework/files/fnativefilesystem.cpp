/*
 * Carries out the native file system's work with POSIX calls: finding, renaming, moving, copying
 * and deleting items, making names valid and wording errors. Questions about existence, size and
 * times of a path inside a mounted archive go to the mounted system with an inner path, while
 * renaming and deleting need a native path. Several of the changing methods report through
 * notifyChange once the system call has succeeded. gFileSystem is the instance that the static
 * functions reach: a constructed object takes that place and gives it back to the process's own
 * instance when it dies.
 */
#include "framework/files/fnativefilesystem.h"

#include "framework/base/cmtime.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/files/farchivemanager.h"
#include "framework/files/ffileiterator.h"
#include "framework/core/ulanguage.h"
#include "platform/fs/metadata.h"
#include "platform/fs/trash.h"
#include "platform/sys/byteorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::sys::fourCharCode;

CM_IMPLEMENT_CLASS(FNFileSystem, FFileSystem)

FNFileSystem* gFileSystem = nullptr;

namespace {

// The one native file system of the process, built at load time; another
// one made later is the front only while it lives.
bool staticAlive = false;
FNFileSystem theFileSystem;
// Objects of one file are built in order, so this turns staticAlive true only after the
// constructor of theFileSystem has finished.
[[maybe_unused]] const bool staticBuilt = (staticAlive = true);

FNPath* native(FPath* path)
{
    return cmCast<FNPath>(path);
}

// Renames without ever replacing an item of the new name.
int renameNoReplace(const char* from, const char* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    // Only a missing flag or call leads to the fallback. Other errors are final and stay in errno,
    // where move() looks for EXDEV.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the flag: check, then rename.
    struct stat st;
    // lstat rather than stat, so that a link whose target is missing also counts as an existing
    // item.
    if (lstat(to, &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from, to);
}

} // namespace

FNFileSystem::FNFileSystem()
    : currentFolder(new FNPath(FPath::kFile))
    , defaultCreator(fourCharCode("????"))
{
    gFileSystem = this;
}

// A copy shares the current folder object, hence the extra reference that its destructor gives
// back. It does not become gFileSystem.
FNFileSystem::FNFileSystem(const FNFileSystem& other)
    : FFileSystem(other)
    , currentFolder(other.currentFolder)
    , listeners(other.listeners)
    , defaultCreator(other.defaultCreator)
{
    currentFolder->incRef();
}

FNFileSystem::~FNFileSystem()
{
    if (this == &theFileSystem) {
        // Cleared first, so that the choice below yields null and not the object that is being
        // destroyed.
        staticAlive = false;
        // Only the process's own file system ends the mounts; one made and
        // dropped on the way must not unmount everything.
        FArchiveManager::releaseInstance();
    }
    if (gFileSystem == this)
        gFileSystem = staticAlive ? &theFileSystem : nullptr;
    listeners.removeAll();
    currentFolder->release();
}

bool FNFileSystem::deleteFile(FPath* path)
{
    FNPath* p = native(path);
    // unlink refuses folders, which need deleteFolder, and removes a link itself rather than its
    // target.
    if (!p || ::unlink(p->getNativePath().text()) != 0)
        return false;
    notifyChange(kChangeDeleted, p);
    return true;
}

bool FNFileSystem::fileExists(FPath* path)
{
    if (FFileSystem* fs = FArchiveManager::mountedSystemFor(path)) {
        if (!path->isFile())
            return false;
        // The inner path may be null; otherwise it is a reference to release here. getTimes,
        // getSize and folderExists follow the same pattern.
        FPath* inner = getInnerPath(path);
        bool found = inner && fs->fileExists(inner);
        if (inner)
            inner->release();
        return found;
    }
    // Any item counts, also one that this process may not read.
    FNPath* p = native(path);
    return p && platform::fs::exists(p->getNativePath().text());
}

// The path object takes the new name first, so that it can build the new text, and gets the old
// name back on failure. For /a/x.txt and the name y.txt the item becomes /a/y.txt. An item already
// there makes the call fail, and so does an unchanged name, because the item itself is then in the
// way. The clone lets the notice carry both names.
bool FNFileSystem::rename(FPath* path, const char* newName)
{
    FNPath* p = native(path);
    if (!p || !newName)
        return false;
    FNPath* old = p->clone();
    FTypes::String oldText = p->getNativePath();
    p->setName(newName);
    FTypes::String newText = p->getNativePath();
    // A name holding '/' would move the item elsewhere.
    if (strchr(newName, '/') || oldText.isEmpty() || newText.isEmpty()
        || renameNoReplace(oldText.text(), newText.text()) != 0) {
        p->setName(old->getName());
        old->release();
        return false;
    }
    notifyChange(kChangeRenamed, p, old);
    old->release();
    return true;
}

bool FNFileSystem::move(FPath* source, FPath* destination, bool updateSource)
{
    FNPath* s = native(source);
    FNPath* d = native(destination);
    // An existing destination is refused, also when it is a folder: nothing is replaced and
    // nothing is moved into it.
    if (!s || !d || fileExists(d) || !fileExists(s))
        return false;
    FTypes::String from = s->getNativePath();
    FTypes::String to = d->getNativePath();
    if (renameNoReplace(from.text(), to.text()) == 0) {
        notifyChange(kChangeDeleted, s);
        notifyChange(kChangeCreated, d);
    } else if (errno == EXDEV) {
        // A rename cannot cross file systems (EXDEV), so the file is copied and the source deleted
        // after that. copyFile refuses folders, so a folder is not moved this way, and a failed
        // copy leaves the source alone.
        FPath* copied = copyFile(s, d, nullptr);
        if (!copied)
            return false;
        // copyFile may answer the destination itself without a new reference; only a different
        // object is released.
        if (copied != d)
            copied->release();
        deleteFile(s);
    } else {
        return false;
    }
    // Comes last, so that the notices above still carry the old location.
    if (updateSource)
        s->setNativePath(to.text());
    return true;
}

// Copies one file, never a folder, and returns the path of the copy. That is the destination
// object itself without a new reference, or, when the destination is an existing folder, a new
// path that the caller has to release. Callers tell the two apart by comparing pointers, as move()
// does.
FPath* FNFileSystem::copyFile(FPath* source, FPath* destination, IProgressHook* progress, int32_t*)
{
    FNPath* s = native(source);
    FNPath* d = native(destination);
    if (!s || !d || s->isFolder() || folderExists(s))
        return nullptr;
    FNPath* target = d;
    FNPath* made = nullptr;
    if (folderExists(d)) {
        // Copying /a/x.txt to the folder /b makes the target /b/x.txt.
        made = new FNPath(s->getName(), *d, FPath::kFile);
        target = made;
    } else if (d->isFolder()) {
        return nullptr;
    }
    // Each side is served by the archive that holds it, or by this system.
    FFileSystem* fromSystem = FArchiveManager::mountedSystemFor(s);
    FFileSystem* toSystem = FArchiveManager::mountedSystemFor(target);
    FPath* from = fromSystem ? getInnerPath(s) : s;
    FPath* to = toSystem ? getInnerPath(target) : target;
    FPath* copied = from && to ? copyBetween(fromSystem ? fromSystem : this, from, toSystem ? toSystem : this, to,
                                             progress, false, nullptr)
                               : nullptr;
    if (fromSystem && from)
        from->release();
    if (toSystem && to)
        to->release();
    // From here on copied counts only as null or not null, since the inner paths have been
    // released.
    if (!copied) {
        if (made)
            made->release();
        return nullptr;
    }
    return target;
}

// Makes the folder and any missing ones above it; for a file path, the folders leading to it. For
// /a/b/c.txt with only /a present it calls itself for /a/b, then for /a, which exists, and makes
// /a/b on the way back. The recursion ends at an existing folder or at the root.
bool FNFileSystem::createFolder(FPath* path)
{
    FNPath* p = native(path);
    if (!p || p->getFolder().isEmpty())
        return false;
    if (p->isFile()) {
        FNPath parent(*p);
        parent.ascend();
        return createFolder(&parent);
    }
    if (folderExists(p))
        return true;
    if (p->isRoot())
        return false;
    FNPath parent(*p);
    if (!parent.ascend() || !createFolder(&parent))
        return false;
    // EEXIST means that something of this name appeared since the test above. That is a success if
    // it is a folder, but it is not announced as a change made here.
    if (::mkdir(p->getNativePath().text(), 0777) != 0)
        return errno == EEXIST && folderExists(p);
    p->setKind(FPath::kFolder);
    notifyChange(kChangeCreated, p);
    return true;
}

bool FNFileSystem::setCurrentFolder(FPath* folder)
{
    FNPath* p = native(folder);
    // Changes the working directory of the whole process; the currentFolder member used by the
    // dialogs stays as it is.
    return p && ::chdir(p->getNativePath().text()) == 0;
}

// rmdir removes only empty folders, so the recursive form clears the content first, depth first.
// It stops at the first item that cannot be deleted, and what was deleted before that is not
// restored.
bool FNFileSystem::deleteFolder(FPath* folder, bool recursive)
{
    FNPath* p = native(folder);
    if (!p)
        return false;
    if (recursive) {
        FFileIterator* it = newIterator(p, false);
        bool ok = true;
        if (it) {
            it->reset();
            while (FPath* entry = it->next()) {
                // Links are removed themselves, never followed.
                ok = entry->isFolder() ? deleteFolder(entry, true) : deleteFile(entry);
                if (!ok)
                    break;
            }
            delete it;
        }
        if (!ok)
            return false;
    }
    return ::rmdir(p->getNativePath().text()) == 0;
}

bool FNFileSystem::getTimes(FPath* path, CmTime* modified, CmTime* created)
{
    if (FFileSystem* fs = FArchiveManager::mountedSystemFor(path)) {
        FPath* inner = getInnerPath(path);
        bool ok = inner && fs->getTimes(inner, modified, created);
        if (inner)
            inner->release();
        return ok;
    }
    FNPath* p = native(path);
    platform::fs::ItemInfo info;
    if (!p || !platform::fs::getInfo(p->getNativePath().text(), info, true))
        return false;
    if (modified)
        modified->setFromUTCDateTime(info.modified);
    if (created)
        created->setFromUTCDateTime(info.created);
    return true;
}

// Answers 0 for a missing or unreadable item as well as for an empty one.
int64_t FNFileSystem::getSize(FPath* path)
{
    if (FFileSystem* fs = FArchiveManager::mountedSystemFor(path)) {
        FPath* inner = getInnerPath(path);
        int64_t size = inner ? fs->getSize(inner) : 0;
        if (inner)
            inner->release();
        return size;
    }
    FNPath* p = native(path);
    platform::fs::ItemInfo info;
    if (!p || !platform::fs::getInfo(p->getNativePath().text(), info, true))
        return 0;
    return info.size;
}

bool FNFileSystem::makeValidName(FTypes::String& name, char replacement)
{
    int32_t script = LanguageSupport::computeSystemLanguage();
    bool changed = false;
    // The limit counts characters, not bytes, and the cut is made by characters too, so a
    // multi-byte character is not split.
    if (LanguageSupport::countCharacters(script, name.text()) > 1024) {
        FTypes::String cut;
        LanguageSupport::copyCharacters(script, name.text(), 0, 1024, cut);
        name.assign(cut);
        changed = true;
    }
    char r = replacement ? replacement : '_';
    // The call stands before the || so that it runs for each of the three characters, even when
    // changed is already true. Without a replacement, a/b? becomes a_b_.
    for (char c : { '/', '*', '?' })
        changed = LanguageSupport::replaceCharacter(script, name.getBuffer(), c, r) || changed;
    return changed;
}

// Works in place, one byte for one byte, and leaves '/' alone because it separates the folders.
// Without a replacement, /a*b? becomes /axbS.
bool FNFileSystem::makeValidFolder(FTypes::String& folderText, char replacement)
{
    int32_t script = LanguageSupport::computeSystemLanguage();
    bool doubleByte = LanguageSupport::isDoubleByteScript(script);
    bool changed = false;
    for (char* p = folderText.getBuffer(); p && *p; ++p) {
        // Both bytes of a double-byte character are passed over, so the second is not judged by
        // itself. The test of p[1] keeps a lead byte at the very end from carrying the loop past
        // the terminator.
        if (doubleByte && LanguageSupport::isLeadByte(script, uint8_t(*p)) && p[1]) {
            ++p;
            continue;
        }
        if (*p == '*' || *p == '?') {
            *p = replacement ? replacement : (*p == '*' ? 'x' : 'S');
            changed = true;
        }
    }
    return changed;
}

// The caller deletes the iterator. For a folder in a mounted archive resolveAliases has no effect.
FFileIterator* FNFileSystem::newIterator(FPath* folder, bool resolveAliases)
{
    if (!folder)
        return nullptr;
    if (FArchiveManager::mountedSystemFor(folder))
        return FArchiveManager::instance()->createIterator(folder);
    return new FNFileIterator(folder, resolveAliases);
}

bool FNFileSystem::moveToTrash(FPath* path)
{
    FNPath* p = native(path);
    if (!p || !platform::fs::moveToTrash(p->getNativePath().text()))
        return false;
    notifyChange(kChangeDeleted, p);
    return true;
}

bool FNFileSystem::changeFileType(FPath* path, const FFileType& type)
{
    FNPath* p = native(path);
    if (!p)
        return true;
    // p takes the new type and extension before the item is renamed, so this copy keeps the name
    // under which the item is still stored.
    FNPath old(*p);
    p->setFileType(type);
    p->adjustExtension(true);
    rename(&old, p->getName());
    return true;
}

// More than a question: a native path found to be a folder is also set to the folder kind. A path
// inside an archive keeps its kind.
bool FNFileSystem::folderExists(FPath* path)
{
    if (FFileSystem* fs = FArchiveManager::mountedSystemFor(path)) {
        FPath* inner = getInnerPath(path);
        bool found = inner && inner->isFolder() && fs->fileExists(inner);
        if (inner)
            inner->release();
        return found;
    }
    FNPath* p = native(path);
    if (!p || !platform::fs::isFolder(p->getNativePath().text()))
        return false;
    p->setKind(FPath::kFolder);
    return true;
}

bool FNFileSystem::addListener(CmObject* listener)
{
    return listener && listeners.append(listener);
}

bool FNFileSystem::removeListener(CmObject* listener)
{
    return listeners.remove(listener);
}

// Takes over the caller's reference to root: a refused name releases it, an accepted one hands it
// to the message. The answer is true for both known names, even when there is no messenger or
// listener to receive the event.
bool FNFileSystem::broadcastVolumeEvent(const char* name, FNPath* root)
{
    if (!name || (strcmp(name, "VolMount") != 0 && strcmp(name, "VolUnmount") != 0)) {
        if (root)
            root->release();
        return false;
    }
    auto* message = new FMessage(name);
    if (root)
        message->setObject("kRootPath", root, 1);
    if (gFileSystem && gMessenger) {
        // Each listener is posted its own clone, so the original can be released right after the
        // loop.
        CmTIterator<CmObject*>* it = gFileSystem->listeners.newIterator();
        while (!it->isDone())
            gMessenger->post(it->next(), message->clone(), false);
        delete it;
    }
    message->release();
    return true;
}

bool FNFileSystem::isAbsoluteText(const char* folderText)
{
    if (!folderText || !*folderText)
        return false;
    if (strlen(folderText) > 2 && strncmp(folderText, "..", 2) == 0)
        return false;
    return folderText[0] == '/';
}

bool FNFileSystem::isAbsolutePath(const FPath* path) const
{
    if (!path)
        return false;
    const char* folderText = path->getFolder().text();
    // Tested before the mounts, so a folder text such as ../x is relative even if a mounted system
    // would serve the path.
    if (strlen(folderText) > 2 && strncmp(folderText, "..", 2) == 0)
        return false;
    if (FArchiveManager::mountedSystemFor(path))
        return true;
    return isAbsoluteText(folderText);
}

bool FNFileSystem::isRootText(const char* text) const
{
    if (!text)
        return false;
    FArchiveManager* manager = FArchiveManager::peekInstance();
    // With archives mounted, the text of a mounted URL is a root only if it also names a host. Any
    // other text is a root only as a single slash.
    if (manager && manager->countEntries() > 0 && manager->isMountedUrl(text)) {
        FTypes::String host;
        return isUrlRootText(text) && getUrlHostFromText(text, host) && !host.isEmpty();
    }
    return strcmp(text, "/") == 0;
}

void FNFileSystem::errorText(int32_t errnoValue, FTypes::String& text)
{
    switch (errnoValue) {
    case 0:
        text = "No error occurred.";
        break;
    case EPERM:
    case EACCES:
        text = "This operation is not allowed.";
        break;
    case ENOENT:
        text = "The file/folder could not be found at this location.";
        break;
    case EIO:
        text = "A reading/writing error occurred. This disk is not working normaly.";
        break;
    case ENOSPC:
        text = "This disk is full.";
        break;
    case EROFS:
        text = "This disk is read only.";
        break;
    case ENAMETOOLONG:
        text = "This name is too long.";
        break;
    default:
        // Values without a wording of their own get the system's description appended.
        text = "An unexpected error occurred. The system's description is: ";
        text.append(strerror(errnoValue));
        break;
    }
}

// Maps errno to the framework's negative codes, with 0 for no error. EPERM and EACCES share one
// code, and values not listed, EROFS among them, give -2000.
int32_t FNFileSystem::errorCode(int32_t errnoValue)
{
    switch (errnoValue) {
    case 0:
        return 0;
    case EPERM:
    case EACCES:
        return -2006;
    case ENOENT:
        return -2002;
    case EIO:
        return -2001;
    case ENOSPC:
        return -2004;
    case ENAMETOOLONG:
        return -2003;
    default:
        return -2000;
    }
}
