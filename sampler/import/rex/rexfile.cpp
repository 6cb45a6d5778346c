/*
 * Renders a sliced loop through the slice decoder library and turns the slices of the result into
 * zones. importRexFile opens the source; a file without a handler goes to renderRexFile, which
 * decodes it to an AIFF file that is then opened in its place. The slice list in that file links
 * the two halves: rexFileRenderTo fills it in the order in which rexFileWriteSlices writes the
 * audio, so each start is the sum of the lengths before it. The decoder functions may be used only
 * while a RexLibraryScope keeps the library loaded.
 */
#include "sampler/import/rex/rexfile.h"

#include "framework/base/cmref.h"
#include "platform/fs/folders.h"
#include "platform/fs/regularfile.h"
#include "platform/fs/savetemporary.h"
#include "sampler/files/aifffilehandler.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/vstpath.h"
#include "sampler/import/rex/rexlibrary.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Loop files are small; anything larger is not one.
constexpr int64_t kRexFileMaxBytes = int64_t(256) << 20;
// Bounds on what a decoder reports, so a damaged file cannot ask for
// unbounded memory or overflow the slice starts.
constexpr int32_t kRexMaxSlices = 65535;
constexpr int32_t kRexMaxSliceFrames = 44100 * 600;
// Slice starts are stored as int32_t, so the sum of the lengths must stay within that type.
constexpr int64_t kRexMaxTotalFrames = INT32_MAX;
constexpr int32_t kRexOutputRate = 44100;

// The whole file, only when regular.
bool rexFileReadAll(const char* path, std::vector<char>& bytes)
{
    struct stat st = {};
    int fd = platform::fs::openRegularFile(path, O_RDONLY, &st);
    if (fd < 0) return false;
    // The upper bound also keeps the size within the int32_t that renderRexFile hands to the
    // decoder.
    bool ok = st.st_size > 0 && st.st_size <= kRexFileMaxBytes;
    if (ok) {
        bytes.resize(size_t(st.st_size));
        size_t done = 0;
        while (ok && done < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            // A read of 0 bytes means the file ended before its reported size; a partial buffer is
            // not accepted.
            if (n <= 0) ok = false;
            else done += size_t(n);
        }
    }
    ::close(fd);
    return ok;
}

// Limits the value before converting, because a float outside the int16_t range has no defined
// conversion. NaN fails both comparisons and needs its own test. 0.5 gives 16383, and only inputs
// of -1 or less give -32768.
int16_t rexFileToShort(float x)
{
    if (x >= 1.0f) return 32767;
    if (x <= -1.0f) return -32768;
    if (std::isnan(x)) return 0;
    return int16_t(x * 32767.0f);
}

using RexFileAudio = CmRef<AudioFile>;

// A bare name belongs to ".", and a file in the root gives an empty string, to which renderRexFile
// adds the slash.
std::string rexFileFolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Writes the decoder's slices to the open AIFF file; false on the first failure.
bool rexFileWriteSlices(const RexLibraryScope& lib, void* handle, AudioFile& file, int32_t channels, int32_t slices)
{
    std::vector<float> left;
    std::vector<float> right;
    std::vector<int16_t> frames;
    for (int32_t i = 0; i < slices; ++i) {
        SliceDecoderSliceInfo info = {};
        if (lib.getSliceInfo()(handle, i, int32_t(sizeof info), &info) != kSliceDecoderOk) return false;
        // The decoder is asked a second time here, after rexFileRenderTo, so the length is checked
        // again before it sizes the buffers.
        if (info.frames <= 0 || info.frames > kRexMaxSliceFrames) return false;
        left.assign(size_t(info.frames), 0.0f);
        right.assign(channels == 2 ? size_t(info.frames) : 0, 0.0f);
        if (lib.renderSlice()(handle, i, info.frames, left.data(), channels == 2 ? right.data() : nullptr)
            != kSliceDecoderOk)
            return false;
        frames.resize(size_t(info.frames) * size_t(channels));
        for (int32_t f = 0; f < info.frames; ++f) {
            // Interleaved: with two channels frame 3 goes to elements 6 and 7, with one channel to
            // element 3.
            frames[size_t(f) * size_t(channels)] = rexFileToShort(left[size_t(f)]);
            if (channels == 2) frames[size_t(f) * 2 + 1] = rexFileToShort(right[size_t(f)]);
        }
        if (file.writeFrames(info.frames, frames.data()) != info.frames) return false;
    }
    return true;
}

