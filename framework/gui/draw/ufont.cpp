#include "framework/gui/draw/ufont.h"

#include "framework/core/ulanguage.h"
#include "framework/gui/draw/ufonttable.h"
#include "platform/fonts/fonts.h"

#include <memory>
#include <strings.h>
#include <vector>

CM_IMPLEMENT_CLASS(UFontMetrics, CmObject)
CM_IMPLEMENT_CLASS(UFont, CmObject)

namespace {

struct FontKindRow
{
    uint32_t id;
    const char* name;
};

// Ids are found at start-up (initKindTables): the numbers of a run mean
// nothing before that, so the rows start without one.
FontKindRow gStandardKinds[UFont::kKindCount] = {
    { 0, "Chicago" }, { 0, "Geneva" }, { 0, "Helvetica" }, { 0, "Courier" }, { 0, "Times Roman" }, { 0, "Symbol" },
};
FontKindRow gJapaneseKinds[UFont::kKindCount] = {
    { 0, "Osaka" }, { 0, "Osaka" }, { 0, "Osaka" }, { 0, "Osaka" }, { 0, "Osaka" }, { 0, "Symbol" },
};
const char* const kFontKindNames[UFont::kKindCount] = { "System", "Geneva", "Helvetica", "Courier", "Times",
                                                        "Symbol" };
bool gFontKindsResolved = false;

// One style per combination of size, style, name and colour, kept until exit.
struct FontLayoutEntry
{
    UFont* font;
    std::unique_ptr<platform::fonts::FontStyle> style;
};

struct FontLayoutCache
{
    std::vector<FontLayoutEntry> entries;
    ~FontLayoutCache()
    {
        for (FontLayoutEntry& e : entries)
            e.font->release();
    }
};

FontLayoutCache gFontLayouts;

bool fontNamesEqual(const char* a, const char* b)
{
    return FTypes::getCaseSensitiveCompare() ? strcmp(a, b) == 0 : strcasecmp(a, b) == 0;
}

} // namespace

UFont::UFont(uint32_t id, const char* fontName, int32_t s, int16_t st, int16_t v)
    : size(s)
    , style(st)
    , variant(v)
    , fontId(id)
    , name(fontName ? fontName : "")
{
}

UFont::UFont(int32_t kind, int32_t s, int16_t st, int16_t v)
    : size(s)
    , style(st)
    , variant(v)
{
    setKind(kind);
}

UFont::UFont(const UFont& font, int32_t s)
    : UFont(font)
{
    size = s;
}

UFont::UFont(const UFont& other)
    : CmObject(other)
    , size(other.size)
    , style(other.style)
    , variant(other.variant)
    , color(other.color)
    , metrics(other.metrics)
    , fontId(other.fontId)
    , name(other.name)
{
    if (metrics)
        metrics->addRef();
}

UFont& UFont::operator=(const UFont& other)
{
    color = other.color;
    fontId = other.fontId;
    name.assign(other.name);
    variant = other.variant;
    size = other.size;
    style = other.style;
    if (other.metrics)
        other.metrics->addRef();
    if (metrics)
        metrics->release();
    metrics = other.metrics;
    return *this;
}

UFont::~UFont()
{
    dropMetrics();
}

void UFont::dropMetrics()
{
    if (metrics)
        metrics->release();
    metrics = nullptr;
}

void UFont::setFont(uint32_t id, const char* fontName)
{
    dropMetrics();
    fontId = id;
    name.assign(fontName ? fontName : "");
}

void UFont::getKindFont(int32_t kind, uint32_t& id, FTypes::String& kindName)
{
    if (kind < 0 || kind >= kKindCount)
        kind = 0;
    if (!gFontKindsResolved)
        initKindTables();
    const FontKindRow* rows = LanguageSupport::getSystemLanguage() == 3 ? gJapaneseKinds : gStandardKinds;
    id = rows[kind].id;
    kindName.assign(rows[kind].name);
}

void UFont::setKind(int32_t kind)
{
    dropMetrics();
    getKindFont(kind, fontId, name);
    getMetrics();
}

int32_t UFont::getKindByName(const char* text)
{
    if (text)
        for (int32_t i = 0; i < kKindCount; ++i)
            if (strcasecmp(text, kFontKindNames[i]) == 0)
                return i;
    return -1;
}

