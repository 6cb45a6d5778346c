#pragma once
#include "sampler/files/vstpath.h"

#include <cstdint>

class AudioFile;
class VstFileStream;

// Instrument data stored with a sample. Loop ends are one past the loop's
// last frame; loop modes 0 off, 1 forward, 2 forward and backward.
struct AudioFileInstrument
{
    uint8_t rootKey = 36;
    int8_t detune = 0;
    uint8_t lowKey = 36;
    uint8_t highKey = 36;
    uint8_t lowVelocity = 0;
    uint8_t highVelocity = 127;
    int16_t gain = 0;
    int32_t sustainLoopMode = 0;
    int32_t sustainLoopStart = 0;
    int32_t sustainLoopEnd = 0;
    int32_t releaseLoopMode = 0;
    int32_t releaseLoopStart = 0;
    int32_t releaseLoopEnd = 0;
    uint8_t hasInstrument = 0; // set by a reader that found instrument or loop data
    uint8_t writeLoops = 0; // set by the owner: the writers store the loops

    // The defaults; the owner's writeLoops stays.
    void reset();
    // Loop points at or beyond frames become frames - 1.
    void clampLoops(int64_t frames);
    // How many loops (sustain, release) a writer stores: those with a mode,
    // when the owner asks for loops at all.
    int32_t loopsToWrite() const
    {
        return writeLoops ? (sustainLoopMode != 0 ? 1 : 0) + (releaseLoopMode != 0 ? 1 : 0) : 0;
    }
};

// Reads and writes one format's header through a file stream of its own.
// Used by the owning AudioFile's thread only.
class AudioFileHandler
{
public:
    static constexpr int32_t kCreator = 0x415A7473; // 'AZts'

    AudioFileHandler(AudioFile& owner, int32_t fileTypeCode);
    AudioFileHandler(const AudioFileHandler&) = delete;
    AudioFileHandler& operator=(const AudioFileHandler&) = delete;
    virtual ~AudioFileHandler();

    // Opens the owner's file; an empty file or an unreadable header fails.
    virtual bool open(int32_t mode);
    // Writes the file anew with a header for the owner's format.
    virtual bool create();
    // Closes the stream; false when a written file could not be saved. A
    // stream shared with other handlers is only let go: the last one closes it.
    virtual bool close();
    // Reads through the open stream of another handler of the same file
    // instead of a stream of its own; the header counts as read.
    void shareStream(const AudioFileHandler& other);
    virtual bool readHeader() = 0;
    virtual bool writeHeader() = 0;
    virtual bool updateHeader() = 0;

    VstFileStream* getStream() const { return stream; }
    int32_t getFileTypeCode() const { return fileTypeCode; }

protected:
    // Rewinds to the header and sets the stream's byte order.
    VstFileStream& headerStream(bool bigEndian);
    // The same for a header read or written anew: the owner takes the byte
    // order and starts with no format flags.
    VstFileStream& newHeaderStream(bool bigEndian);

    AudioFile& owner;
    VstFileStream* stream = nullptr;
    bool headerRead = false;
    int32_t creator = kCreator;
    int32_t fileTypeCode;
};

// One sample file on disk (AIFF, AIFC or WAVE): its format, where its frames
// are, its instrument data; frames read raw or as floats and written raw.
// Counts are 64-bit; negative answers are failures. One thread at a time.
class AudioFile : public VstPlugObject
{
public:
    // File types.
    enum : int32_t {
        kTypeAiff = 0,
        kTypeWave = 2,
        kTypeAiffSlices = 4,
        kTypeUnknown = 7,
    };
    // Sample formats.
    enum : int32_t {
        kUnsigned8 = 0,
        kSignedInteger = 1,
        kFloat = 2,
    };
    // State bits.
    enum : int32_t {
        kStateOpen = 1,
        kStateWritten = 2,
    };

    // Opens the file by its type; mode 0 closes it again after the header,
    // 1 (or any even mode) leaves it open for reading, 3 for reading and
    // writing. getHandler() tells whether it succeeded.
    AudioFile(const VstPath* path, int32_t mode);
    // Open for reading like the other, which is open: the same format, read
    // through the other's stream, without touching the file again. Reads of
    // the two must not run at once.
    explicit AudioFile(const AudioFile& open, bool shareStream);
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;
    ~AudioFile() override;

