/*
 * Holds the zones of a program as a tree in which each node has its own values, flags for what was
 * set, several owned lists and an optional voice. Setters store a value and raise its flag;
 * getters climb toward the root, where many values come from the nearest flagged node, while
 * ranges intersect, tunes add and volumes multiply. mergeRanges folds an ancestor into a node by
 * such rules, and flatten uses it to bring the leaves directly under one node. splitByDimensions
 * and regroup work the other way, adding levels that carry what zones share. They read inherited
 * values through the parent pointer, so a zone must keep it until it is placed anew.
 */
#include "sampler/import/model/usfprog.h"

#include "sampler/import/model/usfenv.h"
#include "sampler/import/model/usfvoice.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Reported by getFilter as the cutoff when no node on the way up has a filter.
constexpr float kUsfProgNoFilterCutoff = 20000.0f;
// Below this an amplitude amount or filter envelope depth counts as none.
constexpr float kUsfProgNoEnvelope = 0.0001f;

// Preorder step inside the subtree of root; null after its last node.
const UsfNode* usfProgNextInSubtree(const UsfNode* root, const UsfNode* current)
{
    // Goes down first, then to the next sibling, else up until an ancestor has one. The climb
    // stops at root before looking at root's own siblings, so a childless root ends the walk at
    // once.
    if (current->getFirstChild() != nullptr)
        return current->getFirstChild();
    while (current != root) {
        if (current->getNext() != nullptr)
            return current->getNext();
        current = current->getParent();
    }
    return nullptr;
}

// Tests root itself as well as what lies below and stops at the first match. The cast is
// unchecked: each node in the subtree must be a UsfProg.
template <class Test>
bool usfProgAnyInSubtree(const UsfProg* root, Test test)
{
    for (const UsfNode* n = root; n != nullptr; n = usfProgNextInSubtree(root, n)) {
        if (test(*static_cast<const UsfProg*>(n)))
            return true;
    }
    return false;
}

// The elements of one list kept by the zone and by each of its ancestors,
// the zone's own first: how many there are, and the one at an index.
template <class T>
int32_t usfProgChainCount(const UsfProg* zone, UsfBlocList<T> UsfProg::*list)
{
    int32_t n = 0;
    for (const UsfProg* p = zone; p != nullptr; p = p->getParentProg())
        n += (p->*list).count();
    return n;
}

// The index counts down across the lists. With 2 elements on the zone and 3 on its parent, index 3
// passes the zone's two and the parent's first, and yields the parent's second. An index past the
// end gives null.
template <class T>
T* usfProgChainAt(const UsfProg* zone, UsfBlocList<T> UsfProg::*list, int32_t i)
{
    if (i < 0)
        return nullptr;
    for (const UsfProg* p = zone; p != nullptr; p = p->getParentProg()) {
        for (T* e = (p->*list).first(); e != nullptr; e = UsfBlocList<T>::after(e)) {
            if (i-- == 0)
                return e;
        }
    }
    return nullptr;
}

void usfProgNoteName(char* buffer, size_t size, int32_t key)
{
    static const char* const names[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Keys from a damaged file may be anything: the pitch class stays in range.
    int32_t pitchClass = key % 12;
    // Division truncates toward zero, so a negative key needs both parts corrected: -1 gives class
    // -1 and octave 0, which become 11 and -1 and print as "B-3". Key 60 is class 0 in octave 5
    // and prints as "C3".
    int32_t octave = key / 12;
    if (pitchClass < 0) {
        pitchClass += 12;
        octave -= 1;
    }
    std::snprintf(buffer, size, "%s%d", names[pitchClass], octave - 2);
}

} // namespace

UsfProg::UsfProg()
{
    // Set in the constructor because setName applies the rule only at the moment a name is given;
    // names set earlier would stay as they were.
    setFileSafeNames();
}

UsfProg::~UsfProg()
{
    // This body runs before the base destructor, so the node's own lists and voice go first and
    // its descendants afterwards. A descendant's destructor therefore must not follow pointers
    // into this node's lists, such as its exclusive group.
    envelopes.clear();
    lfos.clear();
    mods.clear();
    groups.clear();
    dims.clear();
    delete voice;
    voice = nullptr;
}

void UsfProg::setKeyRange(int32_t low, int32_t high)
{
    // Ranges and fade widths are kept in 8 bits, so callers pass 0 to 255; 256 would be stored as
    // 0.
    v.keyLow = uint8_t(low);
    v.keyHigh = uint8_t(high);
    v.flags |= kFlagKeyRange;
}

void UsfProg::setVelocityRange(int32_t low, int32_t high)
{
    v.velLow = uint8_t(low);
    v.velHigh = uint8_t(high);
    v.flags |= kFlagVelRange;
}

void UsfProg::setKeyFade(int32_t lowWidth, int32_t highWidth)
{
    v.keyFadeLow = uint8_t(lowWidth);
    v.keyFadeHigh = uint8_t(highWidth);
    v.flags |= kFlagKeyFade;
}

void UsfProg::setVelocityFade(int32_t lowWidth, int32_t highWidth)
{
    v.velFadeLow = uint8_t(lowWidth);
    v.velFadeHigh = uint8_t(highWidth);
    v.flags |= kFlagVelFade;
}

void UsfProg::setControllerFade(const int32_t points[4], int32_t controller)
{
    for (int i = 0; i < 4; ++i)
        v.ctlFade[i] = uint8_t(points[i]);
    v.ctlFadeSource = controller;
    v.flags |= kFlagCtlFade;
}

void UsfProg::setPolyphony(int32_t voices)
{
    v.polyphony = voices;
    v.flags |= kFlagPolyphony;
}

void UsfProg::setTune(int32_t cents)
{
    v.tune = cents;
    v.flags |= kFlagTune;
}

void UsfProg::setTranspose(int32_t semitones)
{
    v.transpose = semitones;
    v.flags |= kFlagTranspose;
}

void UsfProg::setKeyTracking(float factor)
{
    v.keyTracking = factor;
    v.flags |= kFlagKeyTracking;
}

