// brisel-resources FOLDER: writes the two resource files the build ships in
// the plug-in's Resources folder, from the product's own tables and objects:
//   userparams.vstxml     the parameters a quick control can be assigned to,
//                         in groups (the editor's assignment menu)
//   Brisel Presets.xml    the factory presets of the editor's pages, written
//                         by the preset store as it writes the user's file
// Exit status 0, or 1 with a message when a file cannot be written or a
// preset names an effect or a parameter the product does not have.
#include "sampler/engine/vsmidicontroller.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vsmodulationpreset.h"
#include "sampler/model/vsplexorpreset.h"
#include "sampler/model/vstsample.h"
#include "sampler/pluginshell/brisel.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/stepenvelope.h"
#include "sampler/voicedata/vseffect.h"
#include "sampler/voicedata/vseffectpreset.h"
#include "sampler/voicedata/vseffectregistry.h"
#include "sampler/voicedata/vsuserparamset.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---- userparams.vstxml ----

struct ParamRange
{
    // Both ends belong to the range: { 0, 6 } gives the seven ids 0 to 6, and { 227, 227 } gives
    // one.
    int32_t first, last;
};
// Groups, and the ranges inside them, are written in the order listed, so an id from a later range
// can follow a higher one: 73 comes after 240 in the amplitude envelope.
struct ParamGroup
{
    const char* name;
    std::vector<ParamRange> ranges;
};

// Zone and program parameters (0..236) and the further zone parameters
// (238..256), by what they shape. Parameters named "not Used" are left out.
const std::vector<ParamGroup>& zoneGroups()
{
    // No id stands in two groups. A zone parameter enters the menu only if a range here covers it,
    // so a new one needs an entry as well as a name.
    static const std::vector<ParamGroup> groups = {
        { "Amplifier", { { 0, 6 }, { 227, 227 }, { 256, 256 } } },
        { "Filter", { { 7, 13 }, { 211, 211 } } },
        { "Pitch", { { 14, 19 }, { 22, 23 } } },
        { "Voices", { { 20, 21 }, { 229, 229 } } },
        { "Key and Velocity", { { 74, 77 } } },
        { "LFOs", { { 24, 31 }, { 234, 234 } } },
        { "Amplitude Envelope", { { 154, 169 }, { 202, 209 }, { 239, 240 }, { 73, 73 } } },
        { "Filter Envelope", { { 138, 153 }, { 194, 201 }, { 241, 242 }, { 72, 72 } } },
        { "Modulation Matrix", { { 78, 125 } } },
        { "Modulation Values", { { 32, 67 } } },
        { "Modulation Sources", { { 170, 193 }, { 235, 236 } } },
        { "MIDI Controller Sources", { { 68, 71 }, { 243, 254 } } },
        { "Trigger Rules", { { 212, 226 }, { 230, 230 }, { 255, 255 } } },
        { "Release", { { 228, 228 }, { 231, 233 } } },
    };
    return groups;
}

// Escapes text for an attribute in double quotes, which is why the single quote may stay as it is.
// It works character by character on the input, so an ampersand it writes itself is not escaped
// again. The text must not be null.
void appendXmlText(std::string& out, const char* text)
{
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += *c;
        }
    }
}

// Only the name is escaped. The id and type go out as they are, so callers must pass plain text
// such as "7", "first+3" or "switch". A null type leaves the attribute out.
void appendParam(std::string& out, const char* indent, const char* name, const std::string& id, const char* type = nullptr)
{
    out += indent;
    out += "<Param name=\"";
    appendXmlText(out, name);
    out += "\" id=\"" + id + "\"";
    if (type)
        out += std::string(" type=\"") + type + "\"";
    out += "/>\n";
}

