#pragma once
#include <cstdint>

// Alerts in their least form: the text goes to the dialogs layer, whose
// installed backend (or its scripted queue) answers. Answers are button
// numbers 1 to 3. From a thread other than the main one the request goes
// through UThreadUI and waits for the main loop.
class UAlert
{
public:
    static int32_t ask(const char* message, const char* explanation = nullptr, const char* button1 = nullptr,
                       const char* button2 = nullptr, bool* checkFlag = nullptr);
    static int32_t show(const char* message, const char* explanation = nullptr, const char* button1 = nullptr,
                        const char* button2 = nullptr, bool* checkFlag = nullptr);
};
