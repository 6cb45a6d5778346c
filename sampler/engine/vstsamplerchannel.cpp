#include "sampler/engine/vstsamplerchannel.h"

#include "sampler/model/vstrenderguard.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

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

// The cells of one key while a map is built, the crossfades found in the
// program, and the tables that find lists and rows already stored. Each key
// goes through every zone and every crossfade in the order a whole-table
// build would, so each cell sees the same steps and its gains match to the
// last bit.
struct VstKeyMap::Builder
{
    struct Item
    {
        VstSample* zone;
        float gain;
        int32_t zoneIndex;
    };
    struct Rectangle
    {
        int32_t keyLow, keyHigh, velocityLow, velocityHigh;
    };
    // Lines are keys (byKey) or velocities from a to b, each over lo..hi of
    // the other axis.
    struct Fade
    {
        bool byKey;
        bool peak;
        int32_t a, b, lo, hi;
        VstSample* p;
        VstSample* q;
    };

    explicit Builder(VstKeyMap& target)
        : map(target)
    {
    }

    void collectZones(VstSamplerPatch* patch, int32_t depth);
    void collectFades(VstSamplerPatch* patch, int32_t depth);
    void crossfadePair(VstSample* a, VstSample* b);
    void findRuns(int32_t key);
    void fillKey(int32_t key);
    bool sameLists(int32_t v, int32_t w) const;
    void fadeLines(int32_t key, const Fade& f);
    void fadeLine(int32_t key, bool byKey, int32_t line, int32_t lo, int32_t hi, VstSample* p, VstSample* q,
                  double fp, double fq);
    uint32_t storeList(const std::vector<Item>& list);
    uint16_t storeRow(const uint32_t* starts);
    void finish();

    VstKeyMap& map;
    std::vector<Rectangle> rectangles; // per zone of the map
    std::vector<Fade> fades;
    std::vector<Item> column[kKeys];
    // The velocities that begin a run of equal cells on the key being built.
    std::vector<int32_t> runs;
    std::unordered_map<std::string, uint32_t> lists;
    std::unordered_map<std::string, uint16_t> rows;
    std::vector<uint8_t> continues; // per entry: the next entry is of the same list
    std::string bytes;
};

void VstKeyMap::Builder::collectZones(VstSamplerPatch* patch, int32_t depth)
{
    if (!patch || depth > kKeyMapMaxDepth) return;
    for (int32_t i = 0; i < patch->getChildCount(); ++i) collectZones(patch->getChild(i), depth + 1);
    for (int32_t i = 0; i < patch->getSampleCount(); ++i) {
        VstSample* zone = patch->getSample(i);
        if (!zone) continue;
        // Zones whose first play-if is "Pedal On" are entered like any other:
        // the trigger rules let them play while the pedal is down.
        const Rectangle r { keyMapClamp(zone->keyLow), keyMapClamp(zone->keyHigh), keyMapClamp(zone->velocityLow),
                            keyMapClamp(zone->velocityHigh) };
        if (r.keyLow > r.keyHigh || r.velocityLow > r.velocityHigh) continue;
        map.zones.push_back(zone);
        rectangles.push_back(r);
    }
}

