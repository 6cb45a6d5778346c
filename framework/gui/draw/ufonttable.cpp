#include "framework/gui/draw/ufonttable.h"

#include "framework/base/fstring.h"
#include "framework/core/fstartup.h"
#include "framework/files/fnpath.h"
#include "framework/base/udrawarchive.h"
#include "platform/fonts/fonts.h"

#include <cstring>
#include <strings.h>

CM_IMPLEMENT_CLASS(UFontDesc, UFont)

namespace {

UFontTable* gFontTable = nullptr;

const FTerminator gFontTableTerminator(&UFontTable::shutdown, "UFontTable");

bool fontTableNamesEqual(const char* a, const char* b)
{
    return FTypes::getCaseSensitiveCompare() ? strcmp(a, b) == 0 : strcasecmp(a, b) == 0;
}

// strcasestr without the locale: ASCII letters only.
bool fontTableContainsIgnoringCase(const char* text, const char* part)
{
    size_t n = strlen(part);
    if (n == 0)
        return false;
    for (const char* p = text; *p; ++p)
        if (strncasecmp(p, part, n) == 0)
            return true;
    return false;
}

} // namespace

UFontDesc::UFontDesc(uint32_t id, const char* familyName, int32_t s)
    : UFont(id, familyName, s)
    , storedName(familyName ? familyName : "")
{
}

UFontDesc::UFontDesc(const UFontDesc& other)
    : UFont(other)
    , storedName(other.storedName)
{
}

bool UFontDesc::isEqual(const CmObject* other) const
{
    const UFont* font = cmCast<UFont>(other);
    return font && strcmp(font->getName(), getName()) == 0;
}

