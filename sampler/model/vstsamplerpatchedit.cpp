// Editing tools of the patch tree: key maps, sorts, paste by merging,
// imports, search and replace, and the category of program files.
#include "framework/core/iprogresshook.h"
#include "platform/sys/byteorder.h"
#include "sampler/files/vspatchcategory.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstfilesystem.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerclipboard.h"
#include "sampler/model/vstsamplerhost.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplerxml.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/voicedata/alternate.h"
#include "sampler/voicedata/voicegroup.h"
#include "sampler/voicedata/vseffect.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

using platform::sys::fourCharCode;

namespace {

using platform::sys::loadBE16;
using platform::sys::loadBE32;

void vstPatchEditSnapshot(VstSamplerPatch* patch)
{
    IVstSamplerHost* host = patch->getSampler();
    if (VstSamplerClipboard* clipboard = host ? host->getClipboard() : nullptr) clipboard->copyProgram(patch);
}

void vstPatchEditFollowUp(VstSamplerPatch* patch)
{
    if (IVstSamplerHost* host = patch->getSampler()) host->patchChanged(patch, false);
}

// Low and high of a pair of parameters (keys 76/77, velocities 74/75) through
// the normalised setter, in the order its clamps allow.
void vstPatchEditSetRange(VstSample* zone, int32_t lowIndex, int32_t low, int32_t high)
{
    low = std::clamp(low, 0, 127);
    high = std::clamp(high, low, 127);
    const int32_t currentHigh = lowIndex == 76 ? zone->keyHigh : zone->velocityHigh;
    if (low > currentHigh) {
        zone->setParameter(lowIndex + 1, float(high) / 127.0f);
        zone->setParameter(lowIndex, float(low) / 127.0f);
    } else {
        zone->setParameter(lowIndex, float(low) / 127.0f);
        zone->setParameter(lowIndex + 1, float(high) / 127.0f);
    }
}

void vstPatchEditSetKeys(VstSample* zone, int32_t low, int32_t high)
{
    vstPatchEditSetRange(zone, 76, low, high);
}

void vstPatchEditSetVelocities(VstSample* zone, int32_t low, int32_t high)
{
    vstPatchEditSetRange(zone, 74, low, high);
}

std::vector<VstSample*> vstPatchEditSelected(const VstSamplerPatch& patch)
{
    std::vector<VstSample*> out;
    for (int32_t i = 0; i < patch.zoneCount; ++i)
        if (patch.zones[i]->isSelected()) out.push_back(patch.zones[i]);
    return out;
}

bool vstPatchEditOverlapsVelocity(const VstSample& a, const VstSample& b)
{
    return a.velocityLow <= b.velocityHigh && a.velocityHigh >= b.velocityLow;
}

// Zones of the patch itself (not its children) answering a key.
int32_t vstPatchEditZonesForKey(const VstSamplerPatch& patch, int32_t key, VstSample** out)
{
    int32_t count = 0;
    patch.findSamplesForKey(key, count, out, VstSamplerPatch::kMaxZones, false);
    return std::min(count, int32_t(VstSamplerPatch::kMaxZones));
}

void vstPatchEditKeyHighUp(const VstSamplerPatch& patch, VstSample* z, VstSample** found)
{
    for (int32_t k = z->keyHigh + 1; k <= 127; ++k) {
        const int32_t n = vstPatchEditZonesForKey(patch, k, found);
        for (int32_t i = 0; i < n; ++i) {
            if (found[i] != z && vstPatchEditOverlapsVelocity(*found[i], *z)) {
                vstPatchEditSetKeys(z, z->keyLow, k - 1);
                return;
            }
        }
    }
    vstPatchEditSetKeys(z, z->keyLow, 127);
}

void vstPatchEditKeyLowDown(const VstSamplerPatch& patch, VstSample* z, VstSample** found)
{
    for (int32_t k = z->keyLow - 1; k >= 0; --k) {
        const int32_t n = vstPatchEditZonesForKey(patch, k, found);
        for (int32_t i = 0; i < n; ++i) {
            if (found[i] != z && vstPatchEditOverlapsVelocity(*found[i], *z)) {
                vstPatchEditSetKeys(z, k + 1, z->keyHigh);
                return;
            }
        }
    }
    vstPatchEditSetKeys(z, 0, z->keyHigh);
}

void vstPatchEditVelocityHighUp(const VstSamplerPatch& patch, VstSample* z, VstSample** found)
{
    int32_t best = 128;
    for (int32_t k = z->keyLow; k <= z->keyHigh; ++k) {
        const int32_t n = vstPatchEditZonesForKey(patch, k, found);
        for (int32_t i = 0; i < n; ++i)
            if (found[i] != z && found[i]->velocityLow > z->velocityHigh) best = std::min(best, found[i]->velocityLow);
    }
    const int32_t high = best - 1;
    if (high > z->velocityHigh) vstPatchEditSetVelocities(z, z->velocityLow, high);
}

void vstPatchEditVelocityLowDown(const VstSamplerPatch& patch, VstSample* z, VstSample** found)
{
    int32_t best = -1;
    for (int32_t k = z->keyLow; k <= z->keyHigh; ++k) {
        const int32_t n = vstPatchEditZonesForKey(patch, k, found);
        for (int32_t i = 0; i < n; ++i)
            if (found[i] != z && found[i]->velocityHigh < z->velocityLow)
                best = std::max(best, found[i]->velocityHigh);
    }
    const int32_t low = best + 1;
    if (low < z->velocityLow) vstPatchEditSetVelocities(z, low, z->velocityHigh);
}

void vstPatchEditCopyEffects(VsEffectSlots* from, VsEffectSlots* to)
{
    VstMemoryStream buffer;
    if (!from->writeChunk(buffer)) return;
    buffer.rewind();
    to->readChunk(buffer);
}

bool vstPatchEditHasEffects(const VsEffectSlots* slots)
{
    return slots && slots->getEffectCount() > 0;
}

// A replaceable override of the file access (tests and tools).
std::atomic<VstSamplerPatch::CategoryAccess> gVstPatchEditCategoryAccess { nullptr };


// The plug-in id is not checked here (no sampler at hand): the patch chunk's
// own tag stands for it. "CcnK", size, "FPCh", version, plug-in id, program version, program count,
// 28-byte name, chunk size: the chunk follows at 60.
constexpr int64_t kVstPatchEditChunkAt = 60;
constexpr int64_t kVstPatchEditCategoryAt = 40;

// Program files beyond this are not ours to rewrite in memory.
constexpr int64_t kVstPatchEditMaxFile = int64_t(1) << 30;

// The offset of the category pair in a program file's bytes, or -1.
int64_t vstPatchEditCategoryOffset(const uint8_t* bytes, int64_t size, int64_t fileSize)
{
    if (size < kVstPatchEditChunkAt + kVstPatchEditCategoryAt + 4) return -1;
    if (loadBE32(bytes) != fourCharCode("CcnK")
        || loadBE32(bytes + 8) != fourCharCode("FPCh"))
        return -1;
    const int32_t chunkSize = int32_t(loadBE32(bytes + 56));
    if (chunkSize < kVstPatchEditCategoryAt + 4 || int64_t(chunkSize) > fileSize - kVstPatchEditChunkAt) return -1;
    if (loadBE32(bytes + kVstPatchEditChunkAt) != fourCharCode("BrPa")) return -1;
    return kVstPatchEditChunkAt + kVstPatchEditCategoryAt;
}

bool vstPatchEditFileCategory(const VstPath& path, int16_t category[2], bool write)
{
    std::vector<uint8_t> bytes;
    int64_t total = 0;
    {
        VstFileStream file(&path);
        if (!file.open(kVstOpenRead)) return false;
        total = file.getSize();
        // Reading needs the header and the pair only; writing rewrites the whole file.
        const int64_t size = write ? total : std::min<int64_t>(total, kVstPatchEditChunkAt + kVstPatchEditCategoryAt + 4);
        if (size <= 0 || total > kVstPatchEditMaxFile) {
            file.close();
            return false;
        }
        bytes.resize(size_t(size));
        const bool ok = file.readBytes(bytes.data(), size);
        file.close();
        if (!ok) return false;
    }
    const int64_t at = vstPatchEditCategoryOffset(bytes.data(), int64_t(bytes.size()), total);
    if (at < 0) return false;
    uint8_t* p = bytes.data() + at;
    if (!write) {
        category[0] = int16_t(loadBE16(p));
        category[1] = int16_t(loadBE16(p + 2));
        return true;
    }
    p[0] = uint8_t(uint16_t(category[0]) >> 8);
    p[1] = uint8_t(uint16_t(category[0]) & 0xFF);
    p[2] = uint8_t(uint16_t(category[1]) >> 8);
    p[3] = uint8_t(uint16_t(category[1]) & 0xFF);
    // A new content replacing the file on close: a failure leaves the old one.
    VstFileStream out(&path);
    if (!out.open(kVstOpenWrite)) return false;
    if (!out.writeBytes(bytes.data(), int64_t(bytes.size()))) {
        out.discard();
        return false;
    }
    return out.close();
}

} // namespace

