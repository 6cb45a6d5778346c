/*
 * Converts packed integer and float samples to floats with a gain, and floats back to packed
 * samples with gain ramps and peak tracking. Each public method, most of them made by macros,
 * passes a format tag to one of five shared routines: mono read, stereo read, mono write, mix or
 * interleave. Reads go value by value through ifcRead1, except that 16-bit mono takes vector paths
 * with the same results and host-order floats at unity gain are moved as bytes. Writes all go
 * through ifcStore. Nothing is kept between calls: the caller carries gains and peaks from block
 * to block.
 */
#include "sampler/files/intfloatconvertergeneric.h"

#include "platform/sys/fpmode.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The order matters: ifcIsFloat tests f >= F32, so the float formats must stay last and a new
// integer format belongs before them. The Clip forms have the byte layout of F32 and F32BE and
// differ only in ifcStore, which limits their values.
enum class IfcFormat { S8, U8, S16, S16BE, S24LE, S24BE, S32, S32BE, F32, F32BE, F32Clip, F32BEClip };

// Host order is little-endian.
inline int32_t ifcLoad(IfcFormat f, const uint8_t* p)
{
    // Values are put together from single bytes, so p needs no alignment. A float format would
    // fall to the default and give 0; ifcRead1 branches off to ifcLoadFloat before it gets here.
    switch (f) {
    case IfcFormat::S8: return int8_t(p[0]);
    // Moves 0..255 to -128..127, so the mid level 128 becomes 0 and U8 can share the scale of S8.
    case IfcFormat::U8: return int32_t(p[0]) - 128;
    case IfcFormat::S16: return int16_t(uint16_t(p[0] | (p[1] << 8)));
    case IfcFormat::S16BE: return int16_t(uint16_t(p[1] | (p[0] << 8)));
    // The three bytes fill the top of a 32-bit word, so that the arithmetic shift down by 8
    // extends the sign: FF FF FF becomes 0xFFFFFF00 and then -1.
    case IfcFormat::S24LE: return int32_t(uint32_t(p[0] << 8 | p[1] << 16 | uint32_t(p[2]) << 24)) >> 8;
    case IfcFormat::S24BE: return int32_t(uint32_t(p[2] << 8 | p[1] << 16 | uint32_t(p[0]) << 24)) >> 8;
    case IfcFormat::S32: return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    case IfcFormat::S32BE: return int32_t(uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24);
    default: return 0;
    }
}

// The distance from one packed value to the next. The 32-bit integers and the floats share the
// default of 4, so a format of another width needs its own case here.
constexpr int ifcBytes(IfcFormat f)
{
    switch (f) {
    case IfcFormat::S8:
    case IfcFormat::U8: return 1;
    case IfcFormat::S16:
    case IfcFormat::S16BE: return 2;
    case IfcFormat::S24LE:
    case IfcFormat::S24BE: return 3;
    default: return 4;
    }
}

inline bool ifcIsBigFloat(IfcFormat f) { return f == IfcFormat::F32BE || f == IfcFormat::F32BEClip; }
inline bool ifcIsFloat(IfcFormat f) { return f >= IfcFormat::F32; }

inline float ifcLoadFloat(IfcFormat f, const uint8_t* p)
{
    // The bytes are brought into host order before they are taken as a float, and memcpy does this
    // without any demand on the alignment of p.
    uint8_t b[4];
    if (ifcIsBigFloat(f)) {
        b[0] = p[3];
        b[1] = p[2];
        b[2] = p[1];
        b[3] = p[0];
    } else {
        std::memcpy(b, p, 4);
    }
    float v;
    std::memcpy(&v, b, 4);
    return v;
}

// One over the size of the most negative value: S16 maps -32768 to -1 and 32767 to just under 1.
// As a power of two it adds no rounding of its own.
inline float ifcScale(IfcFormat f)
{
    switch (f) {
    case IfcFormat::S8:
    case IfcFormat::U8: return 1.0f / 128.0f;
    case IfcFormat::S16:
    case IfcFormat::S16BE: return 1.0f / 32768.0f;
    case IfcFormat::S24LE:
    case IfcFormat::S24BE: return 1.0f / 8388608.0f;
    default: return 1.0f / 2147483648.0f;
    }
}

