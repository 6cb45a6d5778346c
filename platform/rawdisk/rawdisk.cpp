/*
 * Lists, opens, reads and ejects raw disks through two backends, one over the system's block
 * devices and one over the image files of a folder. Both check a name before joining it to a path,
 * open it read-only, look at what was opened, and then hand the descriptor to the same device
 * class, which owns it from there on. Every refusal before that point has to close the descriptor
 * itself. The backend in use sits in one process-wide pointer that is filled on first use and can
 * be replaced.
 */
#include "platform/rawdisk/rawdisk.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

namespace platform::rawdisk {

namespace {

// Owns the descriptor and closes it when destroyed. The block size and count are fixed at opening
// and only reported; readAt does not consult them.
class RawDiskFdDevice : public Device
{
public:
    RawDiskFdDevice(int descriptor, uint32_t size, uint64_t count) : fd(descriptor), bsize(size), count(count) {}
    ~RawDiskFdDevice() override { ::close(fd); }
    uint32_t blockSize() const override { return bsize; }
    uint64_t blockCount() const override { return count; }
    // Repeats the read until the request is filled, the end is reached or an error occurs, because
    // one pread may deliver less than asked. For a 10-byte file, 8 bytes at offset 8 take two
    // rounds, 2 bytes and then 0, and the answer is 2.
    int64_t readAt(uint64_t offset, void* buffer, uint64_t bytes) override
    {
        auto* out = static_cast<char*>(buffer);
        uint64_t done = 0;
        while (done < bytes) {
            ssize_t n = ::pread(fd, out + done, bytes - done, static_cast<off_t>(offset + done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                // Bytes already read are not thrown away: an error after some progress gives a
                // short count, and -1 means that nothing was read.
                return done > 0 ? static_cast<int64_t>(done) : -1;
            }
            if (n == 0)
                break;
            done += static_cast<uint64_t>(n);
        }
        return static_cast<int64_t>(done);
    }

private:
    int fd;
    uint32_t bsize;
    uint64_t count;
};

// Never blocks on a FIFO or an empty drive; the descriptor is read-only.
int rawDiskOpenReadOnly(const std::string& path)
{
    // O_CLOEXEC keeps the descriptor out of programs started later, and O_NOCTTY keeps a terminal
    // at that path from becoming the controlling one.
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

// A folder that cannot be opened gives an empty list, the same as a folder without entries.
std::vector<std::string> rawDiskListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        // The same test guards open, so a listed name is never refused there for its spelling.
        if (isValidDeviceName(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes the list repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

class RawDiskLinuxBackend : public Backend
{
public:
    std::vector<std::string> deviceNames() override { return rawDiskListFolder("/sys/block"); }

    std::unique_ptr<Device> open(const std::string& name) override
    {
        // Must come before the name is joined to the path, since a slash or ".." could lead out of
        // /dev.
        if (!isValidDeviceName(name))
            return nullptr;
        int fd = rawDiskOpenReadOnly("/dev/" + name);
        if (fd < 0)
            return nullptr;
        struct stat st{};
        // Asks about the open descriptor rather than the path, so the answer describes the very
        // object that will be read.
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return nullptr;
        }
        if (S_ISBLK(st.st_mode)) {
            int sector = 0;
            uint64_t bytes = 0;
            // The sector size is checked for being positive before it is used as the divisor
            // below.
            if (::ioctl(fd, BLKSSZGET, &sector) != 0 || sector <= 0 || ::ioctl(fd, BLKGETSIZE64, &bytes) != 0) {
                ::close(fd);
                return nullptr;
            }
            // The device takes over the descriptor. A remainder smaller than a sector is not
            // counted: 10000 bytes in 2048-byte sectors make 4 blocks.
            return std::make_unique<RawDiskFdDevice>(fd, static_cast<uint32_t>(sector), bytes / static_cast<uint32_t>(sector));
        }
        if (S_ISREG(st.st_mode))
            return std::make_unique<RawDiskFdDevice>(fd, 512u, static_cast<uint64_t>(st.st_size) / 512u);
        ::close(fd);
        return nullptr;
    }

    bool isOptical(const std::string& name) override
    {
        if (!isValidDeviceName(name))
            return false;
        // SCSI peripheral type 5 is a CD/DVD drive.
        std::ifstream in("/sys/block/" + name + "/device/type");
        int type = -1;
        // A missing or unreadable type file makes the extraction fail, which counts as not
        // optical.
        return (in >> type) && type == 5;
    }

    bool eject(const std::string& name) override
    {
        if (!isOptical(name))
            return false;
        int fd = rawDiskOpenReadOnly("/dev/" + name);
        if (fd < 0)
            return false;
        bool done = ::ioctl(fd, CDROMEJECT, 0) == 0;
        ::close(fd);
        return done;
    }
};

std::unique_ptr<Backend>& rawDiskCurrentBackend()
{
    // Created on the first call, so it is ready even if another static object's constructor asks
    // for it.
    static std::unique_ptr<Backend> current;
    return current;
}

} // namespace

bool isValidDeviceName(const std::string& name)
{
    if (name.empty() || name.size() > 31 || name == "." || name == "..")
        return false;
    // Accepts the codes 33 to 126 except the slash, which shuts out spaces, control characters and
    // every byte of a non-ASCII UTF-8 character.
    return std::all_of(name.begin(), name.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u > 32 && u < 127 && c != '/';
    });
}

std::unique_ptr<Backend> makeLinuxBackend()
{
    return std::make_unique<RawDiskLinuxBackend>();
}

ImageFolderBackend::ImageFolderBackend(std::string folderPath) : folder(std::move(folderPath)) {}

// Setting a name again replaces its size, so there is one entry per name. The file need not exist
// yet.
void ImageFolderBackend::setBlockSize(const std::string& name, uint32_t bytes)
{
    for (auto& entry : blockSizes) {
        if (entry.first == name) {
            entry.second = bytes;
            return;
        }
    }
    blockSizes.emplace_back(name, bytes);
}

uint32_t ImageFolderBackend::blockSizeOf(const std::string& name) const
{
    for (const auto& entry : blockSizes) {
        if (entry.first == name)
            return entry.second;
    }
    return 512;
}

int32_t ImageFolderBackend::ejectCount(const std::string& name) const
{
    for (const auto& entry : ejects) {
        if (entry.first == name)
            return entry.second;
    }
    return 0;
}

std::vector<std::string> ImageFolderBackend::deviceNames()
{
    return rawDiskListFolder(folder);
}

std::unique_ptr<Device> ImageFolderBackend::open(const std::string& name)
{
    if (!isValidDeviceName(name))
        return nullptr;
    int fd = rawDiskOpenReadOnly(folder + "/" + name);
    if (fd < 0)
        return nullptr;
    struct stat st{};
    uint32_t size = blockSizeOf(name);
    // A size of 0 can be set through setBlockSize; it is refused here because it would be the
    // divisor below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size == 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<RawDiskFdDevice>(fd, size, static_cast<uint64_t>(st.st_size) / size);
}

bool ImageFolderBackend::isOptical(const std::string& name)
{
    // Judged by the configured block size alone, without looking at the file.
    return blockSizeOf(name) == 2352;
}

bool ImageFolderBackend::eject(const std::string& name)
{
    if (!isOptical(name))
        return false;
    for (auto& entry : ejects) {
        if (entry.first == name) {
            ++entry.second;
            return true;
        }
    }
    ejects.emplace_back(name, 1);
    return true;
}

Backend& backend()
{
    // After setBackend(nullptr) the pointer is empty, and the next call here builds a new Linux
    // backend.
    auto& current = rawDiskCurrentBackend();
    if (!current)
        current = makeLinuxBackend();
    return *current;
}

void setBackend(std::unique_ptr<Backend> replacement)
{
    // Destroys the previous backend, so references obtained from backend() end here. Devices
    // already opened hold their own descriptor and keep working.
    rawDiskCurrentBackend() = std::move(replacement);
}

} // namespace platform::rawdisk
