/*
 * Maps MIDI controller numbers to sampler targets and passes incoming controller values on to the
 * instrument. The map keeps one target per controller, -1 for none; for a live value, apply looks
 * the target up, sets it through a receiver made on the stack and then tells the editor. Text
 * files store targets by name, so loading and saving go through the receiver, which asks the
 * sampler for names. Presets store the plain numbers.
 */
#include "sampler/engine/vsmidicontroller.h"

#include "sampler/engine/vstsampler.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstpath.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct MidiControllerDefault
{
    int32_t controller;
    int32_t target;
};

// In the order the editor offers the targets.
constexpr MidiControllerDefault kMidiControllerDefaults[] = {
    { 90, 17 },
    { 5, 18 },
    { 28, 15 },
    { 31, 16 },
    { 74, 7 },
    { 71, 8 },
    { 20, 0 },
    { 19, 1 },
    { 44, 4 },
    { 21, 12 },
    { 80, 9 },
    { 83, 138 },
    { 89, 139 },
    { 85, 148 },
    { 82, 140 },
    { 15, 10 },
    { 70, 2 },
    { 73, 154 },
    { 79, 155 },
    { 75, 164 },
    { 72, 156 },
};

// A file of assignments is small; anything larger is not one.
constexpr int64_t kMidiControllerMaxFile = 1 << 20;

} // namespace

// The target number is passed on whole, so a quick control arrives as 10000..10007, not 0..7. The
// result tells whether there was a sampler.
bool VsMidiControllerReceiver::setValue(int32_t channel, int32_t target, float value)
{
    if (!sampler)
        return false;
    if (target < kFirstQuickControl)
        sampler->setChannelPatchParameter(channel, target, value);
    else
        sampler->setQuickControl(channel, target, value, true);
    return true;
}

// The match is exact and the first equal name wins. "Quick Control 3" gives 10000 + 3 - 1 = 10002;
// an unknown name gives -1.
int32_t VsMidiControllerReceiver::findTarget(const char* name)
{
    if (!name || !sampler)
        return -1;
    char text[kVstTextSize] = {};
    if (zoneNames.empty()) {
        zoneNames.reserve(size_t(VstSampler::kZoneParameters));
        for (int32_t p = 0; p < VstSampler::kZoneParameters; ++p) {
            // getParameterName can return without writing, for instance before the engine exists,
            // and the previous parameter's name would then be stored again.
            text[0] = 0;
            sampler->getParameterName(VstSampler::kGlobalParameters + p, text);
            zoneNames.emplace_back(text);
        }
    }
    for (size_t p = 0; p < zoneNames.size(); ++p)
        if (!zoneNames[p].empty() && zoneNames[p] == name)
            return int32_t(p);
    for (int32_t q = 1; q <= kQuickControls; ++q) {
        std::snprintf(text, sizeof text, "Quick Control %d", int(q));
        if (!std::strcmp(text, name))
            return kFirstQuickControl + q - 1;
    }
    return -1;
}

// The returned text lives in nameBuffer: the next call overwrites it and it ends with the
// receiver. A target without a name gives an empty text, not null.
const char* VsMidiControllerReceiver::getTargetName(int32_t target)
{
    nameBuffer[0] = 0;
    if (target < 0 || !sampler)
        return nameBuffer;
    if (target < kFirstQuickControl) {
        if (target < VstSampler::kZoneParameters) {
            char text[kVstTextSize + 1] = {};
            sampler->getParameterName(VstSampler::kGlobalParameters + target, text);
            std::snprintf(nameBuffer, sizeof nameBuffer, "%s", text);
        }
    } else {
        std::snprintf(nameBuffer, sizeof nameBuffer, "Quick Control %d", int(target - 9999));
    }
    return nameBuffer;
}

int32_t VsMidiControllerReceiver::getTarget(int32_t index)
{
    // Positions 0..20 are the rows of the default table and 21..28 the quick controls: 21 + 9979 =
    // 10000, 28 + 9979 = 10007. These bounds and kTargetCount have to follow when a row is added.
    if (index >= 0 && index <= 20)
        return kMidiControllerDefaults[index].target;
    if (index >= 21 && index <= 28)
        return index + 9979;
    return -1;
}

VsMidiControllerPreset::VsMidiControllerPreset() { std::fill(std::begin(targets), std::end(targets), -1); }

bool VsMidiControllerPreset::restore(IPresetRestoreCallback& element)
{
    // The first element starts a new restore, so assignments left from an earlier one are dropped
    // here.
    if (element.getElementIndex() == 0)
        std::fill(std::begin(targets), std::end(targets), -1);
    if (elementIs(element, "Controller")) {
        const int32_t cc = intAttribute(element, "cc", 0, 127);
        targets[cc] = intAttribute(element, "param", 0, 65535);
    }
    return true;
}

void VsMidiControllerPreset::store(IPresetStoreCallback& writer) const
{
    for (int32_t cc = 0; cc < 128; ++cc) {
        if (targets[cc] == -1)
            continue;
        char number[8];
        std::snprintf(number, sizeof number, "%03d", int(cc));
        PresetElementBuilder builder;
        builder.add("cc", number);
        builder.addInt("param", targets[cc]);
        builder.write(writer, "Controller");
    }
}

VsMidiControllerMap::VsMidiControllerMap()
{
    for (auto& t : targets)
        t.store(-1, std::memory_order_relaxed);
}

VsMidiControllerMap& VsMidiControllerMap::shared()
{
    static VsMidiControllerMap map;
    return map;
}

void VsMidiControllerMap::clear()
{
    for (auto& t : targets)
        t.store(-1, std::memory_order_relaxed);
}

