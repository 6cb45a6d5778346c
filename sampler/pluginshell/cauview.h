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
    // The pane's size: right and bottom of the editor's rectangle.
    int32_t getPaneWidth() const { return paneWidth; }
    int32_t getPaneHeight() const { return paneHeight; }
    bool isContentEmbedded() const { return embedded; }

private:
    float xOffset = 0;
    float yOffset = 0;
    PluginGUIEditor* editor = nullptr;
    int32_t paneWidth = 0;
    int32_t paneHeight = 0;
    bool embedded = false;
    bool idleTimerStarted = false;
};
