// A small X11 host of the published VST 2 interface, for the tests: it loads
// an instrument module the way Linux hosts do (dlopen, "VSTPluginMain"), makes
// a top-level window of its own with plain Xlib, opens the plug-in's editor in
// it and then, 25 times a second, reads its own window's events and sends
// effEditIdle (unless --no-idle); like every real host it renders on a thread
// of its own, a block every 40 ms. It shares nothing with our framework but
// the interface's header.
//
//   vst2_x11_testhost MODULE.so STATUS-FILE [--no-idle] [--parent-goes-first]
//   vst2_x11_testhost MODULE.so STATUS-FILE --headless
//
// The status file is rewritten after every block (a rename over it), by the
// render thread, as the editor may hold the window's thread while a button is
// down: "editor W H" (the host window's size), "peak P" (the largest output
// sample since the start) and "frames N". The host quits when its window is
// closed or on SIGTERM: with --parent-goes-first it destroys its window
// before effEditClose. SIGUSR1 closes the editor as hosts that give it a
// window of its own do (the window hidden, effEditClose, the window
// destroyed); the next SIGUSR1 opens it again in a new window, shown only
// after effEditOpen. SIGUSR2 hides the window, or shows it again, with the
// editor left open. Exit 0 when the editor opened and closed, 1 otherwise.
// With --headless it needs no display and opens no editor: it plays A 440 for
// a second of blocks as fast as it renders them, writes "peak P", "frames N"
// and "bank B" (the size of the bank chunk the plug-in hands out) and exits 0.
// The module's path is opened as given, relative ones from the working folder,
// as hosts that build it from a relative plug-in path do.
#include "platform/vst2/vst2.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kBlock = 1764; // 40 ms at 44.1 kHz
constexpr double kRate = 44100;

std::atomic<int32_t> wantedWidth { 0 };
std::atomic<int32_t> wantedHeight { 0 };
volatile sig_atomic_t quitRequested = 0;
volatile sig_atomic_t toggleRequested = 0;
volatile sig_atomic_t hideRequested = 0;
bool sendIdle = true;
VstTimeInfo timeInfo {};

void onSignal(int) { quitRequested = 1; }
void onToggle(int signal) { (signal == SIGUSR1 ? toggleRequested : hideRequested) = 1; }

// Called from the plug-in's threads as well: only atomics here.
intptr_t hostCallback(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetTime:
        return reinterpret_cast<intptr_t>(&timeInfo);
    case audioMasterSizeWindow:
        if (index <= 0 || value <= 0)
            return 0;
        wantedWidth = index;
        wantedHeight = int32_t(value);
        return 1;
    case audioMasterCanDo: {
        const char* text = static_cast<const char*>(ptr);
        if (!text)
            return 0;
        if (std::strcmp(text, "sizeWindow") == 0 || std::strcmp(text, "sendVstEvents") == 0
            || std::strcmp(text, "sendVstMidiEvent") == 0)
            return 1;
        return sendIdle && std::strcmp(text, "supplyIdle") == 0 ? 1 : 0;
    }
    default:
        return 0;
    }
}

void writeStatus(const std::string& path, int32_t width, int32_t height, float peak, uint64_t frames)
{
    const std::string temporary = path + ".new";
    FILE* out = std::fopen(temporary.c_str(), "w");
    if (!out)
        return;
    std::fprintf(out, "editor %d %d\npeak %.6f\nframes %llu\n", width, height, double(peak),
                 static_cast<unsigned long long>(frames));
    std::fclose(out);
    std::rename(temporary.c_str(), path.c_str());
}

// The published modifier bits of an X key state.
int32_t modifierBits(unsigned state)
{
    int32_t bits = 0;
    if (state & ShiftMask)
        bits |= MODIFIER_SHIFT;
    if (state & Mod1Mask)
        bits |= MODIFIER_ALTERNATE;
    if (state & ControlMask)
        bits |= MODIFIER_CONTROL;
    return bits;
}

// The plug-in's effect, opened through its entry, and its module; null (said
// on stderr) when the module does not load or gives none.
AEffect* openEffect(const char* modulePath, void*& module)
{
    module = dlopen(modulePath, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "vst2_x11_testhost: %s\n", dlerror());
        return nullptr;
    }
    auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(module, "VSTPluginMain"));
    AEffect* effect = entry ? entry(&hostCallback) : nullptr;
    if (!effect || effect->magic != kEffectMagic) {
        std::fprintf(stderr, "vst2_x11_testhost: no effect\n");
        return nullptr;
    }
    return effect;
}

