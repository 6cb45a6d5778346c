/*
 * Declares a sample converter's interface from a single macro list, so that the interface and the
 * classes that implement it share the same order and signatures. The list hands each operation to
 * a macro supplied by its user, and small shape macros fill in the signatures that repeat.
 * IntFloatConverter expands the list into pure virtual functions behind those inherited from
 * BaseModule, so a place in the list becomes a place in the virtual table. Gains, peaks and
 * buffers travel as arguments of each call, and a holder gives an object up through release rather
 * than delete.
 */
#pragma once
// The integer/float converter: the interface that the optional conversion
// library "ruvalinx" implements and that the portable converter implements
// too. The slot order of the operations is the contract with the library.
#include <cstdint>

// The root of objects an optional library creates.
class BaseModule
{
public:
    // The way for a holder to give the object up; what that involves is left to the
    // implementation. Being declared first, it has the first slot, and anything put before it
    // would move all the others.
    virtual void release() = 0;
    // Takes a slot between release and the operations, as does the next function. Removing either,
    // or changing their number, would shift the operations, and a library built against the former
    // layout would then be called at the wrong entries. The default bodies let implementations
    // leave them alone.
    virtual int32_t reserved1() { return 0; }
    virtual int32_t reserved2() { return 0; }

protected:
    // Protected, so that deleting through a BaseModule pointer does not compile outside the class
    // family and release stays the only way. It is virtual and takes table space as well: in the
    // C++ ABI that GCC and Clang use on Linux a virtual destructor fills two entries. Counting
    // from 0, release is 0, the reserved functions are 1 and 2, the destructor 3 and 4, and readS8
    // comes at 5. Moving this line or dropping virtual changes that count.
    virtual ~BaseModule() = default;
};

// The converter's operations in slot order, each as (result, name,
// parameters): the interface expands them as pure functions, an
// implementation's class as its overrides.
#define INTFLOAT_MONO_READER(op, name) op(void, name, (const void* src, float* dst, int32_t frames, float gain))
// One interleaved source feeds two separate buffers, each with a gain of its own. The count is in
// frames, not samples: 100 frames of 16-bit stereo are 200 samples or 400 source bytes, and they
// fill 100 floats in l and 100 in r.
#define INTFLOAT_STEREO_READER(op, name) \
    op(void, name, (const void* src, float* l, float* r, int32_t frames, float gl, float gr))
// The ramp is given by its end and its step, so there is no start gain to pass; a step of 0 means
// a constant gain of endGain. The source is not const because clear lets the call wipe it. The
// peak goes in by value and the new one comes back as the result, so a caller that ignores the
// result loses it.
#define INTFLOAT_MONO_WRITER(op, name) \
    op(float, name, (float* src, void* dst, int32_t frames, float endGain, float step, float peak, bool clear))
// Two sources with a gain and a step each, but one frame count, so l and r must both hold that
// many floats. A single peak is answered for the pair. As with the mono writer, the sources are
// writable because of clear.
#define INTFLOAT_MIX_WRITER(op, name)                                                                            \
    op(float, name,                                                                                              \
        (float* l, float* r, void* dstA, void* dstB, int32_t frames, float gl, float gr, float stepL, float stepR, \
            float peak, bool clear))
// Both channels go to one destination, which needs room for two samples a frame: 64 frames of
// 16-bit output take 64 * 2 * 2 = 256 bytes. Each channel has its own peak, and a single return
// value cannot carry both, so they come back through pointers and the result is void.
#define INTFLOAT_INTERLEAVE_WRITER(op, name)                                                                     \
    op(void, name,                                                                                               \
        (float* l, float* r, void* dst, int32_t frames, float gl, float gr, float stepL, float stepR, float* peakL, \
            float* peakR, bool clear))