void VstSamplerPatch::expandKeyRanges(bool update)
{
    if (update) vstPatchEditSnapshot(this);
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->expandKeyRanges(false);
    const std::vector<VstSample*> selected = vstPatchEditSelected(*this);
    for (VstSample* r : selected) {
        VstSample* s = nullptr;
        for (VstSample* o : selected)
            if (o != r && o->keyHigh >= 1 && o->keyHigh <= r->keyLow - 1 && (!s || o->keyHigh > s->keyHigh)) s = o;
        if (!s) {
            vstPatchEditSetKeys(r, 0, r->keyHigh);
        } else {
            const int32_t gap = r->keyLow - s->keyHigh;
            if (gap > 1) {
                vstPatchEditSetKeys(s, s->keyLow, s->keyHigh + gap / 2);
                vstPatchEditSetKeys(r, s->keyHigh + 1, r->keyHigh);
            }
        }
        VstSample* t = nullptr;
        for (VstSample* o : selected)
            if (o != r && o->keyLow >= r->keyHigh + 1 && o->keyLow <= 126 && (!t || o->keyLow < t->keyLow)) t = o;
        if (!t) {
            vstPatchEditSetKeys(r, r->keyLow, 127);
        } else {
            const int32_t gap = t->keyLow - r->keyHigh;
            if (gap > 1) {
                vstPatchEditSetKeys(t, t->keyLow - gap / 2, t->keyHigh);
                vstPatchEditSetKeys(r, r->keyLow, t->keyLow - 1);
            }
        }
    }
    if (update) vstPatchEditFollowUp(this);
}

