#pragma once
// Writes Akai S1000/S3000 hard disk images for the tests: partitions with
// their volume tables and block maps, volume directories, and program and
// sample files laid out block by block. Values are little-endian.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct AkaiDiskWriter
{
    static constexpr int32_t kBlock = 8192;
    static constexpr int32_t kMapOffset = 1802;
    // Partition header and block map fill the first three blocks.
    static constexpr int32_t kFirstFreeBlock = 3;
    // File types as the sampler stores them: the low four bits tell.
    static constexpr uint8_t kProgram = 0xF0;
    static constexpr uint8_t kSample = 0xF3;

    struct Partition
    {
        int64_t position = 0;
        int32_t blocks = 0;
        int32_t nextBlock = kFirstFreeBlock;
        int32_t volumes = 0;
    };
    struct Volume
    {
        int32_t partition = 0;
        int32_t firstBlock = 0;
        int32_t entries = 0;
        bool s3000 = false;
    };

    std::vector<uint8_t> image;
    std::vector<Partition> partitions;
    std::vector<Volume> volumes;

    // Akai character codes of a text, padded with blanks to 12.
    static std::vector<uint8_t> encode(const std::string& text)
    {
        std::vector<uint8_t> codes(12, 10);
        for (size_t i = 0; i < text.size() && i < 12; ++i) {
            char c = text[i];
            uint8_t code = 10;
            if (c >= '0' && c <= '9')
                code = uint8_t(c - '0');
            else if (c >= 'A' && c <= 'Z')
                code = uint8_t(11 + c - 'A');
            else if (c == '#')
                code = 37;
            else if (c == '+')
                code = 38;
            else if (c == '-')
                code = 39;
            else if (c == '.')
                code = 40;
            codes[i] = code;
        }
        return codes;
    }

    void put8(int64_t at, uint32_t v) { image.at(size_t(at)) = uint8_t(v); }
    void put16(int64_t at, uint32_t v)
    {
        put8(at, v);
        put8(at + 1, v >> 8);
    }
    void put32(int64_t at, uint32_t v)
    {
        put16(at, v);
        put16(at + 2, v >> 16);
    }
    void putBytes(int64_t at, const std::vector<uint8_t>& bytes)
    {
        std::copy(bytes.begin(), bytes.end(), image.begin() + at);
    }

    // A partition of the given size after the last one; answers its index.
    int32_t addPartition(int32_t blocks)
    {
        Partition p;
        p.position = partitions.empty() ? 0 : partitions.back().position + int64_t(partitions.back().blocks) * kBlock;
        p.blocks = blocks;
        image.resize(size_t(p.position + int64_t(blocks) * kBlock), 0);
        put16(p.position, uint32_t(blocks));
        static const uint8_t mark[12] = {0x00, 0x00, 0x05, 0x0D, 0x0A, 0x1A, 0x0F, 0x27, 0x14, 0x34, 0x19, 0x41};
        std::memcpy(image.data() + p.position + 2, mark, 12);
        for (int32_t b = 0; b < kFirstFreeBlock; ++b)
            setLink(int32_t(partitions.size()), b, 0x4000, p.position);
        partitions.push_back(p);
        return int32_t(partitions.size()) - 1;
    }

    void setLink(int32_t partition, int32_t block, uint16_t link, int64_t position = -1)
    {
        if (position < 0)
            position = partitions.at(size_t(partition)).position;
        put16(position + kMapOffset + 2 * block, link);
    }

    int32_t allocate(int32_t partition)
    {
        Partition& p = partitions.at(size_t(partition));
        return p.nextBlock++;
    }

    // A volume with its directory (two blocks); type 1 an S1000, 3 an S3000
    // volume. codes, when given, replace the encoded name.
    int32_t addVolume(int32_t partition, const std::string& name, uint16_t type,
                      const std::vector<uint8_t>& codes = {})
    {
        Partition& p = partitions.at(size_t(partition));
        int32_t first = allocate(partition);
        int32_t second = allocate(partition);
        setLink(partition, first, uint16_t(second));
        setLink(partition, second, 0xC000);
        int64_t entry = p.position + 202 + 16 * p.volumes++;
        putBytes(entry, codes.empty() ? encode(name) : codes);
        put16(entry + 12, type);
        put16(entry + 14, uint32_t(first));
        Volume v;
        v.partition = partition;
        v.firstBlock = first;
        v.s3000 = type % 4 == 3;
        volumes.push_back(v);
        return int32_t(volumes.size()) - 1;
    }

    int32_t recordSize(int32_t volume) const { return volumes.at(size_t(volume)).s3000 ? 192 : 150; }

    // A file's bytes in the given blocks (allocated in order when none are
    // given), linked in that order; the directory entry names the first.
    // Answers the blocks used.
    std::vector<int32_t> addFile(int32_t volume, const std::string& name, uint8_t type,
                                 const std::vector<uint8_t>& bytes, std::vector<int32_t> blocks = {},
                                 const std::vector<uint8_t>& codes = {})
    {
        Volume& v = volumes.at(size_t(volume));
        Partition& p = partitions.at(size_t(v.partition));
        size_t needed = std::max<size_t>(1, (bytes.size() + kBlock - 1) / kBlock);
        while (blocks.size() < needed)
            blocks.push_back(allocate(v.partition));
        for (size_t i = 0; i < blocks.size(); ++i) {
            setLink(v.partition, blocks[i], i + 1 < blocks.size() ? uint16_t(blocks[i + 1]) : 0xC000);
            size_t from = i * kBlock;
            if (from < bytes.size()) {
                size_t n = std::min<size_t>(kBlock, bytes.size() - from);
                std::copy(bytes.begin() + from, bytes.begin() + from + n,
                          image.begin() + p.position + int64_t(blocks[i]) * kBlock);
            }
        }
        int64_t entry = p.position + int64_t(v.firstBlock) * kBlock + 24 * v.entries++;
        putBytes(entry, codes.empty() ? encode(name) : codes);
        put8(entry + 16, type);
        put8(entry + 17, uint32_t(bytes.size()));
        put16(entry + 18, uint32_t(bytes.size() >> 8));
        put16(entry + 20, uint32_t(blocks.front()));
        return blocks;
    }

    // The sample header fields the reader uses.
    struct SampleHeader
    {
        uint8_t byte1 = 1;
        uint8_t rootKey = 60;
        uint8_t loops = 0;
        uint8_t loopMode = 0;
        uint16_t tune = 0;
        uint32_t start = 0;
        uint32_t end = 0;
        uint32_t loopPoint = 0;
        uint32_t loopLength = 0;
        uint16_t hold = 0;
        uint16_t rate = 44100;
        int8_t loopTune = 0;
    };

    static std::vector<uint8_t> sampleFile(int32_t recordSize, const SampleHeader& h,
                                           const std::vector<int16_t>& frames)
    {
        std::vector<uint8_t> b(size_t(recordSize) + 2 * frames.size(), 0);
        auto p16 = [&](size_t at, uint32_t v) {
            b[at] = uint8_t(v);
            b[at + 1] = uint8_t(v >> 8);
        };
        auto p32 = [&](size_t at, uint32_t v) {
            p16(at, v);
            p16(at + 2, v >> 16);
        };
        b[0] = 3;
        b[1] = h.byte1;
        b[2] = h.rootKey;
        b[16] = h.loops;
        b[19] = h.loopMode;
        p16(20, h.tune);
        p32(30, h.start);
        p32(34, h.end);
        p32(38, h.loopPoint);
        p32(44, h.loopLength);
        p16(48, h.hold);
        p16(138, h.rate);
        b[140] = uint8_t(h.loopTune);
        for (size_t i = 0; i < frames.size(); ++i)
            p16(size_t(recordSize) + 2 * i, uint16_t(frames[i]));
        return b;
    }

    // A program record (P) and its keygroup records (K), each recordSize
    // bytes; the tests set the bytes they need.
    struct Program
    {
        std::vector<uint8_t> header;
        std::vector<std::vector<uint8_t>> keygroups;
    };

    static Program program(int32_t recordSize, const std::string& name, int32_t keygroups)
    {
        Program p;
        p.header.assign(size_t(recordSize), 0);
        p.header[0] = 1;
        std::vector<uint8_t> codes = encode(name);
        std::copy(codes.begin(), codes.end(), p.header.begin() + 3);
        p.header[19] = 24;
        p.header[20] = 127;
        p.header[42] = uint8_t(keygroups);
        for (int32_t k = 0; k < keygroups; ++k) {
            std::vector<uint8_t> K(size_t(recordSize), 0);
            K[0] = 2;
            K[3] = 24;
            K[4] = 127;
            K[7] = 99;
            p.keygroups.push_back(K);
        }
        return p;
    }

    // Zone z of a keygroup: sample name and velocity range.
    static void setZone(std::vector<uint8_t>& K, int32_t z, const std::string& sample, uint8_t velLow = 0,
                        uint8_t velHigh = 127)
    {
        std::vector<uint8_t> codes = encode(sample);
        std::copy(codes.begin(), codes.end(), K.begin() + 34 + 24 * z);
        K[size_t(46 + 24 * z)] = velLow;
        K[size_t(47 + 24 * z)] = velHigh;
    }

    static std::vector<uint8_t> programFile(const Program& p)
    {
        std::vector<uint8_t> b = p.header;
        for (const auto& K : p.keygroups)
            b.insert(b.end(), K.begin(), K.end());
        return b;
    }
};
