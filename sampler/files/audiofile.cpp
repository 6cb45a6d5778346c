/*
 * Reads and writes sample files by pairing an AudioFile, which holds the format fields and moves
 * the frames, with a handler that holds the stream and deals with one format's header. The
 * constructor picks the handler by trying formats until a header can be read; open() and create()
 * then go through it. Frame calls work at the stream's current position and rely on the data
 * start, frame size, channel count and byte order set with the header. Writing marks the file as
 * written, which makes close() update the header before the stream is let go.
 */
#include "sampler/files/audiofile.h"

#include "sampler/files/aifffilehandler.h"
#include "sampler/files/platformutils.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/files/wavefilehandler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

void AudioFileInstrument::reset()
{
    // The assignment below puts every field back to its default, so the owner's choice has to be
    // carried across it.
    uint8_t keep = writeLoops;
    *this = AudioFileInstrument();
    writeLoops = keep;
}

void AudioFileInstrument::clampLoops(int64_t frames)
{
    // An empty file gives 0 rather than -1, and the upper bound keeps the cast in range. With 100
    // frames a point at 250 becomes 99 and one at 99 stays.
    const int32_t last = int32_t(std::clamp<int64_t>(frames - 1, 0, INT32_MAX));
    for (int32_t* p : { &sustainLoopStart, &sustainLoopEnd, &releaseLoopStart, &releaseLoopEnd })
        if (int64_t(*p) >= frames)
            *p = last;
}

AudioFileHandler::AudioFileHandler(AudioFile& o, int32_t code)
    : owner(o)
    , fileTypeCode(code)
{
}

AudioFileHandler::~AudioFileHandler()
{
    if (stream)
        stream->release();
}

VstFileStream& AudioFileHandler::headerStream(bool bigEndian)
{
    stream->rewind();
    stream->setBigEndian(bigEndian);
    return *stream;
}

VstFileStream& AudioFileHandler::newHeaderStream(bool bigEndian)
{
    owner.bigEndian = bigEndian ? 1 : 0;
    owner.formatFlags = 0;
    return headerStream(bigEndian);
}

// The mode matters just when a stream has to be made; a stream still held is used as it is.
bool AudioFileHandler::open(int32_t mode)
{
    if (!stream) {
        stream = new VstFileStream(&owner.path);
        if (!stream->open(mode) || stream->getSize() == 0) {
            stream->discard();
            stream->release();
            stream = nullptr;
            return false;
        }
    }
    // close() leaves this flag set, so reopening a file gets a new stream but keeps the format
    // fields from the first header read.
    if (headerRead)
        return true;
    headerRead = true;
    owner.frames = 0;
    if (!readHeader()) {
        // Dropping the stream and clearing the flag lets a later open() start over and parse the
        // header again.
        close();
        headerRead = false;
        return false;
    }
    return true;
}

bool AudioFileHandler::create()
{
    if (!stream) {
        stream = new VstFileStream(&owner.path);
        stream->setCreator(creator);
        stream->setFileType(fileTypeCode);
        if (!stream->open(kVstOpenRead | kVstOpenWrite)) {
            stream->release();
            stream = nullptr;
            return false;
        }
    }
    // writeFrames() adds to this count, so a new file has to start from zero.
    owner.frames = 0;
    if (!writeHeader()) {
        // Nothing was saved: the unfinished file goes, an old one stays.
        stream->discard();
        stream->release();
        stream = nullptr;
        return false;
    }
    // The owner's fields already describe the file just made, so a later open() need not parse it.
    headerRead = true;
    return true;
}

bool AudioFileHandler::close()
{
    bool ok = true;
    if (stream) {
        // Other holders may still read through the stream, so it is closed here with the last
        // reference alone. Letting go of a shared one counts as success.
        if (stream->getRefCount() == 1)
            ok = stream->close();
        stream->release();
        stream = nullptr;
    }
    return ok;
}

void AudioFileHandler::shareStream(const AudioFileHandler& other)
{
    if (stream)
        close();
    stream = other.stream;
    // This reference is given back by close() or the destructor.
    if (stream)
        stream->incRef();
    // The owner has copied the format fields, and reading the header again would move the position
    // of the shared stream.
    headerRead = true;
    creator = other.creator;
}

