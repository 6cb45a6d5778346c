#pragma once
#include <cstdint>

class UColor;
class UFont;

// A skin description's "scheme" section as a scheme writes its entries into
// it: the description lies above the views and its section node answers
// this. Main thread.
class ISchemeSection
{
public:
    enum class Kind : int32_t { color, size, font };

    // Removes every entry of the kind, named colours included.
    virtual void removeEntries(Kind kind) = 0;
    // Each appends one entry.
    virtual void addColor(const char* name, const UColor& color) = 0;
    virtual void addSize(const char* name, int32_t value) = 0;
    virtual void addFont(const char* name, const UFont& font) = 0;

protected:
    ~ISchemeSection() = default;
};
