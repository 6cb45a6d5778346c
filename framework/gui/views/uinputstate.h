#pragma once
#include <cstdint>

// The modifier keys and mouse buttons of the event being handled. The event
// layer keeps them current and the controller answers them; views and
// controls below the application shell read them here. Tests set them.
// Main thread.
class UInputState
{
public:
    // Modifier bits.
    enum : int32_t {
        kShift = 1,
        kOption = 2,
        kCommand = 4,
        kControl = 8,
    };

    static int32_t getKeyModifiers() { return keyModifiers; }
    static void setKeyModifiers(int32_t modifiers) { keyModifiers = modifiers; }
    // The buttons of the current mouse event as bits: 1 primary, 2 middle,
    // 4 secondary (a Control-click counts as secondary); 0 none.
    static int32_t getEventMouseButtons() { return mouseButtons; }
    static void setEventMouseButtons(int32_t buttons) { mouseButtons = buttons; }

private:
    static inline int32_t keyModifiers = 0;
    static inline int32_t mouseButtons = 0;
};