AudioFile::AudioFile(const VstPath* p, int32_t mode)
{
    if (p)
        path.setPath(p->getCString());
    // Modes 0 and 3 stay; any other value, such as 2 or 5, becomes 1.
    if (mode != 3)
        mode = mode == 0 ? 0 : 1;
    fileType = kTypeUnknown;
    // A path with no file yet gets an AIFF handler that is not opened, ready for create().
    if (!path.exists()) {
        setHandler(new AIFFFileHandler(*this));
        fileType = kTypeAiff;
        return;
    }
    char name[VstPath::kMaxText] = {};
    path.getFileName(name);
    const char* dot = strrchr(name, '.');
    const char* extension = dot ? dot : "";
    bool triedWave = false;
    bool triedAiff = false;
    // Mode 0 still needs the stream to read the header; the end of the constructor closes it
    // again.
    int32_t openMode = mode == 0 ? 1 : mode;
    auto tryAiff = [&]() {
        triedAiff = true;
        auto* aiff = new AIFFFileHandler(*this);
        setHandler(aiff);
        // Slice data is known once the header has been read, so the type is settled after open().
        if (open(openMode))
            fileType = aiff->hasSliceData() ? kTypeAiffSlices : kTypeAiff;
    };
    auto tryWave = [&]() {
        triedWave = true;
        setHandler(new WaveFileHandler(*this));
        if (open(openMode))
            fileType = kTypeWave;
    };
    if (strcasecmp(extension, ".fxp") == 0 || strcasecmp(extension, ".fxb") == 0)
        return; // program and bank files are never audio
    if (strcasecmp(extension, ".wav") == 0)
        tryWave();
    else if (strcasecmp(extension, ".aif") == 0 || strcasecmp(extension, ".aiff") == 0)
        tryAiff();
    // The extension decides just which format goes first. A WAVE file named "kick.aif" fails as
    // AIFF and is then tried here; the flags prevent a second try of the same format.
    if (fileType == kTypeUnknown && !triedWave)
        tryWave();
    if (fileType == kTypeUnknown && !triedAiff)
        tryAiff();
    if (fileType == kTypeUnknown) {
        // A null handler is how callers learn of the failure; it also makes the format getters
        // answer with fixed values.
        setHandler(nullptr);
        return;
    }
    if (mode == 0)
        close();
}

AudioFile::AudioFile(const AudioFile& open, bool /*shareStream*/)
    : path(open.path)
    , instrument(open.instrument)
    , fileType(open.fileType)
    , frames(open.frames)
    , dataStart(open.dataStart)
    , announcedBytes(open.announcedBytes)
    , heldBytes(open.heldBytes)
    , bigEndian(open.bigEndian)
    , channels(open.channels)
    , bitsPerSample(open.bitsPerSample)
    , frameSize(open.frameSize)
    , sampleRate(open.sampleRate)
    , sampleFormat(open.sampleFormat)
    , formatFlags(open.formatFlags)
{
    // Without an open stream to share, the new object is left with no handler.
    if (!open.handler || !open.handler->getStream() || !(open.state & kStateOpen))
        return;
    if (auto* aiff = dynamic_cast<AIFFFileHandler*>(open.handler)) {
        auto* own = new AIFFFileHandler(*this);
        // The header is not read again for this object, so what the other handler learned about
        // slices is copied.
        own->getSliceInfo() = aiff->getSliceInfo();
        own->setHasSlices(aiff->hasSliceData());
        setHandler(own);
    } else {
        setHandler(new WaveFileHandler(*this));
    }
    // Both objects now move one stream position, so seek before reading if the other may have read
    // in between.
    handler->shareStream(*open.handler);
    state = kStateOpen;
    openMode = open.openMode;
}

AudioFile::~AudioFile()
{
    // Closing comes before the delete because a pending header update needs the handler.
    if (state & kStateOpen)
        close();
    delete handler;
}

void AudioFile::setHandler(AudioFileHandler* next)
{
    if (handler != next) {
        if (state & kStateOpen) {
            handler->close();
            state = 0;
            openMode = 0;
        }
        delete handler;
    }
    handler = next;
}

bool AudioFile::open(int32_t mode)
{
    state &= ~kStateWritten;
    if (!handler)
        return false;
    // An open file in the same mode keeps its read position; the seek to the first frame happens
    // on a real open.
    if ((state & kStateOpen) && openMode == mode)
        return true;
    if (state & kStateOpen)
        close();
    if (!handler->open(mode)) {
        handler->close();
        state = 0;
        openMode = 0;
        return false;
    }
    state |= kStateOpen;
    openMode = mode;
    // Readers start at the first frame, wherever the header walk ended.
    seekFrame(0);
    return true;
}