const char* UFont::getKindName(int32_t kind)
{
    return kind >= 0 && kind < kKindCount ? kFontKindNames[kind] : "";
}

void UFont::initKindTables()
{
    gFontKindsResolved = true;
    UFontTable& table = UFontTable::get();
    // Names resolve to what fontconfig draws them with; kind 0 is the UI font.
    auto resolve = [&table](FontKindRow& row, const std::string& family) {
        if (UFontDesc* font = table.findFont(family.c_str()))
            row.id = font->getFontId();
    };
    resolve(gStandardKinds[0], platform::fonts::uiFontFamily());
    for (int32_t i = 1; i < kKindCount; ++i)
        resolve(gStandardKinds[i], platform::fonts::bestMatch(gStandardKinds[i].name));
    for (FontKindRow& row : gJapaneseKinds)
        resolve(row, platform::fonts::bestMatch(row.name));
}

void UFont::getFamilyName(FTypes::String& out) const
{
    // A kind's row name is not a family of this system: its id says which font it became.
    if (fontId) {
        if (UFontTable* table = UFontTable::peek()) {
            if (UFontDesc* font = table->findFontById(fontId)) {
                out.assign(font->getName());
                return;
            }
        }
    }
    if (!name.isEmpty()) {
        out.assign(name);
        return;
    }
    UFontDesc* fallback = UFontTable::get().getDefaultFont();
    out.assign(fallback ? fallback->getName() : "");
}

UFontMetrics* UFont::getMetrics() const
{
    if (!metrics) {
        metrics = new UFontMetrics;
        FTypes::String family;
        getFamilyName(family);
        platform::fonts::Metrics m;
        if (!family.isEmpty() && platform::fonts::getMetrics(family.text(), m)) {
            metrics->ascent = m.ascent;
            metrics->descent = m.descent;
            metrics->leading = m.leading;
            metrics->averageAdvance = m.averageAdvance;
            metrics->maxAdvance = m.maxAdvance;
            metrics->minLeftSideBearing = m.minLeftSideBearing;
            metrics->minRightSideBearing = m.minRightSideBearing;
            metrics->stemWidth = m.stemWidth;
            metrics->stemHeight = m.stemHeight;
            metrics->capHeight = m.capHeight;
            metrics->xHeight = m.xHeight;
            metrics->italicAngle = m.italicAngle;
            metrics->underlinePosition = m.underlinePosition;
            metrics->underlineThickness = m.underlineThickness;
        }
    }
    return metrics;
}

const platform::fonts::FontStyle* UFont::getTextLayout() const
{
    UFont font(*this);
    if (font.fontId == 0) {
        if (UFontDesc* fallback = UFontTable::get().getDefaultFont())
            font.setFont(fallback->getFontId(), fallback->getName());
    }
    for (const FontLayoutEntry& e : gFontLayouts.entries) {
        const UFont& f = *e.font;
        if (f.size == font.size && f.style == font.style && fontNamesEqual(f.getName(), font.getName())
            && f.color.isEqual(font.color))
            return e.style.get();
    }
    platform::fonts::FontStyle::Options options;
    FTypes::String family;
    font.getFamilyName(family);
    options.family = family.text();
    options.size = font.size;
    options.bold = font.style & kBold;
    options.italic = font.style & kItalic;
    options.underline = font.style & kUnderline;
    options.condensed = font.style & kCondensed;
    options.extended = font.style & kExtended;
    UColor::RGBColor rgb;
    font.color.getRGBColor(rgb);
    options.red = rgb.red;
    options.green = rgb.green;
    options.blue = rgb.blue;
    std::unique_ptr<platform::fonts::FontStyle> style = platform::fonts::FontStyle::create(options);
    if (!style)
        return gFontLayouts.entries.empty() ? nullptr : gFontLayouts.entries.front().style.get();
    gFontLayouts.entries.push_back(FontLayoutEntry { new UFont(font), std::move(style) });
    return gFontLayouts.entries.back().style.get();
}

int32_t UFont::getLayoutCacheSize()
{
    return int32_t(gFontLayouts.entries.size());
}
