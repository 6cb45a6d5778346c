/*
 * Renders an envelope from shared lookup tables, tracks a voice's way through it, and keeps lists
 * of recent values in pooled nodes. Knob setters yield seconds, recompute turns those into sample
 * counts and table steps, and render reads attack, decay and release as one timeline.
 * ADSRProcessor holds the state and position on that timeline and hands out the ADSR's own buffer,
 * so a block must be used before the next one overwrites it.
 */
#include "sampler/voicedata/adsr.h"

#include "sampler/voicedata/multipointenvelope.h"

#include <algorithm>
#include <cmath>

namespace {

struct AdsrTables
{
    float rise[ADSR::kTableSize + 1];
    float fall[ADSR::kTableSize + 1];
};

AdsrTables& adsrTables()
{
    static AdsrTables tables;
    return tables;
}

// Computes x times 10 to the power ln(x) + 1: an input of 1 gives 10, and 0.2 gives about 0.049.
// The cutoff keeps zero and negative inputs away from the logarithm.
float adsrTimeCurve(float x)
{
    if (x < 0.001f) return 0.0f;
    return float(double(x) * std::pow(10.0, std::log(double(x)) + 1.0));
}

} // namespace

ADSR::ADSR(int32_t size, double rate)
    : sampleRate(rate)
    , blockSize(size)
{
    buildTables();
    recompute(true);
    sustain = 1.0f;
    velocity = 1.0f;
    setAttack(0.0f);
    setDecay(0.0f);
    setRelease(0.2f);
}

void ADSR::buildTables()
{
    static const bool built = [] {
        AdsrTables& t = adsrTables();
        for (int32_t k = 0; k < kTableSize; ++k) {
            // The curve reaches 10 at an input of 1, so the factor 0.1 makes rise start at 0 for k
            // = 0 and climb towards 1.
            t.rise[k] = 1.0f - 0.1f * adsrTimeCurve(float(kTableSize - k) / float(kTableSize));
            t.fall[k] = 1.0f - t.rise[k];
        }
        // The extra entry lets tableIndex return kTableSize itself without reading past the array.
        t.rise[kTableSize] = t.rise[kTableSize - 1];
        t.fall[kTableSize] = 1.0f - t.rise[kTableSize];
        return true;
    }();
    (void)built;
}

float ADSR::riseAt(int32_t index)
{
    return adsrTables().rise[std::clamp(index, 0, kTableSize)];
}

float ADSR::timeCurve(float knob) const
{
    return adsrTimeCurve(knob);
}

void ADSR::setAttack(float knob)
{
    if (knob == attackKnob) return;
    attackKnob = knob;
    attackTime = timeCurve(knob);
    recompute(false);
}

void ADSR::setDecay(float knob)
{
    if (knob == decayKnob) return;
    decayKnob = knob;
    // Knobs below 0.2 act as 0.2, so decay lasts at least about 49 ms before scaling.
    decayTime = std::max(timeCurve(std::max(knob, 0.2f)), 0.001f);
    recompute(false);
}

void ADSR::setSustain(float level)
{
    if (level == sustain) return;
    sustain = level;
    recompute(false);
}

void ADSR::setRelease(float knob)
{
    if (knob == releaseKnob) return;
    releaseKnob = knob;
    releaseTime = timeCurve(std::max(knob, 0.2f));
    recompute(false);
}

void ADSR::setAttackScale(double s)
{
    attackScale = s;
    recompute(false);
}

void ADSR::setDecayScale(double s)
{
    decayScale = s;
    recompute(false);
}

void ADSR::setReleaseScale(double s)
{
    releaseScale = s;
    recompute(false);
}

void ADSR::setSampleRate(double rate)
{
    sampleRate = rate;
    recompute(true);
}

void ADSR::setBlockSize(int32_t size)
{
    if (size < 0) size = 0;
    // The buffer only grows; a smaller block reuses it. Until one exists, render returns 0 and
    // process returns false.
    if (!buffer || size > capacity) {
        buffer.reset(new float[size_t(std::max(size, 1))]());
        capacity = std::max(size, 1);
    }
    blockSize = size;
    recompute(true);
}

void ADSR::recompute(bool reset)
{
    // No real count is negative, so -1 forces each step to be worked out again.
    if (reset) attackCount = decayCount = releaseCount = -1;
    auto phase = [this](double time, double scale, int32_t& count, double& step) {
        double samples = double(time) * scale * sampleRate;
        // Limits the count before the cast, since converting a double beyond the int32_t range is
        // undefined. At 48000 Hz and scale 1, 0.049158 s becomes 2359 samples.
        int32_t n = samples > 0.0 && samples < 2.0e9 ? int32_t(samples) : (samples >= 2.0e9 ? 2000000000 : 0);
        if (n != count) {
            count = n;
            step = n ? double(kTableSize) / n : 0.0;
        }
    };
    phase(attackTime, attackScale, attackCount, attackStep);
    phase(decayTime, decayScale, decayCount, decayStep);
    phase(releaseTime, releaseScale, releaseCount, releaseStep);
    attackDecay = attackCount + decayCount;
    attackDecayRelease = attackDecay + releaseCount;
}

int32_t ADSR::tableIndex(double x)
{
    return x >= double(kTableSize) ? kTableSize : (x <= 0.0 ? 0 : int32_t(x));
}

double ADSR::attackValue(int32_t t) const
{
    return velocity * adsrTables().rise[tableIndex(t * attackStep)];
}

double ADSR::decayValue(int32_t i) const
{
    if (i >= decayCount) return velocity * sustain;
    // Falls from full level to sustain: with sustain 0.5 and a rise entry of 0.8, the result is
    // 0.5 + 0.2 * 0.5 = 0.6, times velocity.
    return velocity * (sustain + (1.0 - adsrTables().rise[tableIndex(i * decayStep)]) * (1.0 - sustain));
}