// Builds the whole text in memory, so that writeFile is called only with a complete document. The
// insert slots share one template; the zone groups are spelled out id by id.
std::string userParamsText()
{
    std::string out = "<VSTParametersStructure>\n";
    out += " <Category name=\"InstrumentSampler\"/>\n";
    // One insert slot: its twelve effect parameters (retitled with the
    // program's effect when the menu shows), its send level and its state.
    out += " <Template name=\"insertSlot\">\n";
    // The ids are relative here: "first+0" to "first+11". Each insert group below supplies its own
    // numbers for first, send and state.
    for (int32_t p = 0; p < 12; ++p)
        appendParam(out, "  ", ("Parameter " + std::to_string(p + 1)).c_str(), "first+" + std::to_string(p));
    appendParam(out, "  ", "Send Level", "send");
    appendParam(out, "  ", "On", "state", "switch");
    out += " </Template>\n";
    for (const ParamGroup& g : zoneGroups()) {
        out += " <Group name=\"";
        appendXmlText(out, g.name);
        out += "\">\n";
        for (const ParamRange& r : g.ranges)
            for (int32_t id = r.first; id <= r.last; ++id) {
                // Cleared for each id, so no name can carry over from the one before.
                // parameterName is not told the size, so a name must fit in 79 characters and the
                // terminator.
                char name[80] = {};
                VstSample::parameterName(id, name);
                if (std::strcmp(name, "not Used") != 0)
                    appendParam(out, "  ", name, std::to_string(id));
            }
        out += " </Group>\n";
    }
    out += " <Group name=\"Insert Effects\">\n";
    // Slots have twelve consecutive parameter ids each, while the sends and the states lie in
    // blocks of four. Slot 2, shown as "Insert 3", gets first=379, send=406 and state=410; the
    // last effect parameter is 391 + 11 = 402.
    for (int32_t slot = 0; slot < 4; ++slot)
        out += "  <Group name=\"Insert " + std::to_string(slot + 1) + "\" template=\"insertSlot\" values=\"first="
               + std::to_string(355 + 12 * slot) + ", send=" + std::to_string(404 + slot)
               + ", state=" + std::to_string(408 + slot) + "\"/>\n";
    out += " </Group>\n";
    out += " <Group name=\"MIDI Controllers\">\n";
    // These four take the ids 413 to 416, right after the last insert state, 411 + 1 being left
    // out.
    for (int32_t k = 1; k <= 4; ++k)
        appendParam(out, "  ", ("Midi Contr. " + std::to_string(k)).c_str(), std::to_string(412 + k));
    out += " </Group>\n</VSTParametersStructure>\n";
    return out;
}

// ---- Brisel Presets.xml ----

struct EnvelopePoint
{
    // The time is the length of the point's own segment, not a position counted from the start of
    // the envelope.
    double seconds, level, curve;
};

// Makes a new envelope from the list. The loop adds points at the end until there are as many as
// the list holds, so the list must not be longer than kMaxPoints. The addEnvelopes calls pass the
// result straight to the store and do not release it.
MultiPointEnvelope* envelope(std::initializer_list<EnvelopePoint> points, int32_t sustain)
{
    auto* e = new MultiPointEnvelope(MultiPointEnvelope::kMaxPoints);
    while (e->getCount() < int32_t(points.size()))
        e->insertPoint(e->getCount());
    int32_t i = 0;
    for (const EnvelopePoint& p : points) {
        MpePoint point;
        // The duration is stored as a tenth of the seconds: 2.5 becomes 0.25.
        point.duration = p.seconds / 10.0;
        point.level = p.level;
        point.curve = p.curve;
        e->setPoint(i++, &point);
    }
    // The sustain point is set once the points are there, and validate comes last so that it sees
    // the finished envelope.
    e->setSustainPoint(sustain);
    e->validate();
    return e;
}