inline float ifcRead1(IfcFormat f, const uint8_t* p, float gain, int32_t shift)
{
    if (ifcIsFloat(f)) return ifcLoadFloat(f, p) * gain;
    int32_t s = ifcLoad(f, p);
    // The shift lifts a sample held in the low bits up to full scale: with shift 8, 0x00400000
    // becomes 0x40000000, which reads as 0.5. The mask keeps the count in 0..31, and the unsigned
    // type lets high bits fall off without signed overflow.
    if (f == IfcFormat::S32 || f == IfcFormat::S32BE) s = int32_t(uint32_t(s) << (shift & 31));
    return float(s) * ifcScale(f) * gain;
}

#if defined(__SSE2__)
// Each value v goes in as the low half of the float 256 + (v + 32768) / 32768
// (the bias flips its top bit), so one exact subtraction of 257 leaves v / 32768:
// the bits of the scalar path's float(v) * (1 / 32768), without a conversion.
// The gain is the same second product. Answers how many values it converted.
int32_t ifcReadS16Vector(bool swapped, const uint8_t* p, float* dst, int32_t count, float gain)
{
    // Worked through for v = 16384: 0x4000 with its top bit flipped is 0xC000, the float
    // 0x4380C000 is 257.5, and taking off 257 leaves 0.5. For v = -32768 the low half is 0 and the
    // result is 256 - 257 = -1.
    const __m128i bias = _mm_set1_epi16(int16_t(0x8000));
    const __m128i high = _mm_set1_epi16(0x4380); // 256.0f's top half
    const __m128 offset = _mm_set1_ps(257.0f);
    const __m128 g = _mm_set1_ps(gain);
    const bool unity = gain == 1.0f; // x * 1 is x for every value here
    auto four = [&](__m128 x, float* to) {
        x = _mm_sub_ps(x, offset);
        if (!unity) x = _mm_mul_ps(x, g);
        _mm_storeu_ps(to, x);
    };
    auto eight = [&](__m128i v, float* to) {
        // Swaps the two bytes of each value with shifts, as SSE2 has no byte shuffle. It must come
        // before the bias, which flips the top bit of the host-order value.
        if (swapped) v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        v = _mm_xor_si128(v, bias);
        // Unpacking puts v in the low half and 0x4380 in the high half of each 32-bit lane. The
        // low four values go out first, so the order of the samples is kept.
        four(_mm_castsi128_ps(_mm_unpacklo_epi16(v, high)), to);
        four(_mm_castsi128_ps(_mm_unpackhi_epi16(v, high)), to + 4);
    };
    int32_t i = 0;
    for (; i + 16 <= count; i += 16, p += 32) {
        eight(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), dst + i);
        eight(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), dst + i + 8);
    }
    // After this step at most seven values are left over. They are not touched here; the caller
    // goes on from the returned count.
    if (i + 8 <= count) {
        eight(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), dst + i);
        i += 8;
    }
    return i;
}
#endif

#if defined(__x86_64__)
// Eight values where the processor has the wider set: widened to 32 bits and
// converted, float(v) * (1 / 32768) exactly as the scalar path makes it, then
// the gain.
template <bool Swapped, bool Unity>
__attribute__((target("avx2"))) inline void ifcReadS16Eight(const uint8_t* p, float* to, __m256 gain)
{
    // Reads 16 bytes at once, unaligned, so the caller must have eight whole values left at p.
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (Swapped) v = _mm_shuffle_epi8(v, _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
    __m256 x = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(v)), _mm256_set1_ps(1.0f / 32768.0f));
    if constexpr (!Unity) x = _mm256_mul_ps(x, gain);
    _mm256_storeu_ps(to, x);
}