void VstSamplerPatch::mapChromatic(int32_t start, int32_t width, bool update)
{
    if (update) vstPatchEditSnapshot(this);
    if (width < 1) width = 1;
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->mapChromatic(start, width, false);
    int32_t k = start;
    for (VstSample* zone : vstPatchEditSelected(*this)) {
        vstPatchEditSetKeys(zone, std::min(k, 127), std::min(k + width - 1, 127));
        k = std::min(k + width, 1 << 20);
    }
    if (update) vstPatchEditFollowUp(this);
}

void VstSamplerPatch::mapOnBlackKeys(int32_t start, bool update)
{
    if (update) vstPatchEditSnapshot(this);
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->mapOnBlackKeys(start, false);
    int32_t k = start;
    for (VstSample* zone : vstPatchEditSelected(*this)) {
        vstPatchEditSetKeys(zone, std::min(k, 127), std::min(k, 127));
        const int32_t m = ((k + 2) % 12 + 12) % 12;
        k += (m == 0 || m == 5) ? 3 : 2;
    }
    if (update) vstPatchEditFollowUp(this);
}

void VstSamplerPatch::mapOnWhiteKeys(int32_t start, bool update)
{
    if (update) vstPatchEditSnapshot(this);
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->mapOnWhiteKeys(start, false);
    int32_t k = start;
    for (VstSample* zone : vstPatchEditSelected(*this)) {
        vstPatchEditSetKeys(zone, std::min(k, 127), std::min(k, 127));
        const int32_t m = ((k + 2) % 12 + 12) % 12;
        k += (m == 1 || m == 6) ? 1 : 2;
    }
    if (update) vstPatchEditFollowUp(this);
}

void VstSamplerPatch::mapVelocity(const VstZoneRanges& range, bool update)
{
    if (update) vstPatchEditSnapshot(this);
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->mapVelocity(range, false);
    const std::vector<VstSample*> selected = vstPatchEditSelected(*this);
    const int32_t n = int32_t(selected.size());
    if (n >= 1 && n <= 128) {
        auto bound = [n](int32_t c) { return int32_t(128.0 * c / n + 0.5); };
        for (int32_t c = 1; c <= n; ++c) {
            VstSample* zone = selected[size_t(c - 1)];
            vstPatchEditSetKeys(zone, range.keyLow, range.keyHigh);
            vstPatchEditSetVelocities(zone, bound(c - 1), bound(c) - 1);
        }
    }
    if (update) vstPatchEditFollowUp(this);
}

