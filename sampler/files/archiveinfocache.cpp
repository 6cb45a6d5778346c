/*
 * Keeps the list of known content archives between runs in one shared, reference-counted object.
 * The first get creates it and loads the settings file; the last release saves it and clears the
 * shared pointer. Loading runs the entries through checkDescriptions, which moves those whose file
 * is not found to a second list and settles duplicate paths and GUIDs, and can then import more
 * paths from the installers' text file. Both lists own a reference to their entries, while the
 * find methods return borrowed pointers.
 */
#include "sampler/files/archiveinfocache.h"

#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/xml/fsettings.h"
#include "platform/dialogs/dialogs.h"
#include "platform/fs/regularfile.h"
#include "sampler/files/archiveinfo.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

ArchiveInfoCache* gArchiveInfoCache = nullptr;

// The installers' list is a few lines; anything larger is not ours.
constexpr off_t kArchiveCacheMaxInstalledList = 1024 * 1024;

bool archiveCacheFileExists(FPath* path)
{
    return path && gFileSystem && gFileSystem->fileExists(path);
}

// Lets a loop remove entries from the list while it walks the copy. The pointers carry no
// references, so an entry must not be used once the list has released it.
std::vector<ArchiveInfo*> archiveCacheSnapshot(const CmLinkedList& list)
{
    std::vector<ArchiveInfo*> items;
    CmLinkedListIterator it(list);
    while (!it.isDone())
        items.push_back(static_cast<ArchiveInfo*>(it.next()));
    return items;
}