// All five envelopes have four points and the same sustain argument, 2. Organ and Swell reach that
// count with a third point of no length at the level of the second.
void addEnvelopes(CPresetStore& store)
{
    const int32_t c = CPresetStore::kEnvelopes;
    store.appendItem(c, "Organ", envelope({ { 0, 0, 0 }, { 0.005, 1, 0 }, { 0, 1, 0 }, { 0.03, 0, 0 } }, 2));
    store.appendItem(c, "Pluck", envelope({ { 0, 0, 0 }, { 0.002, 1, 0 }, { 0.6, 0, 0.5 }, { 0.1, 0, 0 } }, 2));
    store.appendItem(c, "Piano", envelope({ { 0, 0, 0 }, { 0.003, 1, 0 }, { 1.5, 0.45, 0.5 }, { 0.4, 0, 0.5 } }, 2));
    store.appendItem(c, "Pad", envelope({ { 0, 0, 0 }, { 0.9, 1, -0.5 }, { 0.6, 0.8, 0 }, { 1.8, 0, 0.5 } }, 2));
    store.appendItem(c, "Swell", envelope({ { 0, 0, 0 }, { 2.5, 1, 0.5 }, { 0, 1, 0 }, { 1.0, 0, 0 } }, 2));
}

// One matrix row: source, amount source (0 off), amount (0.5 none), destination.
struct MatrixRow
{
    int32_t source, amountSource;
    float amount;
    int32_t destination;
};

// Rows fill the entries from the first on, and entries beyond the list keep what the constructor
// gave them. The row count is not checked, so a list must fit the preset's entries.
VsModulationPreset* matrix(std::initializer_list<MatrixRow> rows)
{
    auto* m = new VsModulationPreset();
    int32_t r = 0;
    for (const MatrixRow& row : rows) {
        m->entries[r].src = row.source;
        m->entries[r].mod = row.amountSource;
        m->entries[r].modVal = row.amount;
        m->entries[r].dst = row.destination;
        ++r;
    }
    return m;
}

void addModulation(CPresetStore& store)
{
    // Sources: 1 LFO 1, 2 LFO 2, 3 velocity, 5 mod wheel, 6 aftertouch;
    // destinations: 1 cutoff, 3 volume, 4 pan, 5 pitch (0.5 ± 24 semitones).
    const int32_t c = CPresetStore::kModulation;
    // The amount is 0.5 + 0.0125 = 0.5125, barely above the neutral 0.5, which keeps the vibrato
    // shallow.
    store.appendItem(c, "Vibrato", matrix({ { 1, 0, 0.5f + 0.3f / 24.0f, 5 } }));
    store.appendItem(c, "Velocity to Cutoff", matrix({ { 3, 0, 0.8f, 1 } }));
    store.appendItem(c, "Mod Wheel to Cutoff", matrix({ { 5, 0, 0.85f, 1 } }));
    // An amount below 0.5 modulates the other way: 0.3 lies as far under neutral as 0.7 lies over
    // it.
    store.appendItem(c, "Tremolo", matrix({ { 2, 0, 0.3f, 3 } }));
    store.appendItem(c, "Auto Pan", matrix({ { 1, 0, 0.9f, 4 } }));
    // One source can drive several destinations, with a row for each.
    store.appendItem(c, "Aftertouch Brightness", matrix({ { 6, 0, 0.75f, 1 }, { 6, 0, 0.6f, 3 } }));
}

// The length of the list sets the number of steps. The index advances even when getStep gives
// null, so the values after it keep their places.
StepEnvelope* steps(std::initializer_list<double> values)
{
    auto* s = new StepEnvelope(int32_t(values.size()), StepEnvelope::kUnipolar | StepEnvelope::kSync);
    int32_t i = 0;
    for (double v : values)
        if (double* step = s->getStep(i++))
            *step = v;
    return s;
}

