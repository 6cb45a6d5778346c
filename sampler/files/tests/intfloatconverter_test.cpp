/*
 * Checks the generic converter between integer or float samples and floats, then the factory that
 * can put a library's converter in its place. The format tests use values with exact float
 * results, so they compare for equality without a tolerance. The factory tests use a generic
 * converter both as the fallback handed to createConverter and as the reference for the library's
 * results. Converters are given back with release(), either by the holder below or by the test
 * itself.
 */
#include "sampler/files/intfloatconvertergeneric.h"
#include "sampler/files/optintfloatconvfactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace {

// Owns one converter and releases it at the end of the test, even when an ASSERT returns early.
// Copying is forbidden because both copies would release the same object.
struct IntFloatTestConverter
{
    IntFloatTestConverter() = default;
    IntFloatTestConverter(const IntFloatTestConverter&) = delete;
    IntFloatTestConverter& operator=(const IntFloatTestConverter&) = delete;
    ~IntFloatTestConverter() { c->release(); }
    IntFloatConverter* operator->() { return c; }
    IntFloatConverter* c = new IntFloatConverterGeneric;
};

} // namespace

TEST(IntFloatConverter, ReadersMapEverySampleFormatOntoPlusMinusOne)
{
    IntFloatTestConverter c;
    float out[3] = {};
    // Unsigned bytes are centred on 128: (0 - 128) / 128 = -1 and (255 - 128) / 128 = 127/128, so
    // +1 is never reached.
    const uint8_t u8[] = { 0, 128, 255 };
    c->readU8(u8, out, 3, 1.0f);
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 127.0f / 128.0f);

    // Low byte first, these are -8388608 and 8388607, the two ends of the 24-bit range.
    const uint8_t s24[] = { 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F };
    c->readS24LE(s24, out, 2, 1.0f);
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], float(8388607.0 / 8388608.0));
    const uint8_t s24be[] = { 0x80, 0x00, 0x00, 0x7F, 0xFF, 0xFF };
    c->readS24BE(s24be, out, 2, 1.0f);
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], float(8388607.0 / 8388608.0));

    // The last argument shifts the value up before scaling: 0x007FFFFF moved left by 8 bits is
    // 0x7FFFFF00, which is 2147483648 - 256.
    const uint8_t s32[] = { 0xFF, 0xFF, 0x7F, 0x00 };
    c->readS32(s32, out, 1, 1.0f, 8);
    EXPECT_EQ(out[0], float((2147483648.0 - 256.0) / 2147483648.0));

    // High byte first, 0x8000 is -32768 and 0x4000 is 16384; the gain of 0.5 halves the resulting
    // -1 and 0.5.
    const uint8_t s16be[] = { 0x80, 0x00, 0x40, 0x00 };
    c->readS16Swapped(s16be, out, 2, 0.5f);
    EXPECT_EQ(out[0], -0.5f);
    EXPECT_EQ(out[1], 0.25f);

    const uint8_t s8[] = { 0x80, 0x40 };
    c->readS8(s8, out, 2, 1.0f);
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], 0.5f);

    const float f = -0.75f;
    uint8_t fbe[4];
    std::memcpy(fbe, &f, 4);
    // The two swaps reverse the four bytes, which gives big-endian order on a little-endian
    // machine.
    std::swap(fbe[0], fbe[3]);
    std::swap(fbe[1], fbe[2]);
    c->readFloatBE(fbe, out, 1, 2.0f);
    EXPECT_EQ(out[0], -1.5f);
}

TEST(IntFloatConverter, StereoReadersSplitInterleavedFrames)
{
    IntFloatTestConverter c;
    // Left and right alternate. Each side has its own gain: the first right sample is -16384 /
    // 32768 * 2 = -1.
    const int16_t frames[] = { 16384, -16384, 8192, 0 };
    float l[2], r[2];
    c->readS16Stereo(frames, l, r, 2, 1.0f, 2.0f);
    EXPECT_EQ(l[0], 0.5f);
    EXPECT_EQ(r[0], -1.0f);
    EXPECT_EQ(l[1], 0.25f);
    EXPECT_EQ(r[1], 0.0f);
}

