#pragma once
#include "sampler/import/core/usfimportadv.h"
#include "sampler/import/core/usflist.h"

#include <cstdint>
#include <unordered_set>

// Reads sampler disks formatted as FAT16 (the DOS layout): mounts the disk,
// keeps its whole folder tree in memory, resolves slash paths against it and
// binds the data source to a file's cluster chain, so that a subclass reads
// the file with plain file-relative reads. Nothing is ever written. The boot
// values are checked before use and the scan is bounded in depth, nodes and
// entries, so a damaged disk ends the scan instead of looping. One thread at
// a time.
class UsfImportDos : public UsfImportAdv
{
public:
    // One tree node: a folder (firstEntry >= 0) or a file (firstEntry -1).
    struct t_folder
    {
        // Folder: tree index of its first entry, 0 when it has none.
        int32_t firstEntry = 0;
        // Next entry of the same folder, -1 for the last.
        int32_t nextEntry = -1;
        // Byte position of the first cluster (the root: its directory).
        int64_t position = 0;
        // Files: the code registered for the name's suffix.
        int32_t typeCode = 0;
        // Files: their length in bytes, from the directory entry.
        int64_t size = 0;
    };

    // Some sampler disks carry this mark at byte 2; their boot sector then
    // lies at kMarkedBootOffset.
    static constexpr int32_t kMarkedBootOffset = 8704;
    // Bounds of the scan of a damaged disk.
    static constexpr int32_t kMaxScanDepth = 32;
    static constexpr int32_t kMaxNodes = 65536;
    static constexpr int32_t kMaxFolderEntries = 65536;
    static constexpr int64_t kMaxScanEntries = 1 << 20;

    UsfImportDos();
    ~UsfImportDos() override;

    // Reads the boot sector, the first FAT and the directory tree under a root
    // of that name. False without a data source or when the boot values are
    // unusable (the tree then holds the root alone).
    bool mountVolume(const char* rootName);
    // Scans the directories of the nodes first..last and, level by level,
    // everything found below them.
    void scanDirectories(int32_t first, int32_t last);
    // Tree index of a path (its first component names the root and is not
    // compared); -1 when not found. Folders are found only when they have
    // entries.
    int32_t findFolderIndex(const char* path);
    int32_t findEntryIndex(const char* path);
    // 0, or -2 when the path is not a folder of the tree.
    int32_t selectFolder(const char* path);
    // Binds the data source to the file's cluster chain; positions are then
    // relative to the file's start. False when the path is not a file.
    bool selectFile(const char* path);
    // Type 0 counts every file of the current folder.
    int32_t countFilesOfType(int32_t type);
    const char* getFileNameOfType(int32_t n, int32_t type);
    const char* getSubFolderName(int32_t n);

    // Whether the last mount found a usable FAT.
    bool isMounted() const { return mounted; }
    int32_t getNodeCount() const { return tree.getCount(); }
    const char* getNodeName(int32_t index) const { return tree.getName(index); }
    const t_folder* getNode(int32_t index) const { return tree.getRecord(index); }
    int32_t getCurrentFolder() const { return currentFolder; }
    int32_t getCurrentFile() const { return currentFile; }
    int32_t getFolderEntryCount() const { return folderCount; }
    int32_t getFileEntryCount() const { return fileCount; }
    int64_t getBootOffset() const { return bootOffset; }
    int32_t getClusterBytes() const { return clusterBytes; }
    // Length of the current file, 0 when none is selected.
    int64_t getCurrentFileSize() const;

protected:
    int32_t currentFolder = -1;
    int32_t currentFile = -1;
    int32_t folderCount = 0;
    int32_t fileCount = 0;
    UsfList1<t_folder> tree;
    int64_t bootOffset = 0;
    int64_t rootDirPos = 0;
    int64_t dataAreaPos = 0;
    int32_t clusterBytes = 0;
    int32_t scanIndent = 0;

private:
    // Reads one folder's directory into new nodes.
    void scanFolder(int32_t index);
    // Walks the path's components; folders only when foldersOnly.
    int32_t findIndex(const char* path, bool foldersOnly);

    bool mounted = false;
    int32_t rootEntries = 0;
    int64_t diskSize = 0;
    int64_t entriesRead = 0;
    // First clusters of the folders in the tree: a folder met twice is a loop.
    std::unordered_set<int64_t> folderPositions;
};