void UsfProg::setBendRange(int32_t up, int32_t down)
{
    v.bendUp = up;
    // A down value of 0 means "the same as up": 2 and 0 are stored as 2 and 2. Downward bend is
    // therefore 0 only when up is 0 too.
    v.bendDown = down != 0 ? down : up;
    v.flags |= kFlagBend;
}

void UsfProg::setGlide(int32_t milliseconds)
{
    v.glide = milliseconds;
    v.flags |= kFlagGlide;
}

void UsfProg::setVolume(float gain)
{
    v.volume = gain;
    v.flags |= kFlagVolume;
}

void UsfProg::setPan(float position)
{
    v.pan = position;
    v.flags |= kFlagPan;
}

void UsfProg::setVelocitySensitivity(float amount)
{
    v.velocitySensitivity = amount;
    v.flags |= kFlagVelSens;
}

void UsfProg::setVelocityVolumes(float soft, float loud)
{
    v.volume = loud;
    // A loud gain of 0 or less has no proportion to give.
    v.velocitySensitivity = soft < loud && loud > 0 ? (loud - soft) / loud : 0.0f;
    v.flags |= kFlagVolume | kFlagVelSens;
}

void UsfProg::setAmpEnvelopeAmount(float amount)
{
    v.ampEnvAmount = amount;
    v.flags |= kFlagAmpAmount;
}

void UsfProg::setLevelKeyScaling(int32_t centreKey, float amount)
{
    v.levelKeyCenter = centreKey;
    v.levelKeyScale = amount;
    v.flags |= kFlagLevelKeyScale;
}

void UsfProg::setFilter(int32_t type, int32_t slope, float cutoff, float resonance, bool on)
{
    v.filter.type = type;
    v.filter.slope = slope;
    v.filter.cutoff = cutoff;
    v.filter.resonance = resonance;
    v.filter.on = on ? 1 : 0;
    v.flags |= kFlagFilter;
}

void UsfProg::setFilterVelocity(float amount)
{
    v.filter.velocity = amount;
    v.flags |= kFlagFilterVel;
}

void UsfProg::setFilterEnvelopeAmount(float amount)
{
    v.filter.envAmount = amount;
    v.flags |= kFlagFilterEnvAmount;
}

void UsfProg::setFilterKeyTracking(int32_t centreKey, float amount)
{
    v.filter.keyCenter = centreKey;
    v.filter.keyTracking = amount;
    v.flags |= kFlagFilterKeyTrack;
}

// Only the pointer is kept, so the group must be owned by some node's list. Null is a real
// setting: with the flag raised it ends the search in findFlagged, which lets a zone stay out of
// its ancestor's group.
void UsfProg::setExclusiveGroup(UsfGroup* group)
{
    v.exclusiveGroup = group;
    v.flags |= kFlagExclusiveGroup;
}

// The nearest node that set the value wins, starting with this one. Getters with several results
// take them all from the node found here, so one node's low fade width is never paired with
// another's high width.
const UsfProg* UsfProg::findFlagged(uint32_t flag) const
{
    for (const UsfProg* p = this; p != nullptr; p = p->getParentProg()) {
        if ((p->v.flags & flag) != 0)
            return p;
    }
    return nullptr;
}

// Intersects the ranges of the whole chain without looking at flags, so a child can narrow its
// parent's range but not widen it. A zone at 30 to 90 under a parent at 48 to 127 yields 48 to 90.
// Ranges that do not meet come back with low above high, which callers have to expect.
void UsfProg::getKeyRange(int32_t& low, int32_t& high) const
{
    low = 0;
    high = 127;
    for (const UsfProg* p = this; p != nullptr; p = p->getParentProg()) {
        low = std::max<int32_t>(low, p->v.keyLow);
        high = std::min<int32_t>(high, p->v.keyHigh);
    }
}

void UsfProg::getVelocityRange(int32_t& low, int32_t& high) const
{
    low = 0;
    high = 127;
    for (const UsfProg* p = this; p != nullptr; p = p->getParentProg()) {
        low = std::max<int32_t>(low, p->v.velLow);
        high = std::min<int32_t>(high, p->v.velHigh);
    }
}

bool UsfProg::getKeyFade(int32_t& lowWidth, int32_t& highWidth) const
{
    const UsfProg* p = findFlagged(kFlagKeyFade);
    lowWidth = p != nullptr ? p->v.keyFadeLow : 0;
    highWidth = p != nullptr ? p->v.keyFadeHigh : 0;
    return p != nullptr;
}

bool UsfProg::getVelocityFade(int32_t& lowWidth, int32_t& highWidth) const
{
    const UsfProg* p = findFlagged(kFlagVelFade);
    lowWidth = p != nullptr ? p->v.velFadeLow : 0;
    highWidth = p != nullptr ? p->v.velFadeHigh : 0;
    return p != nullptr;
}

bool UsfProg::getControllerFade(int32_t points[4], int32_t& controller) const
{
    const UsfProg* p = findFlagged(kFlagCtlFade);
    for (int i = 0; i < 4; ++i)
        points[i] = p != nullptr ? p->v.ctlFade[i] : 0;
    // Controller -1 together with four zero points stands for no fade on the chain; the return
    // value says the same.
    controller = p != nullptr ? p->v.ctlFadeSource : -1;
    return p != nullptr;
}

bool UsfProg::hasControllerFade() const
{
    return usfProgAnyInSubtree(this, [](const UsfProg& n) { return (n.v.flags & kFlagCtlFade) != 0; });
}

int32_t UsfProg::getPolyphony() const
{
    const UsfProg* p = findFlagged(kFlagPolyphony);
    return p != nullptr ? p->v.polyphony : 0;
}

int32_t UsfProg::getTune() const
{
    // Each node adds its share whether flagged or not: 30 on the zone and -10 on its parent make
    // 20. Transpose does not add up; there the nearest flagged node decides alone.
    int32_t sum = 0;
    for (const UsfProg* p = this; p != nullptr; p = p->getParentProg())
        sum += p->v.tune;
    return sum;
}

int32_t UsfProg::getTranspose() const
{
    const UsfProg* p = findFlagged(kFlagTranspose);
    return p != nullptr ? p->v.transpose : 0;
}

