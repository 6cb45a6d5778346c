/*
 * Runs a file stream over either a buffered FILE handle or a bare descriptor; open picks one, and
 * dropReadBuffer can later change the first into the second. In a plain save, open makes the
 * temporary file, write notes a short write in failed, and close either renames the file over the
 * target or unlinks it. position and knownSize cache what the system would answer, with -1 meaning
 * that it must be asked. Calls that move or resize the file therefore have to update or reset
 * them.
 */
#include "sampler/files/vstnativefilestream.h"

#include "platform/fs/metadata.h"
#include "platform/fs/regularfile.h"
#include "platform/fs/savetemporary.h"
#include "platform/fs/uncached.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Removes the stale temporary files of killed saves from a folder, the first
// time this process saves into it. now: the folder's file system's time (the
// modification time of a file just made), so that the clocks agree.
bool vstNativeIsTemporary(const std::string& name)
{
    return VstNativeFileStream::isTemporaryName(name.c_str());
}

void vstNativeRemoveStaleTemporaries(const std::string& folder, int64_t now)
{
    static std::mutex lock;
    static std::set<std::string> cleaned;
    {
        std::lock_guard<std::mutex> guard(lock);
        // The set stays bounded this way; a folder forgotten here is just cleaned once more at its
        // next save.
        if (cleaned.size() >= 256)
            cleaned.clear();
        if (!cleaned.insert(folder).second)
            return;
    }
    // The lock is released by now, so a slow folder does not hold up saves into others. An empty
    // folder stands for the current directory.
    platform::fs::removeStaleTemporaries(folder.empty() ? "." : folder, vstNativeIsTemporary, now,
                                         VstNativeFileStream::kStaleTemporarySeconds);
}

} // namespace

VstNativeFileStream* VstNativeFileStream::open(const char* nativePath, int32_t mode)
{
    if (!nativePath || !nativePath[0])
        return nullptr;
    const bool reads = (mode & kVstOpenRead) != 0;
    const bool writes = (mode & kVstOpenWrite) != 0;
    if (!reads && !writes)
        return nullptr;
    auto* s = new VstNativeFileStream;
    s->readOnly = !writes;
    if (mode & kVstOpenRaw) {
        s->uncached = true;
        if (!writes) {
            s->fd = platform::fs::openRegularFile(nativePath, O_RDONLY, nullptr, true);
        } else {
            // Created when missing, never truncated; an existing item must be
            // a regular file.
            struct stat st;
            // lstat judges the item itself, so a symbolic link is refused as well. A missing item
            // makes lstat fail and goes on to be created.
            if (lstat(nativePath, &st) == 0 && !S_ISREG(st.st_mode))
                s->fd = -1;
            else
                s->fd = platform::fs::openUncached(nativePath, (reads ? O_RDWR : O_WRONLY) | O_CREAT | O_CLOEXEC, 0666);
        }
    } else if (!writes) {
        struct stat st {};
        int fd = platform::fs::openRegularFile(nativePath, O_RDONLY, &st);
        // The size comes from the same open, which spares getSize a system call later.
        if (fd >= 0)
            s->knownSize = int64_t(st.st_size);
        if (fd >= 0) {
            s->file = fdopen(fd, "rb");
            // fdopen owns the descriptor only when it succeeds; after a failure it must be closed
            // by hand.
            if (!s->file)
                ::close(fd);
        }
    } else {
        // A new content goes to a temporary file in the same folder and
        // replaces the target on close.
        std::string target(nativePath);
        struct stat st;
        bool present = stat(nativePath, &st) == 0;
        // Only a regular file may be replaced; a folder or device is refused before a temporary
        // file is made.
        if (present && !S_ISREG(st.st_mode)) {
            delete s;
            return nullptr;
        }
        const size_t suffix = strlen(kTemporarySuffix);
        std::string pattern = target + ".XXXXXX" + kTemporarySuffix;
        // The six X are filled in place, so pattern holds the real name afterwards. Staying in the
        // target's folder keeps both names on one file system, which rename needs.
        int fd = mkostemps(pattern.data(), int(suffix), O_CLOEXEC);
        if (fd >= 0) {
            // mkostemps creates the file with mode 0600, which the target would otherwise inherit
            // through the rename.
            fchmod(fd, platform::fs::saveFileMode(target));
            struct stat made;
            if (fstat(fd, &made) == 0) {
                const size_t slash = target.rfind('/');
                // "/a/b.wav" gives "/a", "/b.wav" gives "/", and "b.wav" gives an empty folder.
                const std::string folder = slash == std::string::npos ? std::string()
                    : slash == 0                                      ? std::string("/")
                                                                      : target.substr(0, slash);
                vstNativeRemoveStaleTemporaries(folder, int64_t(made.st_mtime));
            }
            s->file = fdopen(fd, "w+b");
            if (!s->file) {
                ::close(fd);
                unlink(pattern.c_str());
            } else {
                // The paths are set only once the handle exists, because close takes a non-empty
                // temporaryPath as the sign of a save to finish.
                s->temporaryPath = pattern;
                s->targetPath = target;
            }
        }
    }
    if (s->fd < 0 && !s->file) {
        delete s;
        return nullptr;
    }
    // A freshly opened file stands at 0 in each mode, so the first tell needs no system call.
    s->position = 0;
    return s;
}

