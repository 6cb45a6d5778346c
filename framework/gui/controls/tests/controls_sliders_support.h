#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The mouse as a script on the virtual clock: each tracking pass moves the
// clock by `tick` and takes the next state; once the script is used up the
// button is up where the pointer last was.
class SliderMouse : public UWindowServices
{
public:
    struct State
    {
        int32_t buttons = 1;
        FTypes::Point where;
        int32_t modifiers = 0;
    };
    int32_t getMouseButtons() override { return buttons; }
    void getMousePosition(FTypes::Point& global) override { global = where; }
    void setMousePosition(const FTypes::Point& global) override
    {
        warps.push_back(global);
        UWindowServices::setMousePosition(global);
    }
    void showCursor(bool state) override { cursorShown.push_back(state); }
    bool trackIdle() override
    {
        ++passes;
        if (ui && tick)
            ui->advance(tick);
        if (onPass)
            onPass();
        if (script.empty()) {
            buttons = 0;
        } else {
            buttons = script.front().buttons;
            where = script.front().where;
            UInputState::setKeyModifiers(script.front().modifiers);
            script.pop_front();
        }
        return true;
    }
    // The button goes down at the point with the modifiers.
    void press(const FTypes::Point& p, int32_t modifiers = 0)
    {
        buttons = 1;
        where = p;
        UInputState::setKeyModifiers(modifiers);
        UInputState::setEventMouseButtons(1);
    }
    void then(const FTypes::Point& p, int32_t modifiers = 0) { script.push_back(State { 1, p, modifiers }); }
    // Held still for that long, one pass per tick.
    void hold(const FTypes::Point& p, uint32_t ms, int32_t modifiers = 0)
    {
        for (uint32_t t = 0; t < ms; t += tick)
            then(p, modifiers);
    }

    platform::ui::HeadlessBackend* ui = nullptr;
    uint32_t tick = 0;
    int32_t buttons = 0;
    FTypes::Point where;
    std::deque<State> script;
    int32_t passes = 0;
    std::function<void()> onPass;
    std::vector<FTypes::Point> warps;
    std::vector<bool> cursorShown;
};

// What a value tells its target: each value with the clock's time.
class SliderTarget : public CmObject
{
public:
    void update(CmObject* sender, int32_t message) override
    {
        if (message == kChanged)
            if (auto* v = cmCast<UValue>(sender))
                seen.emplace_back(v->getValue(), platform::ui::backend().getTicks());
    }
    std::vector<int32_t> values() const
    {
        std::vector<int32_t> out;
        for (const auto& s : seen)
            out.push_back(s.first);
        return out;
    }
    std::vector<uint32_t> times() const
    {
        std::vector<uint32_t> out;
        for (const auto& s : seen)
            out.push_back(s.second);
        return out;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
};

// A headless backend on a virtual clock at 10 s, the scripted mouse installed.
class SliderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<platform::ui::HeadlessBackend>();
        ui = owned.get();
        platform::ui::setBackend(std::move(owned));
        ui->setTime(10000);
        mouse.ui = ui;
        UWindowServices::set(&mouse);
    }
    void TearDown() override
    {
        UWindowServices::set(nullptr);
        platform::ui::setBackend(nullptr);
        UInputState::setKeyModifiers(0);
        UInputState::setEventMouseButtons(0);
    }
    platform::ui::HeadlessBackend* ui = nullptr;
    SliderMouse mouse;
};