float UsfProg::getKeyTracking() const
{
    const UsfProg* p = findFlagged(kFlagKeyTracking);
    if (p != nullptr)
        return p->v.keyTracking;
    // With no flagged node the topmost node's stored value applies, so a value placed there
    // without raising the flag still reaches the zones.
    const UsfProg* top = this;
    while (top->getParentProg() != nullptr)
        top = top->getParentProg();
    return top->v.keyTracking;
}

bool UsfProg::getBendRange(int32_t& up, int32_t& down) const
{
    const UsfProg* p = findFlagged(kFlagBend);
    up = p != nullptr ? p->v.bendUp : 0;
    down = p != nullptr ? p->v.bendDown : 0;
    return p != nullptr;
}

int32_t UsfProg::getGlide() const
{
    const UsfProg* p = findFlagged(kFlagGlide);
    return p != nullptr ? p->v.glide : 0;
}

float UsfProg::getVolume() const
{
    float product = 1.0f;
    for (const UsfProg* p = this; p != nullptr; p = p->getParentProg())
        product *= p->v.volume;
    // A negative product, or one that is not a number, fails the comparison and reads as silence.
    return product > 0 ? product : 0.0f;
}

float UsfProg::getVelocitySensitivity() const
{
    const UsfProg* p = findFlagged(kFlagVelSens);
    return p != nullptr ? p->v.velocitySensitivity : 0.0f;
}

void UsfProg::getVelocityVolumes(float& soft, float& loud) const
{
    // The loud gain includes the ancestors' volumes, and soft is derived from it, so a parent's
    // volume scales both alike. The clamp keeps soft between 0 and loud even for a sensitivity
    // outside 0 to 1.
    loud = getVolume();
    soft = (1.0f - getVelocitySensitivity()) * loud;
    soft = soft > 0 ? std::min(soft, loud) : 0.0f;
}

float UsfProg::getAmpEnvelopeAmount() const
{
    const UsfProg* p = findFlagged(kFlagAmpAmount);
    // The fallback is 1, unlike the filter's envelope amount, which falls back to 0: an amplitude
    // envelope applies in full unless a node says otherwise.
    return p != nullptr ? p->v.ampEnvAmount : 1.0f;
}

bool UsfProg::getLevelKeyScaling(int32_t& centreKey, float& amount) const
{
    const UsfProg* p = findFlagged(kFlagLevelKeyScale);
    centreKey = p != nullptr ? p->v.levelKeyCenter : 60;
    amount = p != nullptr ? p->v.levelKeyScale : 0.0f;
    return p != nullptr;
}

bool UsfProg::getFilter(int32_t& type, int32_t& slope, float& cutoff, float& resonance) const
{
    const UsfProg* p = findFlagged(kFlagFilter);
    if (p == nullptr) {
        type = 0;
        slope = 0;
        cutoff = kUsfProgNoFilterCutoff;
        resonance = 0;
        return false;
    }
    // The settings are handed out even when the filter is switched off, so a caller has to look at
    // the result. A filter that is off on the nearest flagged node also hides an ancestor's that
    // is on.
    type = p->v.filter.type;
    slope = p->v.filter.slope;
    cutoff = p->v.filter.cutoff;
    resonance = p->v.filter.resonance;
    return p->v.filter.on != 0;
}

float UsfProg::getFilterVelocity() const
{
    const UsfProg* p = findFlagged(kFlagFilterVel);
    return p != nullptr ? p->v.filter.velocity : 0.0f;
}

float UsfProg::getFilterEnvelopeAmount() const
{
    const UsfProg* p = findFlagged(kFlagFilterEnvAmount);
    return p != nullptr ? p->v.filter.envAmount : 0.0f;
}

bool UsfProg::getFilterKeyTracking(int32_t& centreKey, float& amount) const
{
    const UsfProg* p = findFlagged(kFlagFilterKeyTrack);
    centreKey = p != nullptr ? p->v.filter.keyCenter : 60;
    amount = p != nullptr ? p->v.filter.keyTracking : 0.0f;
    return p != nullptr;
}

UsfGroup* UsfProg::getExclusiveGroup() const
{
    const UsfProg* p = findFlagged(kFlagExclusiveGroup);
    return p != nullptr ? p->v.exclusiveGroup : nullptr;
}

int32_t UsfProg::getReleaseTrigger() const
{
    // A negative value leaves the decision to the parent, while 0 is an answer and ends the climb.
    for (const UsfProg* p = this; p != nullptr; p = p->getParentProg()) {
        if (p->v.releaseTrigger >= 0)
            return p->v.releaseTrigger;
    }
    return 0;
}

bool UsfProg::hasReleaseTrigger() const
{
    return usfProgAnyInSubtree(this, [](const UsfProg& n) { return n.v.releaseTrigger != 0; });
}

int32_t UsfProg::getCycleClass() const
{
    for (const UsfProg* p = this; p != nullptr; p = p->getParentProg()) {
        if (p->v.cycleClass >= 0)
            return p->v.cycleClass;
    }
    return -1;
}

bool UsfProg::isSet(int32_t code) const
{
    // Looks at this node alone, without inheritance. Apart from the four list and voice codes,
    // code is a bit position and not a mask: 5 tests the bit of value 32. The bounds check keeps
    // the shift within the 32 bits.
    switch (code) {
    case kHasDims: return !dims.isEmpty();
    case kHasLfos: return !lfos.isEmpty();
    case kHasMods: return !mods.isEmpty();
    case kHasVoice: return voice != nullptr;
    default: return code >= 0 && code < 32 && (v.flags & (uint32_t(1) << code)) != 0;
    }
}

UsfVoice* UsfProg::makeVoice()
{
    if (voice == nullptr)
        voice = new UsfVoice;
    return voice;
}

UsfEnv* UsfProg::addEnvelope(int32_t scheme, int32_t kind)
{
    auto* envelope = new UsfEnv(scheme, kind);
    envelopes.append(envelope);
    // The flag only records that such an envelope was added; findEnvelope searches the lists and
    // does not consult it. Other kinds are stored without a flag.
    if (kind == 0)
        v.flags |= kFlagAmpEnv;
    else if (kind == 1)
        v.flags |= kFlagFilterEnv;
    else if (kind == 2)
        v.flags |= kFlagPitchEnv;
    return envelope;
}

