#pragma once
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindow.h"
#include "platform/fonts/tests/testfonts.h"
#include "platform/image/tests/goldenpicture.h"
#include "platform/ui/ui.h"
#include "sampler/editor/controllers/tests/controllers_test_support.h"
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/editor/views/editorviewmakers.h"
#include "sampler/pluginui/cview.h"
#include "sampler/voicedata/multipointenvelope.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace viewstest {

using controllerstest::pluginUIAdvance;
using controllerstest::pluginUIHeadless;
using controllerstest::pluginUIPump;

// What a control told its listener: the control, and for an envelope editor
// the change kind and gesture-end flag at that moment.
class RecordingListener : public CControlListener
{
public:
    struct Notice
    {
        CControl* control;
        int32_t kind;
        bool gestureEnd;
    };
    void valueChanged(CControl* control) override
    {
        auto* editor = dynamic_cast<IEnvelopeEditorView*>(control);
        notices.push_back({ control, editor ? editor->getChangeKind() : 0, editor && editor->getGestureEnd() });
        // The listener clears the flag, as the sound page does.
        if (editor)
            editor->clearGestureEnd();
    }
    int32_t countKind(int32_t kind) const
    {
        int32_t n = 0;
        for (const Notice& e : notices)
            n += e.kind == kind ? 1 : 0;
        return n;
    }
    std::vector<Notice> notices;
};

// An envelope of the given durations and levels (one pair per point), no bends.
inline void shapeEnvelope(MultiPointEnvelope& e, const std::vector<std::pair<double, double>>& points, int32_t sustain)
{
    while (e.getCount() > int32_t(points.size()))
        e.removePoint(1);
    while (e.getCount() < int32_t(points.size()))
        e.insertPoint(1);
    for (size_t i = 0; i < points.size(); ++i) {
        MpePoint p = e.getPoint(int32_t(i));
        p.duration = points[i].first;
        p.level = points[i].second;
        p.curve = 0;
        e.setPoint(int32_t(i), &p);
    }
    e.setSustainPoint(sustain);
    e.validate();
}

// Every field an edit can change, as text.
inline std::string describeEnvelope(const MultiPointEnvelope& e)
{
    std::string out;
    char text[96];
    for (int32_t i = 0; i < e.getCount(); ++i) {
        const MpePoint& p = e.getPoint(i);
        std::snprintf(text, sizeof text, "%.9f/%.9f/%.9f ", p.duration, p.level, p.curve);
        out += text;
    }
    std::snprintf(text, sizeof text, "s%d l%d-%d m%d", int(e.getSustainPoint()), int(e.getLoopStart()),
                  int(e.getLoopEnd()), int(e.getMode()));
    return out + text;
}

// Modifier words of a script: "Shift", "Option", "Command", "Control", joined by "+".
inline int32_t scriptModifiers(const std::string& text)
{
    int32_t m = 0;
    if (text.find("Shift") != std::string::npos)
        m |= platform::ui::kShift;
    if (text.find("Option") != std::string::npos)
        m |= platform::ui::kOption;
    if (text.find("Command") != std::string::npos)
        m |= platform::ui::kCommand;
    if (text.find("Control") != std::string::npos)
        m |= platform::ui::kControl;
    return m;
}

