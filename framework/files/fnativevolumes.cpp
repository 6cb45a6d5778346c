// The native file system's volumes, disks and desktop services.
#include "framework/files/farchivemanager.h"
#include "framework/files/fnativefilesystem.h"
#include "platform/fs/metadata.h"
#include "platform/fs/volumes.h"
#include "platform/launch/launch.h"

#include <cctype>
#include <unistd.h>

namespace {

// Answers questions about the volume, disk and access rights of a path and passes desktop requests
// on to the platform layer. Volume questions first ask whether the path lies in a mounted archive,
// and only then cast it to a native path and look it up by its text. Where the item need not exist
// yet, the lookup climbs to the nearest folder that does, so free space can be asked for a file
// still to be written. Reveal and link requests check through gFileSystem that the item exists,
// and fail while there is no such object.
int32_t volumeKindOf(platform::fs::VolumeKind kind)
{
    switch (kind) {
    case platform::fs::VolumeKind::LocalDisk:
        return FNFileSystem::kVolumeLocalDisk;
    case platform::fs::VolumeKind::Removable:
        return FNFileSystem::kVolumeRemovable;
    case platform::fs::VolumeKind::Network:
        return FNFileSystem::kVolumeNetwork;
    default:
        // Pseudo file systems (proc, tmpfs, overlays) are no drives.
        return 0;
    }
}

// The native text of the item, or of the nearest folder above it that
// exists; empty when none does.
std::string volumesExistingText(const FNPath& path)
{
    // A copy climbs, so the caller's path stays as it was. With only /home/a on disk,
    // /home/a/new/x.txt ends at /home/a.
    FNPath probe(path);
    for (int32_t steps = 0; steps < 4096; ++steps) {
        FTypes::String text = probe.getNativePath();
        if (!text.isEmpty() && platform::fs::exists(text.text()))
            return text.text();
        if (!probe.ascend())
            break;
    }
    return {};
}

FNPath* volumesNative(FPath* path)
{
    return cmCast<FNPath>(path);
}

} // namespace

int32_t FNFileSystem::collectVolumes(CmTContainer<FPath*>& list, int32_t kinds)
{
    if (kinds & kVolumeArchive) {
        if (FArchiveManager* manager = FArchiveManager::peekInstance())
            manager->collectRoots(list);
    }
    for (const platform::fs::Volume& v : platform::fs::listVolumes()) {
        // Kinds are single bits: 36 asks for removable (4) and network (32). A pseudo file system
        // has kind 0 and so matches no request.
        if (volumeKindOf(v.kind) & kinds)
            list.add(new FNPath(v.root.c_str(), FPath::kFolder));
    }
    return 0;
}

int32_t FNFileSystem::getVolumeKind(FPath* path)
{
    if (FArchiveManager::mountedSystemFor(path))
        return kVolumeArchive;
    FNPath* p = volumesNative(path);
    if (!p)
        return 0;
    std::string text = volumesExistingText(*p);
    platform::fs::Volume v;
    if (text.empty() || !platform::fs::volumeOf(text, v))
        return 0;
    return volumeKindOf(v.kind);
}

const char* FNFileSystem::getVolumeKindName(int32_t kind)
{
    switch (kind) {
    case kVolumeLocalDisk:
        return "Harddisk";
    case kVolumeRemovable:
        return "Removable Drive";
    case kVolumeCompactDisc:
        return "Compact Disc";
    case kVolumeNetwork:
        return "Network Drive";
    // A mounted archive and the kind 0 have no name, so callers must be ready for null.
    default:
        return nullptr;
    }
}

FNPath* FNFileSystem::getVolumeRoot(FPath* path)
{
    if (FArchiveManager::mountedSystemFor(path)) {
        FTypes::String host;
        return getUrlHost(path, host) ? FArchiveManager::instance()->createRootPath(host.text()) : nullptr;
    }
    FNPath* p = volumesNative(path);
    if (!p)
        return nullptr;
    std::string text = volumesExistingText(*p);
    platform::fs::Volume v;
    if (text.empty() || !platform::fs::volumeOf(text, v))
        return nullptr;
    return new FNPath(v.root.c_str(), FPath::kFolder);
}