void VstSamplerPatch::fillGaps(int32_t mode, bool update)
{
    if (update) vstPatchEditSnapshot(this);
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->fillGaps(mode, true);
    std::vector<VstSample*> found(size_t(kMaxZones) + 1);
    VstSample** f = found.data();
    for (VstSample* z : vstPatchEditSelected(*this)) {
        switch (mode) {
        case 0:
            vstPatchEditKeyHighUp(*this, z, f);
            vstPatchEditKeyLowDown(*this, z, f);
            break;
        case 1:
            vstPatchEditVelocityHighUp(*this, z, f);
            vstPatchEditVelocityLowDown(*this, z, f);
            break;
        case 2:
            vstPatchEditKeyHighUp(*this, z, f);
            vstPatchEditVelocityHighUp(*this, z, f);
            vstPatchEditKeyLowDown(*this, z, f);
            vstPatchEditVelocityLowDown(*this, z, f);
            break;
        case 3:
            vstPatchEditVelocityHighUp(*this, z, f);
            vstPatchEditKeyHighUp(*this, z, f);
            vstPatchEditVelocityLowDown(*this, z, f);
            vstPatchEditKeyLowDown(*this, z, f);
            break;
        default: break;
        }
    }
    if (update) vstPatchEditFollowUp(this);
}

void VstSamplerPatch::setRootKeys(int32_t mode, bool update)
{
    if (update) vstPatchEditSnapshot(this);
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->setRootKeys(mode, true);
    for (VstSample* z : vstPatchEditSelected(*this)) {
        const int32_t key = mode == 0 ? z->keyLow : mode == 1 ? z->keyLow + (z->keyHigh - z->keyLow) / 2 : z->keyHigh;
        z->setParameter(19, float(std::clamp(key, 0, 127)) / 127.0f);
    }
    if (update) vstPatchEditFollowUp(this);
}

void VstSamplerPatch::sortByPitch()
{
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->sortByPitch();
    zones.stableSort(zoneCount, [](const VstSample* a, const VstSample* b) {
        if (a->keyLow != b->keyLow) return a->keyLow < b->keyLow;
        if (a->velocityLow != b->velocityLow) return a->velocityLow < b->velocityLow;
        return a->velocityHigh < b->velocityHigh;
    });
    for (int32_t i = 0; i < zoneCount; ++i)
        zones[i]->position = i;
}

void VstSamplerPatch::sortByName()
{
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->sortByName();
    zones.stableSort(zoneCount,
        [](const VstSample* a, const VstSample* b) { return std::strcmp(a->name, b->name) < 0; });
    for (int32_t i = 0; i < zoneCount; ++i)
        zones[i]->position = i;
}

void VstSamplerPatch::mergeFrom(const VstSamplerPatch& source, int32_t targetKey, bool takeName)
{
    if (&source == this) return;
    const bool empty = zoneCount == 0 && childCount == 0;
    if (takeName && empty && std::strncmp(nameText, "Program", 7) == 0
        && std::strcmp(source.nameText, "ROOT PATCH") != 0 && std::strcmp(source.nameText, "***") != 0)
        setName(source.nameText);
    category = source.category;
    subCategory = source.subCategory;
    if (empty) {
        for (int32_t g = 0; g < kVoiceGroups; ++g)
            if (voiceGroups[g] && source.voiceGroups[g]) voiceGroups[g]->setLimit(source.voiceGroups[g]->getLimit());
        alwaysPreload = source.alwaysPreload;
        alwaysInRam = source.alwaysInRam;
    }
    if (getProgramPatch() == this) {
        if (source.alternate) {
            VstMemoryStream buffer;
            if (source.alternate->write(buffer)) {
                buffer.rewind();
                getAlternate(true)->read(buffer);
            }
        }
        if (vstPatchEditHasEffects(source.insertEffects) && !vstPatchEditHasEffects(insertEffects))
            vstPatchEditCopyEffects(source.insertEffects, getInsertEffects(true, true));
        if (vstPatchEditHasEffects(source.programEffects) && !vstPatchEditHasEffects(programEffects))
            vstPatchEditCopyEffects(source.programEffects, getProgramEffects(true));
    }
    if (source.zoneCount == 0 && source.childCount == 0) return;
    for (int32_t i = 0; i < source.zoneCount && zoneCount < kMaxZones; ++i) {
        VstSample* copy = pool ? pool->newSample(this) : nullptr;
        if (!copy) break;
        copy->copyFrom(*source.zones[i], false);
        if (targetKey >= 0) copy->moveKeyRange(std::min(targetKey, 127));
        copy->setSelected(true);
        copy->position = zoneCount;
        addSample(copy);
    }
    for (int32_t c = 0; c < source.childCount; ++c) {
        VstSamplerPatch* folder = newFolder();
        if (!folder) break;
        folder->mergeFrom(*source.children[c], targetKey, true);
        folder->setName(source.children[c]->nameText);
    }
    if (source.quickControls) {
        VstMemoryStream buffer;
        if (source.quickControls->writeChunk(buffer)) {
            buffer.rewind();
            getQuickControls(true)->readChunk(buffer);
            getProgramPatch()->bindQuickControls();
        }
    }
}