// An open editor with a widget frame of 600 x 300 at the top left of its
// window, over an instrument whose focused zone plays a small WAVE file.
class ViewsFixture : public controllerstest::EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        installEditorViews();
        bind(0, 0);
        zone = addZone(4000);
        sampler->changeCurrentSample(zone);
        // The host window at the desktop's origin: the event layer finds the
        // editor's child window by global points, which then match its own.
        ASSERT_TRUE(skinBuilt);
        platform::ui::WindowSpec hostWindow;
        hostWindow.frame = { 0, 0, 1000, 700 };
        const uint64_t hostId = pluginUIHeadless().createWindow(hostWindow);
        ASSERT_EQ(host.openView(&BriselViewEntry, pluginUIHeadless().getNativeId(hostId)), 0);
        pluginUIPump();
        window = editor() ? editor()->getEditorWindow() : nullptr;
        ASSERT_NE(window, nullptr);
        frame = new CFrame(URect(0, 0, 600, 300));
        window->addView(frame);
        pluginUIPump();
    }
    void TearDown() override
    {
        UController::setTrackingStepRunner(nullptr);
        host.closeView();
        EditorFixture::TearDown();
    }

    template <typename V> V* add(V* view)
    {
        frame->addView(view);
        pluginUIPump();
        return view;
    }

    // Runs an event script on the view, the virtual clock moving only where
    // the script says so. Lines:
    //   down X Y [BUTTON] [MODS]   press (1 primary, 2 middle, 3 secondary)
    //   move X Y [MODS]            move, with the buttons held
    //   up X Y [BUTTON] [MODS]     release
    //   click X Y [BUTTON] [MODS]  a quick click: press and release, both in
    //                              before the view handles the press
    //   advance MS                 moves the clock
    //   key NAME [MODS]            a key by its keysym name
    // X and Y are in the view's own coordinates. Once a press starts the
    // view's own mouse loop, each step of that loop runs the next line; a
    // script that ends with a button or key held lets it go. Each script
    // starts a second after the last, so its first click pairs with no
    // earlier one.
    void script(CView* view, const std::string& text)
    {
        pluginUIHeadless().advance(1000);
        std::vector<std::vector<std::string>> lines;
        std::istringstream in(text);
        std::string raw;
        while (std::getline(in, raw)) {
            std::istringstream words(raw);
            std::vector<std::string> line;
            std::string w;
            while (words >> w)
                line.push_back(w);
            if (!line.empty())
                lines.push_back(line);
        }
        platform::ui::HeadlessBackend& ui = pluginUIHeadless();
        const uint64_t id = window->getPlatformWindow();
        // Where the view's top-left corner lies in the window.
        FTypes::Point origin;
        view->localToWindow(origin);
        const CRect at(origin.x, origin.y, origin.x + view->getSize().getWidth(),
                       origin.y + view->getSize().getHeight());
        auto exec = [&](const std::vector<std::string>& l) {
            const std::string& c = l[0];
            auto number = [&](size_t i, int32_t fallback) { return l.size() > i ? std::atoi(l[i].c_str()) : fallback; };
            if (c == "advance") {
                ui.advance(uint32_t(number(1, 0)));
                return;
            }
            platform::ui::Event e;
            e.window = id;
            if (c == "key") {
                e.type = platform::ui::EventType::keyDown;
                e.keysym = platform::ui::keysymFromName(l[1]);
                e.modifiers = l.size() > 2 ? scriptModifiers(l[2]) : 0;
                ui.inject(e);
                return;
            }
            e.x = at.left + number(1, 0);
            e.y = at.top + number(2, 0);
            if (c == "move") {
                e.type = platform::ui::EventType::mouseMove;
                e.modifiers = l.size() > 3 ? scriptModifiers(l[3]) : 0;
            } else {
                e.type = c == "up" ? platform::ui::EventType::mouseUp : platform::ui::EventType::mouseDown;
                e.button = number(3, 1);
                e.modifiers = l.size() > 4 ? scriptModifiers(l[4]) : 0;
            }
            ui.inject(e);
            if (c == "click") {
                e.type = platform::ui::EventType::mouseUp;
                ui.inject(e);
            }
        };
        size_t next = 0;
        UController::setTrackingStepRunner([&] {
            platform::ui::Event drained;
            if (next < lines.size()) {
                exec(lines[next++]);
                while (ui.nextEvent(drained, 0)) {
                }
                return;
            }
            int32_t x = 0, y = 0, buttons = 0, modifiers = 0;
            ui.getPointer(x, y, buttons, modifiers);
            for (int32_t b = 1; b <= 3; ++b)
                if (buttons & (b == 3 ? 4 : b)) {
                    platform::ui::Event up;
                    up.type = platform::ui::EventType::mouseUp;
                    up.window = id;
                    up.button = b;
                    ui.inject(up);
                }
            // The keys too: a gesture that lasts while a key is held ends.
            if (modifiers) {
                platform::ui::Event keys;
                keys.type = platform::ui::EventType::keyUp;
                keys.window = id;
                ui.inject(keys);
            }
            while (ui.nextEvent(drained, 0)) {
            }
        });
        while (next < lines.size()) {
            const std::vector<std::string>& line = lines[next++];
            exec(line);
            if (line[0] != "down" && line[0] != "click") {
                pluginUIPump();
                continue;
            }
            // The press goes to the window as the controller hands it on
            // (the desktop does not search the host's child windows); the
            // view's loop then runs on the injected state.
            platform::ui::Event drained;
            while (ui.nextEvent(drained, 0)) {
            }
            // What the event layer records of a press: the button (a
            // Control-click counts as secondary) and the modifiers.
            const int32_t mods = line.size() > 4 ? scriptModifiers(line[4]) : 0;
            const int32_t button = line.size() > 3 ? std::atoi(line[3].c_str()) : 1;
            int32_t bit = button == 2 ? 2 : (button == 3 ? 4 : 1);
            if (bit == 1 && (mods & platform::ui::kControl))
                bit = 4;
            UInputState::setEventMouseButtons(bit);
            gController->setKeyModifiers(mods);
            window->onMouseDown(FTypes::Point(at.left + std::atoi(line[1].c_str()), at.top + std::atoi(line[2].c_str())));
            pluginUIPump();
        }
        UController::setTrackingStepRunner(nullptr);
        pluginUIPump();
    }

    // The window drawn now, cut to the view's rectangle; 0xAARRGGBB.
    std::vector<uint32_t> pixelsOf(CView* view)
    {
        window->redrawWindow(true);
        UWindow::presentAllImmediateDrawing();
        std::vector<uint32_t> all;
        int32_t width = 0, height = 0;
        EXPECT_TRUE(pluginUIHeadless().readWindowPixels(window->getPlatformWindow(), all, width, height));
        const CRect r = view->getSize();
        std::vector<uint32_t> out;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                out.push_back(x < width && y < height ? all[size_t(y * width + x)] : 0u);
        return out;
    }

    // Compares the view's pixels with a golden picture of this folder.
    void expectGolden(CView* view, const char* name, int32_t allowed)
    {
        const std::vector<uint32_t> got = pixelsOf(view);
        const std::string golden = std::string(BRISEL_SOURCE_DIR) + "/sampler/editor/views/tests/golden/" + name;
        std::string error;
        const int32_t off = countPixelsOffGolden(got, view->getSize().getWidth(), view->getSize().getHeight(),
                                                 golden, 24, error);
        ASSERT_GE(off, 0) << error;
        EXPECT_LE(off, allowed) << off << " pixels differ from " << name;
    }

    VstSample* zone = nullptr;
    UWindow* window = nullptr;
    CFrame* frame = nullptr;
    RecordingListener listener;
};

} // namespace viewstest