// The lines of a regular file, or none.
std::vector<std::string> archiveCacheReadLines(const char* nativePath)
{
    std::vector<std::string> lines;
    struct stat st;
    int fd = platform::fs::openRegularFile(nativePath, O_RDONLY, &st);
    if (fd < 0)
        return lines;
    if (st.st_size > kArchiveCacheMaxInstalledList) {
        ::close(fd);
        return lines;
    }
    std::string content(size_t(st.st_size), '\0');
    size_t done = 0;
    // read may return fewer bytes than asked for, so it is repeated until the size is reached. At
    // an early end or an error, what has arrived so far is used.
    while (done < content.size()) {
        ssize_t n = ::read(fd, content.data() + done, content.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    content.resize(done);
    size_t start = 0;
    // "a\r\n\nb" gives "a" and "b": the carriage return is dropped, the empty line skipped, and
    // the last line needs no newline.
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A zero byte would cut the line short where it is passed on as a C string.
        if (!line.empty() && line.find('\0') == std::string::npos)
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace

ArchiveInfoCache::ArchiveInfoCache()
{
    descriptions.ownership = CmContainer::kTakesOver;
    missing.ownership = CmContainer::kTakesOver;
}

ArchiveInfoCache::~ArchiveInfoCache()
{
    // Must come before the lists are emptied, or an empty list would be saved.
    save();
    if (gArchiveInfoCache == this)
        gArchiveInfoCache = nullptr;
    descriptions.removeAll();
    missing.removeAll();
}

// The shared pointer holds no reference of its own: the first caller gets the one from new and
// later callers one more each, to be released by them. The pointer is set before load, which may
// show dialogs, so a get made meanwhile returns this object and creates no second one.
ArchiveInfoCache* ArchiveInfoCache::get(bool import)
{
    if (gArchiveInfoCache) {
        gArchiveInfoCache->incRef();
        return gArchiveInfoCache;
    }
    gArchiveInfoCache = new ArchiveInfoCache;
    gArchiveInfoCache->load(import);
    return gArchiveInfoCache;
}

ArchiveInfoCache* ArchiveInfoCache::peek()
{
    return gArchiveInfoCache;
}

bool ArchiveInfoCache::readDescriptions(FStream* stream, CmLinkedList& out)
{
    CmLinkedList read;
    bool ok = stream && readSettingsStream(stream, kRootTag, &read);
    // Whatever mode the file claims, what was read belongs to this reader;
    // only descriptions are kept.
    read.ownership = CmContainer::kNotOwned;
    // Each object taken out is either handed to out or released. After a failed read all of them
    // are released, so no partial result is kept.
    while (CmObject* o = read.removeFirst()) {
        if (ok && cmCast<ArchiveInfo>(o) && out.ownership == CmContainer::kTakesOver)
            out.append(o);
        else
            o->release();
    }
    return ok;
}

// Without a settings file, or when it cannot be read, loading ends before the check and the
// import.
void ArchiveInfoCache::load(bool import)
{
    FStream* stream = openSettingsFile(kSettingsName);
    if (!stream)
        return;
    bool ok = readDescriptions(stream, descriptions);
    gFileSystem->closeStream(stream);
    if (!ok)
        return;
    checkDescriptions();
    if (import)
        importInstalled();
}

// Returns true if the file exists after the user's answer. Answer 1 tests the same path again, 2
// puts the chosen file in its place, and any other gives false, upon which checkDescriptions moves
// the entry to missing. The description must have a path. stopAsking is set but not cleared here,
// so a tick lasts for the rest of the check.
bool ArchiveInfoCache::askForMissing(ArchiveInfo* description, bool& stopAsking)
{
    FTypes::String full;
    description->getPath()->getFullPath(full);
    std::string message = "The following located content file could not be found!\n\"";
    message += full.text();
    message += "\"";
    bool ticked = false;
    int32_t answer = platform::dialogs::askWithOption(message, "", "Do not show this message again", ticked, "Retry",
                                                      "Locate content", "Remove path");
    if (ticked)
        stopAsking = true;
    if (answer == 1)
        return archiveCacheFileExists(description->getPath());
    if (answer != 2)
        return false;
    platform::dialogs::FileDialogRequest request;
    request.kind = platform::dialogs::FileDialogKind::OpenFile;
    request.title = std::string("Locate \"") + description->getPath()->getName() + "\"";
    request.filters.push_back({ "Brisel Content File", "qzb" });
    std::vector<std::string> chosen = platform::dialogs::runFileDialog(request);
    if (chosen.empty())
        return false;
    auto* located = new FNPath(chosen.front().c_str(), FPath::kFile);
    description->setPath(located);
    located->release();
    return archiveCacheFileExists(description->getPath());
}

void ArchiveInfoCache::checkDescriptions()
{
    std::vector<FPath*> seenPaths;
    std::vector<FUID> seenGuids;
    std::vector<FPath*> duplicatePaths;
    std::vector<ArchiveInfo*> marked;
    bool stopAsking = false;

    auto pathIn = [](const std::vector<FPath*>& paths, FPath* p) {
        for (FPath* q : paths) {
            if (q->isEqual(p))
                return true;
        }
        return false;
    };

    for (ArchiveInfo* d : archiveCacheSnapshot(descriptions)) {
        if (!d->getPath())
            continue;
        bool found = archiveCacheFileExists(d->getPath());
        if (!found && !stopAsking)
            found = askForMissing(d, stopAsking);
        if (!found) {
            // Removing releases the list's reference, so another is taken first; it keeps the
            // description alive and passes to missing.
            d->incRef();
            descriptions.remove(d);
            missing.append(d);
            continue;
        }
        FPath* p = d->getPath();
        if (pathIn(seenPaths, p)) {
            if (!pathIn(duplicatePaths, p)) {
                // The path belongs to the description removed just below and could go with it, so
                // it needs its own reference.
                p->incRef();
                duplicatePaths.push_back(p);
            }
            descriptions.remove(d);
            continue;
        }
        // Descriptions not read yet carry no GUID: those never count as twins.
        const FUID& guid = d->getGuid();
        bool guidSeen = false;
        for (const FUID& g : seenGuids)
            guidSeen = guidSeen || (guid.isValid() && g == guid);
        if (guidSeen) {
            // Marks the first unmarked entry with this GUID, counted from the front of the list.
            // If A and B share one, reaching B marks A; a third twin C then marks B, so the last
            // one stays.
            for (ArchiveInfo* other : archiveCacheSnapshot(descriptions)) {
                bool isMarked = false;
                for (ArchiveInfo* m : marked)
                    isMarked = isMarked || m == other;
                if (other->getPath() && !isMarked && other->getGuid() == guid) {
                    marked.push_back(other);
                    break;
                }
            }
            continue;
        }
        if (guid.isValid())
            seenGuids.push_back(guid);
        p->incRef();
        seenPaths.push_back(p);
    }

    for (FPath* p : duplicatePaths) {
        // The later entries for this path are already gone; put now replaces the first one with a
        // description that holds just the path.
        if (ArchiveInfo* d = findByPath(p)) {
            bool isMarked = false;
            for (ArchiveInfo* m : marked)
                isMarked = isMarked || m == d;
            // The next mount reads the description from the archive again.
            auto* fresh = new ArchiveInfo(p);
            put(fresh);
            fresh->release();
            // put has removed d from the list, so it must leave marked too, or the loop below
            // would handle a pointer that is no longer held.
            if (isMarked)
                marked.erase(std::find(marked.begin(), marked.end(), d));
        }
    }
    for (ArchiveInfo* m : marked)
        descriptions.remove(m);
    for (FPath* p : seenPaths)
        p->release();
    for (FPath* p : duplicatePaths)
        p->release();
}

void ArchiveInfoCache::importInstalled()
{
    FNPath list(kInstalledListName, FNPath::kPreferencesFolder, FPath::kFile);
    FTypes::String nativeList = list.getNativePath();
    if (nativeList.isEmpty())
        return;
    for (const std::string& line : archiveCacheReadLines(nativeList.text())) {
        auto* p = new FNPath(line.c_str(), FPath::kFile);
        if (!findByPath(p)) {
            auto* fresh = new ArchiveInfo(p);
            // put takes its own reference, so the one from new is released; missing takes that one
            // over, so there is no release in the other branch.
            if (archiveCacheFileExists(p)) {
                put(fresh);
                fresh->release();
            } else {
                missing.append(fresh);
            }
        }
        p->release();
    }
}

ArchiveInfo* ArchiveInfoCache::findByPath(FPath* path) const
{
    if (!path)
        return nullptr;
    CmLinkedListIterator it(descriptions);
    while (!it.isDone()) {
        auto* d = static_cast<ArchiveInfo*>(it.next());
        if (d->getPath() && d->getPath()->isEqual(path))
            return d;
    }
    return nullptr;
}

// The token is compared with the unbraced form of the GUID, 32 upper-case digits, not the braced
// one.
ArchiveInfo* ArchiveInfoCache::findByToken(const char* token) const
{
    if (!token)
        return nullptr;
    CmLinkedListIterator it(descriptions);
    while (!it.isDone()) {
        auto* d = static_cast<ArchiveInfo*>(it.next());
        FTypes::String hex;
        d->getGuidText(hex, false);
        if (hex.compare(token) == 0)
            return d;
    }
    return nullptr;
}

void ArchiveInfoCache::put(ArchiveInfo* description)
{
    if (!description || !description->getPath())
        return;
    // A path appears once in the list, so an older description of it is replaced and the new one
    // goes to the end. Putting an entry that is already listed changes nothing.
    if (ArchiveInfo* existing = findByPath(description->getPath())) {
        if (existing == description)
            return;
        descriptions.remove(existing);
    }
    description->incRef();
    descriptions.append(description);
}

bool ArchiveInfoCache::removeByPath(FPath* path)
{
    ArchiveInfo* d = findByPath(path);
    return d && descriptions.remove(d);
}

// Returns the container's total, which includes whatever it held before the call.
int32_t ArchiveInfoCache::collectPaths(CmContainer& container) const
{
    CmLinkedListIterator it(descriptions);
    while (!it.isDone()) {
        auto* d = static_cast<ArchiveInfo*>(it.next());
        if (d->getPath())
            container.add(d->getPath());
    }
    return container.getCount();
}

void ArchiveInfoCache::copyTo(CmContainer& container) const
{
    CmLinkedListIterator it(descriptions);
    while (!it.isDone())
        container.add(it.next());
}

// Only descriptions is saved. Entries moved to missing are left out and so are gone from the
// settings file after the next save.
bool ArchiveInfoCache::save()
{
    return saveSettingsXml(kSettingsName, kRootTag, &descriptions, false);
}
