#pragma once
// Writes small FAT16 disk images in memory for the disk readers' tests: one
// boot sector, two FAT copies, a root directory and a data area. Folders get
// clusters of their own; files are laid out in the clusters asked for, so a
// test can fragment them or link them into loops.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

struct UsfFatWriter
{
    uint16_t bytesPerSector = 512;
    uint8_t sectorsPerCluster = 1;
    uint16_t reservedSectors = 1;
    uint8_t fatCount = 2;
    uint16_t rootEntries = 64;
    uint16_t sectorsPerFat = 4;
    int32_t clusters = 200;

    std::vector<uint16_t> fat;
    // Directory bytes by first cluster; cluster 0 is the root.
    std::map<int32_t, std::vector<uint8_t>> directories;
    std::map<int32_t, std::vector<uint8_t>> clusterBytes;
    int32_t nextFree = 2;

    UsfFatWriter() { reset(); }

    void reset()
    {
        fat.assign(size_t(sectorsPerFat) * bytesPerSector / 2, 0);
        fat[0] = 0xFFF8;
        fat[1] = 0xFFFF;
        directories.clear();
        clusterBytes.clear();
        directories[0];
        nextFree = 2;
    }

    int32_t clusterSize() const { return int32_t(bytesPerSector) * sectorsPerCluster; }

    static std::vector<uint8_t> entry(const std::string& name, const std::string& ext, uint8_t attributes,
                                      uint16_t cluster, uint32_t size)
    {
        std::vector<uint8_t> e(32, 0);
        for (size_t i = 0; i < 8; ++i)
            e[i] = i < name.size() ? uint8_t(name[i]) : ' ';
        for (size_t i = 0; i < 3; ++i)
            e[8 + i] = i < ext.size() ? uint8_t(ext[i]) : ' ';
        e[11] = attributes;
        e[26] = uint8_t(cluster);
        e[27] = uint8_t(cluster >> 8);
        for (int i = 0; i < 4; ++i)
            e[28 + i] = uint8_t(size >> (8 * i));
        return e;
    }

    // A raw 32-byte entry in the folder whose first cluster is given (0: root).
    void addEntry(int32_t folder, const std::vector<uint8_t>& raw)
    {
        auto& d = directories[folder];
        d.insert(d.end(), raw.begin(), raw.end());
    }

    // A folder of one cluster with its "." and ".." entries; answers its cluster.
    int32_t folder(int32_t parent, const std::string& name, uint8_t attributes = 0x10)
    {
        int32_t c = nextFree++;
        fat[size_t(c)] = 0xFFFF;
        addEntry(parent, entry(name, "", attributes, uint16_t(c), 0));
        directories[c];
        addEntry(c, entry(".", "", 0x10, uint16_t(c), 0));
        addEntry(c, entry("..", "", 0x10, uint16_t(parent), 0));
        return c;
    }

    // A file in the given clusters, linked in that order.
    void fileIn(int32_t parent, const std::string& name, const std::string& ext, const std::vector<uint8_t>& bytes,
                const std::vector<int32_t>& chain, uint8_t attributes = 0x20)
    {
        for (size_t i = 0; i < chain.size(); ++i) {
            fat[size_t(chain[i])] = i + 1 < chain.size() ? uint16_t(chain[i + 1]) : 0xFFFF;
            auto& c = clusterBytes[chain[i]];
            size_t from = i * size_t(clusterSize());
            c.assign(size_t(clusterSize()), 0);
            for (size_t k = 0; k < size_t(clusterSize()) && from + k < bytes.size(); ++k)
                c[k] = bytes[from + k];
        }
        addEntry(parent, entry(name, ext, attributes, uint16_t(chain.empty() ? 0 : chain[0]), uint32_t(bytes.size())));
    }

    // A file in the next free clusters.
    void file(int32_t parent, const std::string& name, const std::string& ext, const std::vector<uint8_t>& bytes,
              uint8_t attributes = 0x20)
    {
        std::vector<int32_t> chain;
        size_t n = (bytes.size() + size_t(clusterSize()) - 1) / size_t(clusterSize());
        for (size_t i = 0; i < std::max<size_t>(n, 1); ++i)
            chain.push_back(nextFree++);
        fileIn(parent, name, ext, bytes, chain, attributes);
    }

    int64_t rootPos() const { return int64_t(reservedSectors + fatCount * sectorsPerFat) * bytesPerSector; }
    int64_t dataPos() const { return rootPos() + int64_t(rootEntries) * 32; }
    int64_t clusterPos(int32_t c) const { return dataPos() + int64_t(c - 2) * clusterSize(); }

    std::vector<uint8_t> image() const
    {
        std::vector<uint8_t> b(size_t(dataPos() + int64_t(clusters) * clusterSize()), 0);
        auto put16 = [&](size_t at, uint32_t v) {
            b[at] = uint8_t(v);
            b[at + 1] = uint8_t(v >> 8);
        };
        b[0] = 0xEB;
        b[1] = 0x3C;
        b[2] = 0x90;
        std::memcpy(&b[3], "BRISELFS", 8);
        put16(11, bytesPerSector);
        b[13] = sectorsPerCluster;
        put16(14, reservedSectors);
        b[16] = fatCount;
        put16(17, rootEntries);
        put16(22, sectorsPerFat);
        for (int32_t copy = 0; copy < fatCount; ++copy) {
            size_t at = size_t(reservedSectors + copy * sectorsPerFat) * bytesPerSector;
            for (size_t i = 0; i < fat.size(); ++i)
                put16(at + 2 * i, fat[i]);
        }
        for (const auto& [cluster, bytes] : directories) {
            size_t at = size_t(cluster == 0 ? rootPos() : clusterPos(cluster));
            for (size_t i = 0; i < bytes.size() && at + i < b.size(); ++i)
                b[at + i] = bytes[i];
        }
        for (const auto& [cluster, bytes] : clusterBytes) {
            size_t at = size_t(clusterPos(cluster));
            for (size_t i = 0; i < bytes.size() && at + i < b.size(); ++i)
                b[at + i] = bytes[i];
        }
        return b;
    }

    // The image behind the 8704-byte head some sampler disks carry, with
    // its mark at byte 2.
    static std::vector<uint8_t> behindMark(const std::vector<uint8_t>& image)
    {
        std::vector<uint8_t> b(8704 + image.size(), 0);
        std::memcpy(&b[2], "IINSIGNIA", 9);
        std::copy(image.begin(), image.end(), b.begin() + 8704);
        return b;
    }
};

// A disk image a tool wrote, in one read: a byte at a time, an image takes
// seconds in an unoptimised sanitizer build.
inline std::vector<uint8_t> usfFatReadImage(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(in ? size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}