void addStepEnvelopes(CPresetStore& store)
{
    const int32_t c = CPresetStore::kStepEnvelopes;
    // All three patterns have 16 steps. In Ramp Up step n, counted from 1, is n / 16, so the fifth
    // is 0.3125; Accents plays the same eight values twice.
    store.appendItem(c, "Gate Eighths", steps({ 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0 }));
    store.appendItem(c, "Ramp Up", steps({ 0.0625, 0.125, 0.1875, 0.25, 0.3125, 0.375, 0.4375, 0.5, 0.5625, 0.625,
                                           0.6875, 0.75, 0.8125, 0.875, 0.9375, 1 }));
    store.appendItem(c, "Accents", steps({ 1, 0.3, 0.5, 0.3, 0.8, 0.3, 0.5, 0.3, 1, 0.3, 0.5, 0.3, 0.8, 0.3, 0.5, 0.3 }));
}

// A trigger rule: condition 1 (source, low, high) and the play-if terms.
VsPlexorPreset* rule(int32_t source, int32_t low, int32_t high, std::initializer_list<int32_t> playIf)
{
    // Condition 1 is filled in for every rule but matters only where the terms contain 5. The
    // terms go into playIf from its first place, without a check of their number; each caller
    // passes four.
    auto* p = new VsPlexorPreset();
    p->conditions[0].cond = source;
    p->conditions[0].min = low;
    p->conditions[0].max = high;
    int32_t i = 0;
    for (int32_t term : playIf)
        p->playIf[i++] = term;
    return p;
}

void addTriggerRules(CPresetStore& store)
{
    // Sources: 0..120 a controller, 122 a key switch; terms: first 1 note
    // on, 2 note off; later 3 pedal on, 5 condition 1; operators "AND".
    const int32_t c = CPresetStore::kPlexor;
    // First term 2, note off, and no term 5, so the controller range 0 to 127 is only a filler
    // here, as it is in Sustain Pedal Down.
    store.appendItem(c, "Release Trigger", rule(0, 0, 127, { 2, 0, 0, 0 }));
    // Terms 1 and 5 ask for a note on while condition 1 holds. The two halves, 0 to 63 and 64 to
    // 127, meet without a gap or an overlap.
    store.appendItem(c, "Mod Wheel Low Half", rule(1, 0, 63, { 1, 5, 0, 0 }));
    store.appendItem(c, "Mod Wheel High Half", rule(1, 64, 127, { 1, 5, 0, 0 }));
    // The same value for low and high narrows the range to the single key 36.
    store.appendItem(c, "Key Switch C1", rule(122, 36, 36, { 1, 5, 0, 0 }));
    store.appendItem(c, "Sustain Pedal Down", rule(0, 0, 127, { 1, 3, 0, 0 }));
}

// The name must equal the effect's own parameter name exactly, including case and spaces, as in
// "Pre Del".
struct EffectSetting
{
    const char* parameter;
    float value;
};

// Creates a real effect, sets the named parameters on it and stores its state as the preset, so
// parameters not named keep the values of a new effect. An unknown effect or parameter sets error
// and gives false, and then nothing is added to the store.
bool addEffect(CPresetStore& store, const char* effectName, const char* presetName,
               std::initializer_list<EffectSetting> settings, std::string& error)
{
    VsEffect* effect = VsEffectRegistry::global().createEffectByName(effectName);
    if (!effect) {
        error = std::string("no effect \"") + effectName + "\"";
        return false;
    }
    bool ok = true;
    for (const EffectSetting& s : settings) {
        int32_t found = -1;
        // Ends at the first parameter with that name; found stays -1 if there is none.
        for (int32_t p = 0; p < effect->getNumParameters() && found < 0; ++p) {
            char name[128] = {};
            effect->getParameterName(p, name);
            if (std::strcmp(name, s.parameter) == 0)
                found = p;
        }
        if (found < 0) {
            error = std::string("no parameter \"") + s.parameter + "\" in \"" + effectName + "\"";
            ok = false;
            break;
        }
        effect->setParameter(found, s.value);
    }
    if (ok) {
        auto* preset = new VsEffectPreset();
        VsEffectRegistry::storePreset(effect, *preset);
        store.appendItem(CPresetStore::kEffects, presetName, preset);
    }
    // Reached after success and after an unknown parameter alike, so the effect is released on
    // both paths.
    effect->release();
    return ok;
}