// Each entry becomes a call of op: the first turns into op(void, readS8, (const void* src, float*
// dst, int32_t frames, float gain)). The parameters keep their own parentheses, so their commas do
// not split them into further macro arguments. Entries are not strictly grouped by format:
// writeFloat and writeFloatBE stand at the end, far from their clipped forms. Do not sort or tidy
// the list, because an entry moved or inserted shifts those behind it. The 32-bit integer
// operations are spelled out since they take an extra shift, and mixFloat and mixFloatBE since
// they have one destination.
#define INTFLOAT_CONVERTER_OPERATIONS(op)                                                                        \
    INTFLOAT_MONO_READER(op, readS8)                                                                             \
    INTFLOAT_STEREO_READER(op, readS8Stereo)                                                                     \
    INTFLOAT_MONO_READER(op, readU8)                                                                             \
    INTFLOAT_STEREO_READER(op, readU8Stereo)                                                                     \
    INTFLOAT_MONO_READER(op, readS16)                                                                            \
    INTFLOAT_STEREO_READER(op, readS16Stereo)                                                                    \
    INTFLOAT_MONO_READER(op, readS16Swapped)                                                                     \
    INTFLOAT_STEREO_READER(op, readS16SwappedStereo)                                                             \
    INTFLOAT_MONO_READER(op, readS24LE)                                                                          \
    INTFLOAT_STEREO_READER(op, readS24LEStereo)                                                                  \
    INTFLOAT_MONO_READER(op, readS24BE)                                                                          \
    INTFLOAT_STEREO_READER(op, readS24BEStereo)                                                                  \
    op(void, readS32, (const void* src, float* dst, int32_t frames, float gain, int32_t shift))                  \
    op(void, readS32Stereo, (const void* src, float* l, float* r, int32_t frames, float gl, float gr, int32_t shift)) \
    op(void, readS32BE, (const void* src, float* dst, int32_t frames, float gain, int32_t shift))                \
    op(void, readS32BEStereo,                                                                                    \
        (const void* src, float* l, float* r, int32_t frames, float gl, float gr, int32_t shift))                \
    INTFLOAT_MONO_READER(op, readFloat)                                                                          \
    INTFLOAT_STEREO_READER(op, readFloatStereo)                                                                  \
    INTFLOAT_MONO_READER(op, readFloatBE)                                                                        \
    INTFLOAT_STEREO_READER(op, readFloatBEStereo)                                                                \
    INTFLOAT_MONO_WRITER(op, writeFloatClipped)                                                                  \
    INTFLOAT_MONO_WRITER(op, writeFloatBEClipped)                                                                \
    INTFLOAT_MIX_WRITER(op, mixFloatClipped)                                                                     \
    INTFLOAT_MIX_WRITER(op, mixFloatBEClipped)                                                                   \
    INTFLOAT_MONO_WRITER(op, writeS8)                                                                            \
    INTFLOAT_MIX_WRITER(op, mixS8)                                                                               \
    INTFLOAT_MONO_WRITER(op, writeU8)                                                                            \
    INTFLOAT_MIX_WRITER(op, mixU8)                                                                               \
    INTFLOAT_MONO_WRITER(op, writeS16)                                                                           \
    INTFLOAT_MONO_WRITER(op, writeS16Swapped)                                                                    \
    INTFLOAT_MIX_WRITER(op, mixS16)                                                                              \
    INTFLOAT_MIX_WRITER(op, mixS16Swapped)                                                                       \
    INTFLOAT_MONO_WRITER(op, writeS24LE)                                                                         \
    INTFLOAT_MONO_WRITER(op, writeS24BE)                                                                         \
    INTFLOAT_MIX_WRITER(op, mixS24LE)                                                                            \
    INTFLOAT_MIX_WRITER(op, mixS24BE)                                                                            \
    op(float, writeS32,                                                                                          \
        (float* src, void* dst, int32_t frames, float endGain, float step, float peak, bool clear, int32_t shift)) \
    op(float, writeS32BE,                                                                                        \
        (float* src, void* dst, int32_t frames, float endGain, float step, float peak, bool clear, int32_t shift)) \
    op(float, mixS32,                                                                                            \
        (float* l, float* r, void* dstA, void* dstB, int32_t frames, float gl, float gr, float stepL, float stepR, \
            float peak, bool clear, int32_t shift))                                                              \
    op(float, mixS32BE,                                                                                          \
        (float* l, float* r, void* dstA, void* dstB, int32_t frames, float gl, float gr, float stepL, float stepR, \
            float peak, bool clear, int32_t shift))                                                              \
    INTFLOAT_INTERLEAVE_WRITER(op, interleaveS8)                                                                 \
    INTFLOAT_INTERLEAVE_WRITER(op, interleaveU8)                                                                 \
    INTFLOAT_INTERLEAVE_WRITER(op, interleaveS16)                                                                \
    INTFLOAT_INTERLEAVE_WRITER(op, interleaveS16Swapped)                                                         \
    INTFLOAT_INTERLEAVE_WRITER(op, interleaveS24LE)                                                              \
    INTFLOAT_INTERLEAVE_WRITER(op, interleaveS24BE)                                                              \
    INTFLOAT_INTERLEAVE_WRITER(op, interleaveFloat)                                                              \
    INTFLOAT_INTERLEAVE_WRITER(op, interleaveFloatBE)                                                            \
    op(float, mixFloat,                                                                                          \
        (float* l, float* r, void* dst, int32_t frames, float gl, float gr, float stepL, float stepR, float peak, \
            bool clear))                                                                                         \
    op(float, mixFloatBE,                                                                                        \
        (float* l, float* r, void* dst, int32_t frames, float gl, float gr, float stepL, float stepR, float peak, \
            bool clear))                                                                                         \
    INTFLOAT_MONO_WRITER(op, writeFloat)                                                                         \
    INTFLOAT_MONO_WRITER(op, writeFloatBE)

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
    // Does nothing by default, which suits a converter that lives as long as the program. An
    // implementation that must free something has to override it. As an override it reuses the
    // slot from BaseModule, so it does not push the operations back.
    void release() override { }

// Turns the first entry into virtual void readS8(const void* src, float* dst, int32_t frames,
// float gain) = 0; with the semicolon supplied here, because the list has no separators between
// its entries.
#define INTFLOAT_PURE(result, name, parameters) virtual result name parameters = 0;
    // A class that leaves out one of these stays abstract and cannot be created, so a new entry in
    // the list has to be implemented by every converter built from this header. A library that is
    // already built gets no such check. The helper macro is needed for this one expansion and is
    // undefined right after it.
    INTFLOAT_CONVERTER_OPERATIONS(INTFLOAT_PURE)
#undef INTFLOAT_PURE
};