UsfEnv* UsfProg::findEnvelope(int32_t kind) const
{
    // The nearest node comes first, and within a node the envelope added first. This lets
    // mergeRanges append an ancestor's envelopes behind the node's own without changing which one
    // is found.
    for (const UsfProg* p = this; p != nullptr; p = p->getParentProg()) {
        for (UsfEnv* e = p->envelopes.first(); e != nullptr; e = UsfBlocList<UsfEnv>::after(e)) {
            if (e->getKind() == kind)
                return e;
        }
    }
    return nullptr;
}

UsfLfo* UsfProg::addLfo()
{
    auto* lfo = new UsfLfo;
    lfos.append(lfo);
    return lfo;
}

UsfLfo* UsfProg::getLfo(int32_t i) const
{
    // Indexes this node's own list only, whereas getMod and getDim go on into the ancestors'
    // lists.
    return lfos.at(i);
}

int32_t UsfProg::getLfoCount() const
{
    return lfos.count();
}

UsfMod* UsfProg::addMod(int32_t source, int32_t destination)
{
    auto* mod = new UsfMod(source, destination);
    mods.append(mod);
    return mod;
}

int32_t UsfProg::getModCount() const
{
    return usfProgChainCount(this, &UsfProg::mods);
}

UsfMod* UsfProg::getMod(int32_t i) const
{
    return usfProgChainAt(this, &UsfProg::mods, i);
}

UsfGroup* UsfProg::addGroup()
{
    auto* group = new UsfGroup;
    groups.append(group);
    return group;
}

int32_t UsfProg::getGroupCount() const
{
    return groups.count();
}

UsfGroup* UsfProg::getGroup(int32_t i) const
{
    return groups.at(i);
}

UsfDim* UsfProg::addDim()
{
    auto* dim = new UsfDim;
    dims.append(dim);
    return dim;
}

UsfDim* UsfProg::addDimension(int32_t type, int32_t low, int32_t high)
{
    auto* dim = new UsfDim(type, low, high);
    dims.append(dim);
    return dim;
}

UsfDim* UsfProg::addKeySwitch(int32_t lowKey, int32_t highKey)
{
    return addDimension(kUsfCtlKeySwitch, lowKey, highKey);
}

UsfDim* UsfProg::addNoteTrigger(int32_t value)
{
    // Low and high are the same value; describeDimension turns 0 into "NoteOn" and anything else
    // into "NoteOff".
    return addDimension(kUsfCtlNoteTrigger, value, value);
}

void UsfProg::appendDim(UsfDim* dim)
{
    dims.append(dim);
}

int32_t UsfProg::getDimCount() const
{
    return usfProgChainCount(this, &UsfProg::dims);
}

UsfDim* UsfProg::getDim(int32_t i) const
{
    return usfProgChainAt(this, &UsfProg::dims, i);
}

bool UsfProg::hasDims() const
{
    return usfProgAnyInSubtree(this, [](const UsfProg& n) { return !n.dims.isEmpty(); });
}

UsfProg* UsfProg::newChild(const char* text)
{
    auto* child = new UsfProg;
    child->setName(text);
    appendChild(child);
    return child;
}

// Replaces the values, the name, four of the lists and the voice. Tree links, children and the
// groups list stay as they are, so a new copy still has to be placed by the caller. The exclusive
// group is copied as a pointer, which leaves both nodes referring to the same UsfGroup.
void UsfProg::copyFrom(const UsfProg& other)
{
    if (&other == this)
        return;
    v = other.v;
    setName(other.getName());
    dims.clear();
    envelopes.clear();
    lfos.clear();
    mods.clear();
    for (const UsfDim* d = other.dims.first(); d != nullptr; d = UsfBlocList<UsfDim>::after(d))
        addDimension(d->type, d->low, d->high);
    for (const UsfEnv* e = other.envelopes.first(); e != nullptr; e = UsfBlocList<UsfEnv>::after(e)) {
        // Appended directly, without addEnvelope, because the flags have already come over with
        // the values.
        auto* copy = new UsfEnv(e->getScheme(), e->getKind());
        copy->copyFrom(*e);
        envelopes.append(copy);
    }
    for (const UsfLfo* l = other.lfos.first(); l != nullptr; l = UsfBlocList<UsfLfo>::after(l))
        addLfo()->copyFrom(*l);
    for (const UsfMod* m = other.mods.first(); m != nullptr; m = UsfBlocList<UsfMod>::after(m))
        addMod(m->getSource(), m->getDestination())->copyFrom(*m);
    if (other.voice != nullptr) {
        // An existing voice is emptied and reused, so a pointer obtained from makeVoice stays
        // valid as long as the other node has a voice too.
        if (voice != nullptr)
            voice->clear();
        makeVoice()->copyFrom(*other.voice);
    } else {
        delete voice;
        voice = nullptr;
    }
}

void UsfProg::mergeFrom(const UsfProg& ancestor)
{
    // Passes the ancestor's effective ranges, which include those of the nodes above it. The climb
    // is paid on each call, which is why flatten works the ranges out itself and calls mergeRanges
    // directly.
    int32_t ranges[4];
    ancestor.getKeyRange(ranges[0], ranges[1]);
    ancestor.getVelocityRange(ranges[2], ranges[3]);
    mergeRanges(ancestor, ranges);
}