// The chain stops at the first preset that fails, so error names that one. Presets added before it
// stay in the store, but main then returns without saving them.
bool addEffects(CPresetStore& store, std::string& error)
{
    return addEffect(store, "Hall Reverb", "Small Hall", { { "Mix", 0.3f }, { "Time", 0.3f }, { "Pre Del", 0.2f } }, error)
           && addEffect(store, "Hall Reverb", "Large Hall",
                        { { "Mix", 0.4f }, { "Time", 0.8f }, { "Pre Del", 0.5f }, { "HF Damp", 0.6f } }, error)
           && addEffect(store, "Delay", "Slap Back", { { "Mix", 0.3f }, { "Delay", 0.15f }, { "Feedback", 0.1f } }, error)
           && addEffect(store, "Stereo Delay", "Wide Echo", { { "Mix", 0.35f }, { "Delay", 0.65f }, { "Feedback", 0.8f } },
                        error)
           && addEffect(store, "Chorus", "Gentle Chorus", { { "Mix", 0.4f }, { "Rate", 0.3f }, { "Depth", 0.35f } }, error)
           && addEffect(store, "Compressor", "Soft Compression", { { "Thresh", 0.65f }, { "Ratio", 0.3f } }, error)
           && addEffect(store, "Overdrive", "Warm Drive", { { "Mix", 0.7f }, { "Drive", 0.3f } }, error);
}

// Pairs are controller number, then target. { 74, 7 } makes controller 74 move parameter 7, the
// first of the Filter group. The controller is used as an index unchecked, so it must be below
// kControllers.
VsMidiControllerPreset* controllers(std::initializer_list<std::pair<int32_t, int32_t>> assignments)
{
    auto* p = new VsMidiControllerPreset();
    for (const auto& [controller, target] : assignments)
        p->targets[controller] = target;
    return p;
}

void addMidiControllers(CPresetStore& store)
{
    const int32_t c = CPresetStore::kMidiController;
    // The assignments a new installation starts with.
    VsMidiControllerMap& map = VsMidiControllerMap::shared();
    // The map is shared by the whole process, so it is reset before its targets are copied.
    // Without this the preset would hold whatever the map held at the time.
    map.setDefaults();
    auto* standard = new VsMidiControllerPreset();
    for (int32_t cc = 0; cc < VsMidiControllerMap::kControllers; ++cc)
        standard->targets[cc] = map.getTarget(cc);
    store.appendItem(c, "Standard", standard);
    // The sound controllers of General MIDI 2: brightness, resonance, attack, decay.
    store.appendItem(c, "Sound Controllers", controllers({ { 74, 7 }, { 71, 8 }, { 73, 154 }, { 75, 155 }, { 72, 9 } }));
    // Controllers 20 to 27 move the eight quick controls.
    store.appendItem(c, "Quick Controls 20-27",
                     controllers({ { 20, 10000 }, { 21, 10001 }, { 22, 10002 }, { 23, 10003 }, { 24, 10004 },
                                   { 25, 10005 }, { 26, 10006 }, { 27, 10007 } }));
}

// The place in the list decides the quick control: in "Performance" the first pair gives control 0
// the target 7 and the name "Cutoff". Reordering the pairs moves the controls.
VsUserParamSet* quickSet(std::initializer_list<std::pair<int32_t, const char*>> assignments)
{
    auto* set = new VsUserParamSet();
    int32_t q = 0;
    for (const auto& [target, name] : assignments) {
        set->setTarget(q, target);
        set->setName(q, name);
        ++q;
    }
    return set;
}

