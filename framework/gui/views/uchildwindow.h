#pragma once
#include "framework/gui/views/uwindow.h"

#include <cstdint>

// A window whose view tree lives inside someone else's window: the host's
// window is given by its native id. The child window makes one window of
// its own embedded in the host (its frame is relative to the host's
// content), or, in overlay mode, a borderless window kept over the host's
// content (its frame then global). It follows the size of its content and
// leaves the host when it goes; the host itself is never created, shown or
// destroyed here.
class UChildWindow : public UWindow
{
public:
    // Style bits read by the child window.
    enum : uint32_t {
        kOverlay = 0x01000000,
        // The caller places the content: resizes also resize the host.
        kCallerPlaces = 0x02000000,
    };
    // What the host is taken for: a window that takes windows inside it (so
    // kNonCompositing is never needed); the overlay's own class and attributes.
    enum : uint32_t {
        kCompositingAttribute = 0x00080000,
        kOverlayClass = 14,
        kOverlayAttributes = 0x02280000,
    };

    UChildWindow();
    UChildWindow(uint64_t hostWindow, const FTypes::Rect& frame, uint32_t style, const char* name);
    // Takes the settings and the host; the copy has no window of its own.
    UChildWindow(const UChildWindow& other);
    ~UChildWindow() override;

    // Gives the content the size; nothing when it has that size already. True.
    bool resizeContent(int32_t width, int32_t height);
    const FTypes::Point& getContentSize() const { return size; }

    // The host's native id; in overlay mode also the window kept under the overlay.
    uint64_t getHostWindow() const { return hostWindow; }
    uint64_t getOverlayHost() const { return overlayHost; }
    // The native id of the window that carries the content (for a caller that places it).
    uint64_t getEmbeddedView() const { return embeddedView; }
    uint32_t getHostWindowClass() const { return hostWindowClass; }
    uint32_t getHostWindowAttributes() const { return hostWindowAttributes; }

    bool show() override;
    int32_t receiveMessage(FMessage* message) override;
    // Relative to the host (global for an overlay), and not kept on the displays.
    void setPosition(const FTypes::Point& p) override;
    // The frame is kept in global coordinates like every window's, so that
    // routing, hit tests and pop-ups placed from its views find the screen
    // position: the embedded window's place in the host plus the host's origin.
    void updateFrameFromPlatform() override;
    // The embedded window's global origin as an event showed it: the host
    // moves without telling the windows inside it.
    void followHostOrigin(const FTypes::Point& global);

    CM_DECLARE_CLASS(UChildWindow, UWindow)

private:
    void attachToHost();

    FTypes::Point size;
    uint64_t hostWindow = 0;
    uint32_t hostWindowClass = 0;
    uint32_t hostWindowAttributes = 0;
    uint64_t embeddedView = 0;
    uint64_t overlayHost = 0;
};