bool FNFileSystem::getVolumeSpace(FPath* path, int64_t& freeBytes, int64_t* totalBytes)
{
    if (totalBytes)
        *totalBytes = 0;
    if (FArchiveManager::mountedSystemFor(path)) {
        // An archive succeeds with 0 free and 0 total, so callers see no room for writing.
        freeBytes = 0;
        return true;
    }
    FNPath* p = volumesNative(path);
    if (!p)
        return false;
    std::string text = volumesExistingText(*p);
    uint64_t available = 0, total = 0;
    if (text.empty() || !platform::fs::volumeSpace(text, available, total)) {
        // No space is known: callers that skip the answer must not see room.
        freeBytes = 0;
        return false;
    }
    freeBytes = int64_t(available);
    if (totalBytes)
        *totalBytes = int64_t(total);
    return true;
}

// A missing item moves the caller's own path up one step, and it stays moved after the call.
bool FNFileSystem::getVolumeName(FPath* path, FTypes::String& name)
{
    if (FArchiveManager::mountedSystemFor(path))
        return getUrlRootText(path, name);
    FNPath* p = volumesNative(path);
    if (!p)
        return false;
    // The caller's path names the folder whose volume was asked.
    if (!platform::fs::exists(p->getNativePath().text()))
        p->ascend();
    FTypes::String text = p->getNativePath();
    platform::fs::Volume v;
    if (text.isEmpty() || !platform::fs::volumeOf(text.text(), v))
        return false;
    // A volume is named by its mount point.
    size_t slash = v.root.find_last_of('/');
    // For /media/usb the text after the last slash is usb. The root folder is its own case, since
    // nothing follows its slash.
    std::string last = v.root == "/" ? "/" : v.root.substr(slash + 1);
    name = nativeToSystemText(last.c_str());
    return !name.isEmpty();
}

bool FNFileSystem::isWritable(FPath* path)
{
    if (FArchiveManager::mountedSystemFor(path))
        return false;
    FNPath* p = volumesNative(path);
    platform::fs::ItemInfo info;
    if (!p || !platform::fs::getInfo(p->getNativePath().text(), info, true))
        return false;
    // One fitting write bit is enough: 0002 for everyone, then 0020 if the effective group owns
    // the item, then 0200 if the effective user does. With mode 0644 only the owner gets true.
    if (info.mode & 0002)
        return true;
    if ((info.mode & 0020) && info.group == getegid())
        return true;
    return (info.mode & 0200) && info.owner == geteuid();
}

bool FNFileSystem::isHidden(FPath* path)
{
    // A null path and a native item missing from disk both count as hidden; a visible path that is
    // not native does not.
    if (!path)
        return true;
    if (FArchiveManager::mountedSystemFor(path) || !path->isVisible())
        return !path->isVisible();
    FNPath* p = volumesNative(path);
    if (!p)
        return false;
    if (!platform::fs::exists(p->getNativePath().text()))
        return true;
    // The desktop hides names that begin with a dot.
    return p->getName()[0] == '.';
}

bool FNFileSystem::formatSize(FPath* path, FTypes::String& text, int32_t largestUnit)
{
    double v = double(getSize(path));
    if (!(v > 0))
        return false;
    static const char* const units[] = { "", "Bytes", "KB", "MB", "GB" };
    int32_t unit = 1;
    // The step up needs more than 1024: 1024 stays "1024 Bytes", 1536 becomes "1.500 KB", and
    // 1048576 reads "1024.000 KB". A largestUnit of 2 holds 3 megabytes at "3072.000 KB".
    if (largestUnit != 1 && v > 1024) {
        v /= 1024;
        unit = 2;
        if (v > 1024 && largestUnit != 2) {
            v /= 1024;
            unit = 3;
            if (v > 1024 && largestUnit != 3) {
                v /= 1024;
                unit = 4;
            }
        }
    }
    if (unit == 1)
        text.printf("%.0f %s", v, units[1]);
    else
        text.printf("%.3f %s", v, units[unit]);
    return true;
}

