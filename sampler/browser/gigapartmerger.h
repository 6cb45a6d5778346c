#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Concatenates the parts into one file. The merged file is written under a
// temporary name beside its final one and renamed only when every byte the
// first part's header announces has been copied.
class GigaPartMerger
{
public:
    static constexpr int32_t kBlockSize = 32768;

    GigaPartMerger() = default;
    GigaPartMerger(const GigaPartMerger&) = delete;
    GigaPartMerger& operator=(const GigaPartMerger&) = delete;
    // Closes the files; a merge not committed leaves no file behind.
    ~GigaPartMerger();

    // The merged length (RIFF size + 8); -2 for a name that is no first part,
    // -1 when the file cannot be read or its header does not fit it.
    int64_t openFirstPart(const char* path);
    bool setDestinationFolder(const char* path);
    std::string getOutputName() const { return baseName + ".gig"; }
    std::string getOutputPath() const { return destinationFolder + getOutputName(); }
    bool ensureOutput();
    bool openNextInput(const char* path);
    // True when a whole block was copied (more may follow); false at the
    // part's end or on a read or write error (see failed).
    bool copyBlock();
    // The next part's number, or 0 when the merged length is reached.
    int32_t nextPart();
    // Makes the merged file final; false when it could not be.
    bool commit();
    // Drops the merged file written so far.
    void discard();

    uint64_t getTotalLength() const { return totalLength; }
    uint64_t getWritten() const { return written; }
    int32_t getPartNumber() const { return partNumber; }
    bool hasFailed() const { return failed; }

private:
    uint64_t totalLength = 0;
    uint64_t written = 0;
    int32_t partNumber = 0;
    std::string baseName;
    std::string destinationFolder;
    std::string temporaryPath;
    std::FILE* input = nullptr;
    std::FILE* output = nullptr;
    bool failed = false;
};