// Zones of different programs are never faded against one another. The
// pass's "done" marks live here rather than in the zones, which the editor
// and the render thread share.
void VstKeyMap::Builder::collectFades(VstSamplerPatch* patch, int32_t depth)
{
    if (!patch || depth > kKeyMapMaxDepth) return;
    for (int32_t i = 0; i < patch->getChildCount(); ++i) collectFades(patch->getChild(i), depth + 1);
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

void VstKeyMap::Builder::crossfadePair(VstSample* a, VstSample* b)
{
    const int32_t kLo = keyMapClamp(std::max(a->keyLow, b->keyLow)), kHi = keyMapClamp(std::min(a->keyHigh, b->keyHigh));
    const int32_t vLo = keyMapClamp(std::max(a->velocityLow, b->velocityLow));
    const int32_t vHi = keyMapClamp(std::min(a->velocityHigh, b->velocityHigh));
    if (kLo > kHi || vLo > vHi) return;
    if (a->hasKeyCrossFade() && a->triggerCondition[0] != kKeyMapPedalOn) {
        VstSample* p = b->keyLow < a->keyLow ? b : a;
        VstSample* q = p == a ? b : a;
        const bool peak = p->keyLow < q->keyLow && q->keyHigh < p->keyHigh;
        fades.push_back({ true, peak, kLo, kHi, vLo, vHi, p, q });
    }
    if (a->hasVelocityCrossFade()) {
        VstSample* p = b->velocityLow < a->velocityLow ? b : a;
        VstSample* q = p == a ? b : a;
        const bool peak = p->velocityLow < q->velocityLow && q->velocityHigh < p->velocityHigh;
        fades.push_back({ false, peak, vLo, vHi, kLo, kHi, p, q });
    }
}

// Where a key's cells may change from the velocity below: at the velocity
// bounds of the zones over the key, at the edges of the key fades on it and
// at every line of the velocity fades over it. Between two such velocities
// each cell of the key lists the same entries, so one cell stands for a run.
void VstKeyMap::Builder::findRuns(int32_t key)
{
    bool begins[kKeys + 1] = {};
    begins[0] = true;
    for (const Rectangle& r : rectangles)
        if (key >= r.keyLow && key <= r.keyHigh) begins[r.velocityLow] = begins[r.velocityHigh + 1] = true;
    for (const Fade& f : fades) {
        if (f.byKey && key >= f.a && key <= f.b)
            begins[f.lo] = begins[f.hi + 1] = true;
        else if (!f.byKey && key >= f.lo && key <= f.hi)
            std::fill(begins + f.a, begins + f.b + 2, true);
    }
    runs.clear();
    for (int32_t v = 0; v < kKeys; ++v)
        if (begins[v]) runs.push_back(v);
}

// The first cell of each run; the other cells stay empty.
void VstKeyMap::Builder::fillKey(int32_t key)
{
    for (std::vector<Item>& cell : column) cell.clear();
    for (size_t zi = 0; zi < rectangles.size(); ++zi) {
        const Rectangle& r = rectangles[zi];
        if (key < r.keyLow || key > r.keyHigh) continue;
        for (int32_t v : runs)
            if (v >= r.velocityLow && v <= r.velocityHigh) column[v].push_back({ map.zones[zi], 1.0f, int32_t(zi) });
    }
    for (const Fade& f : fades) fadeLines(key, f);
}

bool VstKeyMap::Builder::sameLists(int32_t v, int32_t w) const
{
    return column[v].size() == column[w].size()
        && std::equal(column[v].begin(), column[v].end(), column[w].begin(), [](const Item& x, const Item& y) {
               return x.zone == y.zone && x.zoneIndex == y.zoneIndex && std::memcmp(&x.gain, &y.gain, sizeof(float)) == 0;
           });
}

void VstKeyMap::Builder::fadeLine(int32_t key, bool byKey, int32_t line, int32_t lo, int32_t hi, VstSample* p,
                                  VstSample* q, double fp, double fq)
{
    auto fade = [&](std::vector<Item>& cell) {
        for (Item& e : cell) {
            if (e.zone == p)
                e.gain = float(double(e.gain) * fp);
            else if (e.zone == q)
                e.gain = float(double(e.gain) * fq);
        }
    };
    if (byKey) {
        if (line != key) return;
        for (int32_t x = lo; x <= hi; ++x) fade(column[x]);
    } else if (key >= lo && key <= hi) {
        fade(column[line]);
    }
}

// The running values change by repeated subtraction and addition, as the
// stored maps always had them, so the gains match to the last bit.
void VstKeyMap::Builder::fadeLines(int32_t key, const Fade& f)
{
    if (f.byKey ? key < f.a || key > f.b : key < f.lo || key > f.hi) return;
    const bool byKey = f.byKey;
    const int32_t a = f.a, b = f.b, lo = f.lo, hi = f.hi;
    VstSample* p = f.p;
    VstSample* q = f.q;
    const int32_t n = b - a + 1;
    if (!f.peak) {
        const double c = 1.0 / n;
        double d = 1.0, s = 0.0;
        for (int32_t line = a; line < b; ++line) {
            d -= c;
            s += c;
            fadeLine(key, byKey, line, lo, hi, p, q, d, s);
        }
        d -= c;
        s += c;
        fadeLine(key, byKey, b, lo, hi, p, q, d < 1e-10 ? 0.0 : d, std::min(s, 1.0));
        return;
    }
    const int32_t h = (n + 1) / 2;
    const double c = 1.0 / h;
    double d = 1.0, s = 0.0;
    for (int32_t line = a; line <= a + h - 2; ++line) {
        d -= c;
        s += c;
        fadeLine(key, byKey, line, lo, hi, p, q, d, s);
    }
    d -= c;
    s += c;
    fadeLine(key, byKey, a + h - 1, lo, hi, p, q, d < 1e-5 ? 0.0 : d, s);
    if (n < 2) return;
    double e = (n & 1) ? 1.0 : 1.0 + c;
    double t = (n & 1) ? 0.0 : -c;
    for (int32_t line = a + h; line < b; ++line) {
        e -= c;
        t += c;
        fadeLine(key, byKey, line, lo, hi, p, q, t, e);
    }
    e -= c;
    t += c;
    fadeLine(key, byKey, b, lo, hi, p, q, std::min(t, 1.0), e < 1e-10 ? 0.0 : e);
}

uint32_t VstKeyMap::Builder::storeList(const std::vector<Item>& list)
{
    if (list.empty()) return 0;
    bytes.assign(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(Item));
    auto [it, added] = lists.try_emplace(bytes, uint32_t(map.entries.size()));
    if (!added) return it->second;
    for (size_t i = 0; i < list.size(); ++i) {
        KeyMapEntry e;
        e.zone = list[i].zone;
        e.gain = list[i].gain;
        e.zoneIndex = list[i].zoneIndex;
        map.entries.push_back(e);
        continues.push_back(i + 1 < list.size() ? 1 : 0);
    }
    return it->second;
}

uint16_t VstKeyMap::Builder::storeRow(const uint32_t* starts)
{
    bytes.assign(reinterpret_cast<const char*>(starts), sizeof(uint32_t) * kKeys);
    auto [it, added] = rows.try_emplace(bytes, uint16_t(map.cellStarts.size() / kKeys));
    if (added) map.cellStarts.insert(map.cellStarts.end(), starts, starts + kKeys);
    return it->second;
}

// The lists are linked once the entries no longer move.
void VstKeyMap::Builder::finish()
{
    map.entries.shrink_to_fit();
    map.cellStarts.shrink_to_fit();
    map.zones.shrink_to_fit();
    for (size_t i = 0; i < map.entries.size(); ++i)
        map.entries[i].next = continues[i] ? &map.entries[i + 1] : nullptr;
}

VstKeyMap::VstKeyMap()
{
    resetCells();
    gKeyMapsAlive.fetch_add(1, std::memory_order_relaxed);
}

VstKeyMap::~VstKeyMap() { gKeyMapsAlive.fetch_sub(1, std::memory_order_relaxed); }

int64_t VstKeyMap::liveCount() { return gKeyMapsAlive.load(std::memory_order_relaxed); }

size_t VstKeyMap::byteSize() const
{
    return entries.capacity() * sizeof(KeyMapEntry) + cellStarts.capacity() * sizeof(uint32_t) + sizeof(keyRows)
         + zones.capacity() * sizeof(VstSample*) + (played ? zones.size() + 1 : 0);
}

void VstKeyMap::resetCells()
{
    std::vector<KeyMapEntry>(1).swap(entries);
    std::vector<uint32_t>(size_t(kKeys), 0u).swap(cellStarts);
    std::fill(std::begin(keyRows), std::end(keyRows), uint16_t(0));
    zones.clear();
    played.reset();
}

void VstKeyMap::copyFrom(const VstKeyMap& other)
{
    entries = other.entries;
    entries.shrink_to_fit();
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].next = other.entries[i].next ? &entries[size_t(other.entries[i].next - other.entries.data())] : nullptr;
    cellStarts = other.cellStarts;
    cellStarts.shrink_to_fit();
    std::copy(std::begin(other.keyRows), std::end(other.keyRows), std::begin(keyRows));
    zones = other.zones;
    zones.shrink_to_fit();
    program = other.program;
    mapEmpty = other.mapEmpty;
}

