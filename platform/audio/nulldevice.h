#pragma once
#include "platform/audio/audiodevice.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace platform::audio {

// "Null Audio Device": two outputs that go nowhere, one cycle per buffer
// period of the current clock, on a thread of its own.
class NullDevice : public ThreadedDevice
{
public:
    NullDevice();
    ~NullDevice() override;

protected:
    int32_t startIO() override;
    void stopIO() override;

private:
    void loop() override;
};

// "WAV File Writer": two outputs written to a 32-bit float WAV file, as fast
// as the callback runs; its frame count is its clock. The file is written
// under a temporary name in the target's folder and renamed over the target
// once the frame limit is reached, so a render that is stopped early, fails,
// or is killed, leaves no partial file and an older file of that name
// unchanged. The temporary is locked while written; what killed renders left
// in the folder goes when the next one opens its file there.
class WavFileWriter : public ThreadedDevice
{
public:
    // frameLimit 0: no limit (the file is finished only by a stop).
    WavFileWriter(std::string path, uint64_t frameLimit, double rate = 44100);
    ~WavFileWriter() override;

    // The most frames of `channels` 32-bit samples a WAV file's 32-bit sizes
    // can count.
    static uint64_t maxFrames(uint32_t channels);
    // Makes the file the frames go to, so a render can refuse before anything
    // starts; false, with the reason in getFailure(), when the target is no
    // regular file or one its owner made read-only, its folder cannot take
    // the file or the limit passes maxFrames. The folder is held open until
    // the end: moved or removed meanwhile, it fails the render at its next
    // write. The start opens it when this was not called. Not while running.
    bool open();
    // Ends the file before the frame limit, at the end of the first cycle
    // that reaches frame `from` or lies past it and after which the last
    // `quietFrames` frames all stayed below `level` on every output. Not
    // while running.
    void endWhenQuiet(uint64_t from, float level, uint64_t quietFrames);
    // True once the frame limit (or the quiet end) was reached and the file renamed.
    bool finished() const { return done.load(std::memory_order_acquire); }
    // True once open, a write or the final rename failed; the temporary is
    // gone by then.
    bool failed() const { return broken.load(std::memory_order_acquire); }
    // Why, e.g. "cannot be written (No space left on device)"; read after failed().
    const std::string& getFailure() const { return failure; }
    // Waits (bounded, real time) for the file; true when finished, false at
    // once when failed.
    bool waitFinished(int64_t ms);
    uint64_t framesWritten() const { return written.load(std::memory_order_acquire); }
    // The largest magnitude of any sample written.
    float peak() const { return loudest.load(std::memory_order_acquire); }
    const std::string& getPath() const { return path; }

protected:
    int32_t startIO() override;
    void stopIO() override;

private:
    void loop() override;
    void runLoop();
    // Hands the pending bytes up to the file offset `end` to the file's
    // thread and keeps the rest; false once a write has failed.
    bool flushPending(uint64_t end);
    // The file's thread: the writes in the order handed over.
    void writeLoop();
    bool writeBlock(uint64_t offset, const uint8_t* data, size_t bytes, bool pastCache);
    // Waits until every write handed over is done; false when one failed.
    bool drainWrites();
    void stopWriter();
    void wakeWaiters();
    bool finish();
    void discard();
    void closeFolder();
    // Why the folder the file goes into is no longer where the path names
    // it (removed, or moved away); empty while it is.
    std::string folderFault() const;
    // Discards the file and fails with `what` and the folder's fault, if any.
    bool failOnFolder(const char* what);
    void fail(const char* what, int error);
    std::string path;
    std::string temporary; // its name in the folder
    std::string folderPath;
    int folderFd = -1;
    struct stat folderStat {};
    std::string failure;
    uint64_t limit;
    uint64_t quietFrom = UINT64_MAX;
    float quietLevel = 0.0f;
    uint64_t quietLength = 0;
    int fd = -1;
    std::atomic<bool> done { false };
    std::atomic<bool> broken { false };
    std::atomic<uint64_t> written { 0 };
    std::atomic<float> loudest { 0.0f };
    // The bytes not yet written, the cycles' own output buffer in turn: they
    // begin at pendingStart (0 to 3, so that where they end, the next cycle's
    // samples lie on a float's place) and go out in writes that end where the
    // file's offset is a multiple of the write size.
    std::unique_ptr<float[]> pending;
    size_t pendingStart = 0;
    size_t pendingBytes = 0;
    // The file's offset of the first pending byte.
    uint64_t fileOffset = 0;
    struct FreeBlock
    {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    // The writes go out on a thread of their own, so that the cycles never
    // wait for the disk: a cycle that waited would leave the processor idle,
    // and an idle processor comes back slower (caches, clock). Each write's
    // bytes wait in a block of their own, aligned for the writes that skip
    // the page cache, until the thread has written them.
    struct Write
    {
        uint64_t offset = 0;
        size_t bytes = 0;
        bool direct = false;
    };
    static constexpr int32_t kBlocks = 3;
    std::unique_ptr<uint8_t, FreeBlock> blocks[kBlocks];
    Write writes[kBlocks];
    // Writes handed over (the next one at `handed`, set by the cycles only)
    // and done (`taken` of them, set by the file's thread only), the first
    // failure's errno, the stop. The cycles take no lock: the file's thread
    // looks for new writes every millisecond, and is woken (under writeLock)
    // only for the last ones and the stop.
    std::atomic<uint64_t> handed { 0 };
    std::atomic<uint64_t> taken { 0 };
    std::atomic<int> writeError { 0 };
    std::atomic<bool> writerQuit { false };
    std::mutex writeLock;
    std::condition_variable writeWanted;
    // Whether the file system takes writes past its cache; cleared by the
    // first that it refuses.
    std::atomic<bool> direct { false };
    std::thread writer;
    std::mutex endLock;
    std::condition_variable ended;
};

// Shared by the clocked backends: the host time of a frame count.
int64_t framesToNanos(uint64_t frames, double rate);

} // namespace platform::audio
