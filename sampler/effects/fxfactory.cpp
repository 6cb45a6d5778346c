#include "sampler/effects/fx.h"
#include "sampler/effects/fxchorus.h"
#include "sampler/effects/fxdelays.h"
#include "sampler/effects/fxmodlr.h"
#include "sampler/effects/fxmodulation.h"
#include "sampler/effects/fxphasers.h"
#include "sampler/effects/fxreverbs.h"

#include <cstdio>

namespace {

template <class T>
std::unique_ptr<FX> fxFactoryMake()
{
    return std::make_unique<T>();
}

struct FXFactoryEntry
{
    int32_t id;
    const char* name;
    int32_t category;
    // Null while the effect's class is not built: the id keeps its name and
    // category, and creating it answers none.
    std::unique_ptr<FX> (*make)();
};

// Read in id order: the editor's menu follows it and puts a separator where
// the category changes between neighbours.
const FXFactoryEntry fxFactoryTable[] = {
    { 1, "Hall Reverb", 0, fxFactoryMake<FX_HallRev> },
    { 5, "Non-Linear Reverb", 0, fxFactoryMake<FX_NonLinRev> },
    { 6, "Early Reflections", 0, fxFactoryMake<FX_EarlyRef> },
    { 10, "Delay", 1, fxFactoryMake<FX_Delay> },
    { 11, "Stereo Delay", 1, fxFactoryMake<FX_StereoDel> },
    { 12, "Long Delay", 1, fxFactoryMake<FX_LongDel> },
    { 13, "Tape Delay", 1, fxFactoryMake<FX_TapeDel> },
    { 20, "Chorus", 3, fxFactoryMake<FX_Chorus> },
    { 23, "Ensemble", 3, fxFactoryMake<FX_Ensemble> },
    { 30, "Flanger", 3, fxFactoryMake<FX_Flanger> },
    { 40, "Phaser", 3, fxFactoryMake<FX_Phaser> },
    { 50, "Pan / Tremolo", 3, fxFactoryMake<FX_PanTrem> },
    { 51, "Stereo Width", 3, fxFactoryMake<FX_Stereo> },
    { 55, "Rotary Speaker", 1, fxFactoryMake<FX_Rotary> },
    { 71, "Wah Pedal", 2, nullptr },
    { 72, "TalkBox", 2, nullptr },
    { 80, "Shelf EQ", 2, nullptr },
    { 81, "Parametric EQ", 2, nullptr },
    { 85, "Enhancer", 5, nullptr },
    { 90, "Limiter", 5, nullptr },
    { 91, "Compressor", 5, nullptr },
    { 92, "Multiband", 5, nullptr },
    { 95, "Gate", 5, nullptr },
    { 100, "Distortion", 4, nullptr },
    { 101, "Overdrive", 4, nullptr },
    { 102, "Bit Reduction", 4, nullptr },
    { 103, "Amp Simulator", 4, nullptr },
    { 110, "Modulate L/R", 4, fxFactoryMake<FX_Mod_L_R> },
};

} // namespace

std::unique_ptr<FX> createEffect(int32_t id, char* name, size_t nameSize, int32_t* category)
{
    for (const FXFactoryEntry& entry : fxFactoryTable) {
        if (entry.id != id)
            continue;
        if (category)
            *category = entry.category;
        if (name) {
            if (nameSize > 0)
                std::snprintf(name, nameSize, "%s", entry.name);
            return nullptr;
        }
        return entry.make ? entry.make() : nullptr;
    }
    return nullptr;
}
