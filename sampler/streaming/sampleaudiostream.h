#pragma once
#include "framework/core/funknown.h"
#include "sampler/streaming/sampleaudiofilenewds.h"

#include <cstdint>

class ISampleAudioStreamSource;

namespace SampleAudioStream {

// How long the render that plays a stream lets it wait for a page that is
// not cached yet, rather than read it as silence: set by the render before
// each block, read by its streams on its thread. A real-time render waits
// for nothing; one ahead of the clock asks for the page and waits, without a
// lock, until `until`; an offline one reads the page itself and waits for as
// long as it takes.
struct SamplePageWait
{
    // Nanoseconds on the steady clock; 0: no waiting.
    int64_t until = 0;
    bool offline = false;
    // What the streams waited (nanoseconds), added up by their waits.
    mutable int64_t waited = 0;

    bool any() const { return offline || until > 0; }
};

// The per-voice stream of a streamed zone, read on the render thread. It
// never allocates, and unless its render lets it wait for a page
// (waitForPages) it never reads the disk and never blocks: frames come from
// cached pages; a missing page is silence and a dropout report.
class ISampleAudioStream : public FUnknown
{
public:
    virtual bool open(ISampleAudioStreamSource* source) = 0;
    virtual void close() = 0;
    virtual bool isOpen() = 0;
    // frames × channels floats from the stream position; false once finished.
    virtual bool read(float* buffer, int32_t position, int32_t frames) = 0;
    // Note-off.
    virtual void startRelease() = 0;
    virtual bool isFinished() = 0;
    // The tuning value of the loop being played, 0 outside loops.
    virtual double getLoopTune() = 0;
    virtual bool isValid() = 0;
    virtual int32_t reserved() { return 0; }
    // Whether every value the last read delivered was a converted 16-bit or
    // 8-bit sample, or silence: whole multiples of 2^-15 within full scale.
    // False when the stream cannot vouch for it.
    virtual bool lastReadOnGrid() { return false; }
    // Behind the last value of a window read in place (readInPlace,
    // takeNextInPlace) and of the frames held plain (holdPlain) this many
    // more can be read: a reader's row of four values from its last frame, a
    // vector's load, reads up to three past the frames it uses, and there
    // nothing else might be mapped. What they hold is no frame of the read.
    static constexpr int32_t kSlackValues = 4;
    // For a reader that keeps the last `before` frames of its previous read
    // (which ended at `position`) ahead of the next `frames`: where all of
    // them lie in the stream's own window as plain frames of the file, the
    // read is done there and the first of the `before` frames answered, with
    // no copy; the pointer holds until the next read. Else null, nothing read.
    virtual const float* readInPlace(int32_t position, int32_t frames, int32_t before)
    {
        (void)position;
        (void)frames;
        (void)before;
        return nullptr;
    }
    // Right after a read in place: where the stream's window also holds the
    // next `frames` and a read in place of them would change nothing but the
    // read position (the loop tune included), they are taken now, and lie
    // behind the last answer's frames; else false, nothing taken.
    virtual bool takeNextInPlace(int32_t frames)
    {
        (void)frames;
        return false;
    }
    // For a reader that reads in place and whose window of frames from
    // `first` on (its kept frames included) came from its reads in place:
    // the file's 16-bit mono frames from there, where the next `count` are
    // the file's own, cached, at one loop tune (a loop's jump without a
    // crossfade included, and a released stream's way on from its loop's
    // end), as the reads of them would deliver them. The
    // reader then reads its windows there instead until releasePlain, and
    // no release comes in between. A page they lie in whole is kept for it
    // meanwhile; else they are copied into `room` (kPlainFrames, the
    // reader's until then; null: none), `count` at most kPlainFrames -
    // kSlackValues. Null: not so, nothing kept.
    virtual const int16_t* holdPlain(int32_t first, int32_t count, int16_t* room)
    {
        (void)first;
        (void)count;
        (void)room;
        return nullptr;
    }
    // After holdPlain: the reader's reads in place end at `end` (the end of
    // the window of `frames` it reads now), as its reads of the windows up
    // to there would have left the stream; the page goes.
    virtual void releasePlain(int32_t end, int32_t frames)
    {
        (void)end;
        (void)frames;
    }
    // After holdPlain, where the reader read nothing there: the page goes,
    // the stream as it was.
    virtual void letGoPlain() {}
    // Reads through `floats` (kWindowFloats of them and kSlackValues more
    // that can be read, owned by the caller and outliving the stream) instead
    // of a window of its own; false: not taken. Only while closed.
    virtual bool useWindow(float* floats)
    {
        (void)floats;
        return false;
    }
    // The render's allowance to wait for pages (null: none), which it
    // changes block by block; until the next open. The stream gives up
    // waiting for good once a page it waited for did not come in 5 s.
    virtual void waitForPages(const SamplePageWait* wait) { (void)wait; }

