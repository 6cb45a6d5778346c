/*
 * Maps an effect id to its name, menu category and constructor through one fixed table.
 * createEffect serves two uses: given a name buffer it only describes the effect, otherwise it
 * builds one and hands ownership to the caller.
 */
#include "sampler/effects/fx.h"
#include "sampler/effects/fxchorus.h"
#include "sampler/effects/fxdelays.h"
#include "sampler/effects/fxdistortion.h"
#include "sampler/effects/fxdynamics.h"
#include "sampler/effects/fxfilters.h"
#include "sampler/effects/fxmodlr.h"
#include "sampler/effects/fxmodulation.h"
#include "sampler/effects/fxphasers.h"
#include "sampler/effects/fxreverbs.h"

#include <cstdio>

namespace {

// Gives every effect class the same function signature, so the table can hold plain pointers. The
// object is later deleted through FX, which therefore needs a virtual destructor.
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
    { 71, "Wah Pedal", 2, fxFactoryMake<FX_Wah> },
    { 72, "TalkBox", 2, fxFactoryMake<FX_TalkBox> },
    { 80, "Shelf EQ", 2, fxFactoryMake<FX_ShelfEQ> },
    { 81, "Parametric EQ", 2, fxFactoryMake<FX_ParaEQ> },
    { 85, "Enhancer", 5, fxFactoryMake<FX_Enhancer> },
    { 90, "Limiter", 5, fxFactoryMake<FX_Limiter> },
    { 91, "Compressor", 5, fxFactoryMake<FX_Compressor> },
    { 92, "Multiband", 5, fxFactoryMake<FX_MultiBand> },
    { 95, "Gate", 5, fxFactoryMake<FX_Gate> },
    { 100, "Distortion", 4, fxFactoryMake<FX_Distort> },
    { 101, "Overdrive", 4, fxFactoryMake<FX_Overdrive> },
    { 102, "Bit Reduction", 4, fxFactoryMake<FX_Degrade> },
    { 103, "Amp Simulator", 4, fxFactoryMake<FX_AmpSim> },
    { 110, "Modulate L/R", 4, fxFactoryMake<FX_Mod_L_R> },
};

} // namespace

// Null has several meanings: the id is unknown, the entry has no maker, or only a description was
// asked for. An unknown id leaves name and category untouched, so a caller listing effects must
// preset them to tell the cases apart.
std::unique_ptr<FX> createEffect(int32_t id, char* name, size_t nameSize, int32_t* category)
{
    for (const FXFactoryEntry& entry : fxFactoryTable) {
        // The first match wins, so a repeated id would hide the later entry. The search itself
        // does not rely on the order.
        if (entry.id != id)
            continue;
        // Filled before the name test, so a caller that builds an effect can get its category too.
        if (category)
            *category = entry.category;
        if (name) {
            // A zero size writes nothing. Otherwise the text is cut to fit and terminated: size 5
            // turns Delay into Dela.
            if (nameSize > 0)
                std::snprintf(name, nameSize, "%s", entry.name);
            return nullptr;
        }
        return entry.make ? entry.make() : nullptr;
    }
    return nullptr;
}
