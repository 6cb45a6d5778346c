/*
 * Turns the text of a mount table into a list of local volumes and reports how two successive
 * lists differ. Both constructors, and update() after them, filter the parsed text through
 * isLocalVolume, so the list kept in known holds only local volumes. poll() asks the kernel
 * whether the table changed, rereads it through the held descriptor and hands the text to
 * update(), which replaces known.
 */
#include "platform/fs/mountwatcher.h"

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform::fs {

namespace {

bool mountWatchUnder(const std::string& root, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    // The prefix must end at a path boundary: "/dev" covers "/dev" and "/dev/shm" but not
    // "/devices", where root[4] is 'i'.
    return root.compare(0, n, prefix) == 0 && (root.size() == n || root[n] == '/');
}

std::vector<Volume> mountWatchLocal(const std::string& text)
{
    std::vector<Volume> out;
    for (Volume& v : parseMountInfo(text))
        if (isLocalVolume(v))
            out.push_back(std::move(v));
    return out;
}

// A volume is known by mount point and source together, so another device at the same place counts
// as one unmounted and one mounted.
bool mountWatchHas(const std::vector<Volume>& list, const Volume& v)
{
    for (const Volume& k : list)
        if (k.root == v.root && k.source == v.source)
            return true;
    return false;
}

// The whole file from the start of an open descriptor.
std::string mountWatchRead(int fd)
{
    std::string text;
    // The descriptor stays open between looks, so each read must first go back to the start.
    if (fd < 0 || lseek(fd, 0, SEEK_SET) != 0)
        return text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
        // A mount table this large is not a real one.
        if (text.size() > (16u << 20))
            break;
    }
    return text;
}

} // namespace

bool isLocalVolume(const Volume& volume)
{
    if (volume.kind == VolumeKind::Virtual || volume.kind == VolumeKind::Network)
        return false;
    for (const char* prefix : { "/proc", "/sys", "/dev", "/run" })
        if (mountWatchUnder(volume.root, prefix))
            return false;
    return !volume.root.empty();
}

MountWatcher::MountWatcher()
{
    fd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    known = mountWatchLocal(mountWatchRead(fd));
}

MountWatcher::MountWatcher(const std::string& mountInfoText)
    : known(mountWatchLocal(mountInfoText))
{
}

MountWatcher::~MountWatcher()
{
    if (fd >= 0)
        close(fd);
}

std::vector<VolumeChange> MountWatcher::update(const std::string& mountInfoText)
{
    std::vector<Volume> now = mountWatchLocal(mountInfoText);
    std::vector<VolumeChange> changes;
    for (const Volume& v : known)
        if (!mountWatchHas(now, v))
            changes.push_back({ false, v });
    for (const Volume& v : now)
        if (!mountWatchHas(known, v))
            changes.push_back({ true, v });
    known = std::move(now);
    return changes;
}

std::vector<VolumeChange> MountWatcher::poll()
{
    if (fd < 0)
        return {};
    // A timeout of 0 returns at once. The leading :: below is needed because the member poll hides
    // the system's.
    struct pollfd p = { fd, POLLPRI, 0 };
    // The kernel raises POLLPRI (with POLLERR) once per change of the table.
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLPRI | POLLERR)))
        return {};
    return update(mountWatchRead(fd));
}

} // namespace platform::fs
