// A stand-in for the optional integer/float conversion library: it hands out a
// converter that forwards every call to the fallback it was given, and counts
// the calls, so tests can see that the library's object is the one in use.
#include "platform/optlibs/intfloatconverter.h"

#include <atomic>

#ifndef RUVALINX_CHECK
// A build can define this before the file is compiled to make CheckIntFloatConverter answer
// another number; without such a definition it answers 3.
#define RUVALINX_CHECK 3
#endif

namespace {

// One counter for the whole library, shared by every converter it creates. It is atomic so that
// calls made on several threads at once are each counted. Nothing here sets it back to zero, so a
// test that wants the calls of one step must compare the count before and after it.
std::atomic<int> gRuvalinxCalls{0};

// The object handed out by CreateIntFloatConverter. Each conversion member adds one to
// gRuvalinxCalls and then calls the member of the same name on the inner converter with the same
// arguments in the same order, so sample data is never touched here. The inner converter is
// borrowed: it must stay valid for as long as conversions are called on this object.
class PassThroughConverter final : public IntFloatConverter
{
public:
    explicit PassThroughConverter(IntFloatConverter* inner) : to(inner) { }
    // Frees only this wrapper and leaves the inner converter alone, so whoever supplied that one
    // still has to release it. The object must have come from new, as it does in
    // CreateIntFloatConverter, and must not be used after this call.
    void release() override { delete this; }

// The macro argument names both the override and the forwarded call, so the two cannot drift
// apart. Because of override, a signature that matches no virtual function of IntFloatConverter
// stops the build instead of silently adding an unused member. The count goes up once per call,
// whatever n is: a call with n = 512 adds 1, and so does one with n = 0.
#define RV_READ(name)                                                                      \
    void name(const void* s, float* d, int32_t n, float g) override                        \
    {                                                                                      \
        ++gRuvalinxCalls;                                                                  \
        to->name(s, d, n, g);                                                              \
    }
// Same pattern for one source and two destinations, with a separate gain for each.
#define RV_READ_STEREO(name)                                                               \
    void name(const void* s, float* l, float* r, int32_t n, float gl, float gr) override   \
    {                                                                                      \
        ++gRuvalinxCalls;                                                                  \
        to->name(s, l, r, n, gl, gr);                                                      \
    }
// The write members return a float, and the inner converter's result must go back unchanged;
// dropping the return would lose it for the caller.
#define RV_MONO(name)                                                                                   \
    float name(float* s, void* d, int32_t n, float e, float st, float p, bool c) override               \
    {                                                                                                   \
        ++gRuvalinxCalls;                                                                               \
        return to->name(s, d, n, e, st, p, c);                                                          \
    }
// Two float inputs and two untyped buffers, a and b. Swapping any of the neighbouring float
// arguments would still compile, so their order has to be checked by eye when this list is edited.
#define RV_MIX(name)                                                                                    \
    float name(float* l, float* r, void* a, void* b, int32_t n, float gl, float gr, float sl, float sr, \
        float p, bool c) override                                                                       \
    {                                                                                                   \
        ++gRuvalinxCalls;                                                                               \
        return to->name(l, r, a, b, n, gl, gr, sl, sr, p, c);                                           \
    }
// The pointers pl and pr are handed on as they are, so whatever the inner converter does through
// them acts directly on the caller's variables. There is no return value in this group.
#define RV_INTERLEAVE(name)                                                                             \
    void name(float* l, float* r, void* d, int32_t n, float gl, float gr, float sl, float sr,           \
        float* pl, float* pr, bool c) override                                                          \
    {                                                                                                   \
        ++gRuvalinxCalls;                                                                               \
        to->name(l, r, d, n, gl, gr, sl, sr, pl, pr, c);                                                \
    }

    // The macro must fit the shape of each member: the Stereo names take two destinations and two
    // gains. The 32-bit integer members are written out by hand because they carry a further
    // argument, sh, which the macros have no place for.
    RV_READ(readS8)
    RV_READ_STEREO(readS8Stereo)
    RV_READ(readU8)
    RV_READ_STEREO(readU8Stereo)
    RV_READ(readS16)
    RV_READ_STEREO(readS16Stereo)
    RV_READ(readS16Swapped)
    RV_READ_STEREO(readS16SwappedStereo)
    RV_READ(readS24LE)
    RV_READ_STEREO(readS24LEStereo)
    RV_READ(readS24BE)
    RV_READ_STEREO(readS24BEStereo)
    void readS32(const void* s, float* d, int32_t n, float g, int32_t sh) override
    {
        ++gRuvalinxCalls;
        // The extra sh goes last and unchanged, as in all the S32 members below.
        to->readS32(s, d, n, g, sh);
    }
    void readS32Stereo(const void* s, float* l, float* r, int32_t n, float gl, float gr, int32_t sh) override
    {
        ++gRuvalinxCalls;
        to->readS32Stereo(s, l, r, n, gl, gr, sh);
    }
    void readS32BE(const void* s, float* d, int32_t n, float g, int32_t sh) override
    {
        ++gRuvalinxCalls;
        to->readS32BE(s, d, n, g, sh);
    }
    void readS32BEStereo(const void* s, float* l, float* r, int32_t n, float gl, float gr, int32_t sh) override
    {
        ++gRuvalinxCalls;
        to->readS32BEStereo(s, l, r, n, gl, gr, sh);
    }
    RV_READ(readFloat)
    RV_READ_STEREO(readFloatStereo)
    RV_READ(readFloatBE)
    RV_READ_STEREO(readFloatBEStereo)

