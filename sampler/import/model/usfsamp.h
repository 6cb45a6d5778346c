#pragma once
#include "sampler/import/model/usfnode.h"

#include <cstdint>

// The content browser's path object; the model only stores the pointer.
class VstPath;

// Where a sample's data lies.
enum UsfStorage : int32_t
{
    kUsfStoreSource = 0,
    kUsfStoreAkai = 1,
    kUsfStoreRoland = 2,
    kUsfStoreEmu = 3,
    kUsfStoreKurzweil = 4,
    kUsfStoreGiga = 12,
    kUsfStoreAkaiFile = 25,
    // Above 25: a file of its own, named by the folder path and file name.
    kUsfStoreWave = 26,
    kUsfStoreAiff = 27,
    kUsfStoreSd2 = 28,
};

// Loop types as the importers give them and the content browser reads them.
enum UsfLoopType : int32_t
{
    kUsfLoopOneShot = -3,
    kUsfLoopReverse = -2,
    kUsfLoopNone = -1,
    kUsfLoopNoneToo = 0,
    kUsfLoopForward = 1,
    kUsfLoopForwardToo = 2,
    kUsfLoopUntilRelease = 3,
    kUsfLoopUntilReleaseToo = 4,
};

// One sample of the source: format, play range, loop and where the data lies.
// Its name is the sample name without the file extension; its parent, when
// it has one, is its folder, which owns it. A sample without a folder belongs
// to the voices that hold it (`useCount`). Fields are filled directly by the
// importers where no setter is named; setters store their values unchecked.
class UsfSamp : public UsfNode
{
public:
    UsfSamp();

    // Every field to its default; the node part is untouched.
    void reset();

    void setIndex(int32_t value) { index = value; }
    void setRootKey(int32_t key) { rootKey = key; }
    void setTune(int32_t value, int32_t offset);
    int32_t getChannels() const { return channels; }
    void setStorage(int32_t code) { storage = code; }
    int32_t getStorage() const { return storage; }
    bool isExternal() const { return storage > kUsfStoreAkaiFile; }
    void setLoop(int32_t start, int32_t end);
    void setLoopType(int32_t code) { loopType = code; }
    // An end of 0 means the last frame.
    void setRange(int32_t frames, int32_t first, int32_t last);
    void setHeaderSize(int32_t bytes) { headerSize = bytes; }
    void setConverted(bool on);
    bool isConverted() const { return (state & kConvertedBit) != 0; }
    void setConvertedPath(VstPath* path) { convertedPath = path; }
    VstPath* getConvertedPath() const { return convertedPath; }
    void retain() { ++useCount; }
    void release() { --useCount; }

    // "Kick.wav" gives the name Kick and the extension wav; a text without a
    // point four characters before its end is the name as it stands.
    void setFileName(const char* text);
    // Null when there is none.
    const char* getExtension() const { return extension[0] != 0 ? extension : nullptr; }
    const char* getFolderName() const;
    // The builders answer the bytes written with the terminating zero (the
    // folder path 0 for an empty text), -1 when the buffer is too small.
    int32_t getFolderPath(char* buffer, int32_t size) const;
    int32_t getFileName(char* buffer, int32_t size) const;
    int32_t getFilePath(char* buffer, int32_t size) const;

    uint16_t bitsPerSample = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    // The effective fine tune is tune - tuneOffset.
    int16_t tune = 0;
    int16_t tuneOffset = 0;
    int32_t id = 0;
    int32_t extra = 0;
    // Byte position in the source; sources pass 2 GiB.
    int64_t dataOffset = 0;
    int32_t storage = kUsfStoreSource;
    int32_t index = -1;
    int32_t rootKey = 60;
    int32_t useCount = 0;
    int32_t start = 0;
    int32_t end = 0;
    int32_t frameCount = 0;
    int32_t loopType = kUsfLoopNone;
    int32_t loopStart = 0;
    int32_t loopEnd = 0;
    int32_t loopTune = 0;
    int32_t headerSize = 0;
    char extension[4] = {};
    int32_t state = 0;
    VstPath* convertedPath = nullptr;

private:
    static constexpr int32_t kConvertedBit = 2;
};
