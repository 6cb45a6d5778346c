/*
 * Builds an instrument on top of VstSampler: it answers which ids it accepts, turns text into
 * parameter values and labels the output pins. Live objects share a count and the path of one
 * controller file. The first object sets the module up in its constructor; open, while that object
 * is the only one, loads the shared controller map from the file, and the last destructor writes a
 * changed map back.
 */
#include "sampler/engine/brisel.h"

#include "sampler/engine/pluginmodule.h"
#include "sampler/engine/vsmidicontroller.h"
#include "sampler/model/vstsample.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Raised in the constructor and lowered in the destructor; the steps from 0 to 1 and back to 0
// trigger the work done once for all instances.
int32_t briselInstanceCount = 0;
// Empty until open finds a support folder, and emptied again by the last destructor; with an empty
// path nothing is saved.
VstPath briselControllerFile;

// A number at the start of a text; false when it holds none.
bool briselReadNumber(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    // Text after the number is ignored, so "6 dB" gives 6; strtod also accepts "inf" and "nan",
    // which the finite test refuses.
    return end != text && std::isfinite(value);
}

constexpr int32_t briselFourCC(const char (&c)[5])
{
    // Each char passes through uint8_t so that one above 127 can't sign-extend into the higher
    // bytes.
    return int32_t(uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8
        | uint8_t(c[3]));
}

} // namespace

// Dropping the low byte compares three characters alone, so the blank in "VsS " stands for any
// fourth one.
bool BriselSamplerID::isPluginId(int32_t id) const
{
    // Every code beginning "VsS".
    return id == briselFourCC("Wq57") || (uint32_t(id) >> 8) == (uint32_t(briselFourCC("VsS ")) >> 8)
        || VstSamplerID::isPluginId(id);
}

bool BriselSamplerID::isChunkId(int32_t id) const { return id == briselFourCC("Wq57") || VstSamplerID::isChunkId(id); }

Brisel::Brisel(platform::aukit::ComponentInstance* instance, int32_t programCount, int32_t parameterCount)
    : VstSampler(instance, programCount, parameterCount)
{
    const bool first = briselInstanceCount++ == 0;
    try {
        if (first)
            initPluginModule();
        pluginModuleAddInstance(this);
    } catch (...) {
        // An object whose constructor throws never reaches its own destructor, so the count is
        // taken back here.
        --briselInstanceCount;
        throw;
    }
    programsAreChunks(true);
}

Brisel::~Brisel()
{
    --briselInstanceCount;
    if (briselInstanceCount == 0) {
        VsMidiControllerMap& map = VsMidiControllerMap::shared();
        if (map.isChanged() && !briselControllerFile.isEmpty()) {
            VsMidiControllerReceiver receiver(this);
            map.saveFile(briselControllerFile, receiver);
        }
        briselControllerFile.setRaw(nullptr);
    }
    pluginModuleRemoveInstance(this);
    Brisel::shutDown();
}

int32_t Brisel::getInstanceCount() { return briselInstanceCount; }

const VstPath& Brisel::getControllerFile() { return briselControllerFile; }

void Brisel::open()
{
    // Read before the base class opens, so the answer is the one that held before this call.
    const bool first = isFirstOpen();
    VstSampler::open();
    // A further instance leaves the shared map alone instead of reloading the file over changes
    // made meanwhile.
    if (first && briselInstanceCount == 1) {
        // The controller assignments of the process; a file that yields
        // nothing is replaced by the default table.
        std::unique_ptr<VstPath> folder(VstPath::getUserSupportPath(kProductName, nullptr));
        if (folder) {
            briselControllerFile = *folder;
            briselControllerFile.append("controllers.ini");
            VsMidiControllerMap& map = VsMidiControllerMap::shared();
            VsMidiControllerReceiver receiver(this);
            if (!map.loadFile(briselControllerFile, receiver)) {
                map.setDefaults();
                map.saveFile(briselControllerFile, receiver);
            }
        }
    }
    if (first)
        loadDefaultBank();
}