VstSample* VstSamplerPatch::importFile(
    const VstPath& path, VstZoneRanges& ranges, bool applyFileInfo, int32_t& count, bool merge)
{
    count = 0;
    if (!pool) return nullptr;
    VstSample* spare = pool->newSample(this);
    if (!spare) return nullptr;
    const char* text = path.getCString();
    const char* dot = text ? std::strrchr(text, '.') : nullptr;
    if (dot && (strcasecmp(dot, ".rex") == 0 || strcasecmp(dot, ".rx2") == 0)) {
        pool->deleteSample(spare);
        if (sampler) count = sampler->importSliceFile(this, path, ranges, merge);
        return nullptr;
    }
    if (dot && strcasecmp(dot, ".zgr") == 0) {
        pool->deleteSample(spare);
        if (sampler) count = sampler->importGrooveFile(this, path, ranges, merge);
        return nullptr;
    }
    spare->setDefaults();
    if (zoneCount < kMaxZones && spare->setSampleFile(&path, ranges, false, applyFileInfo)) {
        spare->position = zoneCount;
        count = 1;
        addSample(spare);
        return spare;
    }
    pool->deleteSample(spare);
    if (sampler
        && (sampler->importProgramFile(this, path, merge) || sampler->importBankFile(path)
            || sampler->importLibraryFile(this, path, merge)))
        count = 1;
    return nullptr;
}

VstSample* VstSamplerPatch::importFiles(
    const VstPath* const* paths, int32_t n, VstZoneRanges& ranges, bool applyFileInfo, bool merge)
{
    VstSample* last = nullptr;
    bool any = false;
    bool first = true;
    for (int32_t i = 0; i < n; ++i) {
        if (!paths || !paths[i]) continue;
        int32_t count = 0;
        VstSample* zone = importFile(*paths[i], ranges, applyFileInfo, count, merge);
        ranges.keyLow = std::clamp(ranges.keyLow + count, 0, 127);
        ranges.keyHigh = std::clamp(ranges.keyHigh + count, 0, 127);
        if (count > 0) any = true;
        if (zone) {
            if (first) {
                deselectAll();
                if (sampler) sampler->setCurrentSample(zone);
            }
            zone->setSelected(true);
            if (sampler) sampler->notifyEditor(IVstSamplerHost::kNoticeSelectionChanged, zone);
            last = zone;
        }
        first = false;
        merge = true;
    }
    if (any) {
        sortByPitch();
        if (sampler) {
            sampler->patchChanged(this, false);
            sampler->fileListChanged();
        }
    }
    return last;
}

int32_t VstSamplerPatch::importXml(const char* text, int32_t length, const VstZoneRanges* ranges, bool merge)
{
    if (!text || length < 5 || std::strncmp(text, "<?xml", 5) != 0) return 0;
    VstSamplerXMLParser parser(this, text, length, ranges, merge);
    parser.parseContent(nullptr);
    if (parser.importedAnything()) {
        sortByPitch();
        if (sampler) {
            sampler->patchChanged(this, false);
            sampler->fileListChanged();
        }
    }
    return 1;
}