bool AudioFile::create()
{
    if (!handler)
        return false;
    if (state & kStateOpen)
        return true;
    if (!handler->create())
        return false;
    // Marked as written from the start, so close() updates the header even when no frames follow.
    state |= kStateOpen | kStateWritten;
    openMode = 3;
    return true;
}

bool AudioFile::close()
{
    if (!handler || !(state & kStateOpen))
        return false;
    bool ok = true;
    if (state & kStateWritten)
        ok = handler->updateHeader();
    // The handler's close stands first in the expression so that the stream is let go even when
    // the header update failed.
    ok = handler->close() && ok;
    state = 0;
    openMode = 0;
    return ok;
}

int64_t AudioFile::readBytes(int64_t byteCount, void* buffer)
{
    VstFileStream* s = handler ? handler->getStream() : nullptr;
    if (byteCount <= 0 || frameSize <= 0 || !s || !(state & kStateOpen))
        return -1;
    // Reads within the sample data stop at its end: chunks after it are no frames.
    const int64_t at = s->tell();
    const int64_t dataEnd = dataStart + frames * frameSize;
    // With data at byte 44 and 100 frames of 4 bytes, the data ends at 444: asking for 40 bytes at
    // 436 reads 8, giving 2 frames. The limit does not apply before the data start or once frames
    // were written.
    if (at >= dataStart && !(state & kStateWritten)) {
        if (at >= dataEnd)
            return 0;
        byteCount = std::min(byteCount, dataEnd - at);
    }
    int64_t got = s->read(buffer, byteCount);
    // Bytes of an incomplete last frame are not counted: 7 bytes of 4-byte frames answer 1.
    return got <= 0 ? got : got / frameSize;
}

int64_t AudioFile::readFrames(int64_t frameCount, void* buffer)
{
    if (frameCount <= 0 || frameSize <= 0 || frameCount > INT64_MAX / frameSize)
        return -1;
    int64_t got = readBytes(frameCount * frameSize, buffer);
    if (got <= 0 || !bigEndian || channels <= 0)
        return got;
    int32_t b = frameSize / channels;
    // 8-bit samples have no byte order, and 24-bit ones stay as stored.
    if (b == 2 || b == 4) {
        auto* bytes = static_cast<uint8_t*>(buffer);
        const int64_t samples = got * frameSize / b;
        for (int64_t i = 0; i < samples; ++i)
            std::reverse(bytes + i * b, bytes + (i + 1) * b);
    }
    return got;
}

int64_t AudioFile::writeFrames(int64_t frameCount, void* buffer)
{
    VstFileStream* s = handler ? handler->getStream() : nullptr;
    if (frameCount <= 0 || frameSize <= 0 || !s || !(state & kStateOpen) || !buffer || channels <= 0
        || frameCount > INT64_MAX / frameSize)
        return -1;
    auto* bytes = static_cast<uint8_t*>(buffer);
    const int64_t samples = frameCount * channels;
    const int32_t b = frameSize / channels;
    if (bitsPerSample == 24) {
        const auto* in = static_cast<const float*>(buffer);
        // Packing runs forward in place: each sample is read from 4 bytes at i * 4 before 3 bytes
        // go to i * 3, so unread floats are never overwritten.
        for (int64_t i = 0; i < samples; ++i) {
            // Scaled to the full 32-bit range, of which the top three bytes are stored: 0.5
            // becomes 0x40000000, stored as 40 00 00 in big-endian files.
            double x = double(in[i]) * 2147483648.0;
            int32_t v;
            // 1.0 would give 2147483648, which does not fit an int32_t; it is held at the largest
            // 24-bit value, 7F FF FF.
            if (x >= 2147483392.0)
                v = int32_t(0x7FFFFF00);
            else if (x < -2147483648.0)
                v = INT32_MIN;
            else
                v = int32_t(std::round(x));
            uint32_t u = uint32_t(v);
            uint8_t* out = bytes + i * 3;
            if (bigEndian) {
                out[0] = uint8_t(u >> 24);
                out[1] = uint8_t(u >> 16);
                out[2] = uint8_t(u >> 8);
            } else {
                out[0] = uint8_t(u >> 8);
                out[1] = uint8_t(u >> 16);
                out[2] = uint8_t(u >> 24);
            }
        }
    } else if (bigEndian && (b == 2 || b == 4)) {
        for (int64_t i = 0; i < samples; ++i)
            std::reverse(bytes + i * b, bytes + (i + 1) * b);
    }
    int64_t written = s->write(bytes, frameCount * frameSize);
    if (written <= 0)
        return written;
    frames += frameCount;
    state |= kStateWritten;
    return written / frameSize;
}