// Blocks of the instrument on every output it has, its inputs reading
// silence; the peak so far and the frames rendered, which the host's time follows.
struct BlockRenderer
{
    explicit BlockRenderer(AEffect* e)
        : effect(e)
        , outputBlocks(size_t(std::max(1, e->numOutputs)), std::vector<float>(size_t(kBlock)))
        , silence(size_t(kBlock), 0.0f)
        , inputs(size_t(std::max(1, e->numInputs)), silence.data())
    {
        for (auto& block : outputBlocks)
            outputs.push_back(block.data());
    }
    void render()
    {
        for (auto& block : outputBlocks)
            std::fill(block.begin(), block.end(), 0.0f);
        effect->processReplacing(effect, inputs.data(), outputs.data(), kBlock);
        for (const auto& block : outputBlocks)
            for (float sample : block)
                peak = std::max(peak, std::fabs(sample));
        frames += kBlock;
        timeInfo.samplePos = double(frames);
    }
    AEffect* effect;
    std::vector<std::vector<float>> outputBlocks;
    std::vector<float*> outputs;
    std::vector<float> silence;
    std::vector<float*> inputs;
    float peak = 0;
    uint64_t frames = 0;
};

// The headless run (--headless): a note through the plug-in, no window.
int playHeadless(const char* modulePath, const std::string& status)
{
    void* module = nullptr;
    AEffect* effect = openEffect(modulePath, module);
    if (!effect)
        return 1;
    auto dispatch = [effect](int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr) {
        return effect->dispatcher(effect, opcode, index, value, ptr, 0);
    };
    dispatch(effOpen);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, float(kRate));
    dispatch(effSetBlockSize, 0, kBlock);
    dispatch(effMainsChanged, 0, 1);
    void* chunk = nullptr;
    const intptr_t bank = dispatch(effGetChunk, 0, 0, &chunk);

    BlockRenderer renderer(effect);
    for (int32_t block = 0; block < 25; ++block) {
        if (block == 0 || block == 20) {
            VstMidiEvent note;
            note.midiData[0] = char(block == 0 ? 0x90 : 0x80);
            note.midiData[1] = 69;
            note.midiData[2] = 100;
            VstEvents events;
            events.numEvents = 1;
            events.events[0] = reinterpret_cast<VstEvent*>(&note);
            dispatch(effProcessEvents, 0, 0, &events);
        }
        renderer.render();
    }
    dispatch(effMainsChanged, 0, 0);
    dispatch(effClose);
    FILE* out = std::fopen(status.c_str(), "w");
    if (!out)
        return 1;
    std::fprintf(out, "peak %.6f\nframes %llu\nbank %lld\n", double(renderer.peak),
                 static_cast<unsigned long long>(renderer.frames),
                 static_cast<long long>(bank));
    std::fclose(out);
    dlclose(module);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: vst2_x11_testhost MODULE.so STATUS-FILE [--no-idle] [--parent-goes-first]\n");
        return 2;
    }
    bool parentFirst = false;
    bool headless = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-idle") == 0)
            sendIdle = false;
        else if (std::strcmp(argv[i], "--parent-goes-first") == 0)
            parentFirst = true;
        else if (std::strcmp(argv[i], "--headless") == 0)
            headless = true;
    }
    const std::string status = argv[2];
    signal(SIGTERM, onSignal);
    signal(SIGINT, onSignal);
    signal(SIGUSR1, onToggle);
    signal(SIGUSR2, onToggle);
    timeInfo.sampleRate = kRate;
    timeInfo.tempo = 120;
    timeInfo.timeSigNumerator = 4;
    timeInfo.timeSigDenominator = 4;
    timeInfo.flags = kVstTempoValid | kVstTimeSigValid;

    if (headless)
        return playHeadless(argv[1], status);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "vst2_x11_testhost: no display\n");
        return 1;
    }
    void* module = nullptr;
    AEffect* effect = openEffect(argv[1], module);
    if (!effect)
        return 1;
    auto dispatch = [effect](int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                             float opt = 0) { return effect->dispatcher(effect, opcode, index, value, ptr, opt); };
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, float(kRate));
    dispatch(effSetBlockSize, 0, kBlock);
    dispatch(effMainsChanged, 0, 1);

    ERect* rect = nullptr;
    dispatch(effEditGetRect, 0, 0, &rect);
    if (!rect || rect->right <= rect->left || rect->bottom <= rect->top) {
        std::fprintf(stderr, "vst2_x11_testhost: no editor rectangle\n");
        return 1;
    }
    int32_t width = rect->right - rect->left;
    int32_t height = rect->bottom - rect->top;
    const int screen = DefaultScreen(display);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Window window = 0;
    // A new window with the editor opened in it; shown first at the start,
    // after the editor opened on a reopen.
    auto openEditor = [&](bool showFirst) {
        window = XCreateSimpleWindow(display, RootWindow(display, screen), 30, 30, unsigned(width), unsigned(height),
                                     0, BlackPixel(display, screen), BlackPixel(display, screen));
        XStoreName(display, window, "vst2 x11 test host");
        XSetWMProtocols(display, window, &deleteWindow, 1);
        XSelectInput(display, window, StructureNotifyMask | KeyPressMask | KeyReleaseMask);
        auto show = [&] {
            XMapWindow(display, window);
            for (XEvent e; XWindowEvent(display, window, StructureNotifyMask, &e), e.type != MapNotify;) {
            }
            XSync(display, False);
        };
        // The window is on the server before the plug-in asks about it.
        if (showFirst)
            show();
        else
            XSync(display, False);
        const bool opened = dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(window))) == 1;
        if (!showFirst)
            show();
        return opened;
    };
    if (!openEditor(true)) {
        std::fprintf(stderr, "vst2_x11_testhost: the editor did not open\n");
        return 1;
    }
    bool editorOpen = true;

    std::atomic<int32_t> shownWidth { width };
    std::atomic<int32_t> shownHeight { height };
    std::atomic<bool> rendering { true };
    std::thread render([&] {
        BlockRenderer renderer(effect);
        auto next = std::chrono::steady_clock::now();
        while (rendering) {
            renderer.render();
            writeStatus(status, shownWidth, shownHeight, renderer.peak, renderer.frames);
            next += std::chrono::milliseconds(40);
            std::this_thread::sleep_until(next);
        }
    });

    bool windowGone = false;
    auto next = std::chrono::steady_clock::now();
    while (!quitRequested && !windowGone) {
        if (hideRequested && editorOpen) {
            hideRequested = 0;
            XWindowAttributes attributes {};
            XGetWindowAttributes(display, window, &attributes);
            if (attributes.map_state == IsUnmapped)
                XMapWindow(display, window);
            else
                XUnmapWindow(display, window);
            XSync(display, False);
        }
        if (toggleRequested) {
            toggleRequested = 0;
            if (editorOpen) {
                XUnmapWindow(display, window);
                XSync(display, False);
                dispatch(effEditClose);
                XDestroyWindow(display, window);
                XSync(display, False);
                window = 0;
                editorOpen = false;
            } else if (!(editorOpen = openEditor(false))) {
                std::fprintf(stderr, "vst2_x11_testhost: the editor did not open again\n");
                return 1;
            }
        }
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == ClientMessage && Atom(e.xclient.data.l[0]) == deleteWindow)
                quitRequested = 1;
            else if (e.type == DestroyNotify && e.xdestroywindow.window == window)
                windowGone = true;
            else if (e.type == ConfigureNotify && e.xconfigure.window == window) {
                width = e.xconfigure.width;
                height = e.xconfigure.height;
            } else if ((e.type == KeyPress || e.type == KeyRelease) && e.xkey.window == window) {
                // Keys typed while the host's window has the focus go on to the editor.
                char text[8] = {};
                KeySym keysym = 0;
                XLookupString(&e.xkey, text, sizeof text - 1, &keysym, nullptr);
                dispatch(e.type == KeyPress ? effEditKeyDown : effEditKeyUp, static_cast<unsigned char>(text[0]), 0,
                         nullptr, float(modifierBits(e.xkey.state)));
            }
        }
        const int32_t w = wantedWidth.exchange(0);
        const int32_t h = wantedHeight.exchange(0);
        if (w > 0 && h > 0 && window) {
            XResizeWindow(display, window, unsigned(w), unsigned(h));
            XSync(display, False);
            width = w;
            height = h;
        }
        shownWidth = width;
        shownHeight = height;
        if (sendIdle)
            dispatch(effEditIdle);
        next += std::chrono::milliseconds(40);
        std::this_thread::sleep_until(next);
    }
    if (parentFirst && !windowGone && editorOpen) {
        XDestroyWindow(display, window);
        XSync(display, False);
        windowGone = true;
    }
    if (editorOpen)
        dispatch(effEditClose);
    if (!windowGone && editorOpen)
        XDestroyWindow(display, window);
    rendering = false;
    render.join();
    dispatch(effMainsChanged, 0, 0);
    dispatch(effClose);
    XCloseDisplay(display);
    dlclose(module);
    return 0;
}
