/*
 * Implements the part that effects share: checking sample rates, owning sample buffers, holding
 * parameter values and turning them into text. A direct change goes through setParameter, which
 * stores the raw value and hands the slot's setter a copy limited to 0..1. A posted change waits
 * in an atomic mask until process takes it up, just before render. After a rate change
 * reapplyParameters runs the setters again, because their coefficients depend on the rate. The
 * note functions at the end turn a 0..1 value or a MIDI note into a factor or a text.
 */
#include "sampler/effects/fx.h"

#include "sampler/effects/fxhelpers.h"
#include "sampler/effects/vsrandom.h"

#include <cmath>
#include <cstdio>
#include <cstring>

bool fxSampleRate(float rate, float& accepted)
{
    // The negated comparison rejects NaN together with zero and negative rates; isfinite then
    // rejects infinity. accepted is left untouched in these cases.
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return false;
    accepted = rate < kFXMinSampleRate ? kFXMinSampleRate : rate > kFXMaxSampleRate ? kFXMaxSampleRate : rate;
    return true;
}

FXBuffer::~FXBuffer()
{
    release();
}

void FXBuffer::release()
{
    delete[] data;
    data = nullptr;
    capacity = 0;
    length = 0;
}

// Gives `wanted` cleared entries, at least one, plus guard entries behind them. Storage is kept
// when it is large enough, so a smaller request does not allocate. On failure the buffer is left
// empty with length 0.
bool FXBuffer::prepare(int32_t wanted, int32_t guardEntries)
{
    if (wanted < 1)
        wanted = 1;
    size_t need = size_t(wanted) + size_t(guardEntries);
    if (need > capacity) {
        // Freed before allocating, so the old and new blocks are not held together and a failed
        // allocation leaves no stale pointer or length.
        release();
        data = new (std::nothrow) float[need];
        if (!data)
            return false;
        capacity = need;
    }
    length = wanted;
    guard = guardEntries;
    // Must follow the two assignments above, as clear works from length and guard.
    clear();
    return true;
}

void FXBuffer::clear()
{
    if (data)
        std::memset(data, 0, sizeof(float) * (size_t(length) + size_t(guard)));
}

namespace {

const FXSlotTable fxBaseSlots = { { 1, 0.5f }, { 2, 0.0f }, { 3, 0.5f }, { 4, 0.5f } };

} // namespace

FX::FX() : FX("", fxBaseSlots) {}

// Copies kinds and values but runs no setter, since the members of the derived effect that setters
// write to are not constructed yet.
FX::FX(const char* shortName, const FXSlotTable& table) : name(shortName), slots(table)
{
    for (int32_t i = 0; i < kFXNumParams; ++i) {
        kinds[i] = table[i].kind;
        values[i].store(table[i].value, std::memory_order_relaxed);
        posted[i].store(0.0f, std::memory_order_relaxed);
    }
}

// Changes this effect's kind and value only; the table's name, display and setter stay in force,
// and the setter is not run. The index is not checked.
void FX::setSlot(int32_t index, FXParamKind kind, float value)
{
    kinds[index] = kind;
    values[index].store(value, std::memory_order_relaxed);
}

void FX::setSampleRate(float) {}

void FX::attach(float*) {}

void FX::setTempo(float, float) {}

void FX::process(float** pair, int32_t frames, double, void*)
{
    applyPostedParameters();
    render(pair[0], pair[1], frames);
}

void FX::render(float*, float*, int32_t) {}

void FX::setParameter(int32_t index, float value)
{
    if (index < 0 || index >= kFXNumParams)
        return;
    // Stored before the setter runs, so a setter that reads values back through unitValue sees the
    // new one.
    values[index].store(value, std::memory_order_relaxed);
    if (slots[index].set)
        slots[index].set(*this, fxUnit(value));
}

float FX::getParameter(int32_t index) const
{
    if (index < 0 || index >= kFXNumParams)
        return 0.0f;
    return values[index].load(std::memory_order_relaxed);
}

FXParamKind FX::getKind(int32_t index) const
{
    return index >= 0 && index < kFXNumParams ? kinds[index] : 0;
}

float FX::unitValue(int32_t index) const
{
    return fxUnit(values[index].load(std::memory_order_relaxed));
}

void FX::postParameter(int32_t index, float value)
{
    if (index < 0 || index >= kFXNumParams)
        return;
    values[index].store(value, std::memory_order_relaxed);
    // The value must be written before its bit is set: the release on the mask pairs with the
    // acquire in applyPostedParameters, which makes the value visible there. Two posts to one slot
    // before a block leave just the later value.
    posted[index].store(value, std::memory_order_relaxed);
    postedMask.fetch_or(1u << index, std::memory_order_release);
}

void FX::applyPostedParameters()
{
    if (postedMask.load(std::memory_order_relaxed) == 0)
        return;
    // Takes and clears all bits in one step before applying them, so a post that arrives during
    // the loop sets its bit again and is handled by the next block.
    uint32_t mask = postedMask.exchange(0, std::memory_order_acquire);
    for (int32_t i = 0; i < kFXNumParams; ++i)
        if (mask & (1u << i))
            setParameter(i, posted[i].load(std::memory_order_relaxed));
}

void FX::reapplyParameters()
{
    for (int32_t i = 0; i < kFXNumParams; ++i)
        setParameter(i, values[i].load(std::memory_order_relaxed));
}

