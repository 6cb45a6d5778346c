#include "sampler/files/vspatchcategory.h"

#include "framework/base/cmdictionary.h"
#include "framework/base/cmstring.h"
#include "framework/base/cmtime.h"
#include "framework/core/fmessage.h"
#include "framework/files/ffilearchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/files/vstpath.h"
#include "platform/fs/savetemporary.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

CM_IMPLEMENT_CLASS(CategoryEntry, CmILink)
CM_IMPLEMENT_CLASS(VsPatchCategoryIndex, CmObject)

namespace {

struct PatchCategoryRow
{
    int16_t category;
    const char* name;
    const char* abbreviation;
};

constexpr PatchCategoryRow kPatchCategories[] = {
    { -1, "All", "All" },          { 0, "-", "-" },
    { 1, "Favorites", "FAV" },     { 2, "Accordion", "ACD" },
    { 3, "Bass", "BS" },           { 4, "Brass", "BRS" },
    { 5, "Chrom. Perc.", "CPc" },  { 6, "Combination", "CBM" },
    { 7, "Drum&Perc", "DRM" },     { 8, "Ethnic", "ETH" },
    { 9, "Guitar", "GIT" },        { 10, "Keyboard", "KEY" },
    { 11, "MusicalFX", "MFX" },    { 12, "Organ", "ORG" },
    { 13, "Piano", "PNO" },        { 14, "SoundFX", "SFX" },
    { 15, "Strings", "STR" },      { 16, "Synth Comp", "Sco" },
    { 17, "Synth Lead", "Sld" },   { 18, "Synth Pad", "Spd" },
    { 19, "Vocal", "VOX" },        { 20, "WoodWind", "WOD" },
};

// Within one category the rows count 0, 1, 2, ...: that count is the
// subcategory. Every category from 1 to 20 opens with "Favorite" and "Loops".
#define PATCH_CATEGORY_OPEN(c) { c, "Favorite", "Fav" }, { c, "Loops", "LPs" }
constexpr PatchCategoryRow kPatchSubcategories[] = {
    PATCH_CATEGORY_OPEN(1),  { 1, "Fav 1", "Fv1" }, { 1, "Fav 2", "Fv2" }, { 1, "Fav 3", "Fv3" },
    { 1, "Fav 4", "Fv4" },   { 1, "Fav 5", "Fv5" },
    PATCH_CATEGORY_OPEN(3),  { 3, "A.Bass", "Abs" }, { 3, "E.Bass", "Ebs" }, { 3, "Synth.B", "Sbs" },
    PATCH_CATEGORY_OPEN(12), { 12, "Electric", "Elc" }, { 12, "Pipe", "Pip" },
    PATCH_CATEGORY_OPEN(13), { 13, "A.Piano", "Ap" }, { 13, "E.Grand", "Egr" },
    PATCH_CATEGORY_OPEN(10), { 10, "Clavi", "Clv" }, { 10, "E.Piano", "Ep" }, { 10, "Harpsichord", "Hrp" },
    PATCH_CATEGORY_OPEN(9),  { 9, "A.Guitar", "Agt" }, { 9, "Dist.Guitar", "Dgt" }, { 9, "E.Guitar", "Egt" },
    { 9, "Ethnic", "Eth" },  { 9, "Plucked", "Plk" },
    PATCH_CATEGORY_OPEN(20), { 20, "Bassoon", "Bsn" }, { 20, "Clarinet", "Cla" }, { 20, "E.Horn", "Ehn" },
    { 20, "Ethnic", "Eth" }, { 20, "Flute", "Flu" }, { 20, "Oboe", "Obo" }, { 20, "Saxophone", "Sax" },
    PATCH_CATEGORY_OPEN(7),  { 7, "DrumElectric", "DrE" }, { 7, "DrumKits", "DrK" }, { 7, "DrumMenues", "DrM" },
    { 7, "Percussion", "Prc" }, { 7, "BassDrum", "Bd" }, { 7, "SnareDrum", "Sn" }, { 7, "Toms", "Tom" },
    { 7, "HiHats", "HH" },   { 7, "Cymbals", "Cym" }, { 7, "Loops2", "LP2" }, { 7, "Loops3", "LP3" },
    PATCH_CATEGORY_OPEN(14), { 14, "Nature", "Nat" }, { 14, "Synth", "Syn" },
    PATCH_CATEGORY_OPEN(11), { 11, "Hit&Stab", "Hit" }, { 11, "Motion", "Mot" },
    PATCH_CATEGORY_OPEN(6),  { 6, "Seq", "Seq" }, { 6, "Split", "Spl" },
    PATCH_CATEGORY_OPEN(19), { 19, "Adlibs", "Adl" }, { 19, "Choir", "Cho" }, { 19, "FX", "Fx" },
    { 19, "Spoken", "Spk" },
    PATCH_CATEGORY_OPEN(2),  { 2, "Accordion", "Acd" }, { 2, "Harmonica", "Hrm" },
    PATCH_CATEGORY_OPEN(8),
    { 0, "-", "-" },
    PATCH_CATEGORY_OPEN(5),  { 5, "Bell", "Bel" }, { 5, "Mallet", "Mlt" }, { 5, "Percussion", "Prc" },
    { 5, "Timpani", "Tim" },
    PATCH_CATEGORY_OPEN(17), { 17, "Hard", "Hrd" }, { 17, "Soft", "Sft" },
    PATCH_CATEGORY_OPEN(18), { 18, "Choir", "Cho" }, { 18, "Bright", "Bri" }, { 18, "Moving", "Mov" },
    { 18, "Soft", "Sft" },   { 18, "Soundscape", "Ssc" },
    PATCH_CATEGORY_OPEN(16), { 16, "Hard", "Hrd" }, { 16, "Pulsating", "Pul" }, { 16, "Soft", "Sft" },
    { 16, "SynPoly", "Spl" }, { 16, "Techno Synth", "Tsy" },
    PATCH_CATEGORY_OPEN(15), { 15, "Bass", "Bas" }, { 15, "Cello", "Cel" }, { 15, "Ensemble", "Ens" },
    { 15, "Viola", "Vio" },  { 15, "Violin", "Vln" }, { 15, "Synth", "Syn" },
    PATCH_CATEGORY_OPEN(4),  { 4, "FrenchHorn", "Fho" }, { 4, "Section", "Sec" }, { 4, "Synth", "Syn" },
    { 4, "Trombone", "Trb" }, { 4, "Trumpet", "Trp" }, { 4, "Tuba", "Tub" },
};
#undef PATCH_CATEGORY_OPEN
static_assert(sizeof(kPatchSubcategories) / sizeof(kPatchSubcategories[0]) == 119);

constexpr int32_t kPatchUserSlots = 5;
constexpr int32_t kPatchUserNameSize = 128;
char patchUserNames[kPatchUserSlots][kPatchUserNameSize] = {};

// Each entry takes at least its path's zero and the two values.
constexpr int64_t kPatchMinEntryBytes = 5;
// More than any archive's programs need; a larger index is not read.
constexpr int64_t kPatchMaxIndexBytes = 64 * 1024 * 1024;

std::atomic<CategoryIndexFiller::ProgramCategoryOf> patchCategoryOfProgram { nullptr };
std::atomic<ProgramFileCategoryReader> patchFileCategoryReader { nullptr };

FPath patchIndexEntryPath()
{
    return FPath(VsPatchCategoryIndex::kFileName, "/", FPath::kFile);
}

// An entry path ("folder/name") as an archive path.
FPath patchEntryPath(const char* text)
{
    const char* slash = strrchr(text, '/');
    if (!slash)
        return FPath(text, "/", FPath::kFile);
    std::string folder = "/";
    folder.append(text, size_t(slash - text + 1));
    return FPath(slash + 1, folder.c_str(), FPath::kFile);
}

bool patchEntryTime(FFileArchive* archive, const char* entryText, uint32_t& seconds)
{
    FPath p = patchEntryPath(entryText);
    CmTime t;
    if (!archive->getTimes(&p, &t, nullptr))
        return false;
    seconds = t.getSeconds();
    return true;
}

// Writes the bytes beside the target and renames them over it.
bool patchSaveBytes(const std::string& target, const char* data, int64_t size)
{
    std::string pattern;
    int fd = platform::fs::createSaveTemporary(target, pattern);
    if (fd < 0)
        return false;
    bool ok = true;
    int64_t done = 0;
    while (ok && done < size) {
        ssize_t n = ::write(fd, data + done, size_t(size - done));
        ok = n > 0;
        if (ok)
            done += n;
    }
    ok = ok && fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(pattern.c_str(), target.c_str()) == 0;
    if (!ok)
        unlink(pattern.c_str());
    return ok;
}

bool patchSaveIndex(const VsPatchCategoryIndex& index, FNPath* target)
{
    FTypes::String text = target ? target->getNativePath() : FTypes::String();
    if (text.isEmpty())
        return false;
    auto* memory = new FMemoryStream;
    bool ok = index.write(memory) && patchSaveBytes(text.text(), memory->getData(), memory->getSize());
    memory->release();
    if (ok && gFileSystem)
        gFileSystem->notifyChange(FNFileSystem::kChangeCreated, target);
    return ok;
}

} // namespace

