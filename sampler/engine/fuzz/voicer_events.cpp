// Drives the voice allocator with any MIDI bytes, event lists and blocks. The
// first bytes set the pool and the stealing; then each record is a code byte
// and five operand bytes: an event list of one to three events, a block of
// up to 256 frames, or a setting change.
#include "sampler/engine/fuzz/fuzzinput.h"
#include "sampler/engine/voice.h"
#include "sampler/engine/voicer.h"
#include "sampler/engine/fuzz/fuzzmidilist.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A voice that sometimes declines to release or fade and ends after a few blocks.
class VoicerFuzzVoice : public Voice
{
public:
    VoicerFuzzVoice()
        : Voice(nullptr, 0)
    {
    }

    void start(int32_t k, double v, int32_t extra) override
    {
        Voice::start(k, v, extra);
        blocks = 0;
        level = v;
        if (k == 127) state = kFinished;
    }
    void render(float**, float** outputs, int32_t frames, int32_t) override
    {
        // Writing every frame lets AddressSanitizer check the offset buffers.
        for (int32_t i = 0; i < frames; ++i) outputs[0][i] += 0.25f;
        level *= 0.9;
        if (released && ++blocks > 2) state = kFinished;
    }
    bool release() override { return (key & 3) != 0; }
    bool fadeOut() override { return (key & 5) != 0; }

    int32_t blocks = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in { data, size };
    Voicer voicer(nullptr, 0);
    const int32_t pool = in.nextByte() % 33;
    for (int32_t i = 0; i < pool; ++i) voicer.addVoice(new VoicerFuzzVoice());
    voicer.setStealMode(in.nextByte() % 3);
    voicer.setSplitKey(in.nextByte() & 127);
    voicer.setKeepCount(in.nextByte() % 9);
    voicer.setBufferCounts(0, 2);

    constexpr int32_t kMaxFrames = 256;
    std::vector<float> left(kMaxFrames), right(kMaxFrames);
    float* outputs[2] = { left.data(), right.data() };
    FuzzMidiList midi;

    while (in.more()) {
        const uint8_t code = in.nextByte();
        uint8_t op[5];
        for (uint8_t& b : op) b = in.nextByte();
        switch (code % 8) {
        case 0:
        case 1:
        case 2:
        case 3:
            voicer.processEvents(midi.fill(code % 3 + 1, op, 3, (code & 0x40) != 0));
            break;
        case 4:
        case 5: {
            const int32_t frames = op[0] % (kMaxFrames + 1);
            voicer.processReplacing(nullptr, outputs, frames);
            break;
        }
        case 6:
            voicer.setMaxVoices(op[0] % 12);
            voicer.setChannelMode(op[1] & 15, op[2] & 1);
            voicer.setSostenutoEnabled(op[1] & 15, op[3] & 1);
            voicer.setSoftEnabled(op[1] & 15, op[3] & 2);
            voicer.setSustainEnabled(op[1] & 15, !(op[3] & 4));
            break;
        default: {
            uint8_t table[128];
            for (int32_t i = 0; i < 128; ++i) table[i] = uint8_t(op[4] + i * op[3]);
            voicer.setVelocityCurve(op[0] & 15, int32_t(op[1] % 6) - 1, table);
            voicer.setVolumeCurve(op[2] % 4);
            voicer.setMultiChannel(op[3] & 8);
            if (op[3] & 16) voicer.allNotesOff();
            if (op[3] & 32) voicer.releaseChannel(op[0] & 15, op[3] & 64);
            if (op[3] & 128) voicer.killAllVoices();
            break;
        }
        }
    }
    return 0;
}
