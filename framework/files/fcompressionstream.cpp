#include "framework/files/fcompressionstream.h"

#include "framework/base/cmbuffer.h"
#include "framework/core/fcomponentregistry.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fstreamcounter.h"
#include "framework/core/iprogresshook.h"

#include <algorithm>
#include <vector>

FCompressionStream::FCompressionStream(FStream* inner, FCompressionEngine* engine)
    : inner(inner)
    , engine(engine)
{
    if (inner)
        inner->incRef();
    if (engine)
        engine->incRef();
    else
        this->engine = findEngine();
}

FCompressionStream::FCompressionStream(FStream* inner, const FUID& engineClassId)
    : inner(inner)
{
    if (inner)
        inner->incRef();
    if (gComponentRegistry)
        engine = static_cast<FCompressionEngine*>(
            gComponentRegistry->createComponentOfClass(FCompressionEngine::staticClassName(), this, engineClassId));
}

FCompressionStream::FCompressionStream(const FCompressionStream& other)
    : FStream(other)
    , inner(other.inner)
    , engine(other.engine)
    , expectedSize(other.expectedSize)
{
    if (inner)
        inner->incRef();
    if (engine)
        engine->incRef();
}

FCompressionStream::~FCompressionStream()
{
    if (engine)
        engine->release();
    if (compressor) {
        compressor->end();
        delete compressor;
    }
    if (decompressor) {
        decompressor->end();
        delete decompressor;
    }
    if (inner)
        inner->release();
}

bool FCompressionStream::beginCompress(float quality)
{
    if (!engine || compressor || decompressor)
        return false;
    compressor = engine->createCompressor();
    return compressor && compressor->begin(inner, quality);
}

bool FCompressionStream::beginDecompress(int64_t expected)
{
    expectedSize = expected;
    if (!engine || compressor || decompressor)
        return false;
    decompressor = engine->createDecompressor();
    return decompressor && decompressor->begin(inner);
}

int64_t FCompressionStream::readRaw(void* buffer, int64_t n)
{
    if (!decompressor || n <= 0)
        return 0;
    int32_t count = decompressor->read(buffer, std::min<int64_t>(n, INT32_MAX));
    if (count > 0)
        position += count;
    return count;
}

int64_t FCompressionStream::writeRaw(const void* buffer, int64_t n)
{
    if (!compressor || n < 0 || !compressor->write(buffer, n))
        return 0;
    position += n;
    return n;
}

int64_t FCompressionStream::skip(int64_t n)
{
    char scratch[4096];
    while (n > 0) {
        int64_t got = readRaw(scratch, std::min<int64_t>(n, int64_t(sizeof(scratch))));
        if (got <= 0)
            break;
        n -= got;
    }
    return position;
}

int64_t FCompressionStream::seek(int64_t target, int32_t mode)
{
    if (decompressor && decompressor->canSeek()) {
        position = decompressor->seek(target, mode);
        return position;
    }
    if (mode == kSeekCurrent)
        return target > 0 ? skip(target) : position;
    if (mode == kSeekSet) {
        if (target < position) {
            // Compressed data is read from its start only.
            rewind();
            return 0;
        }
        return skip(target - position);
    }
    return position;
}

void FCompressionStream::rewind()
{
    if (position == 0)
        return;
    if (decompressor) {
        if (decompressor->canSeek())
            position = decompressor->seek(0, kSeekSet);
        if (position != 0) {
            decompressor->end();
            if (inner)
                inner->rewind();
            decompressor->begin(inner);
        }
    }
    position = 0;
}

FCompressionEngine* FCompressionStream::findEngine()
{
    if (!gComponentRegistry)
        return nullptr;
    int32_t n = gComponentRegistry->countClasses(kCompressionEngineCategory);
    for (int32_t i = 0; i < n; ++i) {
        CmObject* made = gComponentRegistry->createComponent(nullptr, kCompressionEngineCategory, i);
        auto* engine = cmCast<FCompressionEngine>(made);
        if (engine && engine->getFlags() == FCompressionEngine::kDefaultFlags)
            return engine;
        if (made)
            made->release();
    }
    return nullptr;
}

bool FCompressionStream::isEngineClass(FCompressionEngine* engine, const FUID& classId)
{
    if (!engine)
        return false;
    FUID id;
    engine->getClassID(id);
    return id == classId;
}