bool VstNativeFileStream::isTemporaryName(const char* name)
{
    return name && platform::fs::isSaveTemporaryName(name);
}

VstNativeFileStream::~VstNativeFileStream()
{
    // A save that was never closed is committed here, unless a write failed. To drop it,
    // close(false) must come first; after any close this call finds no handle left.
    close(true);
}

bool VstNativeFileStream::close(bool keep)
{
    bool ok = true;
    if (file) {
        if (!temporaryPath.empty()) {
            // The order matters: the buffer goes to the system, then to the disk, and only then
            // does the rename below expose the file under the target's name. A dropped or failed
            // save skips both steps.
            ok = keep && !failed && fflush(file) == 0 && fsync(fileno(file)) == 0;
            // fclose stands left of the && so that it runs even when ok is already false.
            ok = fclose(file) == 0 && ok;
            file = nullptr;
            if (ok)
                ok = ::rename(temporaryPath.c_str(), targetPath.c_str()) == 0;
            if (!ok)
                unlink(temporaryPath.c_str());
            temporaryPath.clear();
        } else {
            ok = fclose(file) == 0;
            file = nullptr;
        }
    }
    if (fd >= 0) {
        // keep has no say here, since raw writes have gone straight into the file. An earlier
        // short write still makes the close answer false.
        ok = ::close(fd) == 0 && !failed;
        fd = -1;
    }
    return ok;
}

void VstNativeFileStream::turn(int32_t to)
{
    // The seek goes to where the handle already stands: it changes the handle's state, not the
    // offset.
    if (file && direction != -1 && direction != to)
        fseeko(file, ftello(file), SEEK_SET);
    direction = to;
}

bool VstNativeFileStream::setSize(int64_t size)
{
    if (size < 0)
        return false;
    knownSize = -1;
    position = -1;
    if (file) {
        // Buffered bytes have to reach the file before the cut, or a later flush could write them
        // behind it.
        if (fflush(file) != 0)
            return false;
        direction = -1;
        return ftruncate(fileno(file), off_t(size)) == 0;
    }
    return fd >= 0 && ftruncate(fd, off_t(size)) == 0;
}

int64_t VstNativeFileStream::getSize()
{
    if (readOnly && knownSize >= 0)
        return knownSize;
    struct stat st;
    if (readOnly) {
        const int own = file ? fileno(file) : fd;
        // A failed fstat stores -1, so this call answers 0 and the next one asks again.
        knownSize = own >= 0 && fstat(own, &st) == 0 ? int64_t(st.st_size) : -1;
        return std::max<int64_t>(knownSize, 0);
    }
    if (file) {
        // Bytes still in the buffer are not in the file's size yet, so they are flushed before
        // fstat.
        fflush(file);
        return fstat(fileno(file), &st) == 0 ? int64_t(st.st_size) : 0;
    }
    return fd >= 0 && fstat(fd, &st) == 0 ? int64_t(st.st_size) : 0;
}

