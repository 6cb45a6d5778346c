#pragma once
#include "sampler/effects/fxconfig.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// The kind of a parameter slot: it gives the slot's default name and display.
using FXParamKind = int32_t;

class FX;
// Writes an effect's own display of a slot's value (limited to 0..1).
using FXSlotDisplay = void (*)(const FX& fx, float v, char* text, size_t size);
// Updates what depends on a slot from its value (limited to 0..1).
using FXSlotSetter = void (*)(FX& fx, float v);

// One parameter slot of an effect: its kind, default value, name (null for
// the kind's name), display (null for the kind's display) and setter (null
// where nothing depends on the slot). An effect's table lists its slots in
// order; slots left out are hidden.
struct FXSlot
{
    FXParamKind kind;
    float value;
    const char* name = nullptr;
    FXSlotDisplay display = nullptr;
    FXSlotSetter set = nullptr;
};

// A slot setter written against the effect's own class, for a table that is
// a static member of it: fxSetter<FX_Phaser, ([](FX_Phaser& fx, float v) { ... })>.
template <class Effect, auto Set> void fxSetter(FX& fx, float v)
{
    Set(static_cast<Effect&>(fx), v);
}
using FXSlotTable = FXSlot[kFXNumParams];

// A built-in stereo effect working in place on a pair of float buffers, with
// twelve parameter slots holding values normally 0..1 (stored as set; the
// coefficients use them limited to 0..1). Owned by one wrapper.
// Threads: setSampleRate, setTempo, setParameter and process run one at a
// time on the owner's side (main thread while not rendering, or the render
// thread between blocks); postParameter and the getters from any thread.
class FX
{
public:
    // Mix, Sync, Rate and Depth, with no name of its own.
    FX();
    // The name and the table are kept, not copied: pass constants.
    FX(const char* shortName, const FXSlotTable& slots);
    virtual ~FX() = default;
    FX(const FX&) = delete;
    FX& operator=(const FX&) = delete;

    // Stores the rate, resets the running state, sizes and clears the buffers
    // and re-applies every parameter. Buffers grow only here, and only when a
    // rate needs more than any rate before it.
    virtual void setSampleRate(float rate);
    virtual void attach(float* cell);
    // A tempo that is not a positive finite number is ignored.
    virtual void setTempo(float bpm, float beatsPerSample);
    // Applies the posted parameters, then renders `frames` samples of
    // pair[0] (left) and pair[1] in place. No lock, no allocation.
    virtual void process(float** pair, int32_t frames, double position, void* context);
    // Stores the value, then updates what depends on the slot (its row's
    // setter). Indices 0..11.
    virtual void setParameter(int32_t index, float value);
    virtual float getParameter(int32_t index) const;
    // Index -1 gives the effect's short name. Writes at most `size` bytes.
    virtual void getParameterName(int32_t index, char* text, size_t size) const;
    virtual void getParameterDisplay(int32_t index, char* text, size_t size) const;

    // Stores the value at once and hands the change to the next block, so a
    // block never sees it half applied. Any thread.
    void postParameter(int32_t index, float value);
    // Carries out the posted changes; every process starts with it.
    void applyPostedParameters();

    FXParamKind getKind(int32_t index) const;
    // The stored value as the coefficients use it (0..1).
    float unitValue(int32_t index) const;
    float getSampleRate() const { return sampleRate; }
    float getDenormal() const { return denormal; }

protected:
    // The effect's processing of one block, in place; nothing by default.
    virtual void render(float* left, float* right, int32_t frames);
    // setParameter for every slot in order; every setSampleRate ends with it.
    void reapplyParameters();
    void setSlot(int32_t index, FXParamKind kind, float value);
    float rawValue(int32_t index) const { return values[index].load(std::memory_order_relaxed); }
    // The accepted rate stored with its reciprocal; false leaves all as it was.
    bool storeSampleRate(float rate);
    void flipDenormal() { denormal = -denormal; }

    float sampleRate = kFXDefaultSampleRate;
    float sampleRateInv = 1.0f / kFXDefaultSampleRate;
    float denormal = kFXDenormal;

private:
    const char* name;
    const FXSlot* slots;
    FXParamKind kinds[kFXNumParams];
    std::atomic<float> values[kFXNumParams];
    std::atomic<float> posted[kFXNumParams];
    std::atomic<uint32_t> postedMask { 0 };
};

// The default name and display of a kind (names are empty for hidden kinds).
const char* fxKindName(FXParamKind kind);
void fxKindDisplay(FXParamKind kind, float v, char* text, size_t size);

// The factory. For an id of the table, writes the category when asked; with a
// name buffer writes the display name and returns none, else returns a new
// effect (none while its class is not built). Other ids write nothing.
std::unique_ptr<FX> createEffect(int32_t id, char* name, size_t nameSize, int32_t* category);

// Tempo-synchronised note values: the factor of x in 0..1 (index x * 20.9),
// and its text ("1/4", "4/4T", ...). x is limited to 0..1, NaN as 0.
float noteValue(float x);
void noteName(char* text, size_t size, float x);
// "C#3" for 61, "OFF" for 128 and above unless only the name is asked for.
void midiNoteName(char* text, size_t size, int32_t note, bool nameOnly);
// From the shared seeded generator: [0, 1) and [-1, 1).
float randomUnit();
float randomBipolar();