// VsPatchCategory

const char* VsPatchCategory::getCategoryName(VsPatchCategory pair, bool abbreviated)
{
    for (const PatchCategoryRow& row : kPatchCategories) {
        if (row.category == pair.category)
            return abbreviated ? row.abbreviation : row.name;
    }
    return nullptr;
}

const char* VsPatchCategory::getName(VsPatchCategory pair, bool abbreviated)
{
    if (pair.subcategory == -1)
        return "All";
    if (pair.subcategory < 0)
        return nullptr;
    if (pair.category == 1 && pair.subcategory >= 2 && pair.subcategory <= 6) {
        const char* user = patchUserNames[pair.subcategory - 2];
        if (user[0])
            return user;
    }
    int32_t n = 0;
    for (const PatchCategoryRow& row : kPatchSubcategories) {
        if (row.category != pair.category)
            continue;
        if (n++ == pair.subcategory)
            return abbreviated ? row.abbreviation : row.name;
    }
    return nullptr;
}

void VsPatchCategory::setUserName(int32_t slot, const char* text)
{
    if (slot < 0 || slot >= kPatchUserSlots || !text)
        return;
    snprintf(patchUserNames[slot], kPatchUserNameSize, "%s", text);
}

// VsPatchCategoryIndex

VsPatchCategoryIndex::VsPatchCategoryIndex(const VsPatchCategoryIndex& other)
    : CmObject(other)
    , entries(other.entries)
{
    if (entries)
        entries->incRef();
}

