/*
 * Keeps a preset's name in a fixed buffer and deletes the object with the item.
 */
#include "sampler/model/cpresetitem.h"

#include "sampler/voicedata/presetobject.h"

#include <cstring>

namespace {

// Length of text cut to at most max bytes without splitting a UTF-8 sequence.
size_t presetStoreCutLength(const char* text, size_t max)
{
    size_t n = strnlen(text, max + 1);
    if (n <= max) return n;
    // Here text[max] exists. With max 255 and a two-byte character at 254 and 255, the loop steps
    // back to 254.
    n = max;
    while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

} // namespace

CPresetItem::CPresetItem(const char* text, CPresetObject* o, int32_t f)
    : object(o)
    , flags(f)
{
    setName(text);
}

CPresetItem::~CPresetItem()
{
    delete object;
}

void CPresetItem::setName(const char* text)
{
    if (!text) text = "";
    size_t n = presetStoreCutLength(text, kNameChars);
    memcpy(name, text, n);
    name[n] = 0;
}

void CPresetItem::setObject(CPresetObject* newObject)
{
    // Without this test, passing the current object would delete it and keep a dangling pointer.
    if (newObject == object) return;
    delete object;
    object = newObject;
}
