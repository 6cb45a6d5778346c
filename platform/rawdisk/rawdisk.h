#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Raw disks opened read-only: whole block devices on Linux, or the image files
// of a folder in tests. The backend is chosen at run time (setBackend); every
// device is read with plain positioned reads. One thread at a time per device.
namespace platform::rawdisk {

class Device
{
public:
    virtual ~Device() = default;
    // Bytes per device block as the device reports them.
    virtual uint32_t blockSize() const = 0;
    virtual uint64_t blockCount() const = 0;
    // Reads up to bytes at offset; answers the bytes read, -1 on an error.
    virtual int64_t readAt(uint64_t offset, void* buffer, uint64_t bytes) = 0;
};

class Backend
{
public:
    virtual ~Backend() = default;
    // The names of the devices there are now (for example "sr0", "sdb").
    virtual std::vector<std::string> deviceNames() = 0;
    // Null when the device cannot be opened (no rights, no medium, bad name).
    virtual std::unique_ptr<Device> open(const std::string& name) = 0;
    // Ejects an optical medium; false for other devices or on failure.
    virtual bool eject(const std::string& name) = 0;
    virtual bool isOptical(const std::string& name) = 0;
};

// A device name is one path component of printable characters without "/",
// not "." or "..", of at most 31 bytes.
bool isValidDeviceName(const std::string& name);

// Linux: the entries of /sys/block, opened as /dev/<name> without blocking.
// Sizes come from BLKSSZGET and BLKGETSIZE64; something that is not a block
// device (an image file) counts as 512-byte blocks.
std::unique_ptr<Backend> makeLinuxBackend();

// Tests: every entry of the folder whose name does not start with "." is a
// device named after it; only regular files open. A device's block size is 512 unless set with
// setBlockSize (2352 for a raw CD image); its block count is the file size
// divided by the block size. Ejects are counted.
class ImageFolderBackend : public Backend
{
public:
    explicit ImageFolderBackend(std::string folder);
    void setBlockSize(const std::string& name, uint32_t bytes);
    int32_t ejectCount(const std::string& name) const;

    std::vector<std::string> deviceNames() override;
    std::unique_ptr<Device> open(const std::string& name) override;
    bool eject(const std::string& name) override;
    bool isOptical(const std::string& name) override;

private:
    uint32_t blockSizeOf(const std::string& name) const;

    std::string folder;
    std::vector<std::pair<std::string, uint32_t>> blockSizes;
    std::vector<std::pair<std::string, int32_t>> ejects;
};

// The backend in use: the Linux one until a test sets another. setBackend(null)
// returns to the Linux backend.
Backend& backend();
void setBackend(std::unique_ptr<Backend> replacement);

} // namespace platform::rawdisk
