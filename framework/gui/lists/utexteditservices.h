#pragma once
#include "framework/base/fstring.h"
#include "framework/base/urect.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/values/uvalue.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// What the text editors ask of the shell above them: the clipboard's text
// and the modal editor that a text view's in-place editing runs. Without the
// shell the system clipboard is used and no editor runs. Main thread.
class UTextEditServices
{
public:
    virtual ~UTextEditServices() = default;
    static UTextEditServices& get();
    // Null puts the defaults back. Not owned.
    static void set(UTextEditServices* services);

    virtual void putClipboardText(const char* text);
    // False when the clipboard holds no text.
    virtual bool getClipboardText(FString& out);
    // Edits the text in a modal editor of that size; false when cancelled.
    virtual bool editTextModally(const FTypes::Rect& /*size*/, const char* /*title*/, const UFont& /*font*/,
                                 FString& /*text*/)
    {
        return false;
    }
};