// Every 16-bit value, little- and big-endian, at every byte offset in a
// vector's width and at lengths that leave every tail: each float is the bits
// of the value times 1/32768 times the gain, in that order.
TEST(IntFloatConverter, SixteenBitReadersGiveTheScalarBitsForEveryValueOffsetAndLength)
{
    IntFloatTestConverter c;
    constexpr int32_t kValues = 65536;
    std::vector<uint8_t> le(2 * kValues + 16), be(2 * kValues + 16);
    for (int32_t v = 0; v < kValues; ++v) {
        le[2 * v] = uint8_t(v);
        le[2 * v + 1] = uint8_t(v >> 8);
        be[2 * v] = uint8_t(v >> 8);
        be[2 * v + 1] = uint8_t(v);
    }
    // Comparing bits is stricter than comparing floats, since 0.0f and -0.0f are equal as floats
    // but differ in their sign bit.
    auto bits = [](float x) {
        uint32_t u;
        std::memcpy(&u, &x, 4);
        return u;
    };
    // Works out the reference one value at a time. The cast to int16_t restores the sign, so the
    // pattern 0x8000 becomes -32768. Building the value from single bytes also makes odd addresses
    // legal.
    auto expected = [](const uint8_t* p, bool swapped, float gain) {
        const auto s = int16_t(uint16_t(swapped ? (p[0] << 8 | p[1]) : (p[0] | p[1] << 8)));
        return float(s) * (1.0f / 32768.0f) * gain;
    };
    struct Reader
    {
        const char* name;
        void (IntFloatConverter::*read)(const void*, float*, int32_t, float);
        bool swapped;
        const std::vector<uint8_t>& bytes;
    };
    const Reader readers[] = {
        { "s16", &IntFloatConverter::readS16, false, le },
        { "s16be", &IntFloatConverter::readS16Swapped, true, be },
    };
    const float gains[] = { 1.0f, 0.5f, 0.7f, -1.3f };
    std::vector<float> out(kValues + 8);
    for (const Reader& r : readers) {
        for (float gain : gains) {
            // The whole range from each byte offset: odd ones are off the values' grid.
            for (int32_t offset = 0; offset < 16; ++offset) {
                const uint8_t* src = r.bytes.data() + offset;
                // Eight values fewer than the table holds, which leaves room for the offset: 15 +
                // 2 * 65528 = 131071 bytes, within the 131072 that were filled.
                const int32_t count = kValues - 8;
                // An output one float off its vector alignment too.
                float* dst = out.data() + (offset & 1);
                (c.c->*r.read)(src, dst, count, gain);
                // Mismatches are counted and checked once per run, as a separate expectation for
                // each of the 65528 values could flood the log.
                int32_t wrong = 0;
                for (int32_t i = 0; i < count; ++i)
                    if (bits(dst[i]) != bits(expected(src + 2 * i, r.swapped, gain))) ++wrong;
                EXPECT_EQ(wrong, 0) << r.name << " gain " << gain << " offset " << offset;
            }
            // Short lengths: nothing past the last value is written.
            for (int32_t count = 0; count <= 35; ++count) {
                // Starts near 32767, so that from an even address the longer runs cross over to
                // -32768. The remainder moves the start by 0, 1 or 2 bytes.
                const uint8_t* src = r.bytes.data() + 2 * 32760 + (count % 3);
                // Refilled for every length so that no earlier result hides a stray write. No
                // reader can produce 9, because the largest gain here keeps results within 1.3. At
                // length 0 even the first element must stay 9.
                std::fill(out.begin(), out.end(), 9.0f);
                (c.c->*r.read)(src, out.data(), count, gain);
                for (int32_t i = 0; i < count; ++i)
                    EXPECT_EQ(bits(out[size_t(i)]), bits(expected(src + 2 * i, r.swapped, gain)))
                        << r.name << " length " << count << " at " << i;
                EXPECT_EQ(out[size_t(count)], 9.0f) << r.name << " length " << count;
            }
        }
    }
}