    static constexpr FUID iid { 0xE5E44D7E, 0x9B664320, 0xA0322B02, 0x56B6D541 };

protected:
    virtual ~ISampleAudioStream() = default;
};

class SampleAudioStreamNewDs final : public FUnknownImplementation<ISampleAudioStream>
{
public:
    enum : int32_t { kLooping = 1, kInRegion = 2, kReleased = 4, kFinished = 8 };
    // A backward file's windows are filled at multiples of 256 floats, which
    // pages of 16-bit frames hold whole; a forward read's window starts where
    // the read first needs it, and one filled in place anywhere. Each holds
    // eight reads of 128 mono frames after the (at most three) frames a voice
    // keeps, in whole passes of the 16-bit reader: most sustain loops then lie
    // in the window whole, and their passes are converted and looked up in the
    // cache once instead of at every pass.
    static constexpr int32_t kWindowStride = 256;
    static constexpr int32_t kWindowFloats = 1032;
    // The room holdPlain copies frames into where they do not lie in one page
    // (across a page's end or a loop's jump): the 4,096-frame reach of a
    // 256-frame block at sixteen times the pitch and the frames a voice
    // keeps, and the slack behind them. A voice past that reads its windows,
    // a refill every few samples.
    static constexpr int32_t kPlainFrames = 4104;
    // A stream that no longer loops reads the file's own frames up to this
    // many before its play end, where the end's fade begins to reach.
    static constexpr int32_t kPlainEndMargin = 67;

    SampleAudioStreamNewDs();
    // Reads through a window its owner keeps (kWindowFloats floats, and
    // kSlackValues more that can be read).
    explicit SampleAudioStreamNewDs(float* keptWindow);

    bool open(ISampleAudioStreamSource* source) override;
    void close() override;
    bool isOpen() override { return source != nullptr; }
    bool read(float* buffer, int32_t position, int32_t frames) override;
    void startRelease() override
    {
        flags |= kReleased;
        // Short of a crossfade a released stream reads the same plain frames
        // as a held one up to the fade's start, so what the last read in
        // place checked still holds.
        if (flags & kInRegion)
            quickEnd = quickLimit = kNoQuick;
    }
    bool isFinished() override { return flags & kFinished; }
    double getLoopTune() override { return loopTune; }
    bool isValid() override { return source != nullptr; }
    bool useWindow(float* floats) override;
    void waitForPages(const SamplePageWait* wait) override { pageWait = wait; }
    bool lastReadOnGrid() override { return readOnGrid; }
    const float* readInPlace(int32_t position, int32_t frames, int32_t before) override;
    bool takeNextInPlace(int32_t frames) override;
    const int16_t* holdPlain(int32_t first, int32_t count, int16_t* room) override;
    void releasePlain(int32_t end, int32_t frames) override;
    void letGoPlain() override
    {
        held.letGo();
        plainJump = kNoQuick;
    }
    // Frames delivered into buffer from the file frame position (backward
    // files: down from the mirrored frame).
    int32_t readFrames(float* buffer, int32_t position, int32_t frames);

    int32_t getLoopOffset() const { return loopOffset; }

protected:
    ~SampleAudioStreamNewDs() override;

private:
    void prefetch(int32_t page, int32_t distance);
    // prefetch(frame / fpp, 0), for a frame at or above 0.
    void prefetchAhead(int32_t frame, int32_t fpp);
    bool fillWindow(int32_t index);
    bool mayWait() const { return pageWait && !pageWaitGaveUp && pageWait->any(); }
    bool readsPagesHere() const { return pageWait && !pageWaitGaveUp && pageWait->offline; }
    // Asks for the page and waits until it is cached, as pageWait allows;
    // the frames the destination took, 0 when it did not come in time.
    int32_t waitForPage(int32_t page);
    // The window from frame start on, `frames` of them at most.
    bool fillFrom(int32_t start, int32_t frames);
    // A backward file's window, turned round.
    void mirrorWindow();
    // readInPlace where the last read left nothing checked for it.
    const float* readInPlaceChecked(int32_t position, int32_t frames, int32_t before);
    // readInPlace of a held read across its loop's jump, where the whole
    // loop lies in the window.
    const float* readAcrossJump(int32_t position, int32_t frames, int32_t before);
    // Where the file's own frames at this loop offset end (file frames: no
    // read in place may pass it), and the loop they play in; false: nowhere.
    bool plainStretch(SampleAudioLoop*& L, int64_t& limit) const;
    // The stretch up to `limit` taken as checked (quickLimit); the window
    // holds none of it.
    void takeChecked(SampleAudioLoop* L, int64_t limit);
    // holdPlain's frames from `first` on where the last read was no read in
    // place: whether the checks of one pass there (they are taken, as by it).
    bool checkPlain(int32_t first);
    int32_t readPlain(float* out, int32_t p, int32_t frames, int32_t channels);
    // read() but for the stretch of plain frames it leaves (plainFrom).
    bool readCopying(float* buffer, int32_t position, int32_t frames);
    // A jump at stream position `at` passed, the file's own frames from
    // `from` up to it, the offset growing by `length`.
    void passJump(int32_t at, int32_t from, int32_t length);
    // Copies the file's 16-bit frames [f, f + n) from the cache; false where
    // a page is missing.
    bool gatherPlain(int16_t* to, int32_t f, int32_t n);
    // Where holdPlain's frames pass quickLimit: whether the reads would
    // deliver the file's own frames on from there at the same tune; `to`
    // gets the loop whose start they go on from (null: they run on).
    bool plainPasses(int32_t first, int32_t count, SampleAudioLoop*& to) const;
    // The loop a released stream's reads go on in from file frame p, its
    // sustain loop's end; null: on past it, looping no more.
    SampleAudioLoop* releaseLoopFrom(int32_t p) const;
    void finish(float* buffer, int32_t frames);