namespace {

// Raises the hook's value by n bytes; true when the hook asks to stop.
bool compressionStreamReport(IProgressHook* hook, int64_t& total, int64_t n)
{
    if (!hook)
        return false;
    total += n;
    int64_t divisor = std::max<int64_t>(hook->getDivisor(), 1);
    hook->setValue(int32_t(total / divisor));
    return hook->isCanceled();
}

} // namespace

bool FCompressionStream::compressStream(FStream* source, FStream* destination, FCompressionEngine* engine,
                                        float quality, IProgressHook* hook)
{
    if (!source || !destination)
        return false;
    auto* stream = new FCompressionStream(destination, engine);
    if (!stream->beginCompress(quality)) {
        stream->release();
        return false;
    }
    std::vector<char> block(kBlockSize);
    bool result = true;
    int64_t total = 0;
    for (;;) {
        int64_t c = source->readRaw(block.data(), kBlockSize);
        if (c < 0) {
            result = false;
            break;
        }
        int64_t written = stream->writeRaw(block.data(), c);
        if (compressionStreamReport(hook, total, c)) {
            result = false;
            break;
        }
        if (written != c) {
            result = false;
            break;
        }
        if (c == 0)
            break;
    }
    // Ending the compressor writes the rest of the data; a failure there is a
    // failure of the whole copy.
    ICompressor* compressor = stream->compressor;
    stream->compressor = nullptr;
    if (!compressor->end())
        result = false;
    delete compressor;
    stream->release();
    return result;
}

bool FCompressionStream::decompressStream(FStream* source, FStream* destination, FCompressionEngine* engine,
                                          IProgressHook* hook, int32_t blockSize)
{
    if (!source || !destination)
        return false;
    auto* stream = new FCompressionStream(source, engine);
    if (!stream->beginDecompress(-1)) {
        stream->release();
        return false;
    }
    if (blockSize <= 0)
        blockSize = kBlockSize;
    std::vector<char> block(static_cast<size_t>(blockSize));
    bool result = true;
    int64_t total = 0;
    for (;;) {
        int64_t b = stream->readRaw(block.data(), blockSize);
        if (b < 0) {
            result = false;
            break;
        }
        int64_t c = b > 0 ? destination->writeRaw(block.data(), b) : 0;
        if (compressionStreamReport(hook, total, c)) {
            result = false;
            break;
        }
        if (c != b) {
            result = false;
            break;
        }
        if (b == 0)
            break;
    }
    stream->release();
    return result;
}

float FCompressionStream::estimateRatio(FStream* source, FCompressionEngine* engine, float quality)
{
    if (!source)
        return 1.0f;
    auto* counter = new FStreamCounter;
    auto* stream = new FCompressionStream(counter, engine);
    counter->release();
    if (!stream->beginCompress(quality)) {
        stream->release();
        return 1.0f;
    }
    std::vector<char> block(kEstimateBlockSize);
    bool failed = false;
    int64_t total = 0;
    for (;;) {
        int64_t b = source->readRaw(block.data(), kEstimateBlockSize);
        if (b <= 0) {
            failed = b < 0;
            break;
        }
        if (stream->writeRaw(block.data(), b) != b) {
            failed = true;
            break;
        }
        total += b;
        if (total >= kEstimateBlockSize)
            break;
    }
    ICompressor* compressor = stream->compressor;
    stream->compressor = nullptr;
    if (!compressor->end())
        failed = true;
    delete compressor;
    float ratio = 1.0f;
    if (!failed && total > 0)
        ratio = float(double(counter->getSize()) / double(total));
    stream->release();
    return ratio;
}

FDecompressedCopy::FDecompressedCopy(FStream* source)
    : source(source)
{
    auto* cs = cmCast<FCompressionStream>(source);
    if (!cs)
        return;
    auto expected = int32_t(uint32_t(uint64_t(cs->getExpectedSize())));
    if (expected <= 0)
        return;
    block = new CmBuffer(expected);
    int64_t got = 0;
    if (int32_t(block->getSize()) == expected)
        got = cs->readRaw(block->getData(), expected);
    else
        got = -1;
    if (got < 0) {
        failed = true;
        got = 0;
    }
    memory = new FMemoryStream(got > 0 ? block->getData() : nullptr, int32_t(got));
}

FDecompressedCopy::~FDecompressedCopy()
{
    if (memory)
        memory->release();
    if (block)
        block->release();
}

FStream* FDecompressedCopy::getStream() const
{
    return memory ? static_cast<FStream*>(memory) : source;
}