    RV_MONO(writeFloatClipped)
    RV_MONO(writeFloatBEClipped)
    RV_MIX(mixFloatClipped)
    RV_MIX(mixFloatBEClipped)
    RV_MONO(writeS8)
    RV_MIX(mixS8)
    RV_MONO(writeU8)
    RV_MIX(mixU8)
    RV_MONO(writeS16)
    RV_MONO(writeS16Swapped)
    RV_MIX(mixS16)
    RV_MIX(mixS16Swapped)
    RV_MONO(writeS24LE)
    RV_MONO(writeS24BE)
    RV_MIX(mixS24LE)
    RV_MIX(mixS24BE)
    float writeS32(float* s, void* d, int32_t n, float e, float st, float p, bool c, int32_t sh) override
    {
        ++gRuvalinxCalls;
        // Both the trailing sh and the float result have to pass through here.
        return to->writeS32(s, d, n, e, st, p, c, sh);
    }
    float writeS32BE(float* s, void* d, int32_t n, float e, float st, float p, bool c, int32_t sh) override
    {
        ++gRuvalinxCalls;
        return to->writeS32BE(s, d, n, e, st, p, c, sh);
    }
    float mixS32(float* l, float* r, void* a, void* b, int32_t n, float gl, float gr, float sl, float sr, float p,
        bool c, int32_t sh) override
    {
        ++gRuvalinxCalls;
        return to->mixS32(l, r, a, b, n, gl, gr, sl, sr, p, c, sh);
    }
    float mixS32BE(float* l, float* r, void* a, void* b, int32_t n, float gl, float gr, float sl, float sr, float p,
        bool c, int32_t sh) override
    {
        ++gRuvalinxCalls;
        return to->mixS32BE(l, r, a, b, n, gl, gr, sl, sr, p, c, sh);
    }
    RV_INTERLEAVE(interleaveS8)
    RV_INTERLEAVE(interleaveU8)
    RV_INTERLEAVE(interleaveS16)
    RV_INTERLEAVE(interleaveS16Swapped)
    RV_INTERLEAVE(interleaveS24LE)
    RV_INTERLEAVE(interleaveS24BE)
    RV_INTERLEAVE(interleaveFloat)
    RV_INTERLEAVE(interleaveFloatBE)
    float mixFloat(float* l, float* r, void* d, int32_t n, float gl, float gr, float sl, float sr, float p,
        bool c) override
    {
        ++gRuvalinxCalls;
        // Written by hand because it has a single untyped buffer d, where RV_MIX expects the pair
        // a and b.
        return to->mixFloat(l, r, d, n, gl, gr, sl, sr, p, c);
    }
    float mixFloatBE(float* l, float* r, void* d, int32_t n, float gl, float gr, float sl, float sr, float p,
        bool c) override
    {
        ++gRuvalinxCalls;
        return to->mixFloatBE(l, r, d, n, gl, gr, sl, sr, p, c);
    }
    RV_MONO(writeFloat)
    RV_MONO(writeFloatBE)

#undef RV_READ
#undef RV_READ_STEREO
#undef RV_MONO
#undef RV_MIX
#undef RV_INTERLEAVE

private:
    // Borrowed, never deleted here. It is not null for objects made by CreateIntFloatConverter,
    // which refuses a null fallback, so the members call through it without a check.
    IntFloatConverter* to;
};

} // namespace

// C linkage keeps the exported name unmangled so it can be looked up as a plain string, and
// default visibility keeps it exported even when the library is built with hidden symbols.
extern "C" __attribute__((visibility("default"))) int32_t CheckIntFloatConverter()
{
    return RUVALINX_CHECK;
}

// Without a fallback there is nothing to pass through to: the caller keeps its own.
extern "C" __attribute__((visibility("default"))) void* CreateIntFloatConverter(void* fallback, int32_t)
{
    if (!fallback) return nullptr;
    // The fallback must have been an IntFloatConverter pointer when it was turned into void*,
    // since the cast back cannot adjust the address of another type. The result is converted to
    // the base pointer before it becomes void* for the same reason: the caller can cast it
    // straight back to IntFloatConverter.
    return static_cast<IntFloatConverter*>(new PassThroughConverter(static_cast<IntFloatConverter*>(fallback)));
}

// How many conversions went through this library since it was loaded.
extern "C" __attribute__((visibility("default"))) int RuvalinxCallCount()
{
    // Counts calls, not samples: one readS16 and one writeS16 add 2. If a converter from this
    // library wraps another one from it, both add to the same counter, so a single call then adds
    // 2.
    return gRuvalinxCalls.load();
}
