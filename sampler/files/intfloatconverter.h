#pragma once
#include "platform/optlibs/intfloatconverter.h"

#include <cstdint>

// The portable converter.
class IntFloatConverterGeneric : public IntFloatConverter
{
public:
    void release() override { delete this; }

    void readS8(const void* src, float* dst, int32_t frames, float gain) override;
    void readS8Stereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr) override;
    void readU8(const void* src, float* dst, int32_t frames, float gain) override;
    void readU8Stereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr) override;
    void readS16(const void* src, float* dst, int32_t frames, float gain) override;
    void readS16Stereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr) override;
    void readS16Swapped(const void* src, float* dst, int32_t frames, float gain) override;
    void readS16SwappedStereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr) override;
    void readS24LE(const void* src, float* dst, int32_t frames, float gain) override;
    void readS24LEStereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr) override;
    void readS24BE(const void* src, float* dst, int32_t frames, float gain) override;
    void readS24BEStereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr) override;
    void readS32(const void* src, float* dst, int32_t frames, float gain, int32_t shift) override;
    void readS32Stereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr, int32_t shift) override;
    void readS32BE(const void* src, float* dst, int32_t frames, float gain, int32_t shift) override;
    void readS32BEStereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr, int32_t shift) override;
    void readFloat(const void* src, float* dst, int32_t frames, float gain) override;
    void readFloatStereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr) override;
    void readFloatBE(const void* src, float* dst, int32_t frames, float gain) override;
    void readFloatBEStereo(const void* src, float* l, float* r, int32_t frames, float gl, float gr) override;

#define INTFLOAT_MONO_WRITER(name) \
    float name(float* src, void* dst, int32_t frames, float endGain, float step, float peak, bool clear) override;
#define INTFLOAT_MIX_WRITER(name)                                                                                   \
    float name(float* l, float* r, void* dstA, void* dstB, int32_t frames, float gl, float gr, float stepL,         \
        float stepR, float peak, bool clear) override;
#define INTFLOAT_INTERLEAVE_WRITER(name)                                                                            \
    void name(float* l, float* r, void* dst, int32_t frames, float gl, float gr, float stepL, float stepR,          \
        float* peakL, float* peakR, bool clear) override;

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
    float writeS32(float* src, void* dst, int32_t frames, float endGain, float step, float peak, bool clear,
        int32_t shift) override;
    float writeS32BE(float* src, void* dst, int32_t frames, float endGain, float step, float peak, bool clear,
        int32_t shift) override;
    float mixS32(float* l, float* r, void* dstA, void* dstB, int32_t frames, float gl, float gr, float stepL,
        float stepR, float peak, bool clear, int32_t shift) override;
    float mixS32BE(float* l, float* r, void* dstA, void* dstB, int32_t frames, float gl, float gr, float stepL,
        float stepR, float peak, bool clear, int32_t shift) override;
    INTFLOAT_INTERLEAVE_WRITER(interleaveS8)
    INTFLOAT_INTERLEAVE_WRITER(interleaveU8)
    INTFLOAT_INTERLEAVE_WRITER(interleaveS16)
    INTFLOAT_INTERLEAVE_WRITER(interleaveS16Swapped)
    INTFLOAT_INTERLEAVE_WRITER(interleaveS24LE)
    INTFLOAT_INTERLEAVE_WRITER(interleaveS24BE)
    INTFLOAT_INTERLEAVE_WRITER(interleaveFloat)
    INTFLOAT_INTERLEAVE_WRITER(interleaveFloatBE)
    float mixFloat(float* l, float* r, void* dst, int32_t frames, float gl, float gr, float stepL, float stepR,
        float peak, bool clear) override;
    float mixFloatBE(float* l, float* r, void* dst, int32_t frames, float gl, float gr, float stepL, float stepR,
        float peak, bool clear) override;
    INTFLOAT_MONO_WRITER(writeFloat)
    INTFLOAT_MONO_WRITER(writeFloatBE)

#undef INTFLOAT_MONO_WRITER
#undef INTFLOAT_MIX_WRITER
#undef INTFLOAT_INTERLEAVE_WRITER

protected:
    ~IntFloatConverterGeneric() override = default;
};