void VstSamplerPatch::searchAndReplace(const char* find, const char* replace, bool inNames, bool selectedOnly,
    std::vector<const VstPath*>& done, std::vector<VstSample*>& skipped)
{
    if (!find || !*find) return;
    if (!replace) replace = "";
    auto replaceFirst = [&](std::string& s) {
        const size_t at = s.find(find);
        if (at == std::string::npos) return false;
        s.replace(at, std::strlen(find), replace);
        return true;
    };
    auto renameZone = [&](VstSample* zone) {
        std::string name = zone->name;
        if (replaceFirst(name)) zone->setName(name.c_str());
    };
    for (int32_t c = 0; c < childCount; ++c)
        children[c]->searchAndReplace(find, replace, inNames, selectedOnly, done, skipped);
    for (int32_t i = 0; i < zoneCount; ++i) {
        VstSample* zone = zones[i];
        const VstPath* path = zone->getSamplePath();
        if (!path || !path->getCString()) continue;
        const bool wasLoaded = zone->isLoaded();
        bool changed = false;
        if (std::find(done.begin(), done.end(), path) == done.end()) {
            std::string text = path->getCString();
            if (text.find(find) == std::string::npos) continue;
            if (selectedOnly && !zone->isSelected()) {
                skipped.push_back(zone);
                continue;
            }
            zone->unloadAudio(false);
            replaceFirst(text);
            // The path object is shared by every zone naming the file.
            const_cast<VstPath*>(path)->setText(text.c_str());
            done.push_back(path);
            changed = true;
        }
        if (inNames) {
            if (!changed) zone->unloadAudio(false);
            renameZone(zone);
            changed = true;
        }
        if (changed && wasLoaded) zone->loadAudio(true);
    }
    for (auto it = skipped.begin(); it != skipped.end();) {
        VstSample* zone = *it;
        if (std::find(done.begin(), done.end(), zone->getSamplePath()) == done.end()) {
            ++it;
            continue;
        }
        const bool wasLoaded = zone->isLoaded();
        zone->unloadAudio(false);
        if (inNames) renameZone(zone);
        if (wasLoaded) zone->loadAudio(true);
        it = skipped.erase(it);
    }
}

