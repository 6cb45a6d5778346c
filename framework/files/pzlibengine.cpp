/*
 * Compresses and inflates zlib streams between a caller's memory and an FStream, and offers the
 * engine that makes both workers to the component registry before start-up. Both workers follow
 * the order begin, then write or read, then end, and begin may follow end for another stream. Each
 * holds one block buffer between zlib and the stream, and its started and failed flags decide what
 * a call may still do.
 */
#include "framework/files/pzlibengine.h"

#include "framework/base/cmbuffer.h"
#include "framework/core/fcomponentregistry.h"
#include "framework/core/fstartup.h"
#include "framework/files/fstream.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

// zlib's internal state points back to its z_stream, so the struct must stay at one address while
// a stream is active. Owning it through a pointer ensures that.
struct PZLibComp::State
{
    z_stream stream;
};

struct PZLibDecomp::State
{
    z_stream stream;
};

namespace {

// zlib counts in unsigned int: larger requests go through in slices.
constexpr int64_t kPZlibSlice = int64_t(1) << 30;

CmObject* pzlibCreateEngine(CmObject* /*argument*/, FComponentDescription* /*description*/)
{
    return new PZlibEngine;
}

bool pzlibRegisterAtStart()
{
    // The result is dropped: without a registry the start-up still goes on, and a later call can
    // add the engine.
    PZlibEngine::registerComponent();
    return true;
}

FPreInitializer pzlibStartup(pzlibRegisterAtStart, "PZlibCompressor", 0);

} // namespace

ICompressor* PZlibEngine::createCompressor()
{
    return new PZLibComp;
}

IDecompressor* PZlibEngine::createDecompressor()
{
    return new PZLibDecomp;
}

bool PZlibEngine::registerComponent()
{
    if (!gComponentRegistry)
        return false;
    if (!gComponentRegistry->findDescription(kClassId))
        gComponentRegistry->registerComponent(kCompressionEngineCategory, kComponentName,
                                              FComponentDescription::kManyInstances, pzlibCreateEngine, &kClassId);
    return true;
}

PZLibComp::PZLibComp()
    : state(std::make_unique<State>())
    , output(new CmBuffer(kBlockSize))
{
    memset(&state->stream, 0, sizeof(state->stream));
}

PZLibComp::~PZLibComp()
{
    // Destroying the object without end frees zlib's memory but does not write what is still
    // buffered, which leaves the output incomplete.
    if (started)
        deflateEnd(&state->stream);
    output->release();
}

bool PZLibComp::begin(FStream* dest, float quality)
{
    // avail_out is set to kBlockSize below, so a buffer of another size would let zlib write out
    // of bounds.
    if (started || !dest || int32_t(output->getSize()) != kBlockSize)
        return false;
    destination = dest;
    float q = std::clamp(quality, 0.0f, 1.0f);
    // Truncation makes 0.5 level 4 (4.5) and 0.99 level 8 (8.91); 0 gives level 0, which stores
    // without compressing.
    auto level = int(q * 9.0f);
    z_stream& z = state->stream;
    memset(&z, 0, sizeof(z));
    z.next_out = output->getData();
    z.avail_out = uInt(kBlockSize);
    started = deflateInit(&z, level) == Z_OK;
    failed = !started;
    return started;
}

bool PZLibComp::flushBlock(int64_t n)
{
    // A short write counts as a failure. The block is handed back to zlib in either case, and
    // failed keeps later writes out.
    if (n > 0 && destination->writeRaw(output->getData(), n) != n)
        failed = true;
    state->stream.next_out = output->getData();
    state->stream.avail_out = uInt(kBlockSize);
    return !failed;
}

