#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/base/urect.h"
#include "player/app/quendrixaudio.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class UBarScale;
class UDrawPort;
class UFloatValue;
class UView;
class UWindow;

// The VU meter window: one vertical bar per plug-in output. The audio thread
// writes each buffer's peaks into atomics; the main thread's idle pass lets
// the bars rise at once and fall 0.02 of full scale per pass. No lock.
class QuendrixConsole : public CmObject, public IQuendrixDisplay
{
    CM_DECLARE_IDENTITY(QuendrixConsole, CmObject)
public:
    static constexpr float kFallPerUpdate = 0.02f;
    static constexpr float kSilence = 0.0001f;
    static constexpr int32_t kBarWidth = 16;
    static constexpr int32_t kBarHeight = 120;

    QuendrixConsole();
    QuendrixConsole(const QuendrixConsole&) = delete;
    QuendrixConsole& operator=(const QuendrixConsole&) = delete;
    ~QuendrixConsole() override;

    // The one console, or null.
    static QuendrixConsole* getCurrent();

    // Main thread; the audio must not run meter meanwhile.
    void setOutputNames(const FString* names, int32_t count) override;
    void setBufferDuration(double seconds) override;
    void start() override {}
    void stop() override {}
    // Main thread, every idle pass.
    void updateMeters() override;
    // Audio thread.
    void process(double systemTime, float* const* outputs, int32_t frames, int32_t count) override;

    // The meter view in a window of its own.
    UWindow* openWindow();
    // The meter view: one bar per output, laid out with the scheme's spacing.
    UView* makeMeterView();

    int32_t countMeters() const { return int32_t(meters.size()); }
    float getLevel(int32_t index) const;
    float getPeak(int32_t index) const;
    int32_t getBufferMilliseconds() const { return bufferMilliseconds; }

    // The bars' painting: the lit length in colour 15, the rest in colour 0.
    static int32_t drawBar(int32_t part, UBarScale* bar, UDrawPort* port, const FTypes::Rect& r);

private:
    void clearMeters();

    std::vector<UFloatValue*> meters;
    std::vector<FString> names;
    std::unique_ptr<std::atomic<float>[]> peaks;
    int32_t peakCount = 0;
    int32_t bufferMilliseconds = 0;
};
