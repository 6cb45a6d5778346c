/*
 * Turns a FAT16 volume into an in-memory tree and lets a subclass read files from it. mountVolume
 * works out where the FAT, the root directory and the data area lie, loads the cluster chain and
 * has scanDirectories build the tree one level at a time. Entries of one folder get consecutive
 * indexes, and the lookups rest on that. selectFolder must come before the calls that count or
 * name entries, and selectFile before file-relative reads.
 */
#include "sampler/import/formats/usfimportdos.h"

#include "platform/sys/byteorder.h"
#include "sampler/import/core/usfdata.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using platform::sys::loadLE16;

} // namespace

UsfImportDos::UsfImportDos() = default;

UsfImportDos::~UsfImportDos() = default;

bool UsfImportDos::mountVolume(const char* rootName)
{
    folderCount = 0;
    fileCount = 0;
    if (data == nullptr)
        return false;
    mounted = false;
    // Reads below are absolute until a file is selected again.
    data->clearChain();
    data->setOrigin(0);
    data->setSwap(false);
    currentFolder = -1;
    currentFile = -1;

    char mark[9] = {};
    // Nine bytes are compared with nine, so the mark needs no terminator.
    bootOffset = readSourceAt(2, mark, 1, 9) && std::memcmp(mark, "IINSIGNIA", 9) == 0 ? kMarkedBootOffset : 0;
    uint8_t boot[24] = {};
    bool bootRead = readSourceAt(bootOffset, boot, 1, sizeof boot);
    // These are the fields of the FAT boot sector. Held in 64 bits, so that the products below
    // cannot overflow on absurd values.
    const int64_t bytesPerSector = loadLE16(boot + 11);
    const int64_t sectorsPerCluster = boot[13];
    const int64_t reservedSectors = loadLE16(boot + 14);
    const int64_t fatCount = boot[16];
    rootEntries = loadLE16(boot + 17);
    const int64_t sectorsPerFat = loadLE16(boot + 22);

    // With 512-byte sectors, 1 reserved sector, 2 FATs of 100 sectors, 512 root entries and boot
    // offset 0, the FAT starts at 512, the root directory at 201 * 512 = 102912 and the data area
    // at 102912 + 16384 = 119296.
    const int64_t fatPos = bootOffset + reservedSectors * bytesPerSector;
    // Entries past 65536 cannot be reached by 16-bit links.
    int64_t fatEntries = std::min<int64_t>(sectorsPerFat * bytesPerSector / 2, 65536);
    rootDirPos = bootOffset + (reservedSectors + fatCount * sectorsPerFat) * bytesPerSector;
    dataAreaPos = rootDirPos + int64_t(rootEntries) * 32;
    clusterBytes = static_cast<int32_t>(sectorsPerCluster * bytesPerSector);
    diskSize = data->getSourceSize();

    tree.clear();
    folderPositions.clear();
    entriesRead = 0;
    // The root is always node 0. As no folder contains it, index 0 is free to mean "no entries" in
    // firstEntry.
    t_folder root;
    root.position = rootDirPos;
    tree.add(rootName, root);

    // A zero size would divide by zero later; a FAT or root directory past
    // the disk's end is not a FAT disk.
    bool usable = bootRead && bytesPerSector > 0 && sectorsPerCluster > 0 && fatEntries > 0
                  && fatPos + fatEntries * 2 <= diskSize && dataAreaPos <= diskSize;
    // The chain is loaded only after the sizes have passed, since the test stops at the first
    // failure.
    if (!usable || !data->loadChain(fatPos, static_cast<int32_t>(fatEntries), clusterBytes)) {
        print("FAT: boot sector not usable");
        tree.getRecord(0)->position = 0;
        return false;
    }

    mounted = true;
    scanIndent = 0;
    setIndent(0);
    scanDirectories(0, 0);
    setIndent(0);

    const int32_t count = tree.getCount();
    for (int32_t i = 0; i < count; ++i) {
        t_folder* node = tree.getRecord(i);
        // To the lookups 0 reads as an empty folder, so an index outside the tree is turned into
        // that.
        if (node->firstEntry >= count)
            node->firstEntry = 0;
    }
    return true;
}