// Thirty-two values a step, so that the loop's own count is paid a quarter as
// often; then sixteen, eight, and the last few one by one.
template <bool Swapped, bool Unity>
__attribute__((target("avx2"))) void ifcReadS16WideAs(const uint8_t* p, float* dst, int32_t count, float gain)
{
    const __m256 g = _mm256_set1_ps(gain);
    int32_t i = 0;
    // A count of 59 runs as 32, 16, 8 and then 3 single values. Since each of the smaller steps
    // can apply only once, they are plain tests, and each moves p along with i so that the next
    // one starts at the right value.
    for (; i + 32 <= count; i += 32, p += 64) {
        ifcReadS16Eight<Swapped, Unity>(p, dst + i, g);
        ifcReadS16Eight<Swapped, Unity>(p + 16, dst + i + 8, g);
        ifcReadS16Eight<Swapped, Unity>(p + 32, dst + i + 16, g);
        ifcReadS16Eight<Swapped, Unity>(p + 48, dst + i + 24, g);
    }
    if (i + 16 <= count) {
        ifcReadS16Eight<Swapped, Unity>(p, dst + i, g);
        ifcReadS16Eight<Swapped, Unity>(p + 16, dst + i + 8, g);
        i += 16;
        p += 32;
    }
    if (i + 8 <= count) {
        ifcReadS16Eight<Swapped, Unity>(p, dst + i, g);
        i += 8;
        p += 16;
    }
    for (; i < count; ++i, p += 2)
        dst[i] = ifcRead1(Swapped ? IfcFormat::S16BE : IfcFormat::S16, p, gain, 0);
}

// Every value, the last few included. x * 1 is x for every value here, so a
// unity gain leaves its product out.
__attribute__((target("avx2"))) void ifcReadS16Wide(bool swapped, const uint8_t* p, float* dst, int32_t count,
    float gain)
{
    // Byte order and unity gain become template arguments, so that neither is tested inside the
    // loop.
    if (swapped) {
        if (gain == 1.0f) ifcReadS16WideAs<true, true>(p, dst, count, gain);
        else ifcReadS16WideAs<true, false>(p, dst, count, gain);
    } else {
        if (gain == 1.0f) ifcReadS16WideAs<false, true>(p, dst, count, gain);
        else ifcReadS16WideAs<false, false>(p, dst, count, gain);
    }
}

// A copy, so that a read pays no call for it.
const bool ifcWideVectors = platform::sys::wideVectorsAvailable();
#endif

void ifcReadMono(IfcFormat f, const void* src, float* dst, int32_t frames, float gain, int32_t shift)
{
    // A null pointer or a count of zero or less leaves dst as it was; it is not filled with
    // silence.
    if (!src || !dst || frames <= 0) return;
    const auto* p = static_cast<const uint8_t*>(src);
    // Host-order floats at unity gain need no arithmetic, so their bits pass unchanged. memmove
    // lets src and dst overlap, or be the same buffer.
    if (ifcIsFloat(f) && !ifcIsBigFloat(f) && gain == 1.0f) {
        std::memmove(dst, p, size_t(frames) * 4);
        return;
    }
    const int n = ifcBytes(f);
    int32_t i = 0;
#if defined(__SSE2__)
    if (f == IfcFormat::S16 || f == IfcFormat::S16BE) {
#if defined(__x86_64__)
        // The wide functions are built for AVX2 whatever the build's own target is, so they may be
        // entered only behind this test; a processor without the set would fault on them.
        if (ifcWideVectors) {
            ifcReadS16Wide(f == IfcFormat::S16BE, p, dst, frames, gain);
            return;
        }
#endif
        // The vector part answers a multiple of eight. The source pointer is moved by as many
        // values, and the scalar loop below finishes the rest.
        i = ifcReadS16Vector(f == IfcFormat::S16BE, p, dst, frames, gain);
        p += int64_t(i) * n;
    }
#endif
    for (; i < frames; ++i, p += n)
        dst[i] = ifcRead1(f, p, gain, shift);
}

void ifcReadStereo(IfcFormat f, const void* src, float* l, float* r, int32_t frames, float gl, float gr, int32_t shift)
{
    if (!src || !l || !r || frames <= 0) return;
    const auto* p = static_cast<const uint8_t*>(src);
    const int n = ifcBytes(f);
    // The source alternates left and right, so a frame takes 2 * n bytes and p moves once after
    // each side. Each side has its own gain, fixed for the whole call.
    for (int32_t i = 0; i < frames; ++i) {
        l[i] = ifcRead1(f, p, gl, shift);
        p += n;
        r[i] = ifcRead1(f, p, gr, shift);
        p += n;
    }
}

// The cast cuts towards zero, so adding half with the sign of w rounds halves outwards: 2.5 gives
// 3 and -2.5 gives -3. In double the half is not lost on values near 2^31.
inline int32_t ifcRoundAway(double w) { return int32_t(w < 0 ? w - 0.5 : w + 0.5); }