// For indices 0 to 2, null text or text without a number returns true and changes nothing.
bool Brisel::string2parameter(int32_t index, const char* text)
{
    double x = 0;
    switch (index) {
    // Decibels to a gain where 0.5 is 0 dB: -20 gives 0.05, and anything above about 6.02 is
    // clamped to 1.
    case 0:
        if (text && briselReadNumber(text, x))
            setParameter(0, float(std::clamp(std::pow(10.0, x * 0.05) * 0.5, 0.0, 1.0)));
        return true;
    // The range -200 to 200 maps onto 0 to 1: 0 gives 0.5 and 100 gives 0.75.
    case 1:
        if (text && briselReadNumber(text, x))
            setParameter(1, float(std::clamp((200.0 + x) / 400.0, 0.0, 1.0)));
        return true;
    case 2:
        if (text && briselReadNumber(text, x))
            setParameter(2, float(std::clamp(x / 100.0, 0.0, 1.0)));
        return true;
    default:
        break;
    }
    if (index < kGlobalParameters || index >= kGlobalParameters + kMidiChannels * kZoneParameters || !nameZone)
        return false;
    // Zone parameters repeat in one block per channel after the globals; the remainder keeps the
    // number within a block and drops the channel.
    const int32_t p = (index - kGlobalParameters) % kZoneParameters;
    float value = 0;
    if (!nameZone->stringToParameter(p, text ? text : "", value))
        return false;
    // Null text was parsed as an empty one just to get an answer; nothing is set.
    if (text)
        setFocusPatchParameter(p, value, false);
    return true;
}

void Brisel::shutDown()
{
    // The disk-streaming manager shuts down with the last instance, once it exists.
    VstSampler::shutDown();
}

void Brisel::getParameterName(int32_t index, char* text)
{
    VstSampler::getParameterName(index, text);
    if (text && index >= 3 && index < kGlobalParameters)
        std::snprintf(text, kVstTextSize, "not Used");
}

bool Brisel::getProductString(char* text)
{
    std::snprintf(text, kVstTextSize, "%s", kProductName);
    return true;
}

bool Brisel::getEffectName(char* text)
{
    std::snprintf(text, kVstTextSize, "%s", kProductName);
    return true;
}

int32_t Brisel::canDo(const char* text)
{
    if (text
        && (!std::strcmp(text, "receiveVstEvents") || !std::strcmp(text, "receiveVstMidiEvent")
            || !std::strcmp(text, "midiProgramNames")))
        return 1;
    return -1;
}

bool Brisel::isAcceptedPluginId(int32_t id) { return BriselSamplerID().isPluginId(id); }

bool Brisel::isAcceptedChunkId(int32_t id) { return BriselSamplerID().isChunkId(id); }

// Pins are numbered stereo pairs first, then mono outputs, then 5.1 groups.
bool Brisel::getOutputProperties(int32_t index, VstPinProperties* pin)
{
    const int32_t s = getOutputCount(2);
    const int32_t m = getOutputCount(1);
    const int32_t f = getOutputCount(6);
    if (!pin || index < 0 || index >= 2 * s + m + 6 * f)
        return false;
    pin->flags = kVstPinIsActive;
    if (index / 2 < s) {
        // Both pins of a pair share a label: indices 2 and 3 each give first = 3, so "3+4" follows
        // the prefix.
        const int32_t first = index / 2 * 2 + 1;
        std::snprintf(pin->label, sizeof pin->label, "%s %1d+%1d", kPinPrefix, int(first), int(first + 1));
        pin->flags |= kVstPinIsStereo;
        pin->arrangementType = kSpeakerArrStereo;
    } else if (index < 2 * s + m) {
        std::snprintf(pin->label, sizeof pin->label, "%s %1d", kPinPrefix, int(index + 1));
        pin->arrangementType = kSpeakerArrMono;
    } else {
        // With s = 1 and m = 2 the first group starts at index 4; index 6 gives d = 2 and first =
        // 5, so its six pins all read "5-10".
        const int32_t d = (index - 2 * s - m) % 6;
        const int32_t first = index - d + 1;
        std::snprintf(pin->label, sizeof pin->label, "%s %1d-%1d", kPinPrefix, int(first), int(first + 5));
        // Pins 2 and 3 of a group, centre and LFE in the 5.1 order, belong to no left-right pair.
        if (d == 0 || d == 1 || d == 4 || d == 5)
            pin->flags |= kVstPinIsStereo;
        pin->flags |= kVstPinUseSpeaker;
        pin->arrangementType = kSpeakerArr51;
    }
    return true;
}

VstSamplerEdit::VstSamplerEdit(platform::aukit::ComponentInstance* instance)
    : Brisel(instance, 1, kParameterCount)
{
}
