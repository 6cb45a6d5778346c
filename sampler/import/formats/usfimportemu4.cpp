// The EIV ("FORM") banks of E-mu disks: the bank's chunks, and presets made
// of voices with their zones.
#include "sampler/import/formats/usfimportemu.h"

#include "platform/sys/byteorder.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfenv.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfvoice.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using platform::sys::loadBE32;

// Counted from the start of the E4P1 chunk, so the 8-byte chunk head is part of the 92 bytes.
constexpr int32_t kUsfEmu4PresetHead = 92;
constexpr int32_t kUsfEmu4Voice = 284;
constexpr int32_t kUsfEmu4Zone = 22;

// Six (rate, level) pairs: the target of each stage is its level byte, the
// last one's 0; a stage that neither moves nor takes time is left out.
void usfEmu4Envelope(UsfProg* node, int32_t kind, const uint8_t* pairs)
{
    static const int32_t types[6] = {kUsfStageAttack, kUsfStageAttack, kUsfStageDecay,
                                     kUsfStageDecay, kUsfStageRelease, kUsfStageRelease};
    UsfEnv* env = node->addEnvelope(kUsfEnvEmu4, kind);
    int32_t previous = 0;
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t rate = static_cast<int8_t>(pairs[2 * i]);
        const int32_t target = i == 5 ? 0 : static_cast<int8_t>(pairs[2 * i + 1]);
        if (target != previous || rate != 0) {
            // Except for stage 4, which takes its rate as it is, time shrinks with the distance
            // covered: rate 64 from level 0 to 100 gives 64 * 100 / 127, about 50.4. The stage is
            // stored with the level it starts from, not its target.
            const double time = i == 4 ? double(rate) : double(rate) * std::abs(target - previous) / 127.0;
            env->addStage(types[i], previous, time);
        }
        previous = target;
    }
}

} // namespace

// Walks the chunks after the 12-byte FORM header and only lists presets and samples; loadEivPreset
// reads the preset bodies later. The slot bounds must be set beforehand, since readInSlot and the
// loop depend on them.
bool UsfImportEmu::scanEivBank(int64_t position)
{
    uint8_t form[12];
    if (!readInSlot(position, form, sizeof form) || std::memcmp(form, "FORM", 4) != 0)
        return false;
    // Switched on only after the FORM check; each break below still reaches the call that switches
    // it off.
    setSourceSwap(true);
    channelTotal = 0;
    int64_t at = position + 12;
    // Chunk sizes come from the disk: the walk ends at the slot's end.
    while (at + 8 <= bankEnd) {
        uint8_t head[8];
        if (!readInSlot(at, head, sizeof head))
            break;
        // The stored size leaves out the 8-byte head, and no padding is added for odd sizes: a
        // chunk at 12 with size 100 puts the next one at 120.
        const int64_t next = at + 8 + int64_t(loadBE32(head + 4));
        if (std::memcmp(head, "E4P1", 4) == 0) {
            uint8_t field[16];
            if (readInSlot(at + 10, field, sizeof field)) {
                char name[17];
                std::memcpy(name, field, 16);
                name[16] = 0;
                cleanName(name);
                // The record keeps the chunk's start, not the name's, because loadEivPreset counts
                // its offsets from there.
                if (std::strncmp(name, "E-mu System", 11) != 0)
                    emuPresets.add(name, emu_prog{at});
            }
        } else if (std::memcmp(head, "E3S1", 4) == 0) {
            uint8_t bytes[2 + 16 + 68];
            emu_voice record;
            record.entryPos = at;
            if (emuSamples.getCount() < kMaxEivSamples && readInSlot(at + 8, bytes, sizeof bytes)
                && readSampleHeader(bytes + 18, true, at + 10, record)) {
                // Big-endian: bytes 1 and 4 give 260. Zones refer to samples by this number, not
                // by list index.
                record.sampleNumber = int32_t(bytes[0]) << 8 | bytes[1];
                char name[17];
                std::memcpy(name, bytes + 2, 16);
                name[16] = 0;
                cleanName(name);
                addSample(name, record);
            }
        } else if (std::memcmp(head, "E4Ma", 4) != 0 && std::memcmp(head, "TOC1", 4) != 0) {
            // An unknown tag ends the walk, but what was listed so far stays and the scan still
            // succeeds.
            break;
        }
        at = next;
    }
    setSourceSwap(false);
    return true;
}