// Stores one value and answers its magnitude in float units for the peak.
// u8Offset: the mid level of the unsigned 8-bit mono and interleaved forms
// (the gain); peaks of unsigned 8-bit are kept on the offset scale.
inline float ifcStore(IfcFormat f, uint8_t* p, float v, int32_t shift, float u8Offset)
{
    switch (f) {
    case IfcFormat::S8: {
        // Eight-bit values are cut towards zero, not rounded. The limits are tested before the
        // cast, because a float outside the range of int32_t has no defined conversion. The answer
        // comes from w before limiting: 1.5 stores 127 but answers 1.5.
        float w = v * 128.0f;
        int32_t s = w >= 127.0f ? 127 : w < -128.0f ? -128 : int32_t(w);
        p[0] = uint8_t(int8_t(s));
        return std::fabs(w) / 128.0f;
    }
    case IfcFormat::U8: {
        // With an offset of 1, silence stores 128 and -1 stores 0, the reverse of what ifcLoad
        // does with U8.
        float w = (v + u8Offset) * 128.0f;
        int32_t s = w >= 255.0f ? 255 : w < 0.0f ? 0 : int32_t(w);
        p[0] = uint8_t(s);
        return std::fabs(w); // offset scale
    }
    case IfcFormat::S16:
    case IfcFormat::S16BE: {
        // Rounded to the nearest step, unlike the 8-bit forms: 0.5 stores 16384. The peak is again
        // taken before limiting, so a caller can see by how much a signal went over.
        float w = v * 32768.0f;
        int32_t s = w >= 32767.0f ? 32767 : w < -32768.0f ? -32768 : ifcRoundAway(w);
        if (f == IfcFormat::S16) {
            p[0] = uint8_t(s);
            p[1] = uint8_t(s >> 8);
        } else {
            p[1] = uint8_t(s);
            p[0] = uint8_t(s >> 8);
        }
        return std::fabs(w) / 32768.0f;
    }
    case IfcFormat::S24LE:
    case IfcFormat::S24BE: {
        // The value is scaled to 32 bits and its low byte then dropped: 0.5 becomes 2^30 and
        // stores 0x400000. The shift goes downwards, so a -2 at 32-bit scale stores -1. The upper
        // limit 2147483392 is 0x7FFFFF00, the largest 24-bit value at that scale.
        float w = v * 2147483648.0f;
        int32_t s = w >= 2147483392.0f ? 0x7FFFFF : w < -2147483648.0f ? -8388608 : (ifcRoundAway(double(w)) >> 8);
        if (f == IfcFormat::S24LE) {
            p[0] = uint8_t(s);
            p[1] = uint8_t(s >> 8);
            p[2] = uint8_t(s >> 16);
        } else {
            p[2] = uint8_t(s);
            p[1] = uint8_t(s >> 8);
            p[0] = uint8_t(s >> 16);
        }
        return std::fabs(w) / 2147483648.0f;
    }
    case IfcFormat::S32:
    case IfcFormat::S32BE: {
        // Full scale shrinks with the shift, the counterpart of the left shift in ifcRead1. With k
        // = 8, top is 2^23, so 0.5 stores 0x00400000 and values from 1 up store 0x007FFFFF.
        // Dividing the magnitude by the same top makes the peak independent of the shift.
        const int k = shift & 31;
        const double top = std::ldexp(1.0, 31 - k);
        double w = double(v) * top;
        int32_t s = w >= top ? int32_t(0x7FFFFFFF >> k) : w < -top ? (INT32_MIN >> k) : ifcRoundAway(w);
        uint32_t u = uint32_t(s);
        if (f == IfcFormat::S32) {
            for (int i = 0; i < 4; ++i)
                p[i] = uint8_t(u >> (8 * i));
        } else {
            for (int i = 0; i < 4; ++i)
                p[3 - i] = uint8_t(u >> (8 * i));
        }
        return float(std::fabs(w) / top);
    }
    default: {
        // The plain float forms store v as it is, beyond -1..1 too. The Clip forms limit only what
        // is stored; the answer is still the magnitude of v. A NaN fails both comparisons and is
        // stored unchanged.
        float out = v;
        if (f == IfcFormat::F32Clip || f == IfcFormat::F32BEClip) out = v > 1.0f ? 1.0f : v < -1.0f ? -1.0f : v;
        uint8_t b[4];
        std::memcpy(b, &out, 4);
        if (ifcIsBigFloat(f)) {
            p[0] = b[3];
            p[1] = b[2];
            p[2] = b[1];
            p[3] = b[0];
        } else {
            std::memcpy(p, b, 4);
        }
        return std::fabs(v);
    }
    }
}