TEST(IntFloatConverter, SixteenBitWriterLimitsAndRoundsAwayFromZero)
{
    IntFloatTestConverter c;
    // Full scale is 32768, so 1.0 is one step too high and is limited to 32767, while -1.0 just
    // fits. Half a step either way becomes a whole step, 1 or -1. The peak is taken before
    // limiting and stays 2.
    float src[] = { 1.0f, -1.0f, 0.5f / 32768.0f, -0.5f / 32768.0f, 2.0f };
    int16_t out[5];
    float peak = c->writeS16(src, out, 5, 1.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
    EXPECT_EQ(out[2], 1);
    EXPECT_EQ(out[3], -1);
    EXPECT_EQ(out[4], 32767);
    EXPECT_EQ(peak, 2.0f);
}

TEST(IntFloatConverter, GainRampEndsAtTheEndGainAndClearEmptiesTheSource)
{
    IntFloatTestConverter c;
    float src[] = { 1.0f, 1.0f, 1.0f, 1.0f };
    float out[4];
    // The fourth argument is the gain of the last sample and the fifth the change per sample, so
    // the first gain is 1 - 3 * 0.25 = 0.25. The final flag zeroes the source after it has been
    // used.
    c->writeFloat(src, out, 4, 1.0f, 0.25f, 0.0f, true);
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_EQ(out[1], 0.5f);
    EXPECT_EQ(out[2], 0.75f);
    EXPECT_EQ(out[3], 1.0f);
    for (float v : src)
        EXPECT_EQ(v, 0.0f);
}

TEST(IntFloatConverter, TwentyFourBitWriterLimitsButReportsThePeakBeforeLimiting)
{
    IntFloatTestConverter c;
    float src[] = { 1.5f, -0.5f };
    uint8_t out[6];
    float peak = c->writeS24LE(src, out, 2, 1.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xFF);
    EXPECT_EQ(out[2], 0x7F);
    // -0.5 * 8388608 = -4194304, which is 0xC00000 in 24 bits, stored low byte first.
    EXPECT_EQ(out[3], 0x00);
    EXPECT_EQ(out[4], 0x00);
    EXPECT_EQ(out[5], 0xC0);
    EXPECT_EQ(peak, 1.5f);
}

TEST(IntFloatConverter, WritersAndReadersRoundTripEveryFormat)
{
    IntFloatTestConverter c;
    // Every value is a whole number of 1/128 steps, so even eight bits hold it exactly. -1 is
    // representable, but +1 would be limited and could not come back unchanged.
    float src[] = { 0.5f, -0.25f, 0.125f, -1.0f };
    // Room for four samples of the widest format, which takes four bytes each.
    uint8_t buf[16];
    float back[4];
    struct Case
    {
        const char* name;
        float (IntFloatConverter::*write)(float*, void*, int32_t, float, float, float, bool);
        void (IntFloatConverter::*read)(const void*, float*, int32_t, float);
    };
    const Case cases[] = {
        { "s8", &IntFloatConverter::writeS8, &IntFloatConverter::readS8 },
        { "s16", &IntFloatConverter::writeS16, &IntFloatConverter::readS16 },
        { "s16be", &IntFloatConverter::writeS16Swapped, &IntFloatConverter::readS16Swapped },
        { "s24le", &IntFloatConverter::writeS24LE, &IntFloatConverter::readS24LE },
        { "s24be", &IntFloatConverter::writeS24BE, &IntFloatConverter::readS24BE },
        { "float", &IntFloatConverter::writeFloat, &IntFloatConverter::readFloat },
        { "floatbe", &IntFloatConverter::writeFloatBE, &IntFloatConverter::readFloatBE },
    };
    for (const Case& k : cases) {
        // Writers take a non-const source and can clear it, so each format gets a new copy.
        float in[4];
        std::memcpy(in, src, sizeof in);
        (c.c->*k.write)(in, buf, 4, 1.0f, 0.0f, 0.0f, false);
        (c.c->*k.read)(buf, back, 4, 1.0f);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(back[i], src[i]) << k.name << " " << i;
    }
    float in[4];
    std::memcpy(in, src, sizeof in);
    c->writeU8(in, buf, 4, 1.0f, 0.0f, 0.0f, false);
    c->readU8(buf, back, 4, 1.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back[i], src[i]) << "u8 " << i;
}

TEST(IntFloatConverter, UnsignedEightBitPeakIsMeasuredOnTheOffsetScale)
{
    IntFloatTestConverter c;
    float src[] = { 0.5f };
    uint8_t out[1];
    float peak = c->writeU8(src, out, 1, 1.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(out[0], 192);
    // The stored byte is 0.5 * 128 + 128 = 192, and the peak is computed from that offset value.
    // It comes to about 1.49 for a sample of 0.5, so it cannot be compared with the peaks of the
    // signed writers.
    EXPECT_EQ(peak, (192.0f - 1.0f) / 128.0f);
}

TEST(IntFloatConverter, MixWriterStoresTheSumInBothDestinations)
{
    IntFloatTestConverter c;
    float l[] = { 0.5f }, r[] = { 0.25f };
    int16_t a[1], b[1];
    // Both sides are summed before conversion: (0.5 + 0.25) * 32768 = 24576. The peak is that of
    // the sum, not of either side.
    float peak = c->mixS16(l, r, a, b, 1, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(a[0], 24576);
    EXPECT_EQ(b[0], 24576);
    EXPECT_EQ(peak, 0.75f);
    float lp = 0, rp = 0;
    int16_t inter[2];
    // Unlike the mix, each side keeps its own gain and peak: the right one is 0.25 * 0.5 = 0.125,
    // stored as 4096.
    c->interleaveS16(l, r, inter, 1, 1.0f, 0.5f, 0.0f, 0.0f, &lp, &rp, false);
    EXPECT_EQ(inter[0], 16384);
    EXPECT_EQ(inter[1], 4096);
    EXPECT_EQ(lp, 0.5f);
    EXPECT_EQ(rp, 0.125f);
}

TEST(OptIntFloatConvFactory, WithoutTheLibraryTheFallbackServes)
{
    OptIntFloatConvFactory factory("/nonexistent-folder");
    EXPECT_FALSE(factory.isLoaded());
    auto* generic = new IntFloatConverterGeneric;
    // The same pointer comes back, so the caller must not take the result for a second converter;
    // the test releases it once.
    EXPECT_EQ(factory.createConverter(generic), generic);
    generic->release();
}

namespace {

std::string optLibFolder(const char* name)
{
    return std::string(brisel_binary_dir()) + "/testmodules/" + name;
}

} // namespace

TEST(OptIntFloatConvFactory, TheLibraryConverterIsUsedAndConvertsAsTheFallbackDoes)
{
    OptIntFloatConvFactory factory(optLibFolder("optlibs").c_str());
    ASSERT_TRUE(factory.isLoaded());
    auto* generic = new IntFloatConverterGeneric;
    IntFloatConverter* conv = factory.createConverter(generic);
    ASSERT_NE(conv, nullptr);
    EXPECT_NE(conv, generic);
    std::string path = optLibFolder("optlibs") + "/ruvalinx.so";
    // RTLD_NOLOAD yields a handle only if the library is already in the process. This proves that
    // the factory loaded it and gives access to the very counter its converter raises.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto calls = reinterpret_cast<int (*)()>(dlsym(handle, "RuvalinxCallCount"));
    ASSERT_NE(calls, nullptr);
    // Only the difference is checked later, so calls made before this point do not matter.
    const int before = calls();

    const int16_t pcm[6] = {0, 16384, -16384, 32767, -32768, 1};
    float viaLibrary[6] = {};
    float direct[6] = {};
    conv->readS16(pcm, viaLibrary, 6, 1.0f);
    generic->readS16(pcm, direct, 6, 1.0f);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(viaLibrary[i], direct[i]) << i;

    float src[4] = {0.5f, -0.5f, 0.25f, 2.0f};
    // A second source of equal content, so that the two writers do not share a buffer either could
    // change.
    float src2[4] = {0.5f, -0.5f, 0.25f, 2.0f};
    int16_t outLibrary[4] = {};
    int16_t outDirect[4] = {};
    EXPECT_EQ(conv->writeS16(src, outLibrary, 4, 1.0f, 0.0f, 0.0f, false),
        generic->writeS16(src2, outDirect, 4, 1.0f, 0.0f, 0.0f, false));
    EXPECT_EQ(std::memcmp(outLibrary, outDirect, sizeof outLibrary), 0);

    // The calls went through the library's object, not around it.
    EXPECT_EQ(calls() - before, 2);
    // Gives back only the handle opened above. conv is still alive here and is released before the
    // factory is destroyed.
    dlclose(handle);

    conv->release();
    generic->release();
}

TEST(OptIntFloatConvFactory, ALibraryOfAnotherVersionIsNotUsed)
{
    OptIntFloatConvFactory factory(optLibFolder("optlibs-oldcheck").c_str());
    // A library that is present but refused looks to the caller like a missing one: nothing is
    // loaded and the fallback is returned.
    EXPECT_FALSE(factory.isLoaded());
    auto* generic = new IntFloatConverterGeneric;
    EXPECT_EQ(factory.createConverter(generic), generic);
    generic->release();
}

TEST(OptIntFloatConvFactory, WithoutAFallbackTheLibraryMakesNothing)
{
    OptIntFloatConvFactory factory(optLibFolder("optlibs").c_str());
    ASSERT_TRUE(factory.isLoaded());
    // The fallback is needed even when the library is loaded: null in gives null out.
    EXPECT_EQ(factory.createConverter(nullptr), nullptr);
}
