#pragma once
#include "sampler/import/core/usfimport.h"
#include "sampler/import/core/usflist.h"

#include <cstdint>
#include <memory>

class UsfNode;
class UsfSamp;

// The common base of the concrete importers: source shortcuts, the chunk walker
// of RIFF, IFF and DLS files, a small XML element reader that can read through
// a zlib stream, paths and file filters, the file importers' folder navigation,
// the search for external samples, names and conversions, and model dumps to
// the log. Every reader of outside bytes here is bounded by its buffers and
// ends at the end of its input. One thread at a time.
class UsfImportAdv : public UsfImport
{
public:
    static constexpr int32_t kMaxFilters = 20;
    static constexpr int32_t kMaxChunkDepth = 40;
    static constexpr int32_t kTagSize = 8192;
    static constexpr int32_t kMaxAttributes = 10;
    static constexpr int32_t kAttributeNameSize = 100;
    static constexpr int32_t kAttributeValueSize = 300;
    static constexpr int32_t kInflateBlock = 4096;
    // The most one zlib document may inflate to. A few kilobytes can inflate
    // to gigabytes; a document past this is cut there and counts as unreadable.
    static constexpr int64_t kMaxInflated = int64_t(64) << 20;
    static constexpr int32_t kMaxSearchFolders = 5;
    static constexpr int32_t kSearchFolderSize = 400;

    UsfImportAdv();
    ~UsfImportAdv() override;

    // Describes sample index of the open file or volume.
    virtual int32_t FillSample(int32_t /*index*/, UsfSamp* /*sample*/) { return 0; }
    // A new sample as FillSample describes it, named as the file lists it;
    // nullptr when FillSample describes none.
    UsfSamp* NewSample(int32_t index) override;
    // Frames of the sample's 16-bit data from startFrame; answers frames read.
    virtual int32_t ReadSampleData(UsfSamp* /*sample*/, int16_t* /*buffer*/, int32_t /*startFrame*/, int32_t /*frames*/) { return 0; }
    int32_t readSampleFrames(UsfSamp* sample, int16_t* buffer, int32_t startFrame, int32_t frames)
    {
        return ReadSampleData(sample, buffer, startFrame, frames);
    }

    // Source shortcuts: false without a source.
    bool readSource(void* buffer, int32_t itemSize, int64_t count);
    bool readSourceAt(int64_t position, void* buffer, int32_t itemSize, int64_t count);
    bool readSourceText(char* buffer, int32_t length, int32_t capacity);
    void skipSource(int64_t bytes);
    int64_t tellSource() const;
    void savePosition();
    void restorePosition();
    void setSourceSwap(bool on);
    // One length byte L, then fieldSize - 1 bytes; the text ends after L
    // characters (at most fieldSize - 1). The buffer holds fieldSize bytes.
    bool readLengthText(char* buffer, int32_t fieldSize);
    static void swapItems(void* bytes, int32_t itemSize, int64_t count);

    void setFormat(int32_t code, const char* name, int32_t version);
    void setSampleHeaders() { readSampleHeaders = true; }
    bool getSampleHeaders() const { return readSampleHeaders; }

    // Chunk walker. Depths run from 0 to kMaxChunkDepth - 1; a chunk must end
    // inside its parent (the file for depth 0).
    void resetChunks(bool padToEven);
    bool openChunks(const char* path, bool swap);
    void setChunkPadding() { padChunks = true; }
    bool readChunk(int32_t depth);
    bool isChunk(const char* id, const char* form) const;
    int64_t getChunkSize() const { return chunkSize; }
    void seekChunkStart();
    const char* getChunkId() const { return chunkId; }
    const char* getChunkForm() const { return chunkForm; }
    int32_t getChunkDepth() const { return chunkDepth; }

    // XML reader.
    void beginXml(int64_t position);
    void resetXml();
    void startInflate();
    // Whether the document begun last was cut at the inflate limit: the
    // importer then answers kUsfReadError.
    bool inflateCut() const;
    // kMaxInflated unless a tool or test sets another (at least one block).
    void setInflateLimit(int64_t bytes);
    int64_t getInflateLimit() const { return inflateLimit; }
    // The next element at depth inside the current one at depth - 1; false
    // when the parent ends or the input does. nameOut holds nameSize bytes.
    bool readElement(int32_t depth, char* nameOut, int32_t nameSize);
    // False at the end of the input.
    bool readTag();
    // The next byte, -1 at the end of the input (the end of the zlib stream,
    // an inflate error or the end of the source).
    int32_t readXmlByte();
    int32_t getXmlDepth() const { return xmlDepth; }
    const char* getTagText() const { return tagText.get(); }
    int32_t getAttributeCount() const { return attributeCount; }
    const char* getAttributeName(int32_t i) const;
    const char* getAttributeValue(int32_t i) const;
    // The bytes the value holds, a zero byte among them counted: more than
    // its strlen when the document put a zero in it.
    int32_t getAttributeLength(int32_t i) const;
    bool isAttributeName(int32_t i, const char* text) const;
    bool isAttributeValue(int32_t i, const char* text) const;
    int32_t findAttribute(const char* name) const;
    float getAttributeFloat(int32_t i) const;
    int32_t getAttributeInt(int32_t i) const;
    static float parseLeadingFloat(const char* text);