inline float ifcPeakStart(IfcFormat f, float peak) { return f == IfcFormat::U8 ? (peak + 1.0f) * 128.0f : peak; }
inline float ifcPeakEnd(IfcFormat f, float largest) { return f == IfcFormat::U8 ? (largest - 1.0f) / 128.0f : largest; }

// Writes one ramped channel and answers the larger of the given peak and this block's, so the
// result can be passed on to the next block. When there is nothing to do, peak comes back
// unchanged and src is not cleared.
float ifcWriteMono(IfcFormat f, float* src, void* dst, int32_t frames, float endGain, float step, float peak,
    bool clear, int32_t shift)
{
    float largest = ifcPeakStart(f, peak);
    if (!src || !dst || frames <= 0) return peak;
    auto* p = static_cast<uint8_t*>(dst);
    const int n = ifcBytes(f);
    // endGain is the gain of the last frame, so the start is worked out backwards. With 4 frames,
    // endGain 1 and step 0.25 it starts at 0, and as the step is added before each use the frames
    // get 0.25, 0.5, 0.75 and 1.
    float gain = endGain - float(frames) * step;
    for (int32_t i = 0; i < frames; ++i, p += n) {
        gain += step;
        float m = ifcStore(f, p, src[i] * gain, shift, gain);
        if (m > largest) largest = m;
    }
    // Clearing comes after all writes, so with clear set dst must not share memory with src, or
    // the output would be wiped.
    if (clear) std::memset(src, 0, size_t(frames) * sizeof(float));
    return ifcPeakEnd(f, largest);
}

// Sums both channels into one value per frame and stores it in dstA and, when given, dstB. The
// limits apply to the sum: 0.75 on both sides at gain 1 makes 1.5.
float ifcWriteMix(IfcFormat f, float* l, float* r, void* dstA, void* dstB, int32_t frames, float gl, float gr,
    float stepL, float stepR, float peak, bool clear, int32_t shift)
{
    float largest = ifcPeakStart(f, peak);
    if (!l || !r || !dstA || frames <= 0) return peak;
    auto* a = static_cast<uint8_t*>(dstA);
    auto* b = static_cast<uint8_t*>(dstB);
    const int n = ifcBytes(f);
    float gainL = gl - float(frames) * stepL;
    float gainR = gr - float(frames) * stepR;
    for (int32_t i = 0; i < frames; ++i) {
        gainL += stepL;
        gainR += stepR;
        float v = gainL * l[i] + gainR * r[i];
        // The offset is 1 whatever the gains are, so a silent mix in U8 lies at 128. Both
        // destinations get the same value, so the peak is taken from the first store alone.
        float m = ifcStore(f, a + i * n, v, shift, 1.0f);
        if (b) ifcStore(f, b + i * n, v, shift, 1.0f);
        if (m > largest) largest = m;
    }
    if (clear) {
        std::memset(l, 0, size_t(frames) * sizeof(float));
        std::memset(r, 0, size_t(frames) * sizeof(float));
    }
    return ifcPeakEnd(f, largest);
}

