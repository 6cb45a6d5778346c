#pragma once
#include <cstdint>
#include <memory>

class UsfImportAdv;
class UsfSamp;

// Reads the interleaved frames of one imported sample as 16-bit values or as
// floats in -1..1. The stream holds neither the sample nor the importer; both
// outlive it. Frames past the sample's end, or that could not be read, come as
// zeros. One thread at a time, and the importer is not used meanwhile.
class UsfStream
{
public:
    UsfStream() = default;
    UsfStream(const UsfStream&) = delete;
    UsfStream& operator=(const UsfStream&) = delete;
    virtual ~UsfStream() = default;

    // Frames at the position; the position does not move. -1: not offered.
    virtual int32_t ReadShorts(int16_t* /*buffer*/, int32_t /*frames*/) { return -1; }
    virtual int32_t ReadFloats(float* /*buffer*/, int32_t /*frames*/) { return -1; }

    void bind(UsfImportAdv* importer, UsfSamp* sample);
    // Read and advance; the buffer holds frames x channels values.
    int32_t readFrames16(int16_t* buffer, int32_t frames);
    int32_t readFramesFloat(float* buffer, int32_t frames);
    void setPosition(int32_t frame) { position = frame; }
    int32_t getPosition() const { return position; }
    int32_t advance(int32_t frames);
    int32_t getChannels() const { return channels; }
    // The frames its source holds from the sample's start on, which a
    // library's header may overstate; -1 where the stream cannot tell.
    virtual int64_t framesHeld() const { return -1; }

    static void swap16(void* items, int32_t count);
    static int32_t swap32(void* items, int32_t count);

protected:
    // Frames the buffer asks for, clamped to the sample's end; clears the
    // whole asked area when the end is reached. 0: nothing to read.
    int32_t clampFrames(void* buffer, int32_t frames, int32_t valueBytes);

    UsfImportAdv* importer = nullptr;
    UsfSamp* sample = nullptr;
    int32_t position = 0;
    int32_t length = 0;
    int32_t channels = 0;
    int32_t bytesPerSample = 0;
};

// Sample data stored inside an ordinary file: 16-bit or 24-bit little-endian.
// Consecutive reads read on without seeking.
class UsfStreamFile : public UsfStream
{
public:
    ~UsfStreamFile() override;
    // Keeps a file already open. Refuses samples that are not 2 or 3 bytes
    // wide, files that are not regular and negative offsets.
    bool openFile(const char* path, int64_t dataOffset);
    bool isOpen() const { return fd >= 0; }
    int32_t ReadShorts(int16_t* buffer, int32_t frames) override;
    int32_t ReadFloats(float* buffer, int32_t frames) override;
    int64_t framesHeld() const override;
    // How often the file was repositioned (reads that did not follow on).
    int32_t getSeekCount() const { return seekCount; }

private:
    // Positions the file at the stream position; false without a file.
    bool follow();
    // Reads whole values; answers the values read.
    int64_t readValues(void* buffer, int64_t bytes, int32_t valueBytes);
    int64_t readRaw(void* buffer, int64_t bytes);
    // Clears what was not read and notes where the file stands; answers the
    // whole frames read.
    int32_t finish(void* buffer, int64_t values, int64_t wanted, int32_t frames, int32_t valueBytes);

    int64_t dataOffset = 0;
    int64_t filePosition = 0;
    int fd = -1;
    int64_t fileOffset = 0;
    std::unique_ptr<uint8_t[]> scratch;
    int32_t seekCount = 0;
};

// Sample data the importer reads itself (disks), always as 16-bit values.
class UsfStreamDisk : public UsfStream
{
public:
    int32_t ReadShorts(int16_t* buffer, int32_t frames) override;
};