    ISampleAudioStreamSource* source = nullptr;
    SampleAudioFileNewDs* file = nullptr;
    float* window = nullptr;
    bool ownWindow = true;
    SampleAudioFileNewDs::DestData* dest = nullptr;
    int32_t windowFrames = 0; // the stride of aligned windows
    int32_t roomFrames = 0;   // what a window holds
    int32_t windowStart = 0;
    int32_t windowEnd = 0;
    int32_t channels = 0;
    double loopTune = 0;
    int32_t loopOffset = 0;
    int32_t loopCount = 0;
    int32_t loopIndex = 0;
    int32_t lastEnd = 0;
    int32_t flags = 0;
    int32_t nextPrefetch = 0;
    // The page the last fill began in, its first frame, and the page size in
    // frames it was found with (0: none kept).
    int32_t fillPage = 0;
    int32_t fillPageStart = 0;
    int32_t fillPageFrames = 0;
    // How many frames at the end of the last read were the file's own,
    // unchanged, at the current loop offset.
    int32_t plainTail = 0;
    // Where the frames before lastEnd that are the file's own at the current
    // loop offset begin, over reads that go on one from the other.
    int32_t plainFrom = 0;
    // plainFrom where the read now made began.
    int32_t readFrom = 0;
    // The last loop's jump the reads passed (stream position; kNoQuick:
    // none), where the frames before it that are the file's own at the
    // offset before it begin, and the loop's length the offset grew by.
    int32_t passedJump = kNoQuick;
    int32_t passedFrom = 0;
    int32_t passedLength = 0;
    // Where the frames holdPlain handed out last are at the current offset.
    int32_t heldFrom = 0;
    // Samples of at most two bytes: the file's frames are on the grid.
    bool gridFile = false;
    // 16-bit mono frames read forward: holdPlain may hand them out.
    bool plainFile = false;
    bool readOnGrid = false;
    const SamplePageWait* pageWait = nullptr;
    // A page waited for never came: the stream reads as live play does.
    bool pageWaitGaveUp = false;
    // Where a read in place that continues the last one needs no checks:
    // up to quickLimit (stream position) every check passed for the last
    // read passes as well and nothing but the loop tune changes (quickTune
    // from quickTuneFrom on, when looping); up to quickEnd the window also
    // holds the frames.
    static constexpr int32_t kNoQuick = INT32_MIN;
    int32_t quickEnd = kNoQuick;
    int32_t quickLimit = kNoQuick;
    int32_t quickTuneFrom = 0;
    double quickTune = 0;
    bool quickLoop = false;
    // The page a reader reads from where it lies (holdPlain).
    SampleAudioFileNewDs::HeldPage held;
    // Where the frames holdPlain handed out pass the loop's jump, or a
    // released stream's loop end (stream position), kNoQuick: nowhere.
    int32_t plainJump = kNoQuick;
    // The last jump releasePlain took: the frames before it are the last
    // pass's, and no hold starts there.
    int32_t plainFloor = kNoQuick;
    // The window ends at this loop's jump (file frame; kNoQuick: it ends
    // where its fill did), and behind it in the buffer lie kJumpFrames of the
    // frames the jump lands on: reads across the jump are read in place.
    static constexpr int32_t kJumpFrames = 131;
    int32_t unrolledEnd = kNoQuick;
    // The last read was such a read across the jump: its frames run on in
    // the buffer only through the jump's, so no second window follows them.
    bool acrossJump = false;
};

// A new stream, one reference.
ISampleAudioStream* createStream();
// The same over a window of kWindowFloats floats (and the slack behind
// them) that the caller keeps (a voice pool's block); without one, as
// createStream().
ISampleAudioStream* createStream(float* keptWindow);

} // namespace SampleAudioStream
