// Drives the buffer crossfader with buffers of any length (allocated exactly,
// so a read past one is caught), any segment lengths, step counts, start
// points and block sizes; each operation is a code byte and its operands.
#include "sampler/effects/buffercrossfader.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Past the end of the data every byte reads as 0, so an operation cut short still gets all its
// operands.
struct XfFuzzReader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    int32_t small() { return int32_t(byte()) - 4; }
    int32_t any()
    {
        // Braces evaluate left to right, which fixes the order in which the bytes are used.
        uint8_t b[4] = { byte(), byte(), byte(), byte() };
        int32_t v;
        std::memcpy(&v, b, 4);
        return v;
    }
    // Seven out of eight selector bytes lead to a small value, -4 to 251, taken from the next
    // byte.
    int32_t value() { return byte() < 224 ? small() : any(); }
};

constexpr int32_t kXfFuzzMaxFrames = 1024;
// Counts samples allocated and rendered, to bound the time of one input.
constexpr int64_t kXfFuzzMaxWork = 1 << 18;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XfFuzzReader in { data, size };
    BufferCrossfader xf;
    std::vector<float> out(kXfFuzzMaxFrames);
    int64_t work = 0;
    while (in.more() && work < kXfFuzzMaxWork) {
        switch (in.byte() % 4) {
        case 0: {
            int32_t length = int32_t(in.byte()) + 1;
            auto buffer = std::make_unique<float[]>(size_t(length));
            for (int32_t i = 0; i < length; ++i)
                buffer[size_t(i)] = float(xf.getCount() + 1) / float(i + 1);
            int32_t segment = in.value();
            int32_t steps = in.value();
            bool taken = xf.add(std::move(buffer), length, segment, steps);
            // The move is only a cast, so the pointer shows who owns the buffer: it must be empty
            // after an accepted add and still set after a refused one.
            if (taken == (buffer != nullptr)) __builtin_trap();
            work += length;
            break;
        }
        case 1: {
            // Read in its own statement, since the evaluation order of call arguments is not
            // fixed.
            int32_t index = in.value();
            xf.start(index, in.value());
            break;
        }
        default: {
            int32_t high = in.byte();
            // Ten bits give 0 to 1023 frames, which fits out.
            int32_t frames = (high << 2 | (in.byte() & 3)) % (kXfFuzzMaxFrames + 1);
            bool done = xf.render(out.data(), frames);
            // Even a block of 0 frames must report whether two buffers are held.
            if (done != (xf.getCount() >= 2)) __builtin_trap();
            work += frames;
            break;
        }
        }
    }
    return 0;
}