VsPatchCategoryIndex::~VsPatchCategoryIndex()
{
    if (entries)
        entries->release();
}

void VsPatchCategoryIndex::add(const char* path, VsPatchCategory pair)
{
    if (!entries) {
        entries = new CmILinkedList;
        entries->ownership = CmContainer::kTakesOver;
    }
    entries->append(new CategoryEntry(path ? path : "", pair));
}

bool VsPatchCategoryIndex::find(VsPatchCategory& pair, const char* path) const
{
    if (!entries || !path)
        return false;
    CmILinkedListIterator it(*entries);
    while (!it.isDone()) {
        auto* e = static_cast<CategoryEntry*>(it.next());
        if (e->path.compare(path) == 0) {
            pair = e->pair;
            return true;
        }
    }
    return false;
}

bool VsPatchCategoryIndex::isEmpty() const
{
    return !entries || entries->isEmpty();
}

int32_t VsPatchCategoryIndex::getCount() const
{
    return entries ? entries->getCount() : 0;
}

void VsPatchCategoryIndex::clear()
{
    if (entries)
        entries->removeAll();
}

bool VsPatchCategoryIndex::write(FStream* stream) const
{
    if (!stream)
        return false;
    stream->setByteSwap(0);
    bool ok = stream->writeRaw("PCat", 4) == 4;
    ok = ok && stream->writeInt32(kVersion) && stream->writeInt32(getCount());
    if (entries) {
        CmILinkedListIterator it(*entries);
        while (ok && !it.isDone()) {
            auto* e = static_cast<CategoryEntry*>(it.next());
            int64_t length = e->path.length();
            ok = stream->writeRaw(e->path.text(), length + 1) == length + 1;
            ok = ok && stream->writeInt16(e->pair.category) && stream->writeInt16(e->pair.subcategory);
        }
    }
    return ok;
}