int64_t VstNativeFileStream::tell()
{
    if (position >= 0)
        return position;
    direction = -1;
    if (file)
        position = int64_t(ftello(file));
    else
        position = fd >= 0 ? int64_t(lseek(fd, 0, SEEK_CUR)) : -1;
    return position < 0 ? (position = -1) : position;
}

void VstNativeFileStream::rewind()
{
    seek(0, 0);
}

int64_t VstNativeFileStream::seek(int64_t offset, int32_t whence)
{
    static const int origins[] = { SEEK_SET, SEEK_CUR, SEEK_END };
    if (whence < 0 || whence > 2)
        return -1;
    // Where the stream stands already: nothing to ask (a read after a write
    // still gets its position call from turn).
    if (whence == 0 && offset >= 0 && offset == position && (file || fd >= 0))
        return position;
    direction = -1;
    // Forgotten before the move, so that after a failed seek tell asks the system instead of
    // answering a stale offset.
    position = -1;
    if (file) {
        if (fseeko(file, off_t(offset), origins[whence]) != 0)
            return -1;
        return tell();
    }
    if (fd >= 0) {
        off_t at = lseek(fd, off_t(offset), origins[whence]);
        position = at < 0 ? -1 : int64_t(at);
        return position;
    }
    return -1;
}

bool VstNativeFileStream::flush()
{
    direction = -1;
    return file ? fflush(file) == 0 : fd >= 0;
}

int64_t VstNativeFileStream::write(const void* data, int64_t count)
{
    if (count <= 0)
        return 0;
    int64_t done = 0;
    // The position is not counted forward as in read; the next tell asks for it.
    position = -1;
    if (file) {
        turn(2);
        done = int64_t(fwrite(data, 1, size_t(count), file));
    } else if (fd >= 0) {
        auto* p = static_cast<const uint8_t*>(data);
        // The system may take fewer bytes than offered, so the rest is offered again, also after a
        // signal interrupts the call.
        while (done < count) {
            ssize_t n = ::write(fd, p + done, size_t(count - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
    } else {
        return -1;
    }
    // The flag is never cleared: one short write makes a save's close drop the temporary file,
    // even if later writes succeed.
    if (done < count)
        failed = true;
    return done;
}

int64_t VstNativeFileStream::read(void* data, int64_t count)
{
    if (count <= 0)
        return 0;
    if (file) {
        turn(1);
        const int64_t got = int64_t(fread(data, 1, size_t(count), file));
        // An unknown position stays unknown; adding to -1 would make up an offset.
        if (position >= 0)
            position += got;
        return got;
    }
    if (fd < 0)
        return -1;
    auto* p = static_cast<uint8_t*>(data);
    int64_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd, p + done, size_t(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        // 0 is the end of the file and a negative value an error; both end the loop with the bytes
        // read so far as the answer.
        if (n <= 0)
            break;
        done += n;
    }
    if (position >= 0)
        position += done;
    if (done > 0 && uncached)
        platform::fs::dropCachedPages(fd);
    return done;
}

void VstNativeFileStream::dropReadBuffer()
{
    // Only a stream that reads an existing file: a save's handle stays.
    if (!file || !temporaryPath.empty())
        return;
    // The logical position is needed, not the descriptor's: after a 10-byte read the buffer may
    // have pulled in 4096 bytes.
    const off_t at = position >= 0 ? off_t(position) : ftello(file);
    // fclose closes the handle's own descriptor, so a duplicate is taken first. If that fails, the
    // buffered handle simply stays in use.
    const int own = at < 0 ? -1 : fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return;
    fclose(file);
    file = nullptr;
    fd = own;
    direction = -1;
    // The duplicate shares its offset with the closed descriptor, which read ahead and which
    // fclose may move, so the place is set last.
    lseek(fd, at, SEEK_SET);
}