void UsfImportDos::scanDirectories(int32_t first, int32_t last)
{
    if (data == nullptr)
        return;
    data->setOrigin(0);
    int32_t depth = 0;
    // One directory level per pass: the tree is built breadth-first.
    while (first <= last && depth < kMaxScanDepth) {
        scanIndent += 2;
        setIndent(scanIndent);
        // Taken before the level is scanned, so nodes added from here on form the next level. If
        // the root adds nodes 1 to 3 and folder 2 then adds two, the passes cover 0..0, 1..3 and
        // 4..5; a pass that adds nothing leaves first above last and ends the loop.
        int32_t nextLevel = tree.getCount();
        for (int32_t i = first; i <= last && i < tree.getCount(); ++i) {
            const t_folder* node = tree.getRecord(i);
            if (node != nullptr && node->firstEntry >= 0)
                scanFolder(i);
        }
        first = nextLevel;
        last = tree.getCount() - 1;
        ++depth;
    }
    // Takes back the two columns added per pass.
    scanIndent -= 2 * depth;
    setIndent(scanIndent);
}

void UsfImportDos::scanFolder(int32_t index)
{
    // A copy, so that it does not depend on where the tree keeps its records while nodes are added
    // below.
    const t_folder folder = *tree.getRecord(index);
    print("[Folder: %s]", tree.getName(index));
    // The root holds a fixed number of entries; other folders are read as one
    // run from their first cluster.
    const int64_t limit = index == 0 ? rootEntries : kMaxFolderEntries;
    int32_t lastAdded = -1;
    for (int64_t e = 0; e < limit; ++e) {
        // Both bounds cover the whole scan, not this folder alone. Leaving by break still closes
        // the entry list at the end.
        if (entriesRead >= kMaxScanEntries || tree.getCount() >= kMaxNodes)
            break;
        ++entriesRead;
        uint8_t entry[32] = {};
        // A first byte of 0 marks the end of a FAT directory; 0xE5 marks a deleted entry.
        if (!data->readItemsDirect(folder.position + e * 32, entry, 1, 32) || entry[0] == 0)
            break;
        if (entry[0] == 0xE5)
            continue;
        char name[16] = {};
        std::memcpy(name, entry, 8);
        cleanName(name);
        const uint8_t attributes = entry[11];
        const int64_t cluster = loadLE16(entry + 26);
        // Cluster numbers start at 2. With clusters of 2048 bytes and a data area at 119296,
        // cluster 5 lies at 119296 + 3 * 2048 = 125440.
        const int64_t position = (cluster - 2) * clusterBytes + dataAreaPos;
        t_folder node;
        // This node will get index getCount(), so its successor in the folder gets the one after.
        // Skipped entries use no index; the last node is corrected to -1 after the loop.
        node.nextEntry = tree.getCount() + 1;
        node.position = position;
        if (attributes == 0x10) {
            // Leaves out the links to the folder itself and to its parent.
            if (name[0] == '.')
                continue;
            // A folder outside the data area, or one already in the tree (a
            // loop), is not followed.
            if (cluster < 2 || position >= diskSize || folderPositions.count(position) != 0) {
                print("[%s] refused", name);
                continue;
            }
            node.firstEntry = 0;
            folderPositions.insert(position);
            print("[%s]", name);
        } else if (attributes == 0x00 || attributes == 0x20) {
            // At most 8 + 1 + 3 characters, which fits the 16-byte name it is copied back to.
            std::string full = name;
            full += '.';
            full.append(reinterpret_cast<const char*>(entry + 8), 3);
            // An extension byte 0 ends the name there.
            full.resize(std::strlen(full.c_str()));
            print("%s", full.c_str());
            int32_t code = findCodeByExtension(full.c_str());
            // Files without a registered suffix never enter the tree, so no lookup or count sees
            // them.
            if (code == 0)
                continue;
            node.firstEntry = -1;
            node.typeCode = code;
            // Two 16-bit halves, low half first: 0x1234 and 0x0001 give 0x11234, or 70196 bytes.
            node.size = int64_t(loadLE16(entry + 28)) | int64_t(loadLE16(entry + 30)) << 16;
            std::strncpy(name, full.c_str(), sizeof name - 1);
            name[sizeof name - 1] = 0;
        } else {
            // Volume labels, long-name entries and files with other attribute bits are left out.
            continue;
        }
        lastAdded = tree.add(name, node);
        // Set only once a node exists: a folder whose entries were all left
        // out must not point at the next folder's entries.
        t_folder* parent = tree.getRecord(index);
        if (parent->firstEntry == 0)
            parent->firstEntry = lastAdded;
    }
    if (lastAdded >= 0)
        tree.getRecord(lastAdded)->nextEntry = -1;
}

