/*
 * Reaches files through one process-wide file system pointer and carries out its plain, local
 * form. The base class methods turn a path into a stat, mkdir or native stream call. copyFile
 * builds two streams for copyStreams, which opens both and lets pumpStream move the bytes. A copy
 * counts only when the pump succeeds and the destination's close does too.
 */
#include "sampler/files/vstfilesystem.h"

#include "framework/files/fnpath.h"
#include "framework/core/iprogresshook.h"
#include "sampler/files/loadfileinfo.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstnativefilestream.h"

#include <atomic>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace {

// Constant-initialized, so the pointer below is usable even from another static initializer that
// runs before main.
constinit IVstFileSystem vstPlainFileSystem;
std::atomic<IVstFileSystem*> vstCurrentFileSystem { &vstPlainFileSystem };

constexpr int64_t kVstCopyBlock = 16384;

} // namespace

IVstFileSystem* vstFileSystem()
{
    // Acquire pairs with the exchange in setVstFileSystem: a thread that sees a new pointer also
    // sees the object built behind it.
    return vstCurrentFileSystem.load(std::memory_order_acquire);
}

IVstFileSystem* setVstFileSystem(IVstFileSystem* fileSystem)
{
    return vstCurrentFileSystem.exchange(fileSystem ? fileSystem : &vstPlainFileSystem);
}

IVstFileSystem* plainVstFileSystem()
{
    return &vstPlainFileSystem;
}

bool IVstFileSystem::exists(const VstPath& path)
{
    if (path.isEmpty())
        return false;
    return VstLoadFileInfo::exists(path.getCString());
}

bool IVstFileSystem::createFolder(const VstPath& path)
{
    if (path.isEmpty())
        return false;
    struct stat st;
    // An item that exists settles the answer, a folder as success and a file as failure. mkdir
    // makes the last component only, so a missing parent fails.
    if (stat(path.getCString(), &st) == 0)
        return S_ISDIR(st.st_mode);
    return mkdir(path.getCString(), 0777) == 0;
}

void IVstFileSystem::getDisplayName(char* out, const VstPath& path)
{
    if (!out)
        return;
    FTypes::String text = nativeToSystemText(path.isEmpty() ? "" : path.getCString());
    size_t n = strnlen(text.text(), VstPath::kMaxText - 1);
    memcpy(out, text.text(), n);
    out[n] = 0;
}

bool IVstFileSystem::copyFile(
    const VstPath& source, const VstPath& destination, int32_t /*options*/, IProgressHook* progress)
{
    VstFileStream from(&source);
    VstFileStream to(&destination);
    return copyStreams(from, to, progress);
}

int64_t IVstFileSystem::getModificationDate(const VstPath& path)
{
    struct stat st;
    if (path.isEmpty() || stat(path.getCString(), &st) != 0)
        return 0;
    // A file stamped 0, the start of 1970, answers 2082844800.
    return int64_t(st.st_mtime) + kMacEpochOffset;
}

IVstFileStream* IVstFileSystem::openStream(VstFileStream& stream, int32_t mode)
{
    const VstPath& path = stream.getPath();
    if (path.isEmpty() || path.isUrl())
        return nullptr;
    return VstNativeFileStream::open(path.getCString(), mode);
}

bool pumpStream(VstFileStream& source, const std::function<int64_t(const void*, int64_t)>& write,
                IProgressHook* progress)
{
    std::vector<uint8_t> block(kVstCopyBlock);
    int64_t total = 0;
    bool ok = true;
    for (;;) {
        int64_t got = source.read(block.data(), kVstCopyBlock);
        if (got <= 0)
            break;
        int64_t written = write(block.data(), got);
        if (written > 0)
            total += written;
        if (progress) {
            // The divisor fits the byte total into the hook's int32 value: with 1024, a total of
            // 16384 reports 16.
            int64_t divisor = progress->getDivisor() > 0 ? progress->getDivisor() : 1;
            progress->setValue(int32_t(total / divisor));
        }
        // The stop is asked for after the last block too, so a cancel there still fails the copy.
        if (written != got || (progress && progress->isCanceled())) {
            ok = false;
            break;
        }
    }
    // A read error also ends the loop: only a copy that reached the end counts.
    if (ok && source.tell() < source.getSize())
        ok = false;
    source.close();
    return ok;
}

bool copyStreams(VstFileStream& source, VstFileStream& destination, IProgressHook* progress)
{
    if (!source.open(kVstOpenRead))
        return false;
    if (!destination.open(kVstOpenWrite)) {
        // pumpStream, which otherwise closes the source, is not reached on this path.
        source.close();
        return false;
    }
    bool ok = pumpStream(
        source, [&](const void* data, int64_t count) { return destination.write(data, count); }, progress);
    // For a native save, close is the step that puts the new file in place, so its result decides
    // the copy's.
    if (ok)
        ok = destination.close();
    else
        destination.discard();
    return ok;
}
