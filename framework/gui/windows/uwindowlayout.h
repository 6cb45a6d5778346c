#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/base/urect.h"
#include "framework/gui/windows/uwindowstate.h"

#include <cstdint>
#include <vector>

class FArchive;
class FAttributes;
class UWindow;
class UWindowFactory;

// One arrangement of the program's windows: a state for every window a
// registered factory owns, their stacking order (front first) and the size of
// the main screen when captured. Captured from the open windows, stored as
// attributes or in a binary archive, and applied again. Main thread.
class UWindowLayout : public CmObject
{
    CM_DECLARE_CLASS(UWindowLayout, CmObject)
public:
    enum : uint16_t {
        kFilled = 0x2,
        kWorkspace = 0x4,
        kLocked = 0x8,
    };
    static constexpr int32_t kMaxStates = 1000;
    // What store writes.
    static constexpr int32_t kVersion = 5;

    UWindowLayout();
    UWindowLayout(const UWindowLayout& other);
    ~UWindowLayout() override;

    int32_t getID() const { return id; }
    void setID(int32_t value) { id = value; }
    const char* getName() const { return name.text(); }
    void setName(const char* text) { name.assign(text ? text : ""); }
    uint16_t getFlags() const { return flags; }
    void setFlag(uint16_t bit, bool on) { flags = on ? uint16_t(flags | bit) : uint16_t(flags & ~bit); }
    bool isFilled() const { return flags & kFilled; }
    bool isWorkspace() const { return flags & kWorkspace; }
    bool isLocked() const { return flags & kLocked; }
    int32_t getScreenWidth() const { return screenWidth; }
    int32_t getScreenHeight() const { return screenHeight; }
    void setScreenSize(int32_t width, int32_t height)
    {
        screenWidth = width;
        screenHeight = height;
    }

    int32_t countStates() const { return int32_t(windowStates.size()); }
    UWindowState* getState(int32_t index) const;
    const std::vector<int32_t>& getZOrder() const { return zOrder; }
    bool getWindowRect(int32_t index, FTypes::Rect& rect, FString& name) const;

    bool capture(CmObject* context);
    bool apply(CmObject* context);
    // Restores the one window from the first state of its factory; true when
    // that restored the very window.
    bool restoreWindow(CmObject* context, UWindow* window);
    bool scaleWindow(UWindow* window, UWindowState* state, double xFactor, double yFactor);

    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;
    bool store(FArchive& archive) const override;
    // Versions 3 to 5; stops at the first bad count or state, keeping what was read.
    bool load(FArchive& archive) override;

private:
    void clearStates();

    int32_t id = -1;
    FString name;
    std::vector<UWindowState*> windowStates;
    std::vector<int32_t> zOrder;
    uint16_t flags = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
};

// What a layout is restoring from now, and the window and state a single
// window restore left behind for the next apply to reuse.
struct UWindowRestoreContext
{
    UWindowLayout* layout = nullptr;
    UWindowState* rememberedState = nullptr;
    UWindow* rememberedWindow = nullptr;
};
UWindowRestoreContext& windowRestoreContext();
