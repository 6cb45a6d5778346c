#pragma once
#include "platform/aukit/viewcomponent.h"

class PluginGUIEditor;

// The editor view component: embeds the instrument's editor object, which
// it reaches through the instrument's editor property. Main thread.
class CAUView : public platform::aukit::ViewComponent
{
public:
    static constexpr double kNotificationInterval = 0.1;

    explicit CAUView(platform::aukit::ComponentInstance* instance);
    ~CAUView() override;

    platform::aukit::Status CreateUI(float x, float y) override;

    float getXOffset() const { return xOffset; }
    float getYOffset() const { return yOffset; }
    PluginGUIEditor* getEditor() const { return editor; }

private:
    float xOffset = 0;
    float yOffset = 0;
    PluginGUIEditor* editor = nullptr;
    bool idleTimerStarted = false;
};