bool VsPatchCategoryIndex::read(FStream* stream)
{
    if (!stream)
        return false;
    stream->setByteSwap(0);
    char tag[4];
    int32_t version = 0;
    int32_t count = 0;
    if (stream->readRaw(tag, 4) != 4 || memcmp(tag, "PCat", 4) != 0 || !stream->readInt32(version)
        || version != kVersion || !stream->readInt32(count) || count < 0)
        return false;
    int64_t at = stream->tell();
    int64_t end = stream->seek(0, kSeekEnd);
    if (at < 0 || end < at || stream->seek(at, kSeekSet) != at)
        return false;
    int64_t available = end - at;
    // The count must fit in what the file still holds.
    if (available > kPatchMaxIndexBytes || int64_t(count) * kPatchMinEntryBytes > available)
        return false;
    std::vector<char> bytes(static_cast<size_t>(available));
    if (available > 0 && stream->readRaw(bytes.data(), available) != available)
        return false;

    auto* fresh = new CmILinkedList;
    fresh->ownership = CmContainer::kTakesOver;
    size_t p = 0;
    bool ok = true;
    for (int32_t i = 0; ok && i < count; ++i) {
        // A path ends at a zero or a line feed (a carriage return before it dropped).
        size_t start = p;
        while (p < bytes.size() && bytes[p] != 0 && bytes[p] != '\n' && p - start < size_t(kMaxPathLength))
            ++p;
        if (p >= bytes.size() || (bytes[p] != 0 && bytes[p] != '\n')) {
            ok = false;
            break;
        }
        size_t length = p - start;
        if (bytes[p] == '\n' && length > 0 && bytes[p - 1] == '\r')
            --length;
        ++p;
        if (bytes.size() - p < 4) {
            ok = false;
            break;
        }
        VsPatchCategory pair;
        pair.category = int16_t(uint16_t(uint8_t(bytes[p]) | (uint8_t(bytes[p + 1]) << 8)));
        pair.subcategory = int16_t(uint16_t(uint8_t(bytes[p + 2]) | (uint8_t(bytes[p + 3]) << 8)));
        p += 4;
        FString path(bytes.data() + start, int32_t(length));
        fresh->append(new CategoryEntry(path.text(), pair));
    }
    if (!ok) {
        fresh->release();
        return false;
    }
    // Clones share the old list; this index takes a list of its own.
    if (entries)
        entries->release();
    entries = fresh;
    return true;
}

bool VsPatchCategoryIndex::writeToArchive(FFileArchive* archive) const
{
    if (!archive)
        return false;
    FPath p = patchIndexEntryPath();
    FStream* s = archive->openWrite(&p, kFileOpenWrite);
    if (!s)
        return false;
    bool ok = write(s);
    ok = archive->closeStream(s) && ok;
    return ok;
}

bool VsPatchCategoryIndex::loadForArchive(FFileArchive* archive, const char* token)
{
    if (!archive || !token || !gFileSystem)
        return false;
    FNPath* local = nullptr;
    FTypes::String name(token);
    name.append(".bin");
    // A token wished for by an export may hold anything; a bad one gets no copy.
    if (FFileArchive::isSafeEntryName(name.text()))
        local = new FNPath(name.text(), FNPath::kPreferencesFolder, FPath::kFile, "Patch Categories", true);
    if (local && gFileSystem->fileExists(local)) {
        CmTime localTime;
        uint32_t archiveTime = 0;
        bool haveArchiveTime = patchEntryTime(archive, kFileName, archiveTime);
        if (gFileSystem->getTimes(local, &localTime, nullptr) && haveArchiveTime
            && localTime.getSeconds() >= archiveTime) {
            FStream* s = gFileSystem->openRead(local, kFileOpenRead);
            bool ok = s && read(s);
            if (s)
                gFileSystem->closeStream(s);
            if (ok) {
                local->release();
                return true;
            }
        }
        gFileSystem->deleteFile(local);
    }
    FPath p = patchIndexEntryPath();
    FStream* s = archive->openRead(&p, kFileOpenRead);
    if (!s) {
        if (local)
            local->release();
        return false;
    }
    bool ok = read(s);
    archive->closeStream(s);
    if (ok && local)
        patchSaveIndex(*this, local);
    if (local)
        local->release();
    return ok;
}