bool FNFileSystem::getDiskId(FPath* path, FTypes::String& id)
{
    FNPath* p = volumesNative(path);
    if (!p)
        return false;
    std::string text = volumesExistingText(*p);
    std::string found;
    if (text.empty() || !platform::fs::diskIdOf(text, found))
        return false;
    id = found.c_str();
    return true;
}

bool FNFileSystem::wholeDiskName(const char* id, FTypes::String& name)
{
    const char* text = id ? id : "";
    // An empty name or one that starts with a slash is taken over as it stands and never reaches
    // the system lookup.
    if (!*text || text[0] == '/') {
        name = text;
        return true;
    }
    std::string disk;
    if (platform::fs::wholeDiskOf(text, disk)) {
        name = disk.c_str();
        return true;
    }
    // A name the system does not know: up to the end of its first run of digits.
    const char* p = text;
    // An unknown "disk3s1" gives "disk3"; a name without digits is kept whole.
    while (*p && !isdigit(uint8_t(*p)))
        ++p;
    while (*p && isdigit(uint8_t(*p)))
        ++p;
    name.assign(text, int32_t(p - text));
    return true;
}

bool FNFileSystem::getDiskName(FPath* path, FTypes::String& name)
{
    FTypes::String id;
    return getDiskId(path, id) && wholeDiskName(id.text(), name);
}

bool FNFileSystem::revealInFinder(FPath* path)
{
    FNPath* p = volumesNative(path);
    if (!p || !gFileSystem)
        return false;
    bool found = p->isFolder() ? gFileSystem->folderExists(p) : gFileSystem->fileExists(p);
    return found && platform::launch::reveal(p->getNativePath().text());
}

bool FNFileSystem::openWith(const char* application, FPath* document)
{
    FNPath* doc = volumesNative(document);
    // A document is optional, but one that is given must be a native path to an existing file.
    // Without it the program starts with no arguments, and with neither document nor program the
    // answer is false.
    if (document && (!doc || !gFileSystem || !gFileSystem->fileExists(doc)))
        return false;
    if (!application || !*application)
        return doc && platform::launch::openWithDefault(doc->getNativePath().text());
    std::vector<std::string> arguments;
    if (doc)
        arguments.push_back(doc->getNativePath().text());
    return platform::launch::startProgram(application, arguments);
}

bool FNFileSystem::makeAlias(FPath* path, FPath* target)
{
    FNPath* link = volumesNative(path);
    FNPath* to = volumesNative(target);
    if (!link || !to || !gFileSystem)
        return false;
    if (!(to->isFolder() ? gFileSystem->folderExists(to) : gFileSystem->fileExists(to)))
        return false;
    return platform::fs::makeLink(link->getNativePath().text(), to->getNativePath().text());
}

bool FNFileSystem::resolveAlias(FPath* path)
{
    FNPath* p = volumesNative(path);
    platform::fs::ItemInfo info;
    // The last argument false asks about the link itself; following it would report the target's
    // kind and no link would be found.
    if (!p || !platform::fs::getInfo(p->getNativePath().text(), info, false)
        || info.kind != platform::fs::ItemKind::Link)
        return false;
    std::string target = platform::fs::resolveLink(p->getNativePath().text());
    // A link whose target is gone is still a link, so the answer is true but the path keeps naming
    // the link.
    if (target.empty() || !platform::fs::getInfo(target, info, false))
        return true;
    p->setNativePath(target.c_str());
    // The kind must follow the new text: remove and revealInFinder choose between folder and file
    // by it.
    p->setKind(info.kind == platform::fs::ItemKind::Folder ? FPath::kFolder : FPath::kFile);
    return true;
}
