/*
 * Loads and stores one loop record as eight numbers in a fixed order. read gathers them in local
 * arrays, from a memory block if the stream can give one and otherwise value by value, and assigns
 * the fields at the end; write sends the fields in the same order.
 */
#include "sampler/model/vstsampleloop.h"

#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstmemorystream.h"

void VstSampleLoop::reset()
{
    start = end = tune = reserved1 = 0;
    reserved2 = reserved3 = fade = mode = 0;
}

bool VstSampleLoop::read(VstFileStream* stream)
{
    if (!stream) return false;
    VstTypedReader in(*stream);
    double values[4] = {};
    int32_t ints[4] = {};
    // A bank's zones read four loops each: from a block in memory at once.
    if (const uint8_t* at = in.block(4 * 8 + 4 * 4)) {
        VstBlockValues b(at, in.isBigEndian());
        for (double& v : values)
            v = b.next<double>();
        for (int32_t& v : ints)
            v = b.next<int32_t>();
    } else {
        for (double& v : values)
            if (!in(v)) return false;
        for (int32_t& v : ints)
            if (!in(v)) return false;
    }
    // A NaN is no frame position either.
    auto nonNegative = [](double v) { return v >= 0 ? v : 0.0; };
    start = nonNegative(values[0]);
    end = nonNegative(values[1]);
    tune = values[2];
    reserved1 = nonNegative(values[3]);
    reserved2 = ints[0];
    reserved3 = ints[1] < 0 ? 0 : ints[1];
    fade = ints[2];
    mode = ints[3];
    return true;
}

bool VstSampleLoop::write(VstFileStream* stream)
{
    if (!stream) return false;
    // The && chain stops at the first failed write, so false can leave part of the record in the
    // stream.
    return stream->writeDouble(start) && stream->writeDouble(end) && stream->writeDouble(tune)
        && stream->writeDouble(reserved1) && stream->writeInt32(reserved2) && stream->writeInt32(reserved3)
        && stream->writeInt32(fade) && stream->writeInt32(mode);
}
