/*
 * Chooses the value each note gets from an ordered list of steps, and stores and loads the list
 * with its settings. A caller asks handleKey first and calls advance only when it answers false;
 * advance then returns the step prepared earlier and prepares the following one. A shared position
 * and one position per key are kept side by side, and perKey decides which is read. Edits spin on
 * one state word until it is idle, while note-side calls try once and give up. An edit cannot nest
 * in another, so a function that opens an EditScope must be called outside one.
 */
#include "sampler/voicedata/alternate.h"

#include "sampler/files/vstfilestream.h"

#include <algorithm>
#include <cstring>

#include <thread>

namespace {
constexpr int32_t kAlternateMaxName = 255;
}

Alternate::EditScope::EditScope(const Alternate& a)
    : owner(a)
{
    // A failed exchange writes the value it saw into idle, so idle has to start at 0 again on
    // every turn. The acquire pairs with the release store that ended the previous use or edit.
    for (;;) {
        int32_t idle = 0;
        if (owner.listState.compare_exchange_weak(idle, 2, std::memory_order_acquire)) return;
        std::this_thread::yield();
    }
}

Alternate::EditScope::~EditScope()
{
    owner.listState.store(0, std::memory_order_release);
}

Alternate::Alternate()
    : random(VsSharedRandom::instance().split())
{
}

Alternate::~Alternate()
{
    removeAll();
}

Alternate::Step* Alternate::addStep(const char* name, int16_t value)
{
    auto* step = new Step;
    // Named before the scope below opens, because setStepName takes its own EditScope and would
    // spin forever inside this one.
    setStepName(step, name);
    step->value = value;
    EditScope edit(*this);
    steps.push_back(step);
    // The old count is the index of the new step, so the step just added becomes both the current
    // and the next one.
    current = next = count.load();
    ++count;
    return step;
}

Alternate::Step* Alternate::removeStep(int32_t index, bool del)
{
    if (index < 0 || index >= int32_t(steps.size())) return nullptr;
    Step* step = steps[size_t(index)];
    {
        EditScope edit(*this);
        steps.erase(steps.begin() + index);
    }
    int32_t oldCount = count;
    --count;
    // Positions are indices and are pulled back into the shorter list: removing the last of 4
    // steps while it is current gives 2. Removing the only step gives -1 here, which is raised to
    // 0 below.
    if (index == current && index == oldCount - 1) current = oldCount - 2;
    if (current >= count) current = count - 1;
    if (current < 0) current = 0;
    next = current.load();
    if (del) {
        delete step;
        return nullptr;
    }
    return step;
}

void Alternate::moveStep(int32_t from, int32_t to)
{
    if (from < 0 || from >= int32_t(steps.size())) return;
    EditScope edit(*this);
    Step* step = steps[size_t(from)];
    steps.erase(steps.begin() + from);
    // The target counts in the list without the moved step. With A B C D, moving 0 to 2 gives B C
    // A D; moving 0 to 3 finds only three steps left and appends.
    if (to < 0 || to >= int32_t(steps.size()))
        steps.push_back(step);
    else
        steps.insert(steps.begin() + to, step);
    current = next = std::clamp(to, 0, count - 1);
}

void Alternate::removeAll()
{
    // The steps are swapped out under the edit and freed after it, so notes are turned away only
    // for the swap and cannot reach a step being deleted.
    std::vector<Step*> gone;
    {
        EditScope edit(*this);
        gone.swap(steps);
    }
    for (Step* s : gone) delete s;
    count = 0;
    current = next = 0;
}

Alternate::Step* Alternate::getStep(int32_t index) const
{
    return (index < 0 || index >= int32_t(steps.size())) ? nullptr : steps[size_t(index)];
}

void Alternate::setStepName(Step* step, const char* text)
{
    if (!step) return;
    EditScope edit(*this);
    step->hasName = text != nullptr;
    step->name = text ? text : "";
}

void Alternate::setMode(int32_t m)
{
    EditScope edit(*this);
    mode = m;
    resetPositions();
}

