/*
 * Joins the parts of a split file into one, block by block. The steps have an order: openFirstPart
 * reads the announced length, setDestinationFolder sets the target, ensureOutput or openNextInput
 * opens the temporary file, copyBlock repeats until it returns false, and nextPart tells whether
 * another part is due. Comparing written with totalLength decides both when the parts end and
 * whether commit may rename the result.
 */
#include "sampler/browser/gigapartmerger.h"

#include "platform/dialogs/dialogs.h"
#include "sampler/browser/importcontroller.h"
#include "sampler/browser/multigiganodeshared.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

GigaPartMerger::~GigaPartMerger()
{
    if (input) std::fclose(input);
    discard();
}

int64_t GigaPartMerger::openFirstPart(const char* path)
{
    partNumber = 1;
    const std::string name = multigiganode::gigaFileName(path ? path : "");
    // The suffix has 7 characters and the name must be longer, so the base is never empty:
    // "Piano_H1.gi!" leaves "Piano".
    const bool first = name.size() > 7
        && (name.compare(name.size() - 7, 7, "_H1.gi!") == 0 || name.compare(name.size() - 7, 7, "_H1.GI!") == 0);
    if (!first) return -2;
    baseName = name.substr(0, name.size() - 7);
    if (input) std::fclose(input);
    input = std::fopen(path, "rb");
    if (!input) return -1;
    uint8_t header[8] = {};
    struct stat st {};
    if (std::fread(header, 1, 8, input) != 8 || fstat(fileno(input), &st) != 0) return -1;
    // Bytes 4 to 7 hold the size, lowest byte first, without the 8 header bytes: 10 27 00 00 in
    // hex is 10000, giving 10008. The 64-bit casts keep a size near 4 GB from overflowing.
    totalLength = (uint64_t(header[4]) | uint64_t(header[5]) << 8 | uint64_t(header[6]) << 16
                      | uint64_t(header[7]) << 24)
        + 8;
    // A header announcing less than the first part already holds is no set.
    if (uint64_t(st.st_size) > totalLength) return -1;
    // The header belongs to the output too, so copying starts at byte 0 again.
    std::fseek(input, 0, SEEK_SET);
    written = 0;
    return int64_t(totalLength);
}

bool GigaPartMerger::setDestinationFolder(const char* path)
{
    destinationFolder = path ? path : "";
    if (destinationFolder.empty() || destinationFolder.back() != '/') destinationFolder += '/';
    return true;
}

bool GigaPartMerger::ensureOutput()
{
    // Only part 1 creates the file; later parts append to the same open handle.
    if (partNumber == 1 && !output) {
        temporaryPath = destinationFolder + "." + getOutputName() + ".part";
        output = std::fopen(temporaryPath.c_str(), "wb");
        if (!output) temporaryPath.clear();
    }
    return output != nullptr;
}

bool GigaPartMerger::openNextInput(const char* path)
{
    if (input) std::fclose(input);
    input = path ? std::fopen(path, "rb") : nullptr;
    return input && ensureOutput();
}

bool GigaPartMerger::copyBlock()
{
    if (!input || !output) return false;
    std::vector<uint8_t> buffer(kBlockSize);
    // A short read ends the part. A part of 65536 bytes gives two full blocks, then a read of 0
    // bytes that returns false.
    const size_t n = std::fread(buffer.data(), 1, buffer.size(), input);
    if (n > 0 && std::fwrite(buffer.data(), 1, n, output) != n) {
        failed = true;
        return false;
    }
    if (n < buffer.size() && std::ferror(input)) failed = true;
    written += n;
    return n == buffer.size();
}

int32_t GigaPartMerger::nextPart()
{
    if (input) std::fclose(input);
    input = nullptr;
    ++partNumber;
    if (written < totalLength) return partNumber;
    partNumber = 0;
    return 0;
}

bool GigaPartMerger::commit()
{
    if (!output) return false;
    // Buffered data may fail to reach the disk only at closing, so this result counts too.
    const bool closed = std::fclose(output) == 0;
    output = nullptr;
    if (!closed || failed || written != totalLength
        || std::rename(temporaryPath.c_str(), getOutputPath().c_str()) != 0) {
        unlink(temporaryPath.c_str());
        temporaryPath.clear();
        return false;
    }
    temporaryPath.clear();
    return true;
}

void GigaPartMerger::discard()
{
    if (output) std::fclose(output);
    output = nullptr;
    if (!temporaryPath.empty()) unlink(temporaryPath.c_str());
    temporaryPath.clear();
}