void VstKeyMap::clearPlayed()
{
    played.reset(new std::atomic<uint8_t>[zones.size() + 1]);
    for (size_t i = 0; i <= zones.size(); ++i) played[i].store(0, std::memory_order_relaxed);
}

void VstKeyMap::build(VstSamplerPatch* patch)
{
    resetCells();
    mapEmpty = false;
    cellStarts.clear();
    Builder b(*this);
    b.continues.push_back(0);
    b.collectZones(patch, 0);
    b.collectFades(patch, 0);
    // A key's cells depend on the zones over it and the fades over it only:
    // a key under the zones of the key below, neither under a fade, has that
    // key's row, which storeList and storeRow would find again.
    auto faded = [&](int32_t key) {
        for (const Builder::Fade& f : b.fades)
            if (f.byKey ? key >= f.a && key <= f.b : key >= f.lo && key <= f.hi)
                return true;
        return false;
    };
    auto underTheSameZones = [&](int32_t key) {
        for (const Builder::Rectangle& r : b.rectangles)
            if ((key >= r.keyLow && key <= r.keyHigh) != (key - 1 >= r.keyLow && key - 1 <= r.keyHigh))
                return false;
        return true;
    };
    uint32_t starts[kKeys];
    for (int32_t key = 0; key < kKeys; ++key) {
        // Without zones every key has the same empty row.
        if (key > 0 && (zones.empty() || (underTheSameZones(key) && !faded(key) && !faded(key - 1)))) {
            keyRows[key] = keyRows[key - 1];
            continue;
        }
        b.findRuns(key);
        b.fillKey(key);
        // A run's cells take its first cell's list; a run like the one below
        // it takes that one's, as storeList would find it again.
        size_t run = 0;
        int32_t below = -1;
        for (int32_t v = 0; v < kKeys; ++v) {
            if (run == b.runs.size() || b.runs[run] != v) {
                starts[v] = starts[v - 1];
                continue;
            }
            ++run;
            starts[v] = below >= 0 && b.sameLists(v, below) ? starts[v - 1] : b.storeList(b.column[v]);
            below = v;
        }
        keyRows[key] = b.storeRow(starts);
    }
    b.finish();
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
    map->build(patch);
    map->clearPlayed();
    publish(map);
}

void VstSamplerChannel::copyKeyMap(const VstSamplerChannel& built)
{
    const VstKeyMap* source = built.published.load(std::memory_order_acquire);
    program = built.program;
    VstKeyMap* map = takeBuildTarget();
    map->copyFrom(*source);
    map->clearPlayed();
    publish(map);
}

void VstSamplerChannel::clearKeyMap()
{
    if (isMapEmpty()) return;
    VstKeyMap* map = takeBuildTarget();
    map->resetCells();
    map->program = program;
    map->mapEmpty = true;
    publish(map);
}

void VstSamplerChannel::beginBlock()
{
    VstKeyMap* map = published.load(std::memory_order_seq_cst);
    // Most blocks find the map they had: its generation is the one told
    // already (a map is reused only after the render side left it), and a
    // block of 16 slots reads no map it does not need.
    if (map == current.load(std::memory_order_relaxed))
        return;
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
