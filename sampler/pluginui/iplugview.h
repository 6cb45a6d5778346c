#pragma once
#include "framework/core/funknown.h"

#include <cstdint>

// The interfaces through which views cross between the toolkit and a
// component loaded at run time. Results: 0 done, 1 false or not handled,
// 2 invalid argument, 4 failed or refused.

// A rectangle across the boundary; right and bottom are exclusive.
struct ViewRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A point across the boundary.
struct ViewPoint
{
    int32_t x = 0;
    int32_t y = 0;
};

class IPlugFrame;

// A component's own view. The window handed to attachToWindow carries the
// windowing layer's native id of the window in its pointer.
class IPlugView : public FUnknown
{
public:
    virtual int32_t attachToWindow(void* window) = 0;
    virtual int32_t detachFromWindow() = 0;
    virtual int32_t idle() = 0;
    virtual int32_t wheel(float distance) = 0;
    // The key as a character (signed byte), a virtual key and the modifier
    // bits (1 Shift, 2 Option, 4 Command, 8 Control); 0 when used.
    virtual int32_t keyDown(int8_t character, uint8_t virtualKey, uint8_t modifiers) = 0;
    virtual int32_t sizeChanged(const ViewRect* rect) = 0;

    static constexpr FUID iid { 0xAA3E50FF, 0xB78840EE, 0xADCD48E8, 0x094CEDB7 };

protected:
    ~IPlugView() = default;
};

class IPlugView2 : public IPlugView
{
public:
    virtual int32_t focusChanged(bool state) = 0;
    // The size the view wants.
    virtual int32_t getSize(ViewRect* rect) = 0;
    // The frame the view asks to be resized through; null forgets it.
    virtual int32_t setFrame(IPlugFrame* frame) = 0;
    virtual int32_t keyUp(int8_t character, uint8_t virtualKey, uint8_t modifiers) = 0;

    static constexpr FUID iid { 0x69BB5DEC, 0xACA84AE3, 0xAC557263, 0x9397C636 };

protected:
    ~IPlugView2() = default;
};

// Offered by the host of a component's view.
class IPlugFrame : public FUnknown
{
public:
    // The hosted view asks for the rectangle's width and height.
    virtual int32_t resizeView(IPlugView* view, const ViewRect* rect) = 0;

    static constexpr FUID iid { 0x5D47C04F, 0xFEBF47D8, 0xB98DA156, 0x9CA40721 };

protected:
    ~IPlugFrame() = default;
};