void addQuickControls(CPresetStore& store)
{
    const int32_t c = CPresetStore::kQuickControls;
    auto* standard = new VsUserParamSet();
    // Only this set takes the defaults; the two below name all eight controls themselves.
    standard->setDefaults();
    store.appendItem(c, "Filter and Amplifier", standard);
    store.appendItem(c, "Performance", quickSet({ { 7, "Cutoff" }, { 8, "Resonance" }, { 0, "Volume" }, { 1, "Pan" },
                                                  { 18, "Glide" }, { 17, "Tune Fine" }, { 24, "Lfo1 Frequency" },
                                                  { 3, "Velocity Amount" } }));
    // The targets are the send ids 404 to 407 and the state ids 408 to 411 that userParamsText
    // gives the insert slots, so the two must change together.
    store.appendItem(c, "Effect Sends", quickSet({ { 404, "Send 1" }, { 405, "Send 2" }, { 406, "Send 3" },
                                                   { 407, "Send 4" }, { 408, "Insert 1 On" }, { 409, "Insert 2 On" },
                                                   { 410, "Insert 3 On" }, { 411, "Insert 4 On" } }));
}

// A quick control's response from (0, y0) to (127, y1) with a bend.
VsParamCurve* curve(uint16_t y0, uint16_t y1, float bend)
{
    // x runs over the MIDI range 0 to 127 and y over 16 bits, 0 to 65535. A falling curve only
    // needs y0 above y1, as in Inverted.
    auto* c = new VsParamCurve();
    c->setPoint(0, 0, y0, false);
    c->setPoint(1, 127, y1, false);
    c->setCurves(bend, bend);
    return c;
}

void addQuickControlCurves(CPresetStore& store)
{
    const int32_t c = CPresetStore::kQuickControlCurves;
    store.appendItem(c, "Linear", curve(0, 65535, 0.0f));
    store.appendItem(c, "Inverted", curve(65535, 0, 0.0f));
    store.appendItem(c, "Slow Start", curve(0, 65535, 0.5f));
    store.appendItem(c, "Fast Start", curve(0, 65535, -0.5f));
    // The two half ranges share the value 32767, where one ends and the other begins.
    store.appendItem(c, "Upper Half", curve(32767, 65535, 0.0f));
    store.appendItem(c, "Lower Half", curve(0, 32767, 0.0f));
}

// Writes to a second file beside the target and renames it, so the target keeps its old content
// until the new text is complete.
bool writeFile(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
        // This also catches a file that could not be opened, since the stream stays in its failed
        // state. The block closes the file before the rename.
        if (!out.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace

// The parameter file is written first and does not depend on the presets, so it remains in place
// when a preset fails later.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: brisel-resources FOLDER\n");
        return 1;
    }
    std::string folder = argv[1];
    // "out" becomes "out/", while an empty argument stays empty and means the current folder.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    if (!writeFile(folder + "userparams.vstxml", userParamsText())) {
        std::fprintf(stderr, "brisel-resources: cannot write %suserparams.vstxml\n", folder.c_str());
        return 1;
    }

    // The effects are registered before addEffects looks them up by name, and the store's
    // categories before anything is appended to them.
    Brisel::registerEffects();
    CPresetStore& store = CPresetStore::instance();
    store.registerStandardCategories([]() -> CPresetObject* { return new VsMidiControllerPreset; });
    store.setRootName("Brisel_Presets");
    addEnvelopes(store);
    addModulation(store);
    addStepEnvelopes(store);
    addTriggerRules(store);
    std::string error;
    // Leaving before the save means that no preset file with a part of the presets is written.
    if (!addEffects(store, error)) {
        std::fprintf(stderr, "brisel-resources: %s\n", error.c_str());
        return 1;
    }
    addMidiControllers(store);
    addQuickControls(store);
    addQuickControlCurves(store);
    const std::string presets = folder + "Brisel Presets.xml";
    // The result is kept, so the store is cleared whether or not the save worked.
    const bool saved = store.save(presets.c_str());
    store.clear();
    if (!saved) {
        std::fprintf(stderr, "brisel-resources: cannot write %s\n", presets.c_str());
        return 1;
    }
    return 0;
}