double ADSR::releaseValue(int32_t i, double releaseLevel) const
{
    if (i >= releaseCount) return 0.0;
    return velocity * (1.0 - adsrTables().rise[tableIndex(i * releaseStep)]) * releaseLevel;
}

double ADSR::render(int32_t position, int32_t frames, double releaseLevel)
{
    double last = 0.0;
    if (!buffer) return last;
    frames = std::min(frames, capacity);
    for (int32_t j = 0; j < frames; ++j) {
        int32_t t = position + j;
        if (t < attackDecay)
            last = t < attackCount ? attackValue(t) : decayValue(t - attackCount);
        else
            last = releaseValue(t - attackDecay, releaseLevel);
        buffer[size_t(j)] = float(last);
    }
    // Keeps the last level reached in the release stretch, from which a fast release can take
    // over.
    if (frames > 0 && position + frames > attackDecay) releaseStart = last;
    return last;
}

void ADSRProcessor::start()
{
    fastRelease = false;
    position = 0;
    state = kAttackDecay;
    if (adsr) level = adsr->getSustain();
}

void ADSRProcessor::release(bool fast)
{
    fastRelease = fast;
    // A voice already releasing goes back to the start of the release stretch below, so its fade
    // needs the level it had reached, not the one it began with.
    if (fast && state == kRelease && adsr) level = adsr->getReleaseStartLevel();
    state = kRelease;
    position = adsr ? adsr->getAttackDecaySamples() : 0;
}

bool ADSRProcessor::process(float** bufferOut, double* levelOut, int32_t frames, bool wantBuffer)
{
    if (!adsr || !adsr->getBuffer()) return false;
    float* buf = adsr->getBuffer();
    frames = std::clamp(frames, 0, adsr->getBlockSize());
    if (bufferOut) *bufferOut = buf;
    if (state == kOff || state == kSustain) {
        double out = state == kSustain ? double(adsr->getSustain()) * adsr->getVelocity() : level;
        // A silent sustain has nothing left to play, so the voice ends without waiting for a
        // release.
        if (state == kSustain && out == 0.0) state = kOff;
        if (levelOut) *levelOut = out;
        if (wantBuffer) std::fill(buf, buf + frames, out < 1e-9 ? 0.0f : float(out));
        return state != kOff;
    }
    float savedRelease = adsr->getRelease();
    // The release knob belongs to the ADSR, so the fast value is swapped in for this render only
    // and then put back. Each swap recalculates the sample counts.
    if (fastRelease) adsr->setRelease(float(fastReleaseTime));
    double out = adsr->render(position, frames, level);
    if (fastRelease) adsr->setRelease(savedRelease);
    if (levelOut) *levelOut = out;
    position += frames;
    if (state == kAttackDecay && position >= adsr->getAttackDecaySamples()) state = kSustain;
    if (state == kRelease && position >= adsr->getTotalSamples()) state = kOff;
    return true;
}

VsRecentNodePool::VsRecentNodePool()
    : nodes(new VsRecentNode[kNodes])
{
    // Pushing in descending order leaves the first node on top, so pops run upwards through the
    // array.
    for (int32_t i = kFree - 1; i >= 0; --i) push(&nodes[size_t(i)]);
}

VsRecentNode* VsRecentNodePool::pop()
{
    VsRecentNode* n = freeList;
    if (n) {
        // The link must be read before the node is reset, or the rest of the free list would be
        // lost.
        freeList = n->next;
        *n = VsRecentNode();
    }
    return n;
}

void VsRecentNodePool::push(VsRecentNode* node)
{
    if (!node) return;
    *node = VsRecentNode();
    node->next = freeList;
    freeList = node;
}

VsRecentList::VsRecentList(VsRecentNodePool* p, double value)
    : defaultValue(value)
    , pool(p)
{
}

void VsRecentList::append(VsRecentNode* node)
{
    node->next = nullptr;
    node->previous = nullptr;
    if (!head) {
        head = node;
        return;
    }
    VsRecentNode* last = head;
    while (last->next) last = last->next;
    last->next = node;
    node->previous = last;
}

bool VsRecentList::addNode()
{
    VsRecentNode* n = pool ? pool->pop() : nullptr;
    if (!n) return false;
    n->value = defaultValue;
    append(n);
    return true;
}

// Recycles the oldest node for the new value and returns the id it displaced. With ids 4, 7, 9,
// setting 12 returns 4 and leaves 7, 9, 12. An empty list takes one node from the pool and returns
// -1, as it does when the pool has none.
int32_t VsRecentList::setValue(int32_t id, double value)
{
    if (!head) {
        VsRecentNode* n = pool ? pool->pop() : nullptr;
        if (!n) return -1;
        n->id = id;
        n->value = value;
        append(n);
        return -1;
    }
    VsRecentNode* n = head;
    int32_t old = n->id;
    n->id = id;
    n->value = value;
    // A lone node is both head and tail, so it stays where it is.
    if (n->next) {
        head = n->next;
        head->previous = nullptr;
        append(n);
    }
    return old;
}

void VsRecentList::releaseAll()
{
    while (head) {
        VsRecentNode* n = head;
        // Advance first, because push clears the node's link and reuses it for the free list.
        head = n->next;
        if (pool) pool->push(n);
    }
}

const float* vsCurveTable(double curve)
{
    return MultiPointEnvelope::getCurveTable(curve);
}

double noteFrequency(double octaves)
{
    // The base is MIDI note 0 in hertz; 5.75 octaves above it, note 69, gives 440.
    return 8.1757982601 * std::pow(2.0, octaves);
}