void ifcInterleave(IfcFormat f, float* l, float* r, void* dst, int32_t frames, float gl, float gr, float stepL,
    float stepR, float* peakL, float* peakR, bool clear)
{
    // The peaks are read as well as written: each channel goes on from the caller's value, or from
    // 0 without a pointer. On the early return below they stay as they were.
    float largestL = ifcPeakStart(f, peakL ? *peakL : 0.0f);
    float largestR = ifcPeakStart(f, peakR ? *peakR : 0.0f);
    if (!l || !r || !dst || frames <= 0) return;
    auto* p = static_cast<uint8_t*>(dst);
    const int n = ifcBytes(f);
    float gainL = gl - float(frames) * stepL;
    float gainR = gr - float(frames) * stepR;
    for (int32_t i = 0; i < frames; ++i) {
        gainL += stepL;
        gainR += stepR;
        // Left is stored before right in every frame, each with its own ramp and peak. The shift
        // is fixed at 0, so a 32-bit format would be written at full scale.
        float ml = ifcStore(f, p, l[i] * gainL, 0, gainL);
        p += n;
        float mr = ifcStore(f, p, r[i] * gainR, 0, gainR);
        p += n;
        if (ml > largestL) largestL = ml;
        if (mr > largestR) largestR = mr;
    }
    if (peakL) *peakL = ifcPeakEnd(f, largestL);
    if (peakR) *peakR = ifcPeakEnd(f, largestR);
    if (clear) {
        std::memset(l, 0, size_t(frames) * sizeof(float));
        std::memset(r, 0, size_t(frames) * sizeof(float));
    }
}

} // namespace

// Makes a mono reader and its Stereo partner from one line: readS8 with S8 also gives
// readS8Stereo. Both pass a shift of 0; the 32-bit integer readers take a shift argument and are
// therefore written out below.
#define IFC_READERS(Name, Fmt)                                                                                      \
    void IntFloatConverterGeneric::Name(const void* src, float* dst, int32_t frames, float gain)                    \
    {                                                                                                               \
        ifcReadMono(IfcFormat::Fmt, src, dst, frames, gain, 0);                                                     \
    }                                                                                                               \
    void IntFloatConverterGeneric::Name##Stereo(const void* src, float* l, float* r, int32_t frames, float gl,      \
        float gr)                                                                                                   \
    {                                                                                                               \
        ifcReadStereo(IfcFormat::Fmt, src, l, r, frames, gl, gr, 0);                                                \
    }
IFC_READERS(readS8, S8)
IFC_READERS(readU8, U8)
IFC_READERS(readS16, S16)
IFC_READERS(readS16Swapped, S16BE)
IFC_READERS(readS24LE, S24LE)
IFC_READERS(readS24BE, S24BE)
IFC_READERS(readFloat, F32)
IFC_READERS(readFloatBE, F32BE)
#undef IFC_READERS

void IntFloatConverterGeneric::readS32(const void* src, float* dst, int32_t frames, float gain, int32_t shift)
{
    // The shift says how far samples lie below full scale, 0 when they fill all 32 bits.
    ifcReadMono(IfcFormat::S32, src, dst, frames, gain, shift);
}
void IntFloatConverterGeneric::readS32Stereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr,
    int32_t shift)
{
    ifcReadStereo(IfcFormat::S32, src, l, r, frames, gl, gr, shift);
}
void IntFloatConverterGeneric::readS32BE(const void* src, float* dst, int32_t frames, float gain, int32_t shift)
{
    ifcReadMono(IfcFormat::S32BE, src, dst, frames, gain, shift);
}
void IntFloatConverterGeneric::readS32BEStereo(const void* src, float* l, float* r, int32_t frames, float gl,
    float gr, int32_t shift)
{
    ifcReadStereo(IfcFormat::S32BE, src, l, r, frames, gl, gr, shift);
}

// The three writer macros differ in the routine they call. A method's behaviour is set by its
// format tag alone, so a wrong tag would compile and write another layout.
#define IFC_MONO(Name, Fmt)                                                                                         \
    float IntFloatConverterGeneric::Name(float* src, void* dst, int32_t frames, float endGain, float step,          \
        float peak, bool clear)                                                                                     \
    {                                                                                                               \
        return ifcWriteMono(IfcFormat::Fmt, src, dst, frames, endGain, step, peak, clear, 0);                       \
    }
#define IFC_MIX(Name, Fmt)                                                                                          \
    float IntFloatConverterGeneric::Name(float* l, float* r, void* dstA, void* dstB, int32_t frames, float gl,      \
        float gr, float stepL, float stepR, float peak, bool clear)                                                 \
    {                                                                                                               \
        return ifcWriteMix(IfcFormat::Fmt, l, r, dstA, dstB, frames, gl, gr, stepL, stepR, peak, clear, 0);         \
    }