void UsfProg::mergeRanges(const UsfProg& ancestor, const int32_t ranges[4])
{
    const Values& a = ancestor.v;
    // The ranges come from the caller because ancestor's own fields hold just its share. A node at
    // 0 to 100 merged with 36 to 127 ends at 36 to 100, and the flag is raised since that is
    // narrower than the full span.
    int32_t low = std::max<int32_t>(v.keyLow, ranges[0]);
    int32_t high = std::min<int32_t>(v.keyHigh, ranges[1]);
    v.keyLow = uint8_t(low);
    v.keyHigh = uint8_t(high);
    if (low > 0 || high < 127)
        v.flags |= kFlagKeyRange;
    low = std::max<int32_t>(v.velLow, ranges[2]);
    high = std::min<int32_t>(v.velHigh, ranges[3]);
    v.velLow = uint8_t(low);
    v.velHigh = uint8_t(high);
    if (low > 0 || high < 127)
        v.flags |= kFlagVelRange;

    // A value the node gives itself stays: the nearest node wins, as it did
    // while the ancestor was above it, and merging runs nearest first.
    auto take = [&](uint32_t flag) { return (a.flags & flag) != 0 && (v.flags & flag) == 0; };
    if (take(kFlagBend)) {
        v.bendUp = a.bendUp;
        v.bendDown = a.bendDown;
    }
    // Tunes add up over the chain whether given or added: only the ancestor's
    // own share moves down, so the sum stays what it was.
    v.tune += a.tune;
    if (take(kFlagPan))
        v.pan = a.pan;
    if (take(kFlagKeyTracking))
        v.keyTracking = a.keyTracking;
    if (take(kFlagTranspose))
        v.transpose = a.transpose;
    if (take(kFlagVelSens))
        v.velocitySensitivity = a.velocitySensitivity;
    if (take(kFlagAmpAmount))
        v.ampEnvAmount = a.ampEnvAmount;
    // Multiplied without a flag test, as getVolume does over the chain: 0.5 under 0.5 becomes
    // 0.25, so the result stays the same once the ancestor is gone.
    v.volume *= a.volume;
    if (take(kFlagFilter)) {
        v.filter.on = a.filter.on;
        v.filter.type = a.filter.type;
        v.filter.slope = a.filter.slope;
        v.filter.cutoff = a.filter.cutoff;
        v.filter.resonance = a.filter.resonance;
        if ((v.flags & kFlagFilterKeyTrack) == 0) {
            v.filter.keyCenter = a.filter.keyCenter;
            v.filter.keyTracking = a.filter.keyTracking;
        }
    }
    if (take(kFlagFilterVel))
        v.filter.velocity = a.filter.velocity;
    if (take(kFlagFilterEnvAmount))
        v.filter.envAmount = a.filter.envAmount;
    if (take(kFlagPolyphony))
        v.polyphony = a.polyphony;

    if (a.exclusiveGroup != nullptr && (v.flags & kFlagExclusiveGroup) == 0)
        v.exclusiveGroup = a.exclusiveGroup;
    if (a.releaseTrigger > 0 && v.releaseTrigger <= 0)
        v.releaseTrigger = a.releaseTrigger;
    if (a.cycleClass > 0 && v.cycleClass <= 0)
        v.cycleClass = a.cycleClass;

    // The ancestor's entries go behind the node's own, which is the order getDim, getMod and
    // findEnvelope met them in while climbing. They are copies; the ancestor keeps its lists.
    for (const UsfDim* d = ancestor.dims.first(); d != nullptr; d = UsfBlocList<UsfDim>::after(d))
        addDimension(d->type, d->low, d->high);
    for (const UsfEnv* e = ancestor.envelopes.first(); e != nullptr; e = UsfBlocList<UsfEnv>::after(e)) {
        auto* copy = new UsfEnv(e->getScheme(), e->getKind());
        copy->copyFrom(*e);
        envelopes.append(copy);
    }
    for (const UsfLfo* l = ancestor.lfos.first(); l != nullptr; l = UsfBlocList<UsfLfo>::after(l))
        addLfo()->copyFrom(*l);
    for (const UsfMod* m = ancestor.mods.first(); m != nullptr; m = UsfBlocList<UsfMod>::after(m))
        addMod(m->getSource(), m->getDestination())->copyFrom(*m);

    // Must come after the tests made by take, which would otherwise see the ancestor's flags as
    // the node's own and copy nothing. The flags gained here make a farther ancestor, merged
    // later, lose to this one.
    v.flags |= a.flags;
}

void UsfProg::describeDimension(char* buffer, int32_t size, int32_t type, int32_t low, int32_t high)
{
    if (buffer == nullptr || size <= 0)
        return;
    size_t room = size_t(size);
    switch (type) {
    case kUsfCtlModWheel:
        std::snprintf(buffer, room, "Modwheel[%d:%d]", low, high);
        break;
    case kUsfCtlBreath:
        std::snprintf(buffer, room, "Breath[%d:%d]", low, high);
        break;
    case kUsfCtlFoot:
        std::snprintf(buffer, room, "Foot[%d:%d]", low, high);
        break;
    case kUsfCtlDamper:
        // This type and the note trigger are two-state, so low alone is looked at and high is
        // ignored.
        std::snprintf(buffer, room, "%s", low != 0 ? "Damper PedOn" : "Damper PedOff");
        break;
    case kUsfCtlNoteTrigger:
        std::snprintf(buffer, room, "%s", low != 0 ? "NoteOff" : "NoteOn");
        break;
    case kUsfCtlKeySwitch: {
        char first[24];
        usfProgNoteName(first, sizeof first, low);
        // A single key gets one name, a span gets two: 36 to 38 becomes "Keyswitch C1-D1".
        if (high == low) {
            std::snprintf(buffer, room, "Keyswitch %s", first);
        } else {
            char second[24];
            usfProgNoteName(second, sizeof second, high);
            std::snprintf(buffer, room, "Keyswitch %s-%s", first, second);
        }
        break;
    }
    default:
        std::snprintf(buffer, room, "%d[%d:%d]", type, low, high);
        break;
    }
}

