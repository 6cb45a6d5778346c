#pragma once
#include "framework/base/cmobject.h"
#include "player/app/asiosetup.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class FString;
class QuendrixSong;
class VstPlug;
class VstPlugRouting;
struct VstEvent;
struct VstEvents;

// One audio buffer on the device's frame clock, for MIDI whose times are
// seconds on that clock (a render plays its song on it): an event sounds at
// its own frame inside the buffer.
struct QuendrixBufferFrames
{
    int64_t first = 0;
    int32_t frames = 0;
    double sampleRate = 44100;

    // The frame a time falls on, to the nearest.
    static int64_t frameOf(double seconds, double sampleRate);
    // Whether a time falls before the buffer's end; immediate times (below 0) do.
    bool isDue(double seconds) const;
    // The offset inside the buffer: 0 for an immediate or late time.
    int32_t offsetOf(double seconds) const;
    // The last clock time in nanoseconds that falls inside or before the buffer.
    int64_t lastDueNanos() const;
};

// The frames of a render's call from frame `at` of its buffer, in quanta of
// the buffer a live player has: the first, and each next one that no event
// of the song falls in. Every event then reaches the plug-in in the call and
// at the frame it would with buffers of a quantum. Thread that drives the
// clock, at increasing frames.
int32_t quendrixRenderPart(QuendrixSong& song, const QuendrixBufferFrames& buffer, int32_t at, int32_t quantum);

// The player's MIDI input as the audio side drains it once per buffer. The
// MIDI input queue installs itself (setQuendrixMidiDrain); without one no
// events reach the plug-in.
class IQuendrixMidiDrain
{
public:
    // Copies at most maximum queued events into the records, drops the rest
    // and answers how many were copied. Audio thread.
    virtual int32_t drainEvents(VstEvent* const* records, int32_t maximum) = 0;
    // The same for the events due in the buffer, each at its offset inside
    // it (delta frames); later events wait. A drain that keeps no times
    // passes everything at the buffer's start.
    virtual int32_t drainEventsAt(VstEvent* const* records, int32_t maximum, const QuendrixBufferFrames& buffer)
    {
        (void)buffer;
        return drainEvents(records, maximum);
    }
    // Live MIDI at a buffer of frames that starts at a time (seconds on the
    // MIDI clock) and lasts a span: every event stamped before that time;
    // an event stamped inside the span has not happened yet and waits for
    // the next buffer, so every event of one device cycle sounds one buffer
    // later, none sooner, at its own place: one stamped inside the span
    // before the buffer at the same frame of this one, an older one at the
    // buffer's start. A stamp a span or more ahead is of another clock and
    // is due at once.
    virtual int32_t drainEventsBefore(VstEvent* const* records, int32_t maximum, double start, double span,
                                      int32_t frames)
    {
        (void)start;
        (void)span;
        (void)frames;
        return drainEvents(records, maximum);
    }
    // Main thread.
    virtual void clearNoteTable() = 0;

protected:
    ~IQuendrixMidiDrain() = default;
};
void setQuendrixMidiDrain(IQuendrixMidiDrain* drain);
// A render's song: played up to the end of each buffer before the drain.
void setQuendrixRenderSong(QuendrixSong* song);
QuendrixSong* getQuendrixRenderSong();

// A render's program changes take effect on the plug-in's main thread, in its
// idle call. A render runs as fast as it can, so after handing the plug-in the
// program changes of a buffer, the render thread asks for that call and waits
// until the main thread has made it: the buffer's notes then play the new
// programs. The requester, installed by the application, posts the request to
// the main thread; the main thread answers with quendrixRenderIdleDone. Closed
// (before the audio stops) a wait returns at once.
using QuendrixRenderIdleRequester = void (*)();
void openQuendrixRenderIdle(QuendrixRenderIdleRequester requester);
void closeQuendrixRenderIdle();
void quendrixRenderIdleDone();
IQuendrixMidiDrain* getQuendrixMidiDrain();

// The VU meter window as the audio processor feeds it. process runs on the
// audio thread; the rest on the main thread.
class IQuendrixDisplay
{
public:
    virtual void setOutputNames(const FString* names, int32_t count) = 0;
    virtual void setBufferDuration(double seconds) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void updateMeters() = 0;
    virtual void process(double systemTime, float* const* outputs, int32_t frames, int32_t count) = 0;

protected:
    ~IQuendrixDisplay() = default;
};

// The player's audio processor: once per buffer, time info, the queued MIDI,
// the plug-in's render and the routing of its outputs onto the driver's.
// process runs on the thread of the buffer switch; the rest on the main
// thread. One instance at a time.
class QuendrixAudio : public CmObject, public IAsioSetupProcessor
{
    CM_DECLARE_IDENTITY(QuendrixAudio, CmObject)
public:
    static constexpr int32_t kMaxEvents = 4096;
    // A render splits its buffer into calls only for a plug-in of at most
    // this many inputs and outputs each.
    static constexpr int32_t kMaxPartChannels = 128;
    static constexpr const char* kGroup = "QuendrixAudio";
    static constexpr const char* kDriverKey = "ASIO Driver";
    // What the player says when its driver went and could not be opened again.
    static constexpr const char* kDriverFailedAlert = "Failed to open ASIO Device \"%s\"!";
    // The JACK device went with its server: the player waits for it, and
    // says so when it joins it again.
    static constexpr const char* kServerGoneAlert
        = "The JACK server went away; the player waits for it and plays to it again when it is back.";
    static constexpr const char* kServerBackLine = "The JACK server is back; the player plays to it again.";

    explicit QuendrixAudio(VstPlug* plug);
    ~QuendrixAudio() override;
    QuendrixAudio(const QuendrixAudio&) = delete;
    QuendrixAudio& operator=(const QuendrixAudio&) = delete;

