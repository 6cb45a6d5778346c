/*
 * Turns a MIDI key into text for display and typed text back into a key, then tells the target
 * about each typed entry.
 */
#include "sampler/editor/controllers/vskeyvalue.h"

#include "framework/core/ftypesstring.h"
#include "sampler/editor/controllers/vsdisplayvalues.h"
#include "sampler/files/platformutils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CM_IMPLEMENT_CLASS(VsKeyValue, UIntDefValue)

VsKeyValue::VsKeyValue(int32_t defaultKey)
    : UIntDefValue(0, 127, defaultKey)
{
    setFlag(kEditMessages, true);
}

void VsKeyValue::toString(FTypes::String& text) const
{
    if (numericMode) {
        text.printf("%d", int(getValue()));
        return;
    }
    char name[16];
    getNoteName(getValue(), name, sizeof name);
    text = name;
}

void VsKeyValue::fromString(const char* text)
{
    // In numeric mode, null text or text without a leading number leaves 0 here, so such an entry
    // sets key 0 instead of keeping the old key.
    int32_t key = 0;
    if (numericMode == 1) {
        int n = 0;
        if (text && std::sscanf(text, "%d", &n) == 1)
            key = n;
    } else {
        key = parseNoteName(text ? text : "", false);
    }
    setValue(bound(key));
    notifyTarget();
}