// Finds children whose ranges partly overlap and makes the upper one fade in where the lower one
// fades out. The ranges are all read before a fade is written, and each child is compared with
// each other one in both roles.
void UsfProg::computeFades(UsfProg& node, bool velocity, int32_t maxFadeIn, int32_t maxFadeOut)
{
    struct Range
    {
        UsfProg* child;
        int32_t low, high, fadeIn, fadeOut;
    };
    std::vector<Range> ranges;
    for (UsfNode* c = node.getFirstChild(); c != nullptr; c = c->getNext()) {
        auto* child = static_cast<UsfProg*>(c);
        Range r { child, 0, 0, 0, 0 };
        if (velocity)
            child->getVelocityRange(r.low, r.high);
        else
            child->getKeyRange(r.low, r.high);
        ranges.push_back(r);
    }
    for (Range& a : ranges) {
        for (Range& b : ranges) {
            // b begins below a and ends inside it
            if (a.low > b.low && a.low < b.high && b.high < a.high) {
                // With b at 0 to 60 and a at 50 to 100 the overlap is 10; limits of 6 in and 20
                // out give a a fade-in of 6 and b a fade-out of 10. A range lying wholly inside
                // another fails the test and causes no fade. If several ranges overlap the same
                // edge, the last one in child order decides.
                int32_t overlap = b.high - a.low;
                a.fadeIn = std::min(overlap, maxFadeIn);
                b.fadeOut = std::min(overlap, maxFadeOut);
            }
        }
    }
    for (const Range& r : ranges) {
        // Untouched children are left out, because setting zero widths would raise the flag and
        // hide a fade they inherit.
        if (r.fadeIn == 0 && r.fadeOut == 0)
            continue;
        if (velocity)
            r.child->setVelocityFade(r.fadeIn, r.fadeOut);
        else
            r.child->setKeyFade(r.fadeIn, r.fadeOut);
    }
}

void UsfProg::computeKeyFades(int32_t maxFadeIn, int32_t maxFadeOut)
{
    computeFades(*this, false, maxFadeIn, maxFadeOut);
}

void UsfProg::computeVelocityFades(int32_t maxFadeIn, int32_t maxFadeOut)
{
    computeFades(*this, true, maxFadeIn, maxFadeOut);
}

void UsfProg::updateKeyRangeFromLeaves()
{
    // A range the node was given explicitly is not replaced.
    if ((v.flags & kFlagKeyRange) != 0)
        return;
    // Starts inverted, so the first leaf's range replaces both ends. Leaves at 36 to 48 and 60 to
    // 72 give 36 to 72; the gap between them is not represented.
    int32_t low = 127;
    int32_t high = 0;
    for (UsfNode* leaf = nextLeaf(nullptr); leaf != nullptr; leaf = nextLeaf(leaf)) {
        int32_t l, h;
        static_cast<UsfProg*>(leaf)->getKeyRange(l, h);
        low = std::min(low, l);
        high = std::max(high, h);
    }
    // The full span says nothing, so the node stays without the flag.
    if (low <= 0 && high >= 127)
        return;
    setKeyRange(low, high);
}

int32_t UsfProg::getLeafCount() const
{
    int32_t n = 0;
    // A node without children is its own leaf, so the smallest result is 1.
    for (UsfNode* leaf = nextLeaf(nullptr); leaf != nullptr; leaf = nextLeaf(leaf))
        ++n;
    return n;
}

void UsfProg::splitStereoPairs()
{
    UsfNode* leaf = nextLeaf(nullptr);
    while (leaf != nullptr && leaf != this) {
        // Fetched before the tree changes. The right half is inserted behind this leaf, and since
        // the walk goes on from the older following leaf, the new zone is not visited.
        UsfNode* following = nextLeaf(leaf);
        auto* zone = static_cast<UsfProg*>(leaf);
        UsfVoice* sound = zone->voice;
        if (sound != nullptr && sound->getSampleCount() == 2 && !sound->isStereoPair() && zone->getParent() != nullptr) {
            auto* right = new UsfProg;
            zone->insertAfter(right);
            // The copy is made while the voice still holds both samples. Then the original drops
            // the second and the copy drops the first, so each keeps one, panned hard to its side.
            right->copyFrom(*zone);
            sound->removeSample(1);
            zone->setPan(-1.0f);
            right->voice->removeSample(0);
            right->setPan(1.0f);
        }
        leaf = following;
    }
}

void UsfProg::removeEmptyLeaves()
{
    UsfNode* leaf = nextLeaf(nullptr);
    while (leaf != nullptr && leaf != this) {
        // Has to be fetched before the delete below, since nextLeaf reads the links of the leaf it
        // is given.
        UsfNode* following = nextLeaf(leaf);
        auto* zone = static_cast<UsfProg*>(leaf);
        if (zone->voice == nullptr) {
            delete zone;
        } else if (zone->voice->isEmpty()) {
            UsfNode* parent = zone->getParent();
            delete zone;
            // A parent emptied by this goes as well, one level up and not further, and not when it
            // is the node the call was made on. The following leaf cannot lie below it, as it has
            // no children left.
            if (parent != nullptr && parent != this && parent->getFirstChild() == nullptr)
                delete parent;
        }
        leaf = following;
    }
}

// Brings all leaves directly under this node in their depth-first order, with the values of the
// levels between folded into each. This node's own values are not folded in, because the leaves
// stay below it and go on inheriting them.
void UsfProg::flatten()
{
    if (getFirstChild() == nullptr)
        return;
    // Takes over the old subtree so that new children can be hung on this node while the old
    // levels are still being read. When it goes out of scope it deletes the levels that are left,
    // the leaves having been taken out.
    UsfProg holder;
    while (UsfNode* child = getFirstChild()) {
        child->unlink();
        holder.appendChild(child);
    }
    UsfNode* last = nullptr;
    std::vector<UsfProg*> ancestors;
    std::vector<int32_t> ranges;
    UsfNode* leaf = holder.nextLeaf(nullptr);
    while (leaf != nullptr && leaf != &holder) {
        UsfNode* following = holder.nextLeaf(leaf);
        // unlink leaves the parent pointer in place, and the climb to the ancestors below depends
        // on that.
        leaf->unlink();
        auto* zone = static_cast<UsfProg*>(leaf);
        // The ancestors' effective ranges from the top down, so that a deep
        // tree costs its depth once per leaf, not its square.
        ancestors.clear();
        // The nearest ancestor gets index 0. The climb ends at holder, which stands where this
        // node was and has nothing to contribute.
        for (UsfNode* a = leaf->getParent(); a != nullptr && a != &holder; a = a->getParent())
            ancestors.push_back(static_cast<UsfProg*>(a));
        ranges.assign(ancestors.size() * 4, 0);
        int32_t outer[4] = { 0, 127, 0, 127 };
        // Runs from the outermost ancestor inward, narrowing as it goes, so slot i holds the
        // intersection of ancestor i with those above it. Ancestors at 0 to 100 outside and 40 to
        // 127 inside give 0 to 100 and then 40 to 100.
        for (size_t i = ancestors.size(); i-- > 0;) {
            const Values& av = ancestors[i]->v;
            outer[0] = std::max<int32_t>(outer[0], av.keyLow);
            outer[1] = std::min<int32_t>(outer[1], av.keyHigh);
            outer[2] = std::max<int32_t>(outer[2], av.velLow);
            outer[3] = std::min<int32_t>(outer[3], av.velHigh);
            std::copy(outer, outer + 4, ranges.begin() + std::ptrdiff_t(i * 4));
        }
        // Nearest first, because mergeRanges keeps a value that is already flagged; the opposite
        // order would let the outermost ancestor win.
        for (size_t i = 0; i < ancestors.size(); ++i)
            zone->mergeRanges(*ancestors[i], ranges.data() + i * 4);
        if (last == nullptr)
            appendChild(leaf);
        else
            last->insertAfter(leaf);
        last = leaf;
        leaf = following;
    }
}

