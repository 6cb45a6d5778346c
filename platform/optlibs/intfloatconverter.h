#pragma once
// The integer/float converter: the interface that the optional conversion
// library "ruvalinx" implements and that the portable converter implements
// too. The slot order of the operations is the contract with the library.
#include <cstdint>

// The root of objects an optional library creates.
class BaseModule
{
public:
    virtual void release() = 0;
    virtual int32_t reserved1() { return 0; }
    virtual int32_t reserved2() { return 0; }

protected:
    virtual ~BaseModule() = default;
};

// Converts sample data between integer or float file formats and floats. The
// slot order of the operations is the contract with the optional library,
// which implements this same interface. Readers take (source bytes,
// destination, frames, gain); stereo readers read interleaved frames into two
// buffers. Writers apply a gain ramp that ends at the end gain, answer the
// peak (measured before limiting) and clear their sources when asked.
// Stateless: one converter serves concurrent conversions of separate buffers.
class IntFloatConverter : public BaseModule
{
public:
    void release() override { }

    virtual void readS8(const void* src, float* dst, int32_t frames, float gain) = 0;
    virtual void readS8Stereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr) = 0;
    virtual void readU8(const void* src, float* dst, int32_t frames, float gain) = 0;
    virtual void readU8Stereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr) = 0;
    virtual void readS16(const void* src, float* dst, int32_t frames, float gain) = 0;
    virtual void readS16Stereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr) = 0;
    virtual void readS16Swapped(const void* src, float* dst, int32_t frames, float gain) = 0;
    virtual void readS16SwappedStereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr) = 0;
    virtual void readS24LE(const void* src, float* dst, int32_t frames, float gain) = 0;
    virtual void readS24LEStereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr) = 0;
    virtual void readS24BE(const void* src, float* dst, int32_t frames, float gain) = 0;
    virtual void readS24BEStereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr) = 0;
    virtual void readS32(const void* src, float* dst, int32_t frames, float gain, int32_t shift) = 0;
    virtual void readS32Stereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr, int32_t shift) = 0;
    virtual void readS32BE(const void* src, float* dst, int32_t frames, float gain, int32_t shift) = 0;
    virtual void readS32BEStereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr, int32_t shift) = 0;
    virtual void readFloat(const void* src, float* dst, int32_t frames, float gain) = 0;
    virtual void readFloatStereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr) = 0;
    virtual void readFloatBE(const void* src, float* dst, int32_t frames, float gain) = 0;
    virtual void readFloatBEStereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr) = 0;

#define INTFLOAT_MONO_WRITER(name) \
    virtual float name(float* src, void* dst, int32_t frames, float endGain, float step, float peak, bool clear) = 0;
#define INTFLOAT_MIX_WRITER(name)                                                                                   \
    virtual float name(float* l, float* r, void* dstA, void* dstB, int32_t frames, float gl, float gr, float stepL, \
        float stepR, float peak, bool clear) = 0;
#define INTFLOAT_INTERLEAVE_WRITER(name)                                                                            \
    virtual void name(float* l, float* r, void* dst, int32_t frames, float gl, float gr, float stepL, float stepR,  \
        float* peakL, float* peakR, bool clear) = 0;

    INTFLOAT_MONO_WRITER(writeFloatClipped)
    INTFLOAT_MONO_WRITER(writeFloatBEClipped)
    INTFLOAT_MIX_WRITER(mixFloatClipped)
    INTFLOAT_MIX_WRITER(mixFloatBEClipped)
    INTFLOAT_MONO_WRITER(writeS8)
    INTFLOAT_MIX_WRITER(mixS8)
    INTFLOAT_MONO_WRITER(writeU8)
    INTFLOAT_MIX_WRITER(mixU8)
    INTFLOAT_MONO_WRITER(writeS16)
    INTFLOAT_MONO_WRITER(writeS16Swapped)
    INTFLOAT_MIX_WRITER(mixS16)
    INTFLOAT_MIX_WRITER(mixS16Swapped)
    INTFLOAT_MONO_WRITER(writeS24LE)
    INTFLOAT_MONO_WRITER(writeS24BE)
    INTFLOAT_MIX_WRITER(mixS24LE)
    INTFLOAT_MIX_WRITER(mixS24BE)
    virtual float writeS32(float* src, void* dst, int32_t frames, float endGain, float step, float peak, bool clear,
        int32_t shift) = 0;
    virtual float writeS32BE(float* src, void* dst, int32_t frames, float endGain, float step, float peak, bool clear,
        int32_t shift) = 0;
    virtual float mixS32(float* l, float* r, void* dstA, void* dstB, int32_t frames, float gl, float gr, float stepL,
        float stepR, float peak, bool clear, int32_t shift) = 0;
    virtual float mixS32BE(float* l, float* r, void* dstA, void* dstB, int32_t frames, float gl, float gr,
        float stepL, float stepR, float peak, bool clear, int32_t shift) = 0;
    INTFLOAT_INTERLEAVE_WRITER(interleaveS8)
    INTFLOAT_INTERLEAVE_WRITER(interleaveU8)
    INTFLOAT_INTERLEAVE_WRITER(interleaveS16)
    INTFLOAT_INTERLEAVE_WRITER(interleaveS16Swapped)
    INTFLOAT_INTERLEAVE_WRITER(interleaveS24LE)
    INTFLOAT_INTERLEAVE_WRITER(interleaveS24BE)
    INTFLOAT_INTERLEAVE_WRITER(interleaveFloat)
    INTFLOAT_INTERLEAVE_WRITER(interleaveFloatBE)
    virtual float mixFloat(float* l, float* r, void* dst, int32_t frames, float gl, float gr, float stepL, float stepR,
        float peak, bool clear) = 0;
    virtual float mixFloatBE(float* l, float* r, void* dst, int32_t frames, float gl, float gr, float stepL,
        float stepR, float peak, bool clear) = 0;
    INTFLOAT_MONO_WRITER(writeFloat)
    INTFLOAT_MONO_WRITER(writeFloatBE)
};

#undef INTFLOAT_MONO_WRITER
#undef INTFLOAT_MIX_WRITER
#undef INTFLOAT_INTERLEAVE_WRITER