void VsMidiControllerMap::setDefaults()
{
    clear();
    for (const MidiControllerDefault& d : kMidiControllerDefaults)
        targets[d.controller].store(d.target, std::memory_order_relaxed);
}

// Returns the lowest controller number when several share the target. Asked for -1, it finds the
// first unassigned controller.
int32_t VsMidiControllerMap::findController(int32_t target) const
{
    for (int32_t cc = 0; cc < kControllers; ++cc)
        if (targets[cc].load(std::memory_order_relaxed) == target)
            return cc;
    return -1;
}

// Moves a target to one controller: it is first taken from whichever controllers hold it, then
// stored over the new controller's earlier target. A controller outside 0..127, such as -1, just
// removes the assignment.
void VsMidiControllerMap::assign(int32_t target, int32_t controller)
{
    for (auto& t : targets) {
        if (t.load(std::memory_order_relaxed) == target) {
            t.store(-1, std::memory_order_relaxed);
            changed = true;
        }
    }
    if (controller >= 0 && controller < kControllers) {
        targets[controller].store(target, std::memory_order_relaxed);
        changed = true;
    }
}

void VsMidiControllerMap::copyFromPreset(const VsMidiControllerPreset& preset)
{
    for (int32_t cc = 0; cc < kControllers; ++cc)
        targets[cc].store(preset.targets[cc], std::memory_order_relaxed);
    changed = true;
}

void VsMidiControllerMap::copyToPreset(VsMidiControllerPreset& preset) const
{
    for (int32_t cc = 0; cc < kControllers; ++cc)
        preset.targets[cc] = targets[cc].load(std::memory_order_relaxed);
}

// Adds to the map without clearing it, so controllers the text doesn't mention keep their targets.
// When a controller occurs twice, the later usable line wins.
bool VsMidiControllerMap::readText(const char* text, int64_t size, IMidiControllerReceiver& receiver)
{
    if (!text || size <= 0)
        return false;
    bool applied = false;
    int64_t at = 0;
    while (at < size) {
        // A line ends at a line feed, a carriage return or a zero byte, and
        // is at most kMaxLine bytes long.
        char line[kMaxLine + 1];
        int32_t n = 0;
        while (at < size && n < kMaxLine) {
            const char c = text[at];
            if (c == '\n' || c == '\r' || c == 0)
                break;
            line[n++] = c;
            ++at;
        }
        // After a full 500 bytes the next byte may still be text, so it is kept for the next line.
        // The line feed of a CR LF pair gives an empty line, which is passed over.
        if (at < size && n < kMaxLine)
            ++at; // the ending byte
        line[n] = 0;
        if (n == 0)
            continue;
        int number = 0;
        char name[101] = {};
        // "007:Cutoff" gives 7 and "Cutoff"; %d reads decimal despite the leading zeros. The width
        // 100 leaves room for the terminating zero in name.
        if (std::sscanf(line, "%d:%100[^\n\r]", &number, name) != 2)
            continue;
        const int32_t target = receiver.findTarget(name);
        if (target < 0 || number < 0 || number >= kControllers)
            continue;
        targets[number].store(target, std::memory_order_relaxed);
        applied = true;
    }
    return applied;
}

bool VsMidiControllerMap::loadFile(const VstPath& path, IMidiControllerReceiver& receiver)
{
    VstFileStream s(&path);
    if (path.isEmpty() || !s.open(kVstOpenRead))
        return false;
    const int64_t size = std::min(s.getSize(), kMidiControllerMaxFile);
    std::vector<char> text(size_t(std::max<int64_t>(size, 0)));
    const int64_t got = size > 0 ? s.read(text.data(), size) : 0;
    s.close();
    return readText(text.data(), got, receiver);
}

bool VsMidiControllerMap::saveFile(const VstPath& path, IMidiControllerReceiver& receiver)
{
    VstFileStream s(&path);
    if (path.isEmpty() || !s.open(kVstOpenWrite))
        return false;
    bool ok = true;
    for (int32_t cc = 0; cc < kControllers && ok; ++cc) {
        const int32_t target = targets[cc].load(std::memory_order_relaxed);
        if (target < 0)
            continue;
        char line[128];
        const int n = std::snprintf(line, sizeof line, "%03d:%s\r", int(cc), receiver.getTargetName(target));
        ok = n > 0 && s.writeBytes(line, std::min<int64_t>(n, int64_t(sizeof line) - 1));
    }
    ok = ok && s.truncate(s.tell());
    if (!ok) {
        s.discard();
        return false;
    }
    if (!s.close())
        return false;
    // Cleared after a successful close and not before, so a failed save leaves the map marked as
    // changed.
    changed = false;
    return true;
}

bool VsMidiControllerMap::apply(VstSampler& sampler, int32_t channel, int32_t controller, int32_t value)
{
    if (!(sampler.getOptionFlags() & VstSampler::kOptionReceiveMidiController) || sampler.isMidiLearn())
        return false;
    const float v = float(value) / 127.0f;
    // Should setting a value lead back into apply, the flag ends that inner call instead of
    // letting it recurse.
    if (busy)
        return false;
    busy = true;
    const int32_t target = getTarget(controller);
    if (target != -1) {
        VsMidiControllerReceiver receiver(&sampler);
        receiver.setValue(channel, target, v);
    }
    busy = false;
    // The instrument numbers its parameters with the globals first, hence the offset. Changes on
    // channels other than the focus channel are not sent to the editor.
    if (target != -1 && channel == sampler.getFocusChannel())
        sampler.tellEditorParameter(target + VstSampler::kGlobalParameters, v, !sampler.onMainThread());
    return target != -1;
}