// Goes down one component per turn. For a path of root, folder and file, the first turn finds the
// folder and moves start to its first entry, the second finds the file and returns it. Names are
// compared case-sensitively and the first match wins. A file in the middle of a path ends the
// search, as its firstEntry is -1.
int32_t UsfImportDos::findIndex(const char* path, bool foldersOnly)
{
    const int32_t parts = splitPath(path);
    if (parts < 1 || tree.getCount() == 0)
        return -1;
    if (parts == 1)
        return 0;
    int32_t start = tree.getRecord(0)->firstEntry;
    const int32_t count = tree.getCount();
    for (int32_t k = 1; k < parts; ++k) {
        if (start <= 0)
            return -1;
        const char* component = getPathPart(k);
        int32_t match = -1;
        // Counting up works because a folder's entries are consecutive; a nextEntry of -1 marks
        // the last.
        for (int32_t i = start; i < count; ++i) {
            const t_folder* node = tree.getRecord(i);
            bool candidate = !foldersOnly || node->firstEntry > 0;
            if (candidate && std::strcmp(tree.getName(i), component) == 0) {
                match = i;
                break;
            }
            if (node->nextEntry < 0)
                break;
        }
        if (match < 0)
            return -1;
        if (k == parts - 1)
            return match;
        // Only a folder with entries leads further down.
        start = tree.getRecord(match)->firstEntry;
    }
    return -1;
}

int32_t UsfImportDos::findFolderIndex(const char* path)
{
    return findIndex(path, true);
}

int32_t UsfImportDos::findEntryIndex(const char* path)
{
    return findIndex(path, false);
}

int32_t UsfImportDos::selectFolder(const char* path)
{
    folderCount = 0;
    fileCount = 0;
    setSourceSwap(false);
    currentFolder = findFolderIndex(path);
    if (currentFolder < 0)
        return kUsfNotFound;
    const int32_t count = tree.getCount();
    int32_t i = tree.getRecord(currentFolder)->firstEntry;
    // The step limit ends the walk even if the links formed a loop.
    for (int32_t steps = 0; i > 0 && i < count && steps < count; ++steps) {
        const t_folder* node = tree.getRecord(i);
        if (node->firstEntry < 0)
            ++fileCount;
        else
            ++folderCount;
        i = node->nextEntry;
    }
    return kUsfOk;
}

bool UsfImportDos::selectFile(const char* path)
{
    currentFile = findEntryIndex(path);
    // A folder is not a file to read.
    if (currentFile >= 0 && tree.getRecord(currentFile)->firstEntry >= 0)
        currentFile = -1;
    if (currentFile < 0 || data == nullptr)
        return false;
    const int64_t position = tree.getRecord(currentFile)->position;
    // The chain maps file-relative positions to clusters from this start, so it is set before the
    // origin and the seek.
    data->setChain(position, dataAreaPos);
    data->setOrigin(position);
    data->seekTo(0);
    return true;
}

int32_t UsfImportDos::countFilesOfType(int32_t type)
{
    if (currentFolder < 0 || currentFolder >= tree.getCount())
        return 0;
    if (type == 0)
        return fileCount;
    const int32_t count = tree.getCount();
    int32_t found = 0;
    int32_t i = tree.getRecord(currentFolder)->firstEntry;
    for (int32_t steps = 0; i > 0 && i < count && steps < count; ++steps) {
        const t_folder* node = tree.getRecord(i);
        if (node->firstEntry < 0 && node->typeCode == type)
            ++found;
        i = node->nextEntry;
    }
    return found;
}

const char* UsfImportDos::getFileNameOfType(int32_t n, int32_t type)
{
    if (currentFolder < 0 || currentFolder >= tree.getCount() || n < 0)
        return nullptr;
    const int32_t count = tree.getCount();
    int32_t i = tree.getRecord(currentFolder)->firstEntry;
    for (int32_t steps = 0; i > 0 && i < count && steps < count; ++steps) {
        const t_folder* node = tree.getRecord(i);
        // n drops only on entries that pass the tests before it. With n = 1 the first match lowers
        // it to 0 and the second is returned.
        if (node->firstEntry < 0 && (type == 0 || node->typeCode == type) && n-- == 0)
            return tree.getName(i);
        i = node->nextEntry;
    }
    return nullptr;
}

const char* UsfImportDos::getSubFolderName(int32_t n)
{
    if (currentFolder < 0 || currentFolder >= tree.getCount() || n < 0)
        return nullptr;
    const int32_t count = tree.getCount();
    int32_t i = tree.getRecord(currentFolder)->firstEntry;
    for (int32_t steps = 0; i > 0 && i < count && steps < count; ++steps) {
        const t_folder* node = tree.getRecord(i);
        if (node->firstEntry >= 0 && n-- == 0)
            return tree.getName(i);
        i = node->nextEntry;
    }
    return nullptr;
}

int64_t UsfImportDos::getCurrentFileSize() const
{
    const t_folder* node = currentFile >= 0 ? tree.getRecord(currentFile) : nullptr;
    return node == nullptr ? 0 : node->size;
}
