/*
 * Turns the kernel's mount table into classified volumes and answers which volume, device and disk
 * a path belongs to. The table is parsed line by line, and a volume's kind is chosen from its
 * file-system type first and its source device second. Path lookups resolve links, then take the
 * longest mount point above the result. Device names come from sysfs links, with the mount table
 * as the fallback. Nothing is cached between calls, so the answers follow mounts that come and go.
 */
#include "platform/fs/volumes.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform::fs {

namespace {

// mountinfo escapes blanks, tabs, newlines and backslashes as \ooo.
std::string unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // The text \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank. A first digit above 3 would not
        // fit a byte, so such text is copied as it stands.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3') {
            out += char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool isNetworkType(const std::string& t)
{
    static const char* types[] = { "nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "afs", "9p",
                                   "ncpfs", "davfs", "fuse.davfs2" };
    for (const char* n : types) {
        if (t == n)
            return true;
    }
    return false;
}

bool isVirtualType(const std::string& t, const std::string& source)
{
    static const char* types[] = { "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "cgroup", "cgroup2", "securityfs",
                                   "pstore", "debugfs", "tracefs", "mqueue", "hugetlbfs", "configfs", "fusectl",
                                   "binfmt_misc", "autofs", "bpf", "overlay", "nsfs", "efivarfs", "ramfs",
                                   "rpc_pipefs", "squashfs" };
    for (const char* n : types) {
        if (t == n)
            return true;
    }
    // A source that is not an absolute path counts as virtual. Network sources such as
    // server:/share would match too, which is why the caller tests for network types first.
    return source.empty() || source[0] != '/';
}

// A block device whose sysfs entry says it is removable.
bool isRemovableDevice(const std::string& source)
{
    if (source.compare(0, 5, "/dev/") != 0)
        return false;
    char real[PATH_MAX];
    std::string dev = realpath(source.c_str(), real) ? std::string(real) : source;
    std::string name = dev.substr(dev.rfind('/') + 1);
    // A partition's removable flag lives on its whole disk.
    for (std::string candidate = name; !candidate.empty(); candidate.pop_back()) {
        // For sdb1 the first try finds no entry, the digit is dropped, and sdb answers.
        std::ifstream f("/sys/block/" + candidate + "/removable");
        int flag = 0;
        if (f >> flag)
            return flag == 1;
        if (!isdigit((unsigned char)candidate.back()) && candidate != name)
            break;
    }
    return false;
}

} // namespace

std::vector<Volume> parseMountInfo(const std::string& text)
{
    std::vector<Volume> volumes;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        std::string word;
        while (fields >> word)
            f.push_back(word);
        // id parent major:minor root mountpoint options [optional...] - type source superoptions
        size_t dash = 0;
        // Optional fields vary in number, so the lone "-" has to be searched for. The search
        // starts at 6, which leaves 0 free to mean "not found". In "36 35 8:2 / /mnt rw shared:1 -
        // ext4 /dev/sda2 rw" the dash is field 7, the type field 8 and the source field 9.
        for (size_t i = 6; i < f.size(); ++i) {
            if (f[i] == "-") {
                dash = i;
                break;
            }
        }
        // Malformed lines are skipped without ending the parse.
        if (f.size() < 7 || dash == 0 || dash + 2 >= f.size())
            continue;
        Volume v;
        v.root = unescape(f[4]);
        v.type = f[dash + 1];
        v.source = unescape(f[dash + 2]);
        if (isNetworkType(v.type))
            v.kind = VolumeKind::Network;
        else if (isVirtualType(v.type, v.source))
            v.kind = VolumeKind::Virtual;
        else if (isRemovableDevice(v.source))
            v.kind = VolumeKind::Removable;
        else
            v.kind = VolumeKind::LocalDisk;
        volumes.push_back(v);
    }
    return volumes;
}

// The list is empty when the table cannot be read.
std::vector<Volume> listVolumes()
{
    std::ifstream f("/proc/self/mountinfo");
    std::stringstream text;
    text << f.rdbuf();
    return parseMountInfo(text.str());
}

bool volumeOf(const std::string& path, Volume& volume)
{
    char real[PATH_MAX];
    if (!realpath(path.c_str(), real))
        return false;
    std::string p = real;
    size_t best = 0;
    bool found = false;
    for (const Volume& v : listVolumes()) {
        const std::string& r = v.root;
        // The character after the prefix must be a slash, or /home would claim /homework. The root
        // needs its own test because its slash is already part of the prefix.
        bool above = r == "/" || (p.compare(0, r.size(), r) == 0 && (p.size() == r.size() || p[r.size()] == '/'));
        // Later mounts over the same point hide earlier ones.
        if (above && r.size() >= best) {
            best = r.size();
            volume = v;
            found = true;
        }
    }
    return found;
}

bool volumeSpace(const std::string& path, uint64_t& freeBytes, uint64_t& totalBytes)
{
    struct statvfs s;
    if (statvfs(path.c_str(), &s) != 0)
        return false;
    // f_bavail leaves out blocks reserved for the superuser. Widening before the multiplication
    // keeps large disks from overflowing.
    freeBytes = uint64_t(s.f_bavail) * s.f_frsize;
    totalBytes = uint64_t(s.f_blocks) * s.f_frsize;
    return true;
}

namespace {

std::string lastSegment(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The target of a sysfs link, or empty.
std::string readLinkText(const std::string& link)
{
    char buffer[PATH_MAX];
    ssize_t n = readlink(link.c_str(), buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminating zero, so the length has to be passed on.
    return std::string(buffer, size_t(n));
}

} // namespace

bool diskIdOf(const std::string& path, std::string& id)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    std::string link = "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    std::string target = readLinkText(link);
    // A link ending in .../block/sda/sda2 yields sda2.
    if (!target.empty()) {
        id = lastSegment(target);
        return !id.empty();
    }
    // File systems on several devices or without one in sysfs: the device
    // that mountinfo names, when it is one.
    Volume v;
    if (!volumeOf(path, v) || v.source.compare(0, 5, "/dev/") != 0)
        return false;
    char real[PATH_MAX];
    std::string device = realpath(v.source.c_str(), real) ? std::string(real) : v.source;
    id = lastSegment(device);
    return !id.empty();
}

bool wholeDiskOf(const std::string& id, std::string& disk)
{
    // The id becomes part of a sysfs path, so it must be a single plain name.
    if (id.empty() || id.find('/') != std::string::npos || id == "." || id == "..")
        return false;
    std::string entry = "/sys/class/block/" + id;
    struct stat st;
    // sysfs has a "partition" entry only for partitions, so a whole disk ends here with false.
    if (stat((entry + "/partition").c_str(), &st) != 0)
        return false;
    std::string target = readLinkText(entry);
    size_t slash = target.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    // The partition's directory lies inside its disk's: cutting the last segment of
    // .../block/sda/sda2 leaves .../block/sda, which gives sda.
    disk = lastSegment(target.substr(0, slash));
    return !disk.empty();
}

} // namespace platform::fs