#define IFC_INTERLEAVE(Name, Fmt)                                                                                   \
    void IntFloatConverterGeneric::Name(float* l, float* r, void* dst, int32_t frames, float gl, float gr,          \
        float stepL, float stepR, float* peakL, float* peakR, bool clear)                                           \
    {                                                                                                               \
        ifcInterleave(IfcFormat::Fmt, l, r, dst, frames, gl, gr, stepL, stepR, peakL, peakR, clear);                \
    }
// Only the names with Clipped limit their floats; writeFloat and interleaveFloat use the plain
// tags and let larger values through.
IFC_MONO(writeFloatClipped, F32Clip)
IFC_MONO(writeFloatBEClipped, F32BEClip)
IFC_MIX(mixFloatClipped, F32Clip)
IFC_MIX(mixFloatBEClipped, F32BEClip)
IFC_MONO(writeS8, S8)
IFC_MIX(mixS8, S8)
IFC_MONO(writeU8, U8)
IFC_MIX(mixU8, U8)
IFC_MONO(writeS16, S16)
IFC_MONO(writeS16Swapped, S16BE)
IFC_MIX(mixS16, S16)
IFC_MIX(mixS16Swapped, S16BE)
IFC_MONO(writeS24LE, S24LE)
IFC_MONO(writeS24BE, S24BE)
IFC_MIX(mixS24LE, S24LE)
IFC_MIX(mixS24BE, S24BE)
IFC_INTERLEAVE(interleaveS8, S8)
IFC_INTERLEAVE(interleaveU8, U8)
IFC_INTERLEAVE(interleaveS16, S16)
IFC_INTERLEAVE(interleaveS16Swapped, S16BE)
IFC_INTERLEAVE(interleaveS24LE, S24LE)
IFC_INTERLEAVE(interleaveS24BE, S24BE)
IFC_INTERLEAVE(interleaveFloat, F32)
IFC_INTERLEAVE(interleaveFloatBE, F32BE)
IFC_MONO(writeFloat, F32)
IFC_MONO(writeFloatBE, F32BE)
#undef IFC_MONO
#undef IFC_MIX
#undef IFC_INTERLEAVE

float IntFloatConverterGeneric::writeS32(float* src, void* dst, int32_t frames, float endGain, float step, float peak,
    bool clear, int32_t shift)
{
    // The shift must match the one used to read the data back, or the level changes by a factor of
    // two for each bit.
    return ifcWriteMono(IfcFormat::S32, src, dst, frames, endGain, step, peak, clear, shift);
}
float IntFloatConverterGeneric::writeS32BE(float* src, void* dst, int32_t frames, float endGain, float step,
    float peak, bool clear, int32_t shift)
{
    return ifcWriteMono(IfcFormat::S32BE, src, dst, frames, endGain, step, peak, clear, shift);
}
float IntFloatConverterGeneric::mixS32(float* l, float* r, void* dstA, void* dstB, int32_t frames, float gl, float gr,
    float stepL, float stepR, float peak, bool clear, int32_t shift)
{
    return ifcWriteMix(IfcFormat::S32, l, r, dstA, dstB, frames, gl, gr, stepL, stepR, peak, clear, shift);
}
float IntFloatConverterGeneric::mixS32BE(float* l, float* r, void* dstA, void* dstB, int32_t frames, float gl,
    float gr, float stepL, float stepR, float peak, bool clear, int32_t shift)
{
    return ifcWriteMix(IfcFormat::S32BE, l, r, dstA, dstB, frames, gl, gr, stepL, stepR, peak, clear, shift);
}
float IntFloatConverterGeneric::mixFloat(float* l, float* r, void* dst, int32_t frames, float gl, float gr,
    float stepL, float stepR, float peak, bool clear)
{
    // There is one destination here, so the null dstB makes the mix skip its second store. Sums
    // above 1 are kept.
    return ifcWriteMix(IfcFormat::F32, l, r, dst, nullptr, frames, gl, gr, stepL, stepR, peak, clear, 0);
}
float IntFloatConverterGeneric::mixFloatBE(float* l, float* r, void* dst, int32_t frames, float gl, float gr,
    float stepL, float stepR, float peak, bool clear)
{
    return ifcWriteMix(IfcFormat::F32BE, l, r, dst, nullptr, frames, gl, gr, stepL, stepR, peak, clear, 0);
}
