/*
 * Helpers that preset objects share for reading attributes, building elements and handling stored
 * text. Lookups turn missing or malformed attributes into a fallback or a false result, so restore
 * code can run on incomplete presets. On the way out, the builder gathers names and values in
 * parallel and hands them to the writer in one call.
 */
#include "sampler/voicedata/presetobject.h"

#include "sampler/files/vstfilestream.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* findAttribute(const IPresetRestoreCallback& element, const char* name)
{
    if (!name) return nullptr;
    int32_t n = element.getAttributeCount();
    for (int32_t i = 0; i < n; ++i) {
        const char* a = element.getAttributeName(i);
        if (a && strcmp(a, name) == 0) return element.getAttributeValue(i);
    }
    return nullptr;
}

int32_t intAttribute(const IPresetRestoreCallback& element, const char* name, int32_t min, int32_t max)
{
    const char* text = findAttribute(element, name);
    if (!text) return min;
    errno = 0;
    char* end = nullptr;
    long long v = strtoll(text, &end, 10);
    // Text without leading digits leaves end at the start; "12abc" still yields 12. Numbers too
    // big for long long come back as its limits and are then clamped.
    if (end == text) return min;
    if (v < min) return min;
    if (v > max) return max;
    return int32_t(v);
}

bool doubleAttribute(const IPresetRestoreCallback& element, const char* name, double& value)
{
    const char* text = findAttribute(element, name);
    if (!text) return false;
    char* end = nullptr;
    double v = strtod(text, &end);
    // strtod accepts "nan" and "inf", hence the finite check. On failure value stays untouched, so
    // callers can preset a default.
    if (end == text || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool elementIs(const IPresetRestoreCallback& element, const char* name)
{
    const char* n = element.getElementName();
    return n && strcmp(n, name) == 0;
}

void PresetElementBuilder::add(const char* name, const char* value)
{
    // Just the pointer is kept, so the name must live until write; the value is copied.
    names.push_back(name);
    values.emplace_back(value ? value : "");
}

void PresetElementBuilder::addInt(const char* name, int32_t value)
{
    char text[32];
    snprintf(text, sizeof text, "%d", value);
    add(name, text);
}

void PresetElementBuilder::addDouble(const char* name, double value)
{
    // The longest finite double takes 317 characters here: a sign, 309 digits, the point and six
    // decimals.
    char text[400];
    snprintf(text, sizeof text, "%f", value);
    add(name, text);
}

bool PresetElementBuilder::write(IPresetStoreCallback& writer, const char* element) const
{
    // Pointers are taken only now, because adding a value can move the strings already stored.
    std::vector<const char*> texts;
    texts.reserve(values.size());
    for (const std::string& v : values) texts.push_back(v.c_str());
    return writer.writeElement(element, int32_t(names.size()), names.data(), texts.data());
}

void vsCopyText(char* target, int32_t capacity, const char* text)
{
    if (!target || capacity <= 0) return;
    int32_t n = 0;
    if (text)
        while (n < capacity - 1 && text[n]) {
            target[n] = text[n];
            ++n;
        }
    target[n] = 0;
}

void vsReadText(VstFileStream& stream, char* buffer, int32_t maxChars)
{
    int32_t n = stream.readLine(buffer, maxChars + 1);
    if (n < maxChars) return; // the ending byte (or the end of the data) was consumed
    char c = 0;
    if (stream.read(&c, 1) == 1 && c != 0 && c != '\n' && c != '\r') stream.seek(-1, 1);
}

int64_t vsBytesLeft(VstFileStream& stream)
{
    int64_t size = stream.getSize();
    int64_t at = stream.tell();
    if (size < 0 || at < 0 || at > size) return 0;
    return size - at;
}