bool PZLibComp::write(const void* data, int64_t n)
{
    if (!started || failed || n < 0)
        return false;
    z_stream& z = state->stream;
    auto* bytes = static_cast<const Bytef*>(data);
    while (n > 0 && !failed) {
        // A request of 2.5 GiB passes as slices of 1, 1 and 0.5 GiB, each of which fits zlib's
        // 32-bit counter.
        int64_t slice = std::min(n, kPZlibSlice);
        z.next_in = const_cast<Bytef*>(bytes);
        z.avail_in = uInt(slice);
        while (z.avail_in > 0) {
            if (deflate(&z, Z_NO_FLUSH) != Z_OK) {
                failed = true;
                break;
            }
            if (z.avail_out == 0 && !flushBlock(kBlockSize))
                break;
        }
        bytes += slice;
        n -= slice;
    }
    // zlib has taken in the whole input by now; clearing the pointer keeps no link to the caller's
    // buffer and lets end finish with no input.
    z.next_in = nullptr;
    z.avail_in = 0;
    return !failed;
}

bool PZLibComp::end()
{
    if (!started)
        return false;
    z_stream& z = state->stream;
    bool ok = false;
    while (!failed) {
        int r = deflate(&z, Z_FINISH);
        // Z_OK means that zlib has more to put out than the block could take. With 70000 bytes
        // left and an empty block, the first pass writes 65536 and the second ends the stream with
        // 4464.
        if (r == Z_OK) {
            flushBlock(kBlockSize - int64_t(z.avail_out));
            continue;
        }
        if (r == Z_STREAM_END)
            ok = flushBlock(kBlockSize - int64_t(z.avail_out));
        break;
    }
    // Runs after a failure too, so that zlib's memory is freed and begin can be called again.
    deflateEnd(&z);
    started = false;
    return ok && !failed;
}

PZLibDecomp::PZLibDecomp()
    : state(std::make_unique<State>())
    , input(new CmBuffer(kBlockSize))
{
    memset(&state->stream, 0, sizeof(state->stream));
}

PZLibDecomp::~PZLibDecomp()
{
    if (started)
        inflateEnd(&state->stream);
    input->release();
}

bool PZLibDecomp::refill()
{
    // Whole blocks are read, so the source may end up positioned past the end of the compressed
    // data.
    int64_t got = source->readRaw(input->getData(), kBlockSize);
    if (got <= 0)
        return false;
    state->stream.next_in = input->getData();
    state->stream.avail_in = uInt(got);
    return true;
}

bool PZLibDecomp::begin(FStream* src)
{
    if (started || !src || int32_t(input->getSize()) != kBlockSize)
        return false;
    source = src;
    z_stream& z = state->stream;
    memset(&z, 0, sizeof(z));
    finished = false;
    failed = false;
    // The first block comes before inflateInit, which expects next_in and avail_in to be set. An
    // empty source fails here, with nothing to free.
    if (!refill())
        return false;
    started = inflateInit(&z) == Z_OK;
    return started;
}

int32_t PZLibDecomp::read(void* buffer, int64_t n)
{
    // Tested before started, so a failed stream goes on answering -1, even after end, until the
    // next begin.
    if (failed)
        return -1;
    if (!started || finished || n <= 0 || !buffer)
        return 0;
    z_stream& z = state->stream;
    // The count is returned as int32_t, so a larger request is answered in part and the caller
    // must read again.
    int64_t want = std::min<int64_t>(n, INT32_MAX);
    z.next_out = static_cast<Bytef*>(buffer);
    z.avail_out = uInt(want);
    while (z.avail_out > 0) {
        int r = inflate(&z, Z_NO_FLUSH);
        if (r == Z_STREAM_END) {
            finished = true;
            break;
        }
        // Z_BUF_ERROR just means that no progress was possible, which more input may cure. On real
        // errors -1 is returned even if this call has already put some bytes into the buffer.
        if (r != Z_OK && r != Z_BUF_ERROR) {
            failed = true;
            return -1;
        }
        // Input that runs out before the zlib stream ends is data cut short.
        if (z.avail_in == 0 && !refill()) {
            failed = true;
            return -1;
        }
    }
    return int32_t(want - int64_t(z.avail_out));
}

bool PZLibDecomp::end()
{
    if (!started)
        return false;
    started = false;
    // True tells that zlib's state was released in order, not that the data was read to its end.
    return inflateEnd(&state->stream) == Z_OK;
}