    static QuendrixAudio* getInstance();

    // "Idle": what the devices noticed, the setup's reset recovery and the
    // meters.
    int32_t receiveMessage(FMessage* message) override;
    void setDisplay(IQuendrixDisplay* display);

    void prepare(int32_t bufferSize, double sampleRate) override;
    // A driver that could not be opened again is told to the user and its
    // routing falls back to the defaults; when it comes back, its stored
    // routing is loaded again.
    void driverChanged(bool resetAll) override;
    void start() override;
    void stop() override;
    void process() override;

    void applyRouting();
    void loadRouting();
    void saveRouting();

    VstPlugRouting* getRouting() const { return routing; }
    VstPlug* getPlug() const { return plug; }
    int32_t getBlockSize() const { return blockSize; }
    double getSampleRate() const { return sampleRate; }
    float* const* getOutputBuffers() const { return outputBuffers; }

    // The null device stands in when nothing else could be selected: a
    // driver taken only for that is not stored, so the next start looks for
    // a real one again. Choosing a driver (the dialog does) makes it stick.
    void setNullDeviceFallback(bool state) { nullDeviceFallback = state; }
    bool isNullDeviceFallback() const { return nullDeviceFallback; }
    // The stored driver the start did not find, which the fallback names.
    void setMissingDriver(const std::string& name) { missingDriver = name; }
    const std::string& getMissingDriver() const { return missingDriver; }

private:
    void freeBuffers();
    bool currentDriverName(char name[32]) const;
    // The plug-in's outputs onto the driver's (render path).
    // The plug-in's render of frames [at, at + n) of the buffer of
    // bufferFrames, with the time info and the events due in them (the
    // song's, when a render plays one).
    void renderPart(AsioSetup& setup, QuendrixSong* song, int32_t at, int32_t n, int32_t bufferFrames);
    void routeOutputs(AsioSetup& setup, int32_t frames);
    void planRoutes(AsioSetup& setup);

    VstPlug* plug;
    VstEvents* events = nullptr;
    VstEvent* records = nullptr;
    float** inputBuffers = nullptr;
    float** outputBuffers = nullptr;
    // Per output, made with the buffers: its channel (-1: dropped), after
    // the first of a channel the channel's place among those fed (else -1),
    // and in the buffer being routed whether it was +0.
    std::vector<int32_t> outputRoutes;
    std::vector<int32_t> outputFeeds;
    std::vector<uint8_t> outputSilent;
    // The plug-in took outputSilent to clear as it writes its outputs, and
    // the buffers are left as it left them (its 'Kept' request): it need not
    // clear them again, nor the routing test them.
    bool pluginMarksSilence = false;
    // The routes the plan was made for, the channels fed with their first
    // output, and the runs [first, end) of neighbouring later outputs; room
    // for every output, made with the buffers.
    struct Feed
    {
        int32_t channel = -1;
        int32_t from = 0;
        bool again = false;
    };
    std::vector<int32_t> plannedRoutes;
    std::vector<Feed> feeds;
    std::vector<std::pair<int32_t, int32_t>> laterRuns;
    int32_t feedCount = 0;
    int32_t laterRunCount = 0;
    bool routesPlanned = false;
    // The samples from one output buffer's start to the next one's.
    size_t outputStride = 0;
    VstPlugRouting* routing = nullptr;
    IQuendrixDisplay* display = nullptr;
    int32_t blockSize = 0;
    double sampleRate = 44100;
    int32_t numInputs = 0;
    int32_t numOutputs = 0;
    bool driverLost = false;
    bool serverLost = false;
    bool nullDeviceFallback = false;
    std::string missingDriver;
};

// Builds the processor, the setup and the routing for the plug-in and starts
// the audio from the stored driver, else the first; false, with nothing left
// running, when no driver can be selected.
bool startAudio(VstPlug* plug);

// What start-up calls in normal mode: startAudio, and on failure the alert
// text it shows before it quits. When the player plays to the null device it
// says so once on err, with how to choose another.
struct QuendrixAudioStart
{
    static constexpr const char* kFailureAlert = "Audio Engine could not be started !";
    // Either opening, then kNullDeviceHow with the settings file.
    static constexpr const char* kNullDeviceLine
        = "quendrix: no audio device found; playing to \"Null Audio Device\" until a start finds one";
    static constexpr const char* kNullDeviceChosenLine = "quendrix: playing to \"Null Audio Device\", as chosen";
    // The fallback from a stored driver that was not found, by its name.
    static constexpr const char* kNullDeviceMissingLine
        = "quendrix: the audio device \"%s\" that the settings name was not found; playing to \"Null Audio "
          "Device\" until a start finds one";
    // How to choose another: the dialog where the player has a window, then
    // the setting with the values it takes.
    static constexpr const char* kNullDeviceDialog = "choose another in the Preferences dialog, or ";
    static constexpr const char* kNullDeviceHow
        = " (%swith no player running set \"%s\" of the group \"%s\" in %s to \"JACK\" for a JACK server, "
          "\"ALSA Default\", or an ALSA device as \"CARD: DEVICE\", the names aplay -l gives in brackets)\n";
    bool started = false;
    std::string alert;
};
// The settings file the player's hints name: its full path; where its
// folder cannot be made (a read-only home), the path it would have and that
// settings are not kept.
std::string quendrixSettingsFileHint();

// `windowed`: the player has a window, and so the Preferences dialog.
QuendrixAudioStart startPlayerAudio(VstPlug* plug, FILE* err = stderr, bool windowed = true);
// What quit calls: the setup stopped, the processor released (driver name
// and routing stored), the setup deleted.
void stopPlayerAudio();