// Each call overwrites the shared eivZone, so a zone's fields must be used before the next one is
// read.
bool UsfImportEmu::readEivZone(int64_t position)
{
    return readInSlot(position, eivZone, sizeof eivZone);
}

int32_t UsfImportEmu::loadEivPreset(int32_t index, UsfBank* bank)
{
    UsfProg* program = bank->newProgram(GetProgramName(index));
    UsfFolder* folder = sampleFolder(bank);
    const int64_t at = emuPresets.getRecord(index)->position;
    uint8_t head[kUsfEmu4PresetHead];
    if (!readInSlot(at, head, sizeof head))
        return kUsfReadError;
    const int32_t voices = head[29];
    if (voices == 0)
        return kUsfNothingToImport;
    program->setKeyRange(0, 127);
    program->setTune(static_cast<int8_t>(head[34]) * 100);
    program->setVolume(float(std::pow(10.0, static_cast<int8_t>(head[35]) * 0.03125)));

    // Voices vary in length: each 284-byte record is followed directly by its own zones, so
    // position must pass all of them to reach the next voice.
    int64_t position = at + kUsfEmu4PresetHead;
    for (int32_t n = 1; n <= voices; ++n) {
        uint8_t v[kUsfEmu4Voice];
        if (!readInSlot(position, v, sizeof v))
            break;
        position += kUsfEmu4Voice;
        char name[16];
        std::snprintf(name, sizeof name, "V%d", n);
        UsfProg* node = program->newChild(name);
        // Bytes 12 to 15 run low key, low fade, high fade, high key; velocity follows the same
        // pattern in 16 to 19.
        node->setKeyRange(v[12], v[15]);
        node->setVelocityRange(v[16], v[19]);
        if (v[13] != 0 || v[14] != 0)
            node->setKeyFade(v[13], v[14]);
        if (v[17] != 0 || v[18] != 0)
            node->setVelocityFade(v[17], v[18]);
        node->setVolume(float(std::pow(10.0, static_cast<int8_t>(v[52]) * 0.03125)));
        node->setKeyTracking(float(1 - static_cast<int8_t>(v[36])));
        // The fine byte counts 64ths of 100 units: fine 32 and coarse 3 give 50 + 300 = 350.
        node->setTune(static_cast<int32_t>(static_cast<int8_t>(v[34]) / 0.64) + static_cast<int8_t>(v[33]) * 100);
        node->setTranspose(static_cast<int8_t>(v[32]));
        usfEmu4Envelope(node, 0, v + 108);
        usfEmu4Envelope(node, 1, v + 122);
        // Eighteen 4-byte routings of source, destination and signed amount; pairs not matched
        // below are ignored. The bend amount is divided as an integer, so 8 gives 2 and 3 gives 0.
        for (int32_t c = 0; c < 18; ++c) {
            const uint8_t source = v[188 + 4 * c];
            const uint8_t destination = v[189 + 4 * c];
            const int32_t amount = static_cast<int8_t>(v[190 + 4 * c]);
            if (source == 0 || destination == 0 || amount == 0)
                continue;
            if (source == 12 && destination == 64)
                node->setVelocitySensitivity(float(amount) / 127.0f);
            else if (source == 12 && destination == 56)
                node->setFilterVelocity(float(amount) / 127.0f);
            else if (source == 16 && destination == 48)
                node->setBendRange(amount / 4, amount / 4);
        }
        const int32_t zones = static_cast<int8_t>(v[2]);
        for (int32_t z = 0; z < zones; ++z) {
            if (!readEivZone(position))
                break;
            // Advances before the sample lookup, so a zone whose sample is missing is skipped
            // without shifting the records after it.
            position += kUsfEmu4Zone;
            const int32_t sample = findSampleByNumber(int32_t(eivZone[8]) << 8 | eivZone[9]);
            if (sample < 0)
                continue;
            UsfProg* zone = node->newChild(nullptr);
            zone->setKeyRange(eivZone[0], eivZone[3]);
            zone->setVelocityRange(eivZone[4], eivZone[7]);
            zone->setTune(static_cast<int32_t>(static_cast<int8_t>(eivZone[11]) / 0.64));
            UsfVoice* voice = zone->makeVoice();
            addSampleToVoice(sample, voice, folder);
            voice->setRootKey(eivZone[12]);
            zone->setPan(float(static_cast<int8_t>(eivZone[14])) / 64.0f);
        }
        // Only zones with a found sample add children, so a voice without any is removed rather
        // than left as an empty branch.
        if (node->getFirstChild() == nullptr)
            delete node;
    }
    return kUsfOk;
}