void Alternate::setPerKey(bool on)
{
    EditScope edit(*this);
    perKey = on;
    resetPositions();
}

int32_t Alternate::randomIndex()
{
    // Scales to the last index and rounds to the nearest: with 4 steps, a unit of 0.5 gives 1.5 +
    // 0.5, so index 2.
    return int32_t(float(count - 1) * random.unit() + 0.5f);
}

void Alternate::reset()
{
    EditScope edit(*this);
    resetPositions();
}

// Takes no lock itself, since it runs both inside edits and inside a note's use. Mode 1 starts at
// the last step because advance counts down there; a mode other than 0 to 2 keeps the current
// position.
void Alternate::resetPositions()
{
    const int32_t m = mode;
    if (m == 1)
        current = count - 1;
    else if (m == 2)
        current = randomIndex();
    else if (m == 0)
        current = 0;
    if (current < 0) current = 0;
    next = current.load();
    std::fill(std::begin(nextByKey), std::end(nextByKey), current);
    std::fill(std::begin(currentByKey), std::end(currentByKey), current);
}

bool Alternate::selectByKeySwitch(int32_t key)
{
    if (!tryUse()) return false; // being edited
    int32_t found = -1;
    // The first step with a matching value wins when several share it.
    for (int32_t i = 0; i < int32_t(steps.size()) && found < 0; ++i)
        if (steps[size_t(i)]->value == key) found = i;
    if (found >= 0) {
        current = next = found;
        std::fill(std::begin(nextByKey), std::end(nextByKey), found);
        std::fill(std::begin(currentByKey), std::end(currentByKey), found);
    }
    endUse();
    return found >= 0;
}

// A note that meets an edit counts as handled: the alternation stays.
bool Alternate::handleKey(int32_t key, int32_t timeMs)
{
    if (!tryUse()) return true;
    const bool handled = handleKeyInUse(key, timeMs);
    endUse();
    return handled;
}

// True means the note must not advance the alternation. The order of the tests decides when
// control keys coincide: the reset key comes first, then stop, start and mode.
bool Alternate::handleKeyInUse(int32_t key, int32_t timeMs)
{
    const int32_t stopAt = stopKey;
    const int32_t startAt = startKey;
    if (key == resetKey) {
        resetPositions();
        return true;
    }
    if (key == stopAt) {
        // One key set for both stop and start toggles; a separate stop key only stops.
        stopped = stopAt == startAt ? !stopped : true;
        return true;
    }
    if (key == startAt) {
        stopped = false;
        return true;
    }
    if (key == modeKey) {
        perKey = !perKey;
        resetPositions();
        return true;
    }
    const int32_t gap = minTime;
    if (gap <= 0) return stopped;
    // lastTime moves only when a note gets through. With a gap of 50 and a last time of 1000, a
    // note at 1030 is held back and one at 1060 passes. A clock that ran backwards also lets the
    // note through.
    if (timeMs - lastTime > gap || timeMs < lastTime) {
        lastTime = timeMs;
        return stopped;
    }
    return true;
}

int32_t Alternate::valueAt(int32_t index) const
{
    // A position past the end of the list answers -1, so a per-key position kept from a longer
    // list reads as no step.
    const Step* s = getStep(index);
    return s ? s->value : -1;
}

int32_t Alternate::advance(int32_t key)
{
    if (!tryUse()) return -1; // being edited
    int32_t k = keyIndex(key);
    const bool byKey = perKey;
    // Both sets of positions move on here, but only the chosen one supplies the answer. In mode 0
    // with 3 steps and next at 2, this note gets step 2 and next wraps to 0. While stopped, next
    // stays and the same step repeats.
    current = next.load();
    currentByKey[k] = nextByKey[k];
    int32_t answer = valueAt(byKey ? currentByKey[k] : current.load());
    if (!stopped) {
        int32_t b = byKey ? nextByKey[k] : next.load();
        const int32_t m = mode;
        if (m == 0) {
            b = b + 1 >= count ? 0 : b + 1;
        } else if (m == 1) {
            b = b - 1 < 0 ? count - 1 : b - 1;
        } else if (m == 2) {
            b = randomIndex();
        }
        if (b < 0) b = 0;
        next = b;
        nextByKey[k] = b;
    }
    endUse();
    return answer;
}