bool VsPatchCategoryIndex::buildFromArchive(FFileArchive* archive, bool addToArchive)
{
    clear();
    auto* native = archive ? cmCast<FNPath>(archive->getPath()) : nullptr;
    if (!archive || !native)
        return false;
    auto* fileSystem = dynamic_cast<FVstFileSystem*>(vstFileSystem());
    const char* token = fileSystem ? fileSystem->getToken(archive) : nullptr;
    forEachArchiveProgram(archive, [&](const char* inside) {
        FTypes::String url;
        url.printf("%s://%s/%s", FVstFileSystem::kProtocol, token ? token : "", inside);
        VstUrl programUrl(url.text());
        VsPatchCategory pair;
        if (!accessProgramFileCategory(programUrl, pair))
            pair = {};
        add(inside, pair);
    });
    // The index goes into the folder beside the archive, named like it.
    FNPath side(*native);
    FTypes::String base;
    side.getBaseName(base, false);
    side.setName(base.text());
    side.setKind(FPath::kFolder);
    if (gFileSystem && !gFileSystem->folderExists(&side))
        gFileSystem->createFolder(&side);
    auto* file = new FNPath(kFileName, side, FPath::kFile);
    bool ok = patchSaveIndex(*this, file);
    if (ok && addToArchive) {
        FPath p = patchIndexEntryPath();
        ok = archive->setLocalFile(&p, file);
    }
    file->release();
    return ok;
}

void VsPatchCategoryIndex::dropStale(FFileArchive* archive)
{
    if (!archive || !entries)
        return;
    FPath indexPath = patchIndexEntryPath();
    FFileArchiveNode* indexNode = archive->findNode(&indexPath);
    bool indexExternal = indexNode && indexNode->isLocal() && indexNode->getLocalFile();
    uint32_t indexTime = 0;
    if (indexExternal)
        indexExternal = patchEntryTime(archive, kFileName, indexTime);
    std::vector<CategoryEntry*> stale;
    CmILinkedListIterator it(*entries);
    while (!it.isDone()) {
        auto* e = static_cast<CategoryEntry*>(it.next());
        FPath programPath = patchEntryPath(e->path.text());
        FFileArchiveNode* node = archive->findNode(&programPath);
        if (!node || !node->isLocal() || !node->getLocalFile())
            continue;
        uint32_t programTime = 0;
        bool keep = indexExternal && patchEntryTime(archive, e->path.text(), programTime) && indexTime >= programTime;
        if (!keep)
            stale.push_back(e);
    }
    for (CategoryEntry* e : stale)
        entries->removeLink(e);
}

// VsPatchCategoryCache

VsPatchCategoryCache::VsPatchCategoryCache() = default;

VsPatchCategoryCache::~VsPatchCategoryCache()
{
    if (indexes)
        indexes->release();
}

VsPatchCategoryCache& VsPatchCategoryCache::instance()
{
    static VsPatchCategoryCache cache;
    return cache;
}

VsPatchCategoryIndex* VsPatchCategoryCache::getIndex(const char* token) const
{
    if (!indexes || !token)
        return nullptr;
    CmString key(token);
    return static_cast<VsPatchCategoryIndex*>(indexes->valueFor(&key));
}

void VsPatchCategoryCache::clear()
{
    if (indexes)
        indexes->removeAll();
}

bool VsPatchCategoryCache::lookup(VsPatchCategory& pair, const VstPath& path) const
{
    if (!path.isUrl())
        return false;
    char host[VstPath::kMaxText];
    char urlPath[VstPath::kMaxText];
    if (!path.getHost(host) || !path.getUrlPath(urlPath))
        return false;
    VsPatchCategoryIndex* index = getIndex(host);
    return index && index->find(pair, urlPath);
}

