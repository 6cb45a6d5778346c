/*
 * Keeps the path objects that zones share, creates and counts zones, and finds new places for
 * samples that did not load. Paths are held by text in one table and counted, so zones with equal
 * paths use one object. The searches first collect the zones to look for, then work out a new path
 * for each and set it after notifying the editor; the folder searches and relocation do this
 * through vstPoolMoveZones, so a shared path is looked up once. searchFrom starts the recursive
 * folder search, whose depth and visited folders are kept in members between the nested calls.
 */
#include "sampler/model/vstsamplespool.h"

#include "framework/core/iprogresshook.h"
#include "platform/fs/metadata.h"
#include "sampler/files/folderscanner.h"
#include "sampler/files/loadfileinfo.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerhost.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/streaming/sampleaudiofilenewds.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Two independent ways to stop, either of which may be null; the flag counts only when it is
// exactly 1.
bool vstPoolCancelled(const volatile uint8_t* cancel, IProgressHook* progress)
{
    return (cancel && *cancel == 1) || (progress && progress->isCanceled());
}

// The folder part of a path text, with its trailing '/'.
std::string_view vstPoolFolderView(const char* text)
{
    // The view points into the caller's text and is valid only as long as that is. "/a/b/c.wav"
    // gives "/a/b/", and text without a slash gives an empty view.
    const std::string_view s = text ? text : "";
    const size_t slash = s.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : s.substr(0, slash + 1);
}

// Same folder part as an own copy, for use after the path text may have changed.
std::string vstPoolFolderOf(const char* text)
{
    return std::string(vstPoolFolderView(text));
}