int32_t Alternate::currentValue(int32_t key) const
{
    if (!tryUse()) return -1; // being edited
    const int32_t v = valueAt(perKey ? currentByKey[keyIndex(key)] : current.load());
    endUse();
    return v;
}

int32_t Alternate::nextValue(int32_t key) const
{
    if (!tryUse()) return -1; // being edited
    const int32_t v = valueAt(perKey ? nextByKey[keyIndex(key)] : next.load());
    endUse();
    return v;
}

bool Alternate::write(VstFileStream& stream) const
{
    if (!stream.writeInt32(4)) return false;
    VstChunk chunk(stream);
    bool ok = chunk.beginWrite() && stream.writeInt16(enabled ? 1 : 0) && stream.writeInt16(stopped ? 1 : 0)
              && stream.writeInt32(mode) && stream.writeInt32(minTime) && stream.writeInt16(resetKey)
              && stream.writeInt16(stopKey) && stream.writeInt32(count);
    for (const Step* s : steps) {
        if (!ok) break;
        int32_t len = int32_t(s->name.size());
        ok = stream.writeInt32(len) && stream.writeBytes(s->name.data(), len) && stream.writeInt16(s->value);
    }
    // These fields follow the steps because read expects them there, and only from versions 3 and
    // 4 on.
    ok = ok && stream.writeInt16(startKey) && stream.writeInt16(modeKey) && stream.writeInt32(perKey ? 1 : 0);
    return ok && chunk.endWrite() > 0;
}

bool Alternate::read(VstFileStream& stream)
{
    int32_t version = 0;
    if (!stream.readInt32(version)) return false;
    VstChunk chunk(stream);
    if (!chunk.beginRead()) return false;
    int16_t on = 0, stop = 0, rk = 0, sk = 0;
    int32_t m = 0, mt = 0, n = 0;
    if (!stream.readInt16(on) || !stream.readInt16(stop) || !stream.readInt32(m) || !stream.readInt32(mt)
        || !stream.readInt16(rk) || !stream.readInt16(sk) || !stream.readInt32(n))
        return false;
    // A step takes at least 6 bytes, 4 for the name length and 2 for the value, so a larger count
    // cannot fit. The product is 64-bit to avoid overflow. A record refused up to here leaves the
    // existing steps untouched; a later failure leaves a partly loaded list.
    if (n < 0 || int64_t(n) * 6 > chunk.remaining()) return false;
    removeAll();
    enabled = on > 0;
    stopped = stop > 0;
    mode = m;
    minTime = mt;
    resetKey = rk;
    stopKey = sk;
    for (int32_t i = 0; i < n; ++i) {
        int32_t len = 0;
        if (!stream.readInt32(len) || len < 0 || len > chunk.remaining()) return false;
        char name[kAlternateMaxName + 1];
        // A longer name is cut, and its rest is skipped to reach the value: of 300 bytes, 255 are
        // kept and 45 passed over.
        int32_t keep = std::min(len, kAlternateMaxName);
        if (!stream.readBytes(name, keep)) return false;
        name[keep] = 0;
        if (len > keep) stream.seek(len - keep, 1);
        int16_t value = 0;
        if (!stream.readInt16(value)) return false;
        addStep(name, value);
    }
    if (version >= 3) {
        int16_t st = 0;
        if (!stream.readInt16(st)) return false;
        startKey = st;
    }
    if (version >= 4) {
        int16_t mk = 0;
        int32_t pk = 0;
        if (!stream.readInt16(mk) || !stream.readInt32(pk)) return false;
        modeKey = mk;
        perKey = pk != 0;
        // Every addStep left the position on the step it added, so the positions go back to the
        // start for the loaded mode.
        reset();
    }
    if (version >= 3) chunk.skipToEnd();
    return true;
}