int32_t VsPatchCategoryCache::receiveMessage(FMessage* message)
{
    if (!message)
        return 0;
    if (message->isName(FVstFileSystem::kChangedMessage)) {
        const char* token = message->getString("token");
        if (!token || !*token)
            return 0;
        if (message->getInt("created") != 0)
            return 1;
        if (message->getInt("mounted") != 0) {
            auto* fileSystem = dynamic_cast<FVstFileSystem*>(vstFileSystem());
            auto* index = new VsPatchCategoryIndex;
            FVstFileSystem::lockArchives();
            FFileArchive* archive = fileSystem ? fileSystem->getMountedArchive(token) : nullptr;
            if (archive
                && (index->loadForArchive(archive, token) || (scan && index->buildFromArchive(archive, true))))
                index->dropStale(archive);
            FVstFileSystem::unlockArchives();
            if (!index->isEmpty()) {
                if (!indexes) {
                    indexes = new CmDictionary;
                    indexes->ownership = CmContainer::kTakesOver;
                }
                CmString key(token);
                if (indexes->findAssociation(&key))
                    indexes->replaceValue(&key, index);
                else
                    indexes->add(new CmString(token), index);
            } else {
                index->release();
            }
        } else if (indexes) {
            CmString key(token);
            indexes->remove(&key);
        }
        return 1;
    }
    if (message->isName(FVstFileSystem::kKilledMessage)) {
        if (auto* fileSystem = dynamic_cast<FVstFileSystem*>(vstFileSystem()))
            fileSystem->removeListener(this);
        return 1;
    }
    return 0;
}

// CategoryIndexFiller

void CategoryIndexFiller::setProgramCategoryOf(ProgramCategoryOf reader)
{
    patchCategoryOfProgram.store(reader);
}

void CategoryIndexFiller::programExported(const VstPath& destination, const VstSamplerPatch* program)
{
    ProgramCategoryOf reader = patchCategoryOfProgram.load();
    add(destination, reader && program ? reader(program) : VsPatchCategory {});
}

void CategoryIndexFiller::add(const VstPath& destination, VsPatchCategory pair)
{
    if (!index || destination.isEmpty())
        return;
    char key[VstPath::kMaxText];
    if (destination.isUrl())
        destination.getUrlPath(key);
    else
        destination.copyText(key);
    index->add(key, pair);
}

// The program-category access

void setProgramFileCategoryReader(ProgramFileCategoryReader reader)
{
    patchFileCategoryReader.store(reader);
}

void forEachArchiveProgram(FFileArchive* archive, const std::function<void(const char* inside)>& visit)
{
    if (!archive)
        return;
    std::vector<std::string> folders { "/" };
    // Entry names come from the archive file: "." and ".." are not followed,
    // and no folder is walked twice.
    std::set<std::string> walked { "/" };
    while (!folders.empty()) {
        FPath folder(folders.back().c_str(), FPath::kFolder);
        folders.pop_back();
        FFileIterator* it = archive->newIterator(&folder, false);
        if (!it)
            continue;
        it->reset();
        while (FPath* entry = it->next()) {
            FTypes::String text;
            entry->getFullPath(text);
            const char* inside = text.text() ? text.text() : "";
            while (*inside == '/')
                ++inside;
            if (!*inside)
                continue;
            if (entry->isFolder()) {
                const char* name = entry->getName() ? entry->getName() : "";
                if (!*name || strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
                    continue;
                std::string next = std::string("/") + inside;
                while (next.size() > 1 && next.back() == '/')
                    next.pop_back();
                if (walked.insert(next).second)
                    folders.push_back(next);
            } else if (FVstFileSystem::isProgramFileName(entry->getName())) {
                visit(inside);
            }
        }
        it->release();
    }
}

bool accessProgramFileCategory(const VstPath& path, VsPatchCategory& pair)
{
    if (VsPatchCategoryCache::instance().lookup(pair, path))
        return true;
    ProgramFileCategoryReader reader = patchFileCategoryReader.load();
    return reader && reader(path, pair);
}