    // Paths and files.
    // Components of the path (one leading "/" dropped, no empty last one);
    // -1 for more than kMaxPathComponents or a path too long.
    int32_t splitPath(const char* path);
    const char* getPathPart(int32_t i) const;
    static const char* fileNameOfPath(const char* path);
    // Opens the file a sample path names (the path but its last part) and
    // answers the last part, the sample's name; nullptr when there is no
    // file part or the file does not open.
    const char* openFileOfSample(const char* path);
    static void toForwardSlashes(char* text);
    static bool fileExists(const char* path);
    void initSearchFolders();
    // folderRef holds kSearchFolderSize bytes. A name that would climb out of
    // its folder is never found.
    bool findSampleFile(char* folderRef, const char* fileName);
    const char* getScratchPath() const { return scratchPath; }
    void addExtension(const char* extension, int32_t code);
    int32_t findCodeByExtension(const char* fileName) const;
    void addFileIfMatching(const char* fileName);
    void addRoot(const char* name) { volumes.add(name); }

    // The file importers' navigation: roots are the mounted volumes and the
    // home folder.
    int32_t GetRootCount() override;
    const char* GetRootName(int32_t index) override;
    int32_t OpenFolder(const char* path) override;
    int32_t GetFolderCount() override { return folders.getCount(); }
    const char* GetFolderName(int32_t index) override;
    int32_t GetFileCount() override { return files.getCount(); }
    const char* GetFileName(int32_t index) override;

    // Texts and numbers.
    static void trimRight(char* text);
    static void cleanName(char* text);
    static bool equalsNoCase(const char* a, const char* b);
    static bool equalsNoCaseN(const char* a, const char* b, int32_t n);
    // buffer holds at least 5 bytes.
    static const char* noteName(int32_t key, char* buffer);
    static float dbToGain(float db);
    static float clampValue(float high, float low, float value);
    static int32_t roundToInt(double x);
    // A frame position from file values, a + b worked out in 64 bits: false
    // (out untouched) when it does not fit 32 bits.
    static bool addFrames(int64_t a, int64_t b, int32_t& out)
    {
        const int64_t sum = a + b;
        if (sum < INT32_MIN || sum > INT32_MAX)
            return false;
        out = int32_t(sum);
        return true;
    }

    void logTree(UsfNode* node, const char* title);
    int32_t logBank(UsfBank* bank);

protected:
    UsfList volumes;
    UsfList folders;
    UsfList files;

private:
    struct Filter
    {
        char extension[8];
        int32_t length;
        int32_t code;
    };
    // The bytes inflate made in the output block are used up: inflate more.
    bool inflateMore();
    void parseAttributes(const char* text, int32_t length);

    Filter filters[kMaxFilters] = {};
    int32_t filterCount = 0;
    char splitCopy[kPathSize] = {};
    const char* pathParts[kMaxPathComponents] = {};
    int32_t pathPartCount = 0;
    bool readSampleHeaders = false;
    char scratchPath[kPathSize] = {};
    char searchFolders[kMaxSearchFolders][kSearchFolderSize] = {};
    int32_t searchFolderCount = 0;

    bool padChunks = false;
    int64_t chunkStart = 0;
    int64_t chunkEnds[kMaxChunkDepth] = {};
    int32_t chunkDepth = -1;
    char chunkId[5] = {};
    char chunkForm[5] = {};
    int64_t chunkSize = 0;

    bool tagPending = false;
    std::unique_ptr<char[]> tagText;
    int32_t tagLength = 0;
    int32_t xmlDepth = -1;
    char attributeNames[kMaxAttributes][kAttributeNameSize] = {};
    char attributeValues[kMaxAttributes][kAttributeValueSize] = {};
    int32_t attributeLengths[kMaxAttributes] = {};
    int32_t attributeCount = 0;

    struct Inflater;
    std::unique_ptr<Inflater> inflater;
    int64_t inflateLimit = kMaxInflated;
    bool inflating = false;
};