// The rendering of an open decoder into a new file at tempPath.
bool rexFileRenderTo(const RexLibraryScope& lib, void* handle, const char* tempPath)
{
    SliceDecoderInfo info = {};
    if (lib.getInfo()(handle, int32_t(sizeof info), &info) != kSliceDecoderOk) return false;
    if (info.sliceCount < 1 || info.sliceCount > kRexMaxSlices || info.channels < 1 || info.channels > 2)
        return false;
    VstPath path(tempPath);
    RexFileAudio file = RexFileAudio::adopt(new AudioFile(&path, 0));
    auto* aiff = new AIFFFileHandler(*file);
    aiff->setHasSlices(true);
    AudioFileSliceInfo& list = aiff->getSliceInfo();
    list.tempo = info.tempo;
    // 64 bits wide, so the sum can be compared with the limit before it is narrowed. Slices of
    // 100, 250 and 50 frames start at 0, 100 and 350.
    int64_t start = 0;
    for (int32_t i = 0; i < info.sliceCount; ++i) {
        SliceDecoderSliceInfo slice = {};
        if (lib.getSliceInfo()(handle, i, int32_t(sizeof slice), &slice) != kSliceDecoderOk) continue;
        if (slice.frames <= 0 || slice.frames > kRexMaxSliceFrames || start + slice.frames > kRexMaxTotalFrames)
            return false;
        list.slices.push_back({int32_t(start), slice.frames, slice.position});
        start += slice.frames;
    }
    file->setHandler(aiff);
    file->setChannels(info.channels);
    file->setBitsPerSample(16);
    file->setFrameSize(2 * info.channels);
    file->setSampleRate(float(kRexOutputRate));
    if (!file->create()) return false;
    if (!rexFileWriteSlices(lib, handle, *file, info.channels, info.sliceCount)) return false;
    // The result of closing counts too: renderRexFile renames the file only when this succeeds.
    return file->close();
}

// An AIFF file holding a slice list: a rendering of ours that may be replaced.
bool rexFileIsRendering(const VstPath& path)
{
    RexFileAudio file = RexFileAudio::adopt(new AudioFile(&path, 0));
    return file->getHandler() != nullptr && file->getFileType() == AudioFile::kTypeAiffSlices;
}

// Where a loop that cannot be rendered beside its source goes: a folder of
// the user's cache per source path, so loops of one name do not meet.
bool rexFileCacheDestination(const char* source, const char* name, VstPath& out)
{
    std::string cache = platform::fs::cacheFolder(true);
    if (cache.empty()) return false;
    char key[32];
    std::snprintf(key, sizeof key, "%016zx", std::hash<std::string>()(source));
    std::string folder = cache + "/Slices/" + key;
    if (!platform::fs::makeFolders(folder, 0700)) return false;
    std::string path = folder + "/" + name;
    if (path.size() >= size_t(VstPath::kMaxText)) return false;
    out.setPath(path.c_str());
    return true;
}

} // namespace

void rexRenderedName(const char* sourceName, char* out, int32_t capacity)
{
    if (out == nullptr || capacity <= 0) return;
    std::string name = sourceName != nullptr ? sourceName : "";
    size_t lower = name.find(".rx2");
    size_t upper = name.find(".RX2");
    // npos is the largest size_t, so the minimum is the mark that was found, or the earlier of
    // two. "Loop.rx2" becomes "Loop.rex", and "Loop.aif" becomes "Loop.aif.rex".
    size_t at = std::min(lower, upper);
    if (at != std::string::npos)
        name = name.substr(0, at) + ".rex";
    else if (name.find(".rex") == std::string::npos)
        name += ".rex";
    std::snprintf(out, size_t(capacity), "%s", name.c_str());
}

bool renderRexFile(const VstPath& source, const VstPath& destination)
{
    const char* from = source.getCString();
    const char* to = destination.getCString();
    if (from == nullptr || to == nullptr || *to == 0) return false;
    std::vector<char> bytes;
    if (!rexFileReadAll(from, bytes)) return false;
    RexLibraryScope lib;
    if (!lib.isLoaded()) return false;
    void* handle = nullptr;
    if (lib.create()(&handle, bytes.data(), int32_t(bytes.size()), nullptr, from) != kSliceDecoderOk) {
        if (handle != nullptr) lib.destroy()(&handle);
        return false;
    }
    // From here on failures are gathered in ok instead of returning, so that the destroy call at
    // the end is reached.
    bool ok = lib.setOutputRate()(handle, kRexOutputRate) == kSliceDecoderOk;

    std::string target = to;
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole text is the name.
    std::string name = target.substr(target.rfind('/') + 1);
    // In the target's own folder, because rename cannot cross file systems; there it replaces an
    // earlier file in one step. "/a/Loop.rex" is written as "/a/.Loop.rex." plus six characters.
    std::string pattern = rexFileFolderOf(target) + "/." + name + ".XXXXXX";
    // mkstemp writes the chosen name into its argument, which needs a writable, terminated buffer.
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back(0);
    int fd = ok ? ::mkstemp(temp.data()) : -1;
    if (fd >= 0) {
        // mkstemp makes 0600, which the writer keeps: the rendering is a
        // file of the user's like any other.
        ok = ::fchmod(fd, platform::fs::saveFileMode(target)) == 0;
        ::close(fd);
        ok = ok && rexFileRenderTo(lib, handle, temp.data());
        if (ok) {
            // The writer has closed the file, so it is opened once more for the flush. The data
            // should reach the disk before the rename, or a crash could leave the final name on an
            // incomplete file.
            int sync = ::open(temp.data(), O_RDONLY | O_CLOEXEC);
            ok = sync >= 0 && ::fsync(sync) == 0;
            if (sync >= 0) ::close(sync);
        }
        ok = ok && ::rename(temp.data(), to) == 0;
        if (!ok) ::unlink(temp.data());
    } else {
        ok = false;
    }
    lib.destroy()(&handle);
    return ok;
}