    virtual bool open(int32_t mode);
    virtual bool create();
    virtual bool close();
    // Whole frames of raw bytes read.
    virtual int64_t readBytes(int64_t byteCount, void* buffer);
    // Raw frames; 16- and 32-bit samples of big-endian files arrive in host order.
    virtual int64_t readFrames(int64_t frameCount, void* buffer);
    // 16- and 32-bit samples in host order (turned in the caller's buffer for
    // big-endian files); 24-bit files take frameCount x channels floats,
    // packed in the caller's buffer; 8-bit as stored.
    virtual int64_t writeFrames(int64_t frameCount, void* buffer);
    virtual int64_t seekFrame(int64_t frame);
    virtual int64_t tellBytes();
    // Interleaved float frames; the buffer holds frameCount x channels floats.
    virtual int64_t readFloat(int64_t frameCount, float* buffer);
    // One channel, one float per frame.
    virtual int64_t readFloatChannel(int64_t frameCount, float* buffer, int32_t channel);

    int32_t getFileType() const { return fileType; }
    int32_t getFormatFlags() const { return formatFlags; }
    int32_t getSampleFormat() const { return handler ? sampleFormat : kSignedInteger; }
    void setSampleFormat(int32_t format) { sampleFormat = format; }
    // 32-bit float samples, which the writers mark as such in the header.
    bool isFloatData() const { return bitsPerSample == 32 && sampleFormat == kFloat; }
    int64_t getDataStart() const { return handler ? dataStart : 0; }
    int32_t getFrameSize() const { return handler ? frameSize : 2; }
    void setFrameSize(int32_t n) { frameSize = int16_t(n); }
    bool isBigEndian() const { return handler && bigEndian; }
    int32_t getChannels() const { return handler ? channels : 0; }
    void setChannels(int32_t n) { channels = int16_t(n); }
    float getSampleRate() const { return handler ? sampleRate : 0; }
    void setSampleRate(float hz) { sampleRate = hz; }
    int64_t getFrames() const { return handler ? frames : 0; }
    void setFrames(int64_t n) { frames = n; }
    int32_t getBitsPerSample() const { return handler ? bitsPerSample : 0; }
    // The sample data the header announces and what the file holds of it:
    // a copy that was cut short holds less (getFrames() counts what it holds).
    int64_t getAnnouncedDataBytes() const { return handler ? announcedBytes : 0; }
    int64_t getHeldDataBytes() const { return handler ? heldBytes : 0; }
    bool isCutShort() const { return handler && announcedBytes > heldBytes; }
    void setBitsPerSample(int32_t n) { bitsPerSample = int16_t(n); }
    const VstPath& getPath() const { return path; }
    AudioFileHandler* getHandler() const { return handler; }
    // Deletes the previous handler.
    void setHandler(AudioFileHandler* next);
    AudioFileInstrument* getInstrument() { return &instrument; }
    int32_t getState() const { return state; }

    // count peak byte pairs (largest negative and positive excursion of a
    // run of frames) of a channel, or of every channel one after another for
    // a negative channel (count x channels bytes). Cached in a peak file in
    // the user's cache folder while it is newer than the sample.
    virtual bool getPeaks(uint8_t* minOut, uint8_t* maxOut, int32_t count, int32_t channel);
    // From the samples, without the cache; channel -1 averages all channels.
    bool computePeaks(uint8_t* minOut, uint8_t* maxOut, int32_t count, int64_t framesPerPeak, int32_t channel);
    // Where the peak file of this sample lives (empty without a cache folder).
    VstPath peakFilePath() const;

    // The formats' helpers reach the fields directly.
    friend class AIFFFileHandler;
    friend class WaveFileHandler;
    friend class AudioFileHandler;

    CM_DECLARE_IDENTITY(AudioFile, VstPlugObject)

protected:
    AudioFile() = default;
    // Turns the bytes of b-byte samples of the file into floats in place.
    void convertToFloat(uint8_t* bytes, int64_t samples, int32_t b, float* out) const;
    bool readPeakFile(const VstPath& peakPath, uint8_t* minOut, uint8_t* maxOut, int32_t count, int32_t channel);
    bool writePeakFile(const VstPath& peakPath, uint8_t* minOut, uint8_t* maxOut, int32_t count, int32_t channel);
    bool computeEveryChannel(uint8_t* minOut, uint8_t* maxOut, int32_t count, int64_t framesPerPeak, int32_t channel);

    VstPath path;
    AudioFileInstrument instrument;
    int32_t fileType = kTypeUnknown;
    int64_t frames = 0;
    int64_t dataStart = 0;
    int64_t announcedBytes = 0;
    int64_t heldBytes = 0;
    int16_t bigEndian = 0;
    int16_t channels = 1;
    int16_t bitsPerSample = 16;
    int16_t frameSize = 2;
    float sampleRate = 44100;
    int32_t sampleFormat = kSignedInteger;
    int32_t formatFlags = 0;
    AudioFileHandler* handler = nullptr;
    int32_t state = 0;
    int32_t openMode = 0;
};
