#pragma once
#include <cstdint>

// A key as a widget receives it: the character (sign-extended), the
// toolkit's virtual key and the modifiers (1 Shift, 2 Option, 4 Control,
// 8 Command).
struct VstKeyCode
{
    int32_t character = 0;
    uint8_t virt = 0;
    uint8_t modifier = 0;
    uint8_t reserved[2] = { 0, 0 };
};
