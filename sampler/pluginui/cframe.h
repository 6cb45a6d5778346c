#pragma once
#include "sampler/pluginui/cview.h"

#include <cstdint>
#include <vector>

class CFrame;

// The top of a widget tree: on every idle pass it redraws the widgets below
// it that are marked dirty.
class CFrame : public CView
{
    CM_DECLARE_IDENTITY(CFrame, CView)
public:
    explicit CFrame(const URect& size);
    ~CFrame() override;

    virtual void idleAction() {}
    // The controller's text-input view when it is a widget.
    virtual CView* getFocusWidget();

    // Invalidates the view, then has the window draw at once.
    void redrawNow(CView* view = nullptr);
    uint64_t getPlatformWindow() const;
    // A standard cursor over the frame (0 the arrow).
    void setCursor(int32_t kind);
    // One idle pass of the controller: at most one waiting update goes out.
    static void runIdle();

    void addWidget(CView* view);
    void removeWidget(CView* view);
    const std::vector<CView*>& getWidgets() const { return widgets; }

    int32_t receiveMessage(FMessage* message) override;
    bool onDragOver(const FTypes::Point&, CmObject*) override { return false; }

private:
    void redrawDirty();

    std::vector<CView*> widgets;
};
