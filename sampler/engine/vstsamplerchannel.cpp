#include "sampler/engine/vstsamplerchannel.h"

#include "sampler/model/vstrenderguard.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

#include <algorithm>

namespace {

// Program trees come from files; a bound on their depth keeps a damaged one
// from exhausting the stack.
constexpr int32_t kKeyMapMaxDepth = 64;
constexpr uint8_t kKeyMapPedalOn = 3;

int32_t keyMapClamp(int32_t v)
{
    return std::clamp(v, 0, 127);
}

bool keyMapRectanglesOverlap(const VstSample& a, const VstSample& b)
{
    return std::max(a.keyLow, b.keyLow) <= std::min(a.keyHigh, b.keyHigh)
        && std::max(a.velocityLow, b.velocityLow) <= std::min(a.velocityHigh, b.velocityHigh);
}

} // namespace

namespace {
std::atomic<int64_t> gKeyMapsAlive { 0 };
} // namespace

VstKeyMap::VstKeyMap()
    : entries(new KeyMapEntry[kCells])
{
    gKeyMapsAlive.fetch_add(1, std::memory_order_relaxed);
}

VstKeyMap::~VstKeyMap()
{
    freeFurtherEntries();
    gKeyMapsAlive.fetch_sub(1, std::memory_order_relaxed);
}

int64_t VstKeyMap::liveCount() { return gKeyMapsAlive.load(std::memory_order_relaxed); }

void VstKeyMap::freeFurtherEntries()
{
    for (int32_t i = 0; i < kCells; ++i) {
        KeyMapEntry* e = entries[i].next;
        while (e) {
            KeyMapEntry* next = e->next;
            delete e;
            e = next;
        }
        entries[i].next = nullptr;
    }
}

// Further entries stay for reuse; trimEntries frees what the build left over.
void VstKeyMap::resetEntries()
{
    mapEmpty = false;
    for (int32_t i = 0; i < kCells; ++i) {
        entries[i].zone = nullptr;
        entries[i].gain = 1.0f;
        entries[i].zoneIndex = -1;
        for (KeyMapEntry* e = entries[i].next; e; e = e->next) {
            e->zone = nullptr;
            e->zoneIndex = -1;
        }
    }
    zones.clear();
    played.reset();
}

void VstKeyMap::addZones(VstSamplerPatch* patch, int32_t depth)
{
    if (!patch || depth > kKeyMapMaxDepth) return;
    mapEmpty = false;
    for (int32_t i = 0; i < patch->getChildCount(); ++i) addZones(patch->getChild(i), depth + 1);
    for (int32_t i = 0; i < patch->getSampleCount(); ++i)
        if (VstSample* zone = patch->getSample(i)) addZone(zone);
}

// Zones whose first play-if is "Pedal On" are entered like any other: the
// trigger rules let them play while the pedal is down.
void VstKeyMap::addZone(VstSample* zone)
{
    const int32_t kL = keyMapClamp(zone->keyLow), kH = keyMapClamp(zone->keyHigh);
    const int32_t vL = keyMapClamp(zone->velocityLow), vH = keyMapClamp(zone->velocityHigh);
    if (kL > kH || vL > vH) return;
    const int32_t zi = int32_t(zones.size());
    zones.push_back(zone);
    for (int32_t k = kL; k <= kH; ++k) {
        for (int32_t v = vL; v <= vH; ++v) {
            KeyMapEntry* e = at(k, v);
            KeyMapEntry* last = e;
            while (e && e->zone) {
                last = e;
                e = e->next;
            }
            if (!e) {
                e = new KeyMapEntry();
                last->next = e;
            }
            e->zone = zone;
            e->gain = 1.0f;
            e->zoneIndex = zi;
        }
    }
}

void VstKeyMap::trimEntries()
{
    mapEmpty = false;
    for (int32_t i = 0; i < kCells; ++i) {
        KeyMapEntry* keep = &entries[i];
        while (keep->next && keep->next->zone) keep = keep->next;
        KeyMapEntry* e = keep->next;
        keep->next = nullptr;
        while (e) {
            KeyMapEntry* next = e->next;
            delete e;
            e = next;
        }
    }
}

// Zones of different programs are never faded against one another. The
// pass's "done" marks live here rather than in the zones, which the editor
// and the render thread share.
void VstKeyMap::applyCrossfades(VstSamplerPatch* patch, int32_t depth)
{
    if (!patch || depth > kKeyMapMaxDepth) return;
    for (int32_t i = 0; i < patch->getChildCount(); ++i) applyCrossfades(patch->getChild(i), depth + 1);
    const int32_t n = patch->getSampleCount();
    std::vector<uint8_t> done(size_t(std::max(n, 0)), 0);
    for (int32_t ai = 0; ai < n; ++ai) {
        VstSample* a = patch->getSample(ai);
        if (!a || !(a->state & VstSample::kStateCrossFade)) continue;
        done[size_t(ai)] = 1;
        for (int32_t bi = 0; bi < n; ++bi) {
            VstSample* b = patch->getSample(bi);
            if (!b || done[size_t(bi)] || !keyMapRectanglesOverlap(*a, *b)) continue;
            crossfadePair(a, b);
        }
    }
}