int32_t UFontDesc::compare(const CmObject* other) const
{
    const UFont* font = cmCast<UFont>(other);
    if (!font)
        return -1;
    int32_t c = strcmp(getName(), font->getName());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool UFontDesc::store(FArchive& archive) const
{
    FStream* s = archive.getStream();
    bool ok = UFont::store(archive) && s && s->writeInt32u(fontId) && FString(storedName).writeToArchive(archive);
    return drawArchiveDone(archive, ok);
}

bool UFontDesc::load(FArchive& archive)
{
    FStream* s = archive.getStream();
    FString stored;
    bool ok = UFont::load(archive) && s && s->readInt32u(fontId) && stored.readFromArchive(archive);
    if (ok) {
        if (fontTableNamesEqual(stored.text(), kRenamedFamily))
            stored.assign(kRenamedFamilyNow);
        storedName.assign(stored);
        setFont(fontId, storedName.text());
    }
    return drawArchiveDone(archive, ok);
}

UFontTable& UFontTable::get()
{
    if (!gFontTable)
        gFontTable = new UFontTable;
    return *gFontTable;
}

UFontTable* UFontTable::peek()
{
    return gFontTable;
}

bool UFontTable::shutdown()
{
    if (gFontTable) {
        UFontTable* table = gFontTable;
        gFontTable = nullptr;
        table->release();
    }
    return true;
}

UFontTable::UFontTable()
{
    fonts.ownership = CmContainer::kTakesOver;
    usedFonts.ownership = CmContainer::kRetains;
    build();
    fonts.sort();
}

UFontTable::~UFontTable()
{
    if (gFontTable == this)
        gFontTable = nullptr;
}

void UFontTable::build()
{
    // The fonts the bundle brings along join the process's set first.
    FNPath contents(FNPath::kFolder);
    if (FNPath::getWellKnownPath(FNPath::kContentsFolder, contents)) {
        std::string folder = contents.getNativePath().text();
        if (!folder.empty()) {
            while (folder.size() > 1 && folder.back() == '/')
                folder.pop_back();
            platform::fonts::addFontFolder(folder + "/fonts");
        }
    }

    std::vector<std::string> families = platform::fonts::listFamilies();
    std::string defaultName = platform::fonts::uiFontFamily();
    UFontDesc* first = nullptr;
    uint32_t id = 0;
    for (const std::string& family : families) {
        ++id; // ids number fontconfig's families for this run
        if (family.empty() || family[0] == '.')
            continue;
        auto* font = new UFontDesc(id, family.c_str(), 12);
        font->getMetrics();
        fonts.add(font);
        if (!first)
            first = font;
        if (fontTableNamesEqual(family.c_str(), defaultName.c_str()))
            defaultFont = font;
    }
    if (!defaultFont)
        defaultFont = first;
}

UFontDesc* UFontTable::findFont(const char* name) const
{
    if (!name || !name[0])
        return nullptr;
    int32_t n = fonts.getCount();
    for (int32_t i = 0; i < n; ++i) {
        auto* font = static_cast<UFontDesc*>(fonts.at(i));
        if (strcasecmp(font->getName(), name) == 0)
            return font;
    }
    for (int32_t i = 0; i < n; ++i) {
        auto* font = static_cast<UFontDesc*>(fonts.at(i));
        if (fontTableContainsIgnoringCase(name, font->getName()))
            return font;
    }
    return nullptr;
}

UFontDesc* UFontTable::findFontById(uint32_t fontId) const
{
    for (int32_t i = 0; fontId && i < fonts.getCount(); ++i) {
        auto* font = static_cast<UFontDesc*>(fonts.at(i));
        if (font->getFontId() == fontId)
            return font;
    }
    return nullptr;
}

int16_t UFontTable::indexOf(const char* name) const
{
    if (!name || !name[0])
        return -1;
    for (int32_t i = 0; i < fonts.getCount() && i <= 0x7FFF; ++i)
        if (strcmp(static_cast<UFontDesc*>(fonts.at(i))->getName(), name) == 0)
            return int16_t(i);
    return -1;
}

UFontDesc* UFontTable::getFont(int32_t index) const
{
    return index >= 0 && index < fonts.getCount() ? static_cast<UFontDesc*>(fonts.at(index)) : nullptr;
}

UFontDesc* UFontTable::findFontForAction(const char* category, const char* name) const
{
    if (!category || !name || strcmp(category, "Text Font") != 0)
        return nullptr;
    for (int32_t i = 0; i < fonts.getCount(); ++i) {
        auto* font = static_cast<UFontDesc*>(fonts.at(i));
        if (fontTableNamesEqual(font->getName(), name))
            return font;
    }
    return nullptr;
}

int16_t UFontTable::addUsedFont(const UFont* font)
{
    return font ? addUsedFont(font->getName()) : 0;
}

int16_t UFontTable::addUsedFont(const char* name)
{
    if (!name || !name[0])
        return 0;
    int16_t at = indexOf(name);
    if (at < 0) {
        // A font this system does not have keeps its name for the menu.
        auto* font = new UFontDesc(0, name, 12);
        usedFonts.add(font);
        font->release();
        return int16_t(usedFonts.getCount() - 1);
    }
    UFontDesc* font = getFont(at);
    int32_t used = usedFonts.getIndexOfPointer(font);
    if (used >= 0)
        return int16_t(used);
    usedFonts.add(font);
    changed(kChanged);
    return int16_t(usedFonts.getCount() - 1);
}

UFontDesc* UFontTable::getUsedFont(int32_t index) const
{
    return index >= 0 && index < usedFonts.getCount() ? static_cast<UFontDesc*>(usedFonts.at(index)) : nullptr;
}

bool UFontTable::isUsedFontNamed(int32_t index, const char* name) const
{
    UFontDesc* font = getUsedFont(index);
    return font && name && strcmp(font->getName(), name) == 0;
}

bool UFontTable::clearUsedFonts()
{
    usedFonts.removeAll();
    return true;
}

void UFontTable::fillMenu(IMenuTarget& target, const Filter& filter) const
{
    for (int32_t i = 0; i < usedFonts.getCount(); ++i) {
        auto* font = static_cast<UFontDesc*>(usedFonts.at(i));
        if (indexOf(font->getName()) >= 0 && (!filter || filter(*font)))
            target.addItem(font->getName());
    }
    if (target.hasItems())
        target.addItem("~-~");
    for (int32_t i = 0; i < fonts.getCount(); ++i) {
        auto* font = static_cast<UFontDesc*>(fonts.at(i));
        if (!filter || filter(*font))
            target.addItem(font->getName());
    }
}
