// Drives a time code position with any frame-rate indices, sample rates,
// fields and counts; each operation is a code byte and its operands. No field
// may ever turn negative.
#include "sampler/effects/smptetime.h"

#include <cstdint>
#include <cstring>

namespace {

// Reads beyond the input give zeros, so a truncated operation still runs with complete operands.
struct SmpteFuzzReader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    // Copies raw bytes into T, which must be trivially copyable; for a double this includes NaN
    // and infinities.
    template <class T> T any()
    {
        uint8_t b[sizeof(T)];
        for (uint8_t& x : b)
            x = byte();
        T v;
        std::memcpy(&v, b, sizeof(T));
        return v;
    }
    // Mostly small values, sometimes any bit pattern.
    int32_t field() { return byte() < 224 ? int32_t(byte()) - 8 : any<int32_t>(); }
    // The first byte makes the choice and the second gives the value: mostly -1..10, otherwise any
    // 32-bit index.
    int32_t rate() { return byte() < 224 ? int32_t(byte() % 12) - 1 : any<int32_t>(); }
    void fields(int32_t f[5])
    {
        for (int32_t i = 0; i < 5; ++i)
            f[i] = field();
    }
    // The fixed list mixes usual rates with zero, a negative one and extreme magnitudes.
    double sampleRate()
    {
        static const double rates[] = { 44100.0, 48000.0, 96000.0, 8000.0, 0.0, -1.0, 1e-300, 1e300 };
        return byte() < 200 ? rates[byte() % 8] : any<double>();
    }
    // 160 of 256 byte values give a count of 0..4294967295; the rest give any 64-bit value,
    // negative ones included.
    int64_t count() { return byte() < 160 ? int64_t(any<uint32_t>()) : any<int64_t>(); }
};

void smpteFuzzSet(SmpteFuzzReader& in, SmpteTime& t)
{
    int32_t f[5];
    in.fields(f);
    t.set(f[0], f[1], f[2], f[3], f[4]);
}

void smpteFuzzInit(SmpteFuzzReader& in, SmpteTime& t)
{
    // Read before the call so that the rate index takes its bytes ahead of the sample rate.
    int32_t rate = in.rate();
    t.init(rate, in.sampleRate());
}

void smpteFuzzFill(SmpteFuzzReader& in, SmpteTime& t)
{
    smpteFuzzInit(in, t);
    smpteFuzzSet(in, t);
}

void smpteFuzzCheck(const SmpteTime& t)
{
    int32_t f[5];
    t.get(f[0], f[1], f[2], f[3], f[4]);
    for (int32_t v : f)
        if (v < 0) __builtin_trap();
    // Written as a negated comparison so that NaN traps as well.
    if (!(t.getSamplesPerSubframe() > 0.0) || t.getFrameRate() < 0 || t.getFrameRate() >= SmpteTime::kRateCount)
        __builtin_trap();
}

// Bounds the run by operations, since the cost of one does not depend on how many bytes it reads.
constexpr int32_t kSmpteFuzzMaxOps = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SmpteFuzzReader in { data, size };
    SmpteTime t;
    for (int32_t ops = 0; in.more() && ops < kSmpteFuzzMaxOps; ++ops) {
        switch (in.byte() % 11) {
        case 0:
            smpteFuzzInit(in, t);
            break;
        case 1:
            t.setFrameRate(in.rate());
            break;
        case 2:
            t.setSampleRate(in.sampleRate());
            break;
        case 3:
            smpteFuzzSet(in, t);
            break;
        case 4: {
            // Has its own frame rate and sample rate, so the two operands often differ in both.
            SmpteTime other;
            smpteFuzzFill(in, other);
            t.add(other);
            break;
        }
        case 5: {
            SmpteTime other;
            smpteFuzzFill(in, other);
            t.subtract(other);
            break;
        }
        case 6:
            t.addSamples(in.count());
            break;
        case 7:
            t.removeSamples(in.count());
            break;
        case 8:
            t.fromSubframes(in.count());
            break;
        case 9:
            if (t.toSubframes() < 0) __builtin_trap();
            break;
        default:
            // Converts there and back; the result is not compared, only checked below like any
            // other state.
            t.fromSubframes(t.toSubframes());
            break;
        }
        // Checked after each operation, so a trap points to the one just carried out.
        smpteFuzzCheck(t);
    }
    return 0;
}
