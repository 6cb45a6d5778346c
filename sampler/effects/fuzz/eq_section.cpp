// Drives an equaliser section (or its fixed-mode kind) with any frequencies,
// gains, Q values, modes, band limits and bypass flags; each operation is a
// code byte and its operands.
#include "sampler/effects/eq.h"

#include <cstdint>
#include <cstring>

namespace {

// Missing bytes read as 0, so the last operation can run on partial data.
struct EqFuzzReader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    float anyFloat()
    {
        uint8_t b[4] = { byte(), byte(), byte(), byte() };
        float f;
        std::memcpy(&f, b, 4);
        return f;
    }
    int32_t anyInt()
    {
        uint8_t b[4] = { byte(), byte(), byte(), byte() };
        int32_t v;
        std::memcpy(&v, b, 4);
        return v;
    }
    // Mostly audible values, sometimes any bit pattern.
    float value(float scale)
    {
        uint8_t kind = byte();
        // One selector in four passes raw bits, including NaN and infinities.
        if (kind >= 192) return anyFloat();
        uint32_t high = byte();
        uint32_t low = byte();
        // Two bytes span 0 to scale; an odd selector shifts that down by half. Scale 8 then gives
        // gains from -4 to 4, which is -24 to 24 dB.
        return scale * float(high << 8 | low) / 65535.0f - (kind & 1 ? scale / 2 : 0.0f);
    }
};

// Bounds the run by operations, since each one costs a similar, small amount.
constexpr int32_t kEqFuzzMaxOps = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EqFuzzReader in { data, size };
    // Held through the base class, so setMode reaches the override and delete relies on the
    // virtual destructor.
    Eq* eq = (in.byte() & 1) ? new PrecalcEq : new Eq;
    double c[5];
    float fc[5], bp[3];
    for (int32_t ops = 0; in.more() && ops < kEqFuzzMaxOps; ++ops) {
        switch (in.byte() % 9) {
        case 0:
            eq->setFrequency(in.value(30000.0f));
            break;
        case 1:
            eq->setGain(in.value(8.0f));
            break;
        case 2:
            eq->setQ(in.value(4.0f));
            break;
        case 3: {
            uint8_t b = in.byte();
            // Bytes 0 to 254 give modes -64 to 190, mostly outside the valid range.
            eq->setMode(b == 255 ? in.anyInt() : int32_t(b) - 64);
            break;
        }
        case 4: {
            float low = in.value(30000.0f);
            eq->setBandLimits(low, in.value(30000.0f));
            break;
        }
        case 5:
            eq->setBypass(in.byte() & 1);
            break;
        case 6:
            eq->design();
            break;
        case 7:
            // Modes 0 to 9 cover each valid one, plus 7 and 9, which design must replace with 1.
            eq->setMode(in.byte() % 10);
            break;
        default:
            eq->getCoefficients(c);
            eq->getFloatCoefficients(fc);
            eq->getBandPassCoefficients(bp);
            break;
        }
        // Checked after every operation, whichever setter ran. Coefficients are not checked, as
        // NaN inputs can carry through to them.
        if (eq->getMode() < 0 || eq->getMode() > 8 || eq->getMode() == 7) __builtin_trap();
    }
    delete eq;
    return 0;
}