namespace {

// A name that stays one path element inside the target folder.
std::string vstPatchEditSafeName(const char* text, const char* fallback)
{
    char name[VstPath::kMaxText] = {};
    std::snprintf(name, sizeof name, "%s", text ? text : "");
    if (char* end = std::strpbrk(name, "\r\n")) *end = 0;
    VstPath::makeValidFileName(name);
    if (name[0] == 0 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return fallback;
    return name;
}

} // namespace

bool VstSamplerPatch::collectSamples(const VstPath& folder, VstPathMap& pathMap, IProgressHook* progress)
{
    for (int32_t c = 0; c < childCount; ++c) {
        VstPath sub(folder);
        const std::string name = vstPatchEditSafeName(children[c]->nameText, "Folder");
        if (!sub.appendFolder(name.c_str())) return false;
        if (!children[c]->collectSamples(sub, pathMap, progress)) return false;
    }
    if (progress) {
        progress->setValue(0);
        progress->setMax(zoneCount);
        char text[256];
        std::snprintf(text, sizeof text, "Current Folder (%d/%d): %s (%d Samples)",
            int((parent ? parent->indexOfChild(this) : 0) + 1), int(parent ? parent->childCount : 0), nameText,
            int(zoneCount));
        progress->setText(text);
    }
    for (int32_t i = 0; i < zoneCount; ++i) {
        if (progress && progress->isCanceled()) return false;
        VstSample* zone = zones[i];
        const VstPath* source = zone->getSamplePath();
        if (!source || source->isEmpty() || source->isUrl()) continue;
        char fileName[VstPath::kMaxText] = {};
        source->getFileName(fileName);
        VstPath target(folder);
        if (!target.append(vstPatchEditSafeName(fileName, "Sample").c_str())) continue;
        if (progress) {
            char text[VstPath::kMaxText + 128];
            std::snprintf(text, sizeof text, "Current Sample: %s (%s)", zone->name, fileName);
            progress->setText(text);
        }
        bool ready = false;
        if (VstPath* mapped = pathMap.lookup(*source)) {
            target = *mapped;
            ready = true;
        } else {
            // A file that did not copy keeps its zone on the original.
            ready = vstFileSystem()->copyFile(*source, target, 0, progress);
            if (progress && progress->isCanceled()) return false;
            if (ready) pathMap.addCopy(*source, target);
        }
        if (ready) {
            const bool onRequest = zone->isUnloadedOnRequest();
            zone->setSamplePath(&target);
            if (onRequest) zone->state |= VstSample::kStateUnloaded;
            if (!zone->isLoaded()) zone->state &= ~uint32_t(VstSample::kStateLoadTried);
        }
        if (progress) progress->addValue(1);
    }
    return !(progress && progress->isCanceled());
}

void VstSamplerPatch::setEffectParameter(int32_t index, float value)
{
    if (index < 355 || index > 411) return;
    VsEffectSlots* slots = getInsertEffects(false, true);
    if (!slots) return;
    if (index <= 402) {
        if (VsEffect* effect = slots->getEffect((index - 355) / 12)) effect->setParameter((index - 355) % 12, value);
    } else if (index >= 404 && index <= 407) {
        slots->setSendLevel(index - 404, value);
    } else if (index >= 408) {
        slots->setSlotActive(index - 408, value >= 0.5f);
    }
}

float VstSamplerPatch::getEffectParameter(int32_t index)
{
    VsEffectSlots* slots = getInsertEffects(false, true);
    if (!slots || index < 355 || index > 411) return 0.0f;
    if (index <= 402) {
        VsEffect* effect = slots->getEffect((index - 355) / 12);
        return effect ? effect->getParameter((index - 355) % 12) : 0.0f;
    }
    if (index >= 404 && index <= 407) return slots->getSendLevel(index - 404);
    if (index >= 408) {
        VsEffect* effect = slots->getEffect(index - 408);
        return effect && effect->isActive() ? 1.0f : 0.0f;
    }
    return 0.0f;
}

void VstSamplerPatch::getEffectParameterName(int32_t index, char* text, int32_t size, bool withNames)
{
    if (!text || size <= 0) return;
    text[0] = 0;
    VsEffectSlots* slots = getInsertEffects(false, true);
    if (index >= 355 && index <= 402) {
        const int32_t slot = (index - 355) / 12, parameter = (index - 355) % 12;
        VsEffect* effect = slots ? slots->getEffect(slot) : nullptr;
        if (effect && withNames && parameter < effect->getNumParameters()) {
            char name[128] = {};
            effect->getParameterName(parameter, name);
            std::snprintf(text, size_t(size), "%d:%s-%s", int(slot + 1), effect->getName() ? effect->getName() : "",
                name);
        } else {
            std::snprintf(text, size_t(size), "%d:FX Param%d", int(slot + 1), int(parameter + 1));
        }
    } else if (index == 403) {
        std::snprintf(text, size_t(size), "unused");
    } else if (index >= 404 && index <= 407) {
        std::snprintf(text, size_t(size), "FX SendLevel%d", int(index - 403));
    } else if (index >= 408 && index <= 411) {
        const int32_t slot = index - 408;
        VsEffect* effect = slots ? slots->getEffect(slot) : nullptr;
        if (effect && withNames)
            std::snprintf(text, size_t(size), "%d:%s Active", int(slot + 1), effect->getName() ? effect->getName() : "");
        else
            std::snprintf(text, size_t(size), "%d:FX Active", int(slot + 1));
    }
}

bool VstSamplerPatch::accessProgramFileCategory(const VstPath& path, int16_t category[2], bool write)
{
    if (!category) return false;
    if (CategoryAccess access = gVstPatchEditCategoryAccess.load()) return access(path, category, write);
    if (!write) {
        VsPatchCategory pair;
        if (VsPatchCategoryCache::instance().lookup(pair, path)) {
            category[0] = pair.category;
            category[1] = pair.subcategory;
            return true;
        }
    }
    return vstPatchEditFileCategory(path, category, write);
}

void VstSamplerPatch::setCategoryAccess(CategoryAccess access)
{
    gVstPatchEditCategoryAccess.store(access);
}

void VstSamplerPatch::installCategoryReaders()
{
    setProgramFileCategoryReader([](const VstPath& path, VsPatchCategory& pair) {
        int16_t values[2] = { 0, 0 };
        if (!vstPatchEditFileCategory(path, values, false)) return false;
        pair.category = values[0];
        pair.subcategory = values[1];
        return true;
    });
    CategoryIndexFiller::setProgramCategoryOf([](const VstSamplerPatch* program) {
        VsPatchCategory pair;
        pair.category = program->category;
        pair.subcategory = program->subCategory;
        return pair;
    });
}

namespace {
// Without the readers, programs the category index does not list would all
// count as uncategorised (the archive category filter would hide them).
struct VstPatchCategoryReadersInstall
{
    VstPatchCategoryReadersInstall() { VstSamplerPatch::installCategoryReaders(); }
} gVstPatchCategoryReadersInstall;
} // namespace