int64_t AudioFile::seekFrame(int64_t frame)
{
    VstFileStream* s = handler ? handler->getStream() : nullptr;
    if (!s || frame < 0)
        return -1;
    // Frame 10 of 4-byte frames with data at byte 44 is byte 84. There is no upper check against
    // the frame count.
    int64_t at = s->seek(dataStart + frame * frameSize, 0);
    return at < 0 ? at : frame;
}

int64_t AudioFile::tellBytes()
{
    VstFileStream* s = handler ? handler->getStream() : nullptr;
    return s ? s->tell() : -1;
}

void AudioFile::convertToFloat(uint8_t* bytes, int64_t samples, int32_t b, float* out) const
{
    // Narrow samples are converted from the last to the first, so that the
    // four-byte results never overwrite bytes not yet read.
    switch (b) {
    case 1:
        for (int64_t i = samples - 1; i >= 0; --i) {
            // Unsigned samples are centred on 128: 0 gives -1.0, 128 gives 0 and 255 gives
            // 0.9921875.
            int32_t v = sampleFormat == kUnsigned8 ? int32_t(bytes[i]) - 128 : int32_t(int8_t(bytes[i]));
            out[i] = float(v) * (1.0f / 128.0f);
        }
        break;
    case 2:
        for (int64_t i = samples - 1; i >= 0; --i) {
            const uint8_t* p = bytes + i * 2;
            int16_t v = bigEndian ? int16_t(p[0] << 8 | p[1]) : int16_t(p[1] << 8 | p[0]);
            out[i] = float(v) * (1.0f / 32768.0f);
        }
        break;
    case 3:
        for (int64_t i = samples - 1; i >= 0; --i) {
            const uint8_t* p = bytes + i * 3;
            uint32_t u = bigEndian ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8)
                                   : (uint32_t(p[2]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 8);
            // The three bytes sit at the top of the word, so the signed shift down extends the
            // sign: FF FF FF becomes -1, not 16777215.
            out[i] = float(double(int32_t(u) >> 8) * (1.0 / 8388608.0));
        }
        break;
    case 4:
        // Source and result are both four bytes wide, so the direction does not matter here.
        for (int64_t i = 0; i < samples; ++i) {
            uint8_t* p = bytes + i * 4;
            uint32_t u = bigEndian ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                                   : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
            if (sampleFormat == kFloat) {
                float f;
                memcpy(&f, &u, 4);
                out[i] = f;
            } else {
                out[i] = float(double(int32_t(u)) * (1.0 / 2147483648.0));
            }
        }
        break;
    default:
        break;
    }
}

int64_t AudioFile::readFloat(int64_t frameCount, float* buffer)
{
    // Samples of at most 4 bytes ensure that the raw bytes fit into the caller's float buffer,
    // where they are converted in place.
    if (frameCount <= 0 || frameSize < 1 || frameSize > 32 || !handler || !(state & kStateOpen) || !handler->getStream()
        || channels <= 0 || frameSize % channels != 0 || frameSize / channels > 4 || !buffer)
        return -1;
    const int32_t b = frameSize / channels;
    int64_t got = readBytes(frameCount * frameSize, buffer);
    if (got <= 0)
        return got;
    convertToFloat(reinterpret_cast<uint8_t*>(buffer), got * channels, b, buffer);
    return got;
}

int64_t AudioFile::readFloatChannel(int64_t frameCount, float* buffer, int32_t channel)
{
    // Mono files ignore the channel argument.
    if (channels <= 1)
        return readFloat(frameCount, buffer);
    if (channel < 0 || channel >= channels || frameCount <= 0 || frameSize < 1 || frameSize > 32 || !handler
        || !handler->getStream() || frameSize % channels != 0 || frameSize / channels > 4 || !buffer)
        return -1;
    const int32_t b = frameSize / channels;
    // The caller's buffer has room for one float per frame, so whole frames are read into a block
    // of their own.
    std::vector<uint8_t> block(size_t(frameCount * frameSize));
    int64_t got = readBytes(frameCount * frameSize, block.data());
    if (got <= 0)
        return got;
    uint8_t sample[4];
    for (int64_t f = 0; f < got; ++f) {
        // In 16-bit stereo, channel 1 of frame 3 starts at byte 3 * 4 + 1 * 2 = 14.
        memcpy(sample, block.data() + f * frameSize + channel * b, size_t(b));
        float out[1] = {0.0f};
        convertToFloat(sample, 1, b, out);
        buffer[f] = out[0];
    }
    return got;
}
