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

    // Mouse-button bits, the platform's (checked where both are seen).
    enum : int32_t {
        kPrimaryButton = 1,
        kMiddleButton = 2,
        kSecondaryButton = 4,
        kAnyButton = 7,
    };

    static int32_t getKeyModifiers() { return keyModifiers; }
    static void setKeyModifiers(int32_t modifiers) { keyModifiers = modifiers; }
    // The buttons of the current mouse event as button bits (a Control-click
    // counts as secondary); 0 none.
    static int32_t getEventMouseButtons() { return mouseButtons; }
    static void setEventMouseButtons(int32_t buttons) { mouseButtons = buttons; }

private:
    static inline int32_t keyModifiers = 0;
    static inline int32_t mouseButtons = 0;
};