void VstKeyMap::crossfadePair(VstSample* a, VstSample* b)
{
    const int32_t kLo = keyMapClamp(std::max(a->keyLow, b->keyLow)), kHi = keyMapClamp(std::min(a->keyHigh, b->keyHigh));
    const int32_t vLo = keyMapClamp(std::max(a->velocityLow, b->velocityLow));
    const int32_t vHi = keyMapClamp(std::min(a->velocityHigh, b->velocityHigh));
    if (kLo > kHi || vLo > vHi) return;
    if (a->hasKeyCrossFade() && a->triggerCondition[0] != kKeyMapPedalOn) {
        VstSample* p = b->keyLow < a->keyLow ? b : a;
        VstSample* q = p == a ? b : a;
        bool peak = p->keyLow < q->keyLow && q->keyHigh < p->keyHigh;
        fadeLines(true, kLo, kHi, vLo, vHi, peak, p, q);
    }
    if (a->hasVelocityCrossFade()) {
        VstSample* p = b->velocityLow < a->velocityLow ? b : a;
        VstSample* q = p == a ? b : a;
        bool peak = p->velocityLow < q->velocityLow && q->velocityHigh < p->velocityHigh;
        fadeLines(false, vLo, vHi, kLo, kHi, peak, p, q);
    }
}

void VstKeyMap::fadeLine(bool byKey, int32_t line, int32_t lo, int32_t hi, VstSample* p, VstSample* q, double fp,
                         double fq)
{
    for (int32_t x = lo; x <= hi; ++x) {
        for (KeyMapEntry* e = byKey ? at(line, x) : at(x, line); e; e = e->next) {
            if (!e->zone) continue;
            if (e->zone == p)
                e->gain = float(double(e->gain) * fp);
            else if (e->zone == q)
                e->gain = float(double(e->gain) * fq);
        }
    }
}

// The running values change by repeated subtraction and addition, as the
// stored maps always had them, so the gains match to the last bit.
void VstKeyMap::fadeLines(bool byKey, int32_t a, int32_t b, int32_t lo, int32_t hi, bool peak, VstSample* p,
                          VstSample* q)
{
    const int32_t n = b - a + 1;
    if (!peak) {
        const double c = 1.0 / n;
        double d = 1.0, s = 0.0;
        for (int32_t line = a; line < b; ++line) {
            d -= c;
            s += c;
            fadeLine(byKey, line, lo, hi, p, q, d, s);
        }
        d -= c;
        s += c;
        fadeLine(byKey, b, lo, hi, p, q, d < 1e-10 ? 0.0 : d, std::min(s, 1.0));
        return;
    }
    const int32_t h = (n + 1) / 2;
    const double c = 1.0 / h;
    double d = 1.0, s = 0.0;
    for (int32_t line = a; line <= a + h - 2; ++line) {
        d -= c;
        s += c;
        fadeLine(byKey, line, lo, hi, p, q, d, s);
    }
    d -= c;
    s += c;
    fadeLine(byKey, a + h - 1, lo, hi, p, q, d < 1e-5 ? 0.0 : d, s);
    if (n < 2) return;
    double e = (n & 1) ? 1.0 : 1.0 + c;
    double t = (n & 1) ? 0.0 : -c;
    for (int32_t line = a + h; line < b; ++line) {
        e -= c;
        t += c;
        fadeLine(byKey, line, lo, hi, p, q, t, e);
    }
    e -= c;
    t += c;
    fadeLine(byKey, b, lo, hi, p, q, std::min(t, 1.0), e < 1e-10 ? 0.0 : e);
}

VstSamplerChannel::VstSamplerChannel(int16_t slot, int16_t channel, VstSamplesPool* pool)
    : samplePool(pool)
    , number(slot)
    , midiChannel(int16_t(std::clamp<int32_t>(channel, 0, 15)))
{
    VstKeyMap* map = new VstKeyMap();
    map->generation = nextGeneration++;
    published.store(map, std::memory_order_release);
    current = map;
    renderGeneration.store(map->generation, std::memory_order_release);
}

VstSamplerChannel::~VstSamplerChannel()
{
    for (VstKeyMap* m : retired) delete m;
    delete spare;
    delete published.load(std::memory_order_acquire);
}

void VstSamplerChannel::setMidiChannel(int32_t channel)
{
    midiChannel.store(int16_t(std::clamp(channel, 0, 15)), std::memory_order_relaxed);
}

void VstSamplerChannel::reclaimKeyMaps()
{
    const uint64_t seen = renderGeneration.load(std::memory_order_acquire);
    auto it = std::remove_if(retired.begin(), retired.end(), [&](VstKeyMap* m) {
        if (m->generation >= seen) return false;
        freeRetired(m);
        return true;
    });
    retired.erase(it, retired.end());
}

void VstSamplerChannel::freeRetired(VstKeyMap* m)
{
    harvestPlayed(m);
    if (!spare)
        spare = m;
    else
        delete m;
}