// Splits a folder text into names and drops empty ones, so "/a//b/" gives "a" and "b".
std::vector<std::string> vstPoolSplit(const std::string& folder)
{
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < folder.size()) {
        size_t j = folder.find('/', i);
        if (j == std::string::npos) j = folder.size();
        if (j > i) parts.push_back(folder.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// Rebuilds a folder from the first count names, with a slash at both ends: "/a/b/" for two names,
// "/" for none. relocateSamples relies on these slashes to match whole folder names.
std::string vstPoolJoin(const std::vector<std::string>& parts, size_t count)
{
    std::string out = "/";
    for (size_t i = 0; i < count; ++i)
        out += parts[i] + "/";
    return out;
}

// Zones that play one sample share its path: where that path goes is worked
// out and looked at once, then every zone that held it moves there, each with
// its notice, in the order given. place(own, text) answers the path's new text
// (false when it has none). Answers whether every zone moved.
template <typename Place>
bool vstPoolMoveZones(VstSamplesPool& pool, IVstSamplerHost* sampler, const std::vector<VstSample*>& zones,
    const volatile uint8_t* cancel, IProgressHook* progress, Place&& place)
{
    struct Target
    {
        VstPath path;
        bool there = false;
    };
    // Each path held until the end, so that no new path takes its address.
    std::unordered_map<VstPath*, Target> targets;
    bool everything = true;
    for (VstSample* zone : zones) {
        // Stopping leaves the zones already moved at their new paths; only the answer tells that
        // some remain.
        if (vstPoolCancelled(cancel, progress)) {
            everything = false;
            break;
        }
        if (progress) progress->addValue(1);
        VstPath* own = zone->samplePath;
        if (!own || !own->getCString()) {
            everything = false;
            continue;
        }
        // Only the first zone with this path does the work; later ones reuse the outcome,
        // including a failed one.
        auto [at, added] = targets.try_emplace(own);
        Target& target = at->second;
        if (added) {
            // Moving the last zone off the path would otherwise drop it while its address is still
            // a key here.
            own->addRef();
            std::string text;
            // The tests run from cheap to costly: the file system is asked only once a text
            // exists, fits and was accepted.
            target.there = place(*own, text) && text.size() < size_t(VstPath::kMaxText)
                && target.path.setText(text.c_str()) && target.path.exists();
        }
        if (!target.there) {
            everything = false;
            continue;
        }
        // The notice must come before the path changes, as the zone's audio is about to be
        // replaced.
        if (sampler) sampler->notifyEditor(IVstSamplerHost::kNoticeBeforeAudioChange, zone);
        zone->setSamplePath(&target.path);
    }
    // Gives back the holds taken above through the pool, so a path no zone uses any more also
    // leaves the table.
    for (auto& [own, target] : targets)
        pool.releasePath(own);
    return everything;
}

} // namespace

VstSamplesPool::VstSamplesPool(IVstSamplerHost* host)
    : sampler(host)
{
}

// Releases each path until its count reaches zero, whoever still holds it, so nothing may use a
// pooled path after the pool is gone.
VstSamplesPool::~VstSamplesPool()
{
    for (auto& entry : paths)
        while (entry.second && entry.second->release() > 0) { }
    paths.clear();
}

// Makes a zone with the pool's current sample rate and block size. When memory runs out it reports
// an overload and answers null, which callers have to check.
VstSample* VstSamplesPool::newSample(VstSamplerPatch* patch)
{
    VstSample* zone = nullptr;
    try {
        zone = new VstSample(this, sampleRate, blockSize);
    } catch (const std::bad_alloc&) {
        SampleAudioFileNewDs::Manager::instance().handleOverload(6);
        return nullptr;
    }
    zone->setPatch(patch);
    ++zoneCount;
    return zone;
}

// Gives up one reference and lowers the count that newSample raised; null is ignored.
void VstSamplesPool::deleteSample(VstSample* zone)
{
    if (!zone) return;
    zone->release();
    --zoneCount;
}

// Answers the one shared object for a text and counts the caller as a holder, to be matched by
// releasePath. The create flag matters only for a null path, which then stands for the empty text.
VstPath* VstSamplesPool::acquirePath(const VstPath* path, bool create)
{
    if (!path && !create) return nullptr;
    const char* text = path ? path->getCString() : nullptr;
    const std::string_view key = text ? text : "";
    auto found = paths.find(key);
    if (found != paths.end()) {
        found->second->addRef();
        return found->second;
    }
    VstPath* shared = path ? new VstPath(*path) : new VstPath();
    // No reference is added for the table itself, which is why releasePath takes the entry out
    // when the last holder lets go.
    paths.emplace(std::string(key), shared);
    ++pathCount;
    return shared;
}

void VstSamplesPool::releasePath(VstPath* path)
{
    if (!path) return;
    // The caller is the last holder, so the entry is removed before the release; afterwards the
    // table would point at a dead object.
    if (path->getRefCount() == 1) {
        // Found under its own text, unless that changed since it was entered.
        const char* text = path->getCString();
        auto it = paths.find(std::string_view(text ? text : ""));
        if (it == paths.end() || it->second != path)
            it = std::find_if(paths.begin(), paths.end(), [path](const auto& entry) { return entry.second == path; });
        if (it != paths.end()) {
            paths.erase(it);
            --pathCount;
        }
    }
    path->release();
}

void VstSamplesPool::setBlockSize(int32_t frames)
{
    if (frames == blockSize) return;
    // Stored before the walk, so zones made later through newSample get the new size as well.
    blockSize = frames;
    if (VstSamplerPatch* top = walkTop()) {
        VstPatchSampleIterator walk(top);
        while (VstSample* zone = walk.next())
            zone->setBlockSize(frames);
    }
}

// The pool's own host is asked first, then the root patch's; without either the answer is 0.
int32_t VstSamplesPool::getOutputChannelCount() const
{
    if (sampler) return sampler->getOutputChannelCount();
    if (rootPatch && rootPatch->getSampler()) return rootPatch->getSampler()->getOutputChannelCount();
    return 0;
}

// Picks the zones a search should handle: never a loaded one, and a zone whose loading was not
// tried yet only when all is set.
bool VstSamplesPool::isSearched(const VstSample& zone, bool all) const
{
    return !zone.isLoaded() && ((zone.state & VstSample::kStateLoadTried) != 0 || all);
}

bool VstSamplesPool::programMissesSamples(VstSamplerPatch* program)
{
    return countMissingSamples(program) > 0;
}

int32_t VstSamplesPool::countMissingSamples(VstSamplerPatch* program)
{
    VstSamplerPatch* top = walkTop();
    if (!top) return 0;
    // A zone of the program lies below it: within the walk's top only the
    // program's own tree is walked (every program change asks this).
    VstSamplerPatch* from = top;
    for (VstSamplerPatch* p = program; p; p = p->getParent())
        if (p == top) {
            from = program;
            break;
        }
    int32_t count = 0;
    VstPatchSampleIterator walk(from);
    while (VstSample* zone = walk.next()) {
        // A walk from the top also meets zones of other programs, which must not be counted.
        if (!zone->getPatch() || zone->getPatch()->getProgramPatch() != program) continue;
        // Missing means tried and not loaded; a zone unloaded on request is absent by choice.
        if (!zone->isLoaded() && (zone->state & VstSample::kStateLoadTried) && !zone->isUnloadedOnRequest()) ++count;
    }
    return count;
}

// With checkFiles the disk decides: a zone counts when it has no path or its file is not there,
// even if loading was never tried. Without it, only a failed attempt counts.
int32_t VstSamplesPool::countMissingSamplesAll(bool checkFiles)
{
    const VstLoadFileInfo::Scope files;
    VstSamplerPatch* top = walkTop();
    if (!top) return 0;
    int32_t count = 0;
    VstPatchSampleIterator walk(top);
    while (VstSample* zone = walk.next()) {
        if (zone->isLoaded() || zone->isUnloadedOnRequest()) continue;
        if (checkFiles) {
            const VstPath* p = zone->getSamplePath();
            if (!p || p->isEmpty() || !p->exists()) ++count;
        } else if (zone->state & VstSample::kStateLoadTried) {
            ++count;
        }
    }
    return count;
}

bool VstSamplesPool::anySampleMissing(bool checkFiles)
{
    // Zones of one sample name one file: it is looked at once. The zones of
    // a sample share its pooled path, which is asked once.
    const VstLoadFileInfo::Scope files;
    VstSamplerPatch* top = walkTop();
    if (!top) return false;
    std::unordered_set<const VstPath*> present;
    VstPatchSampleIterator walk(top);
    while (VstSample* zone = walk.next()) {
        if (zone->isLoaded() || zone->isUnloadedOnRequest()) continue;
        if (checkFiles) {
            const VstPath* p = zone->getSamplePath();
            // Only paths found to exist are remembered; the first absent one ends the walk, so
            // there is no need to store it.
            if (p && present.count(p)) continue;
            if (!p || p->isEmpty() || !p->exists()) return true;
            present.insert(p);
        } else if (zone->state & VstSample::kStateLoadTried) {
            return true;
        }
    }
    return false;
}

// Changes the extension in place, and name must be a buffer of VstPath::kMaxText bytes. Mode 1
// swaps .wav and .aif, 2 removes the extension, 3 and 4 force .aif or .wav, and any other mode
// leaves the name as it is.
void VstSamplesPool::swapExtension(char* name, int32_t mode)
{
    if (!name) return;
    const size_t n = std::strlen(name);
    char* dot = nullptr;
    // Accepts an extension of three or four letters: in "kick.wav" the dot is fourth from the end,
    // in "kick.aiff" fifth.
    if (n >= 5) {
        if (name[n - 4] == '.')
            dot = name + n - 4;
        else if (name[n - 5] == '.')
            dot = name + n - 5;
    }
    const size_t room = VstPath::kMaxText;
    switch (mode) {
    case 1:
        if (!dot) return;
        if (char* w = std::strstr(name, ".wav")) {
            std::memcpy(w, ".aif", 4);
            // Ends the name right after the new extension, which matters for the longer form:
            // "kick.aiff" becomes "kick.wav" without a trailing letter. The match is
            // case-sensitive, so "kick.WAV" stays unchanged.
            w[4] = 0;
        } else if (char* a = std::strstr(name, ".aif")) {
            std::memcpy(a, ".wav", 4);
            a[4] = 0;
        }
        return;
    case 2:
        if (dot) *dot = 0;
        return;
    case 3:
    case 4:
        if (dot) *dot = 0;
        // Five bytes are the four new characters and the terminator; a name without room stays
        // without an extension.
        if (std::strlen(name) + 5 <= room) std::strcat(name, mode == 3 ? ".aif" : ".wav");
        return;
    default: return;
    }
}

namespace {
// Null until a factory is registered, and searchInDatabase then answers false. Atomic, so it can
// be set while another thread reads it.
std::atomic<VstSamplesPool::MovedSampleSearchFactory> gPoolMovedSampleSearch { nullptr };
} // namespace

void VstSamplesPool::setMovedSampleSearch(MovedSampleSearchFactory factory)
{
    gPoolMovedSampleSearch.store(factory);
}

bool VstSamplesPool::searchInDatabase(int32_t mode, bool all, IProgressHook* progress)
{
    MovedSampleSearchFactory factory = gPoolMovedSampleSearch.load();
    VstSamplerPatch* top = walkTop();
    if (!factory || !top) return false;
    // The zones are collected first, so no path changes while the tree is being walked.
    std::vector<VstSample*> searched;
    {
        VstPatchSampleIterator walk(top);
        while (VstSample* zone = walk.next())
            if (isSearched(*zone, all)) searched.push_back(zone);
    }
    std::unique_ptr<MovedSampleSearch> search(factory());
    if (!search) return false;
    bool everything = true;
    for (VstSample* zone : searched) {
        // Unlike the folder searches, a cancel here returns at once; zones already moved keep
        // their new paths.
        if (progress && progress->isCanceled()) return false;
        if (progress) progress->addValue(1);
        const VstPath* own = zone->getSamplePath();
        char name[VstPath::kMaxText] = {};
        if (own) own->getFileName(name);
        if (!name[0]) {
            everything = false;
            continue;
        }
        swapExtension(name, mode);
        const char* former = own && own->getCString() ? own->getCString() : "";
        // The search gets the file name with its changed extension, but the former path as it was.
        const std::string found = search->locate(name, former);
        VstPath path;
        if (found.empty() || found.size() >= size_t(VstPath::kMaxText) || !path.setText(found.c_str())) {
            everything = false;
            continue;
        }
        if (sampler) sampler->notifyEditor(IVstSamplerHost::kNoticeBeforeAudioChange, zone);
        zone->setSamplePath(&path);
    }
    return everything;
}

bool VstSamplesPool::searchInFolder(const VstPath& folder, int32_t mode, bool all, IProgressHook* progress)
{
    const VstLoadFileInfo::Scope files;
    VstSamplerPatch* top = walkTop();
    if (!top) return true;
    // The last part of the given path is ignored, so callers must pass a file inside the folder or
    // end the path with a slash.
    const std::string dir = vstPoolFolderOf(folder.getCString());
    std::vector<VstSample*> searched;
    {
        VstPatchSampleIterator walk(top);
        while (VstSample* zone = walk.next())
            if (isSearched(*zone, all)) searched.push_back(zone);
    }
    // Each wanted file is expected directly in this folder under its own name: with mode 0,
    // "/old/kick.wav" becomes "/new/kick.wav". Answers true when every searched zone moved, which
    // includes having none to move.
    return vstPoolMoveZones(*this, sampler, searched, nullptr, progress, [&](const VstPath& own, std::string& text) {
        char name[VstPath::kMaxText] = {};
        own.getFileName(name);
        if (!name[0]) return false;
        swapExtension(name, mode);
        text = dir + name;
        return true;
    });
}

bool VstSamplesPool::searchInFolderTree(const VstPath& folder, const volatile uint8_t* cancel, int32_t mode, bool all,
    IProgressHook* progress)
{
    const std::string dirText = vstPoolFolderOf(folder.getCString());
    // Depth 0 marks the outermost call, which starts with no visited folders.
    if (searchDepth == 0) searchedFolders.clear();
    // Each folder once, however many links lead to it.
    platform::fs::ItemInfo info;
    // Device and inode identify a folder whatever path leads to it, so linked folders cannot send
    // the search round in circles. If the information cannot be read, the folder is searched
    // anyway.
    if (platform::fs::getInfo(dirText, info, true) && !searchedFolders.emplace(info.device, info.inode).second)
        return false;
    // Zones found here move at once even when others remain; only a complete result spares the
    // subfolders.
    if (searchInFolder(folder, mode, all, progress)) return true;
    if (searchDepth >= kMaxSearchDepth) return false;
    ++searchDepth;
    bool found = false;
    VstPath dir;
    dir.setText(dirText.c_str());
    FolderScanner scanner(&dir, FolderScanner::kFolders);
    VstPath sub;
    while (!found && !vstPoolCancelled(cancel, progress) && scanner.next(sub)) {
        if (progress) progress->setText(sub.getCString());
        std::string next = std::string(sub.getCString() ? sub.getCString() : "");
        if (next.empty()) continue;
        if (next.back() != '/') next += '/';
        // A filler file name, since searchInFolder cuts off the last part: "/a/b" becomes
        // "/a/b/filename" and is searched as "/a/b/".
        next += "filename";
        VstPath child;
        if (!child.setText(next.c_str())) continue;
        found = searchInFolderTree(child, cancel, mode, all, progress);
    }
    // Balances the increment above; the outermost call must get back to 0 so that it clears the
    // visited folders.
    --searchDepth;
    if (searchDepth == 0) searchedFolders.clear();
    return found;
}

bool VstSamplesPool::searchFrom(const VstPath& folder, const volatile uint8_t* cancel, int32_t mode, bool all,
    IProgressHook* progress)
{
    // Entry point for a plain folder path, with or without a trailing slash. Resetting the depth
    // makes the call below the outermost one.
    searchDepth = 0;
    std::string text = folder.getCString() ? folder.getCString() : "";
    if (text.empty() || text.back() != '/') text += '/';
    text += "filename";
    VstPath start;
    if (!start.setText(text.c_str())) return false;
    return searchInFolderTree(start, cancel, mode, all, progress);
}

bool VstSamplesPool::relocateSamples(const VstPath* oldPath, const VstPath* newPath, const VstPath* alternative,
    const volatile uint8_t* cancel, int32_t mode, bool all, IProgressHook* progress)
{
    // With no old place to compare, this becomes a plain search in the new folder.
    if (!oldPath || oldPath->isEmpty()) return newPath ? searchInFolder(*newPath, mode, all, progress) : false;
    const VstPath* target = (newPath && !newPath->isEmpty()) ? newPath : alternative;
    if (!target || target->isEmpty()) return false;
    std::vector<std::string> oldParts = vstPoolSplit(vstPoolFolderOf(oldPath->getCString()));
    std::vector<std::string> newParts = vstPoolSplit(vstPoolFolderOf(target->getCString()));
    const bool oldIsRoot = oldParts.empty();
    size_t oldCount = oldParts.size(), newCount = newParts.size();
    // Strips the folder names both paths share at the end, leaving the part that really moved. For
    // "/Old/Lib/Drums/" and "/New/Lib/Drums/" the heads become "/Old/" and "/New/", so
    // "/Old/Lib/Bass/x.wav" can follow to "/New/Lib/Bass/x.wav" too.
    while (oldCount > 0 && newCount > 0 && oldParts[oldCount - 1] == newParts[newCount - 1]) {
        --oldCount;
        --newCount;
    }
    // The whole old folder matched the end of the new one, as with "/Drums/" and "/Disk/Drums/",
    // so no differing part is left to replace.
    if (!oldIsRoot && oldCount == 0) return false;
    const std::string oldHead = vstPoolJoin(oldParts, oldCount);
    const std::string newHead = vstPoolJoin(newParts, newCount);
    const std::string newFolder = vstPoolFolderOf(target->getCString());
    const VstLoadFileInfo::Scope files;

    VstSamplerPatch* top = walkTop();
    if (!top) return true;
    std::vector<VstSample*> searched;
    {
        VstPatchSampleIterator walk(top);
        while (VstSample* zone = walk.next())
            if (isSearched(*zone, all)) searched.push_back(zone);
    }
    return vstPoolMoveZones(*this, sampler, searched, cancel, progress, [&](const VstPath& own, std::string& text) {
        char name[VstPath::kMaxText] = {};
        own.getFileName(name);
        swapExtension(name, mode);
        // An old path without any folder gives nothing to match, so each file is looked for
        // directly in the new folder.
        if (oldIsRoot) {
            text = newFolder + name;
            return true;
        }
        // Composed in one block: a bank places hundreds of paths.
        const std::string_view folder = vstPoolFolderView(own.getCString());
        // The head may occur below other folders, and what stands before it is dropped: with
        // "/Old/" and "/New/", "/Disk/Old/Kit/" becomes "/New/Kit/". A path without the head is
        // left where it is and makes the overall answer false.
        const size_t at = folder.find(oldHead);
        if (at == std::string_view::npos) return false;
        const std::string_view rest = folder.substr(at + oldHead.size());
        text.reserve(newHead.size() + rest.size() + std::strlen(name));
        text.assign(newHead).append(rest).append(name);
        return true;
    });
}
