#pragma once
#include "sampler/files/vstplugobject.h"

#include <cstdint>

// Where clipboard text lives. The in-process store serves until the GUI layer
// installs the desktop's clipboard. Implementations are called on the main
// thread.
class ClipboardTextBackend
{
public:
    virtual ~ClipboardTextBackend() = default;
    // The text's byte count (0 when there is none).
    virtual int64_t textSize() = 0;
    // Up to capacity bytes of the text; answers the count copied, or -1.
    virtual int64_t readText(char* buffer, int64_t capacity) = 0;
    virtual bool putText(const char* text, int64_t length) = 0;
    virtual void clear() = 0;
};

// Null restores the in-process store; answers the previous backend.
ClipboardTextBackend* setClipboardTextBackend(ClipboardTextBackend* backend);

// The sampler's access to the clipboard's text. Main thread.
class PlatformClipboard : public VstPlugObject
{
public:
    // A new[] buffer of length + 1 bytes holding the text and a zero (the
    // caller deletes it); answers the length, 0 (and no buffer) without text.
    int32_t getText(char** text);
    // A null or empty text answers false and leaves the clipboard.
    bool putText(const char* text);
    void clear();
    bool hasText();

    CM_DECLARE_IDENTITY(PlatformClipboard, VstPlugObject)
};