void VstSamplerChannel::settleRetired()
{
    if (retired.empty())
        return;
    if (!VstRenderGuard::idle()) {
        reclaimKeyMaps();
        if (retired.size() <= kMaxWaitingMaps)
            return;
        // Every pass that may hold a retired map ends; later ones take the newest.
        VstRenderGuard::synchronize();
    }
    VstKeyMap* newest = published.load(std::memory_order_seq_cst);
    current.store(newest, std::memory_order_relaxed);
    renderGeneration.store(newest->generation, std::memory_order_release);
    for (VstKeyMap* m : retired)
        freeRetired(m);
    retired.clear();
}

bool VstSamplerChannel::renderHasNewestMap() const
{
    return renderGeneration.load(std::memory_order_acquire) >= published.load(std::memory_order_acquire)->generation;
}

void VstSamplerChannel::adoptNewestKeyMap()
{
    beginBlock();
    reclaimKeyMaps();
}

VstKeyMap* VstSamplerChannel::takeBuildTarget()
{
    reclaimKeyMaps();
    VstKeyMap* map = spare ? spare : new VstKeyMap();
    spare = nullptr;
    map->generation = nextGeneration++;
    return map;
}

void VstSamplerChannel::publish(VstKeyMap* map)
{
    retired.push_back(published.exchange(map, std::memory_order_seq_cst));
    settleRetired();
}

void VstSamplerChannel::rebuildKeyMap(VstSamplerPatch* patch)
{
    program = patch;
    VstKeyMap* map = takeBuildTarget();
    map->program = patch;
    map->resetEntries();
    map->addZones(patch, 0);
    map->trimEntries();
    map->applyCrossfades(patch, 0);
    map->played.reset(new std::atomic<uint8_t>[map->zones.size() + 1]);
    for (size_t i = 0; i <= map->zones.size(); ++i) map->played[i].store(0, std::memory_order_relaxed);
    publish(map);
}

void VstSamplerChannel::clearKeyMap()
{
    if (isMapEmpty()) return;
    VstKeyMap* map = takeBuildTarget();
    map->resetEntries();
    map->freeFurtherEntries();
    map->program = program;
    map->mapEmpty = true;
    publish(map);
}

void VstSamplerChannel::beginBlock()
{
    VstKeyMap* map = published.load(std::memory_order_seq_cst);
    current.store(map, std::memory_order_relaxed);
    renderGeneration.store(map->generation, std::memory_order_release);
}

void VstSamplerChannel::addPlayedZone(const KeyMapEntry* entry)
{
    VstKeyMap* map = current.load(std::memory_order_relaxed);
    if (!entry || !entry->zone || !map->played) return;
    if (entry->zoneIndex < 0 || entry->zoneIndex >= map->countZones()) return;
    map->played[size_t(entry->zoneIndex)].store(1, std::memory_order_relaxed);
}

void VstSamplerChannel::harvestPlayed(const VstKeyMap* map)
{
    if (!map->played) return;
    for (int32_t i = 0; i < map->countZones(); ++i) {
        if (!map->played[size_t(i)].load(std::memory_order_relaxed)) continue;
        VstSample* zone = map->zones[size_t(i)];
        if (std::find(collected.begin(), collected.end(), zone) == collected.end()) collected.push_back(zone);
    }
}

void VstSamplerChannel::clearPlayedZones()
{
    collected.clear();
    auto clearMarks = [](VstKeyMap* m) {
        if (!m || !m->played) return;
        for (int32_t i = 0; i < m->countZones(); ++i) m->played[size_t(i)].store(0, std::memory_order_relaxed);
    };
    for (VstKeyMap* m : retired) clearMarks(m);
    clearMarks(published.load(std::memory_order_acquire));
}

int32_t VstSamplerChannel::countPlayedZones()
{
    // Fold the marks of every live map into one list, then count it.
    for (VstKeyMap* m : retired) harvestPlayed(m);
    harvestPlayed(published.load(std::memory_order_acquire));
    std::vector<VstSample*> list = collected;
    clearPlayedZones();
    collected = list;
    return int32_t(collected.size());
}

bool VstSamplerChannel::wasPlayed(const VstSample* zone)
{
    countPlayedZones();
    return std::find(collected.begin(), collected.end(), zone) != collected.end();
}

int32_t VstSamplerChannel::unloadUnplayedZones()
{
    if (!program) return 1;
    countPlayedZones();
    unloadUnplayed(program, 0);
    return 1;
}

void VstSamplerChannel::unloadUnplayed(VstSamplerPatch* patch, int32_t depth)
{
    if (!patch || depth > kKeyMapMaxDepth) return;
    for (int32_t i = 0; i < patch->getChildCount(); ++i) unloadUnplayed(patch->getChild(i), depth + 1);
    for (int32_t i = 0; i < patch->getSampleCount(); ++i) {
        VstSample* zone = patch->getSample(i);
        if (!zone) continue;
        auto it = std::find(collected.begin(), collected.end(), zone);
        if (it != collected.end())
            collected.erase(it);
        else
            zone->unloadAudio(true);
    }
}
