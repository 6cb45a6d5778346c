#pragma once
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/uview.h"

#include <cstdint>

// The clip view of a scroll view: it holds the client and paints the work
// area around it.
class UScrollClient : public UView
{
public:
    UScrollClient() = default;
    UScrollClient(const FTypes::Rect& frame, const UBrush& background, bool paintsAroundClient);

    bool draw(const FTypes::Rect& update) override;
    UBrush* getBackground() const override { return const_cast<UBrush*>(&background); }
    void setBackground(const UBrush& brush) { background = brush; }
    bool setFrame(const FTypes::Rect& r, bool redraw) override;
    bool setSubviewFrame(UView* subview, const FTypes::Rect& r, bool redraw) override;
    int32_t receiveMessage(FMessage* message) override;
    // A transparent client never paints a part of itself alone: the window
    // behind it is redrawn too.
    bool redrawRect(const FTypes::Rect& r) override;

    CM_DECLARE_CLASS(UScrollClient, UView)

private:
    UBrush background;
    bool aroundClient = false;
};
