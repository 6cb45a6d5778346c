// VoiceGroup::add lives with the voices: choosing whom to steal asks each
// member's voice for its level, key and fade-out, which the data layer below
// the engine does not know.
#include "sampler/engine/data/voicegroup.h"
#include "sampler/engine/voice.h"

namespace {

VoiceGroupEntry* voiceGroupOldestUnmarked(VoiceGroupEntry* oldest)
{
    for (VoiceGroupEntry* e = oldest; e; e = e->previous)
        if (!e->marked) return e;
    return nullptr;
}

VoiceGroupEntry* voiceGroupQuietest(VoiceGroupEntry* newest, VoiceGroupEntry* oldest)
{
    // The search starts from the oldest voice's level and needs a strictly lower one. When no
    // unmarked voice is quieter, the result is null and add falls back to the oldest unmarked
    // entry.
    double m = oldest && oldest->voice ? oldest->voice->level : 100000.0;
    VoiceGroupEntry* chosen = nullptr;
    for (VoiceGroupEntry* e = newest; e; e = e->next) {
        if (e->marked || !e->voice) continue;
        if (e->voice->level < m) {
            chosen = e;
            m = e->voice->level;
        }
    }
    return chosen;
}

VoiceGroupEntry* voiceGroupKeySplit(VoiceGroupEntry* newest, int32_t splitKey, int32_t keepCount)
{
    VoiceGroupEntry* low = nullptr;
    VoiceGroupEntry* high = nullptr;
    double lowMin = 1000000.0, highMin = 1000000.0;
    int32_t lowCount = 0;
    for (VoiceGroupEntry* e = newest; e; e = e->next) {
        if (e->marked || !e->voice) continue;
        double level = e->voice->level;
        if (e->voice->key < splitKey) {
            ++lowCount;
            if (level < lowMin) {
                lowMin = level;
                low = e;
            }
        } else if (level < highMin) {
            highMin = level;
            high = e;
        }
    }
    if (lowMin > highMin) return high;
    // The low side is no louder here, yet it is spared while it has at most keepCount voices. With
    // keepCount 2, two low voices at 0.1 and a high one at 0.5, the high one goes; a third low
    // voice would make a low one go.
    if (lowCount <= keepCount && high) return high;
    return low;
}

} // namespace

VoiceGroupEntry* VoiceGroup::add(Voice* voice)
{
    VoiceGroupEntry* entry = pool ? pool->takeEntry() : nullptr;
    if (!entry) return nullptr;
    entry->voice = voice;
    entry->marked = false;
    entry->next = entry->previous = nullptr;
    if (count <= 0) {
        newest = oldest = entry;
        count = 1;
        return entry;
    }
    ++count;
    // The new entry is counted but not yet linked, so it cannot be chosen itself.
    if (count > limit) {
        VoiceGroupEntry* chosen = nullptr;
        if (mode == kLowestAmplitude)
            chosen = voiceGroupQuietest(newest, oldest);
        else if (mode == kKeySplit)
            chosen = voiceGroupKeySplit(newest, pool->getSplitKey(), pool->getKeepCount());
        if (!chosen) chosen = voiceGroupOldestUnmarked(oldest);
        if (chosen) {
            // The mark makes later calls pass over a voice that is already fading and still
            // listed. A voice that cannot fade loses its entry at once.
            chosen->marked = true;
            if (chosen->voice != voice && (!chosen->voice || !chosen->voice->fadeOut())) remove(chosen);
        }
    }
    // The new entry is already counted.
    entry->next = newest;
    if (newest) newest->previous = entry;
    newest = entry;
    // With a limit of 1 the victim may have been the only linked entry, so the new one can be the
    // oldest too.
    if (!oldest) oldest = entry;
    return entry;
}