// Rebuilds the level below this node as nested dimension nodes, with each former child at the end
// of the path its dimensions spell. Only direct children are moved; whatever hangs below one of
// them travels along unchanged.
void UsfProg::splitByDimensions()
{
    if (getFirstChild() == nullptr || !hasDims())
        return;
    UsfNode* child = getFirstChild();
    // The old chain is now held by child alone, and the new levels grow from an empty list. The
    // children still name this node as their parent.
    setFirstChild(nullptr);
    std::vector<const UsfDim*> path;
    while (child != nullptr) {
        UsfNode* following = child->getNext();
        // The zone stays below this node while its dimensions are read.
        child->setNext(nullptr);
        child->setPrev(nullptr);
        auto* zone = static_cast<UsfProg*>(child);
        path.clear();
        // The zone's own dimensions come first and then those of its ancestors, this node
        // included, so the zone's first dimension makes the outermost level.
        for (const UsfProg* p = zone; p != nullptr; p = p->getParentProg()) {
            for (const UsfDim* d = p->dims.first(); d != nullptr; d = UsfBlocList<UsfDim>::after(d))
                path.push_back(d);
        }
        UsfProg* level = this;
        // Zones with the dimensions A, B and A, C share the node for A and part below it. A zone
        // with an empty path is appended straight to this node.
        for (const UsfDim* d : path) {
            // Only dimension nodes made here are candidates: a zone placed
            // earlier inherits its parent's dimension and must not receive
            // children.
            UsfProg* found = nullptr;
            for (UsfNode* c = level->getFirstChild(); c != nullptr && found == nullptr; c = c->getNext()) {
                auto* candidate = static_cast<UsfProg*>(c);
                const UsfDim* own = candidate->dims.first();
                // Comparing the first dimension is enough, as the nodes made here are given
                // exactly one. Having no voice and having a dimension tells them from the zones
                // already placed.
                if (candidate->voice == nullptr && own != nullptr && own->equals(*d))
                    found = candidate;
            }
            if (found == nullptr) {
                char name[64];
                describeDimension(name, sizeof name, d->type, d->low, d->high);
                found = level->newChild(name);
                found->addDimension(d->type, d->low, d->high);
            }
            level = found;
        }
        level->appendChild(zone);
        // Cleared only now, since path holds pointers into this list. From here on the zone
        // inherits its dimensions from the levels above it.
        zone->dims.clear();
        child = following;
    }
}

void UsfProg::groupByKeyRange(bool sorted)
{
    regroup(0, sorted, 0, 0);
}

void UsfProg::groupByVelocityRange(bool sorted)
{
    regroup(1, sorted, 0, 0);
}

void UsfProg::groupByDimensions()
{
    regroup(2, false, kSimilarDims, 0);
}

// Here options is a mask of the kSimilar bits and names what leaves must share. The tolerance
// reaches the envelope comparison only; key tracking has to be exactly equal. With no bit set, all
// leaves of a node land in one group.
void UsfProg::groupBySimilarity(int32_t options, double tolerance)
{
    regroup(3, false, options, tolerance);
}

namespace {

// The order matters: A, B does not match B, A, nor does a list match a longer one that begins the
// same way.
bool usfProgSameDims(const UsfDim* a, const UsfDim* b)
{
    while (a != nullptr && b != nullptr) {
        if (!a->equals(*b))
            return false;
        a = static_cast<const UsfDim*>(a->getNext());
        b = static_cast<const UsfDim*>(b->getNext());
    }
    return a == nullptr && b == nullptr;
}

bool usfProgSameEnvelope(const UsfEnv* a, const UsfEnv* b, double tolerance)
{
    // Having no envelope matches only having none.
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->isSimilar(*b, tolerance);
}

} // namespace