int32_t importRexFile(const VstPath& path, VstSamplerPatch* program, VstSamplesPool* pool, VstZoneRanges& keyRange,
                      bool append)
{
    if (program == nullptr || pool == nullptr || path.isEmpty()) return 0;
    VstPath readPath(path.getCString());
    RexFileAudio file = RexFileAudio::adopt(new AudioFile(&path, 0));
    // A file that has a handler is not rendered, so one without a slice list ends with 0 further
    // down.
    if (file->getHandler() == nullptr) {
        char sourceName[VstPath::kMaxText] = {};
        path.getFileName(sourceName);
        char renderedName[VstPath::kMaxText] = {};
        rexRenderedName(sourceName, renderedName, sizeof renderedName);
        VstPath destination(path.getCString());
        if (!destination.setFileName(renderedName)) return 0;
        // Never over the source or a file that is not a rendering of ours.
        const bool besideSource = !(destination == path) && (!destination.exists() || rexFileIsRendering(destination));
        if (!besideSource && !rexFileCacheDestination(path.getCString(), renderedName, destination)) return 0;
        {
            // Keeps the library loaded across the call, whose own scope then finds it there and
            // does not unload it.
            RexLibraryScope lib;
            if (!lib.isLoaded() || !renderRexFile(path, destination)) return 0;
        }
        readPath.setPath(destination.getCString());
        file = RexFileAudio::adopt(new AudioFile(&readPath, 0));
    }
    if (file->getHandler() == nullptr || !file->open(1) || file->getFileType() != AudioFile::kTypeAiffSlices) return 0;
    auto* aiff = dynamic_cast<AIFFFileHandler*>(file->getHandler());
    if (aiff == nullptr) return 0;
    const std::vector<AudioFileSlice> slices = aiff->getSliceInfo().slices;

    char baseName[VstPath::kMaxText] = {};
    readPath.getFileName(baseName);
    if (char* dot = std::strrchr(baseName, '.')) *dot = 0;
    if (!append) {
        program->clearPatch(false);
        program->setName(baseName);
    }

    const int32_t count = int32_t(slices.size());
    // Up to 128 slices share one layer with velocities 0 to 127. With 200 slices layers is 1,
    // width 63 and step 64, which gives the layers 0 to 63 and 64 to 127.
    const int32_t layers = count / 129;
    const int32_t width = layers == 0 ? 127 : 127 / (layers + 1);
    const int32_t step = width + 1;
    if (keyRange.keyLow == -1) keyRange.keyLow = keyRange.keyHigh = 36;
    const int32_t firstKey = std::clamp(keyRange.keyLow, 0, 127);
    int32_t velocityLow = 0;
    int32_t velocityHigh = width;
    int32_t made = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (program->getSampleCount() >= VstSamplerPatch::kMaxZones) break;
        VstSample* zone = pool->newSample(nullptr);
        if (zone == nullptr) break;
        // Counts zones made, not slices, so a slice that fails leaves no gap in the keys. Starting
        // at key 36, the 93rd zone wraps to key 0.
        const int32_t key = (firstKey + made) % 128;
        VstZoneRanges range {key, key, velocityLow, velocityHigh};
        if (!zone->setSampleFile(&readPath, range, false, false)) {
            pool->deleteSample(zone);
            continue;
        }
        // Back at the first key a new layer begins, first with zone 129, when made is 128. This
        // comes after the file was accepted, or a failed zone would move the layer twice;
        // setZoneRange below applies the moved velocities.
        if (key == firstKey && made > 0) {
            velocityLow = std::min(velocityLow + step, 127);
            velocityHigh = std::min(velocityHigh + step, 127);
        }
        const AudioFileSlice& slice = slices[size_t(i)];
        zone->loadAudio(false);
        zone->setStartOffset(slice.start);
        // The end is the slice's last frame: start 1000 and length 500 give 1499.
        zone->setEndOffset(double(slice.start) + slice.length - 1);
        zone->setZoneRange(VstZoneRanges {key, key, velocityLow, velocityHigh}, key);
        zone->unloadAudio(false);
        zone->position = program->getSampleCount();
        program->addSample(zone);
        // Numbered by slice, so a skipped slice leaves a gap in the names though not in the keys.
        const std::string name = std::string(baseName) + " " + std::to_string(i + 1);
        zone->setName(name.c_str());
        ++made;
    }
    program->setName(baseName);
    file->close();
    return made;
}