bool FX::storeSampleRate(float rate)
{
    float accepted;
    if (!fxSampleRate(rate, accepted))
        return false;
    sampleRate = accepted;
    sampleRateInv = 1.0f / accepted;
    return true;
}

void FX::getParameterName(int32_t index, char* text, size_t size) const
{
    if (!text || size == 0)
        return;
    const char* shown = "";
    if (index == -1)
        shown = name;
    else if (index >= 0 && index < kFXNumParams)
        shown = slots[index].name ? slots[index].name : fxKindName(kinds[index]);
    std::snprintf(text, size, "%s", shown);
}

void FX::getParameterDisplay(int32_t index, char* text, size_t size) const
{
    if (!text || size == 0)
        return;
    if (index < 0 || index >= kFXNumParams) {
        text[0] = 0;
        return;
    }
    // Shown as the effect uses it, so a stray value cannot make a long text.
    float v = unitValue(index);
    if (slots[index].display)
        slots[index].display(*this, v, text, size);
    else
        fxKindDisplay(kinds[index], v, text, size);
}

const char* fxKindName(FXParamKind kind)
{
    static const char* const names[] = { "", "Mix", "Sync", "Rate", "Depth", "Delay", "Gain", "Feedback", "Phase", "HF Damp" };
    return kind >= 0 && kind <= 9 ? names[kind] : "";
}

void fxKindDisplay(FXParamKind kind, float v, char* text, size_t size)
{
    switch (kind) {
    case 2:
        std::snprintf(text, size, "%s", v > 0.5f ? "ON" : "OFF");
        break;
    // Both halves meet at 1 when v is 0.5. The constant is twice the natural logarithm of 20, so v
    // = 1 shows 20.00 Hz and v = 0 shows 20.00 s.
    case 3:
        if (v > 0.5f)
            std::snprintf(text, size, "%.2f Hz", std::exp((v - 0.5f) * 5.9914646f));
        else
            std::snprintf(text, size, "%.2f s", std::exp((0.5f - v) * 5.9914646f));
        break;
    case 5:
        std::snprintf(text, size, "%.1f ms", 40.0f * v * v);
        break;
    case 6:
        std::snprintf(text, size, "%.1f dB", 36.0f * v - 18.0f);
        break;
    case 8:
        std::snprintf(text, size, "%.0f%s", 360.0f * v, "\xA1"); // the degree sign of Mac Roman
        break;
    // Runs backwards: v = 0 shows 100 % and v = 1 shows 0 %.
    case 9:
        std::snprintf(text, size, "%.0f %%", 100.0f * (1.0f - v));
        break;
    default:
        std::snprintf(text, size, "%.0f %%", 100.0f * v);
        break;
    }
}

namespace {

const float fxNoteFactors[21] = { 0.125f, 0.142857f, 0.166667f, 0.2f, 0.25f, 0.333333f, 0.375f,
                                  0.5f, 0.666667f, 0.75f, 1.0f, 1.333333f, 1.5f, 2.0f,
                                  2.6666667f, 3.0f, 4.0f, 5.3333335f, 6.0f, 8.0f, 16.0f };

// Six-character fields padded with blanks; a text ends at the first blank.
const char fxNoteTexts[] = "8/4   7/4   6/4   5/4   4/4   3/4   4/4T  2/4   1/4D  1/2T  "
                           "1/4   1/8D  1/4T  1/8   1/16D 1/8T  1/16  1/32D 1/16T 1/32  "
                           "1/64        ";

int32_t fxNoteIndex(float x)
{
    // The factor 20.9 keeps x = 1 at index 20, the last field, instead of 21. For x = 0.5 the
    // product 10.45 gives index 10, the factor 1.0 and the text "1/4".
    return int32_t(fxUnit(x) * 20.9f);
}

} // namespace

float noteValue(float x)
{
    int32_t index = fxNoteIndex(x);
    return index >= 0 && index <= 19 ? fxNoteFactors[index] : 16.0f;
}

void noteName(char* text, size_t size, float x)
{
    if (!text || size == 0)
        return;
    const char* field = fxNoteTexts + 6 * fxNoteIndex(x);
    size_t n = 0;
    // Stops at a blank, at six characters, or when only the place for the closing zero is left.
    while (n < 6 && (unsigned char)field[n] > 32 && n + 1 < size) {
        text[n] = field[n];
        ++n;
    }
    text[n] = 0;
}

void midiNoteName(char* text, size_t size, int32_t note, bool nameOnly)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    if (!text || size == 0)
        return;
    // The second remainder brings negative notes into 0..11: note -1 gives 11, a B.
    int32_t pitch = ((note % 12) + 12) % 12;
    if (nameOnly)
        std::snprintf(text, size, "%s", names[pitch]);
    else if (note >= 128)
        std::snprintf(text, size, "OFF");
    else {
        // note - pitch is a multiple of 12, so the division is exact for negative notes too: note
        // 0 gives C-2 and note -1 gives B-3.
        int32_t octave = (note - pitch) / 12 - 2;
        std::snprintf(text, size, "%s%d", names[pitch], octave);
    }
}

float randomUnit()
{
    return VsSharedRandom::instance().unit();
}

float randomBipolar()
{
    return VsSharedRandom::instance().bipolar();
}