void UsfProg::regroup(int32_t mode, bool sorted, int32_t options, double tolerance)
{
    // The nodes whose children are all leaves, collected before any group is
    // made so that new groups are not regrouped again.
    std::vector<UsfProg*> targets;
    // A node with a mixture of leaves and deeper children is passed over, though its descendants
    // can still qualify. If this node is itself a leaf, nothing is collected.
    for (const UsfNode* n = this; n != nullptr; n = usfProgNextInSubtree(this, n)) {
        if (n->getFirstChild() == nullptr)
            continue;
        bool allLeaves = true;
        for (const UsfNode* c = n->getFirstChild(); c != nullptr && allLeaves; c = c->getNext())
            allLeaves = c->getFirstChild() == nullptr;
        if (allLeaves)
            targets.push_back(const_cast<UsfProg*>(static_cast<const UsfProg*>(n)));
    }

    // Modes 0 and 1 group by key and velocity range, 2 by dimensions alone, and 3 by the criteria
    // picked in options.
    const bool byDims = mode == 2 || (mode == 3 && (options & kSimilarDims) != 0);
    const bool byRelease = mode == 3 && (options & kSimilarRelease) != 0;
    const bool byKeyTracking = mode == 3 && (options & kSimilarKeyTracking) != 0;
    const bool byAmp = mode == 3 && (options & kSimilarAmpEnv) != 0;
    const bool byFilter = mode == 3 && (options & kSimilarFilterEnv) != 0;

    // One group made so far together with the criteria its leaves share. Fields of criteria that
    // are not in use keep their neutral values and are not compared.
    struct Bucket
    {
        UsfProg* group;
        int32_t low, high;
        bool release;
        float keyTracking;
        const UsfEnv* amp;
        const UsfEnv* filter;
    };
    std::vector<UsfProg*> leaves;
    std::vector<Bucket> buckets;
    for (UsfProg* node : targets) {
        leaves.clear();
        buckets.clear();
        UsfNode* c = node->getFirstChild();
        // Empties the node, remembered last child included, so that from now on its child list
        // holds the new groups alone. The leaves are kept in a vector meanwhile because their
        // sibling links are cut.
        node->setFirstChild(nullptr);
        while (c != nullptr) {
            UsfNode* following = c->getNext();
            c->setNext(nullptr);
            c->setPrev(nullptr);
            leaves.push_back(static_cast<UsfProg*>(c));
            c = following;
        }
        for (UsfProg* leaf : leaves) {
            // The leaf still names the node as its parent, so its inherited
            // values read as before.
            Bucket key { nullptr, 0, 0, false, 0.0f, nullptr, nullptr };
            // These are effective ranges, so a leaf whose range is narrowed by an ancestor is
            // grouped by what it really covers.
            if (mode == 0)
                leaf->getKeyRange(key.low, key.high);
            else if (mode == 1)
                leaf->getVelocityRange(key.low, key.high);
            if (byRelease)
                key.release = leaf->getReleaseTrigger() > 0;
            if (byKeyTracking)
                key.keyTracking = leaf->getKeyTracking();
            // An envelope with next to no amount has no effect, so it counts as none; such leaves
            // group together whatever their envelopes look like. The filter envelope is treated
            // alike and also counts as none when the filter is off.
            if (byAmp && leaf->getAmpEnvelopeAmount() >= kUsfProgNoEnvelope)
                key.amp = leaf->findEnvelope(0);
            if (byFilter) {
                int32_t type, slope;
                float cutoff, resonance;
                if (leaf->getFilter(type, slope, cutoff, resonance)
                    && leaf->getFilterEnvelopeAmount() >= kUsfProgNoEnvelope)
                    key.filter = leaf->findEnvelope(1);
            }

            Bucket* match = nullptr;
            // The first group that fits takes the leaf. Within a tolerance this makes the result
            // depend on leaf order, since a leaf is compared with the envelope of the group's
            // first leaf and not with the later ones.
            for (Bucket& b : buckets) {
                if (mode <= 1 && (b.low != key.low || b.high != key.high))
                    continue;
                if (byDims && !usfProgSameDims(b.group->dims.first(), leaf->dims.first()))
                    continue;
                if (byRelease && b.release != key.release)
                    continue;
                if (byKeyTracking && b.keyTracking != key.keyTracking)
                    continue;
                if (byAmp && !usfProgSameEnvelope(b.amp, key.amp, tolerance))
                    continue;
                if (byFilter && !usfProgSameEnvelope(b.filter, key.filter, tolerance))
                    continue;
                match = &b;
                break;
            }

            if (match == nullptr) {
                auto* group = new UsfProg;
                Bucket made = key;
                made.group = group;
                if (mode <= 1) {
                    char name[48];
                    std::snprintf(name, sizeof name, mode == 0 ? "Key[%d:%d]" : "Vel[%d:%d]", key.low, key.high);
                    group->setName(name);
                    if (mode == 0)
                        group->setKeyRange(key.low, key.high);
                    else
                        group->setVelocityRange(key.low, key.high);
                }
                // Moves the first leaf's dimensions up to the group; later leaves of the group
                // have equal ones, which are cleared below.
                if (byDims)
                    group->dims.takeAll(leaf->dims);
                if (byRelease)
                    group->setReleaseTrigger(leaf->getReleaseTrigger());
                if (byKeyTracking)
                    group->setKeyTracking(key.keyTracking);
                for (const UsfEnv* e : { key.amp, key.filter }) {
                    if (e == nullptr)
                        continue;
                    // A copy is needed because the envelope found may belong to an ancestor or to
                    // the leaf, whose own is removed further down.
                    auto* copy = new UsfEnv(e->getScheme(), e->getKind());
                    copy->copyFrom(*e);
                    group->envelopes.append(copy);
                    group->v.flags |= e->getKind() == 0 ? kFlagAmpEnv : kFlagFilterEnv;
                }
                // Points the bucket at the group's copies, which live on after the leaf's
                // envelopes are removed; the pointers in key might not. The group has no parent
                // yet, so the search cannot stray to another node.
                made.amp = key.amp != nullptr ? group->findEnvelope(0) : nullptr;
                made.filter = key.filter != nullptr ? group->findEnvelope(1) : nullptr;

                UsfNode* after = nullptr;
                if (sorted && mode <= 1) {
                    // Finds the last group that does not start above the new one. With groups
                    // starting at 10 and 40, a new one at 20 goes behind the first; equal starts
                    // keep the order they were made in. If none qualifies, the group becomes the
                    // first child.
                    for (UsfNode* g = node->getFirstChild(); g != nullptr; g = g->getNext()) {
                        const Values& gv = static_cast<UsfProg*>(g)->v;
                        int32_t groupLow = mode == 0 ? gv.keyLow : gv.velLow;
                        if (groupLow <= key.low)
                            after = g;
                    }
                    if (after != nullptr)
                        after->insertAfter(group);
                    else
                        node->insertFirstChild(group);
                } else {
                    node->appendChild(group);
                }
                buckets.push_back(made);
                // Taken after push_back, which may move the buckets; the pointer is used for this
                // leaf only, before the next group can be added.
                match = &buckets.back();
            }

            // Only here does the leaf's parent change from the node to the group, after its
            // inherited values have been read.
            match->group->appendChild(leaf);
            if (byDims)
                leaf->dims.clear();
            if (byAmp || byFilter) {
                // What is removed here is now inherited from the group. Leaves grouped within the
                // tolerance thus all take on the envelope of the group's first leaf.
                leaf->envelopes.removeIf([&](const UsfEnv& e) {
                    return (byAmp && e.getKind() == 0) || (byFilter && e.getKind() == 1);
                });
            }
        }
    }
}
