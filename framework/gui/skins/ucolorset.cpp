/*
 * Keeps an ordered list of named colours and a second list of defaults to which it can return.
 * Colours and names sit in parallel vectors, so an index means the same entry in both and
 * insertions and removals must touch both. Changes set a flag and then call flushChanges, which
 * sends change notice 1 or waits while changes are held. New colours pass through the application
 * scheme, which may replace them. Both storage formats carry the two lists, the name and the
 * fixed-size mark.
 */
#include "framework/gui/skins/ucolorset.h"

#include "framework/base/udrawarchive.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/views/uscheme.h"
#include "framework/xml/fattributes.h"

#include <algorithm>
#include <cstdio>

CM_IMPLEMENT_CLASS(UColorSet, CmObject)

namespace {

// The English key of a translated text, else the text itself.
const char* untranslatedText(const char* text)
{
    // The callers format the result with %s, so null becomes an empty string.
    if (!text)
        return "";
    // Going back to the key keeps the scheme lookup independent of the language in use.
    if (gTranslator)
        if (const char* key = gTranslator->findKey(text))
            return key;
    return text;
}

// A stored entry is at least its text's length word and the colour.
constexpr int64_t kMinStoredEntry = 8;

} // namespace

UColorSet::UColorSet(const char* setName)
    : name(setName)
{
}

// An index out of range yields the colour of index 1 and no error. getColorByName relies on this
// when the name is unknown and the index stays -1.
UColor UColorSet::getColor(int32_t index) const
{
    if (!inRange(index))
        return UColor(int32_t(1));
    return UColor::fromRGB(colors[size_t(index)]);
}

const char* UColorSet::getColorName(int32_t index) const
{
    if (!inRange(index))
        return "Index out of range!";
    return colorNames[size_t(index)].text();
}

// Returns the first match, whereas findColorName below runs to the end and so returns the last
// one. With "Red" at 0 and 2, the name search gives 2.
int32_t UColorSet::indexOfColor(const UColor& color) const
{
    for (int32_t i = 0; i < countColors(); i++)
        if (getColor(i).isEqual(color))
            return i;
    return -1;
}

bool UColorSet::findColorName(const char* colorName, int32_t& index) const
{
    index = -1;
    for (int32_t i = 0; i < countColors(); i++)
        if (colorNames[size_t(i)].compare(colorName, 0) == 0)
            index = i;
    return index >= 0;
}

UColor UColorSet::getColorByName(const char* colorName) const
{
    int32_t index = -1;
    findColorName(colorName, index);
    return getColor(index);
}

void UColorSet::addColor(const char* colorName, const UColor& color, int32_t index)
{
    // Anything outside the list means append. With three colours, -1 and 3 both become 3, while 1
    // inserts before the second entry.
    if (index < 0 || index >= countColors())
        index = countColors();
    colors.insert(colors.begin() + index, color.getRGB());
    colorNames.insert(colorNames.begin() + index, FString(colorName));

    if (UScheme* scheme = UScheme::getApplicationScheme()) {
        // The key uses the final index, as in "ColorSet.Basic.2.Red". A colour the scheme knows
        // under that key wins over the one passed in, also when a stored set is loaded. Names too
        // long for the buffer are cut off by snprintf.
        char key[512];
        snprintf(key, sizeof(key), "ColorSet.%s.%d.%s", untranslatedText(name.text()), int(index),
                 untranslatedText(colorName));
        UColor skinned;
        if (scheme->findColor(key, skinned))
            colors[size_t(index)] = skinned.getRGB();
    }
    flags |= kListChanged;
    flushChanges();
}

void UColorSet::setColor(int32_t index, const UColor& color)
{
    if (!inRange(index))
        return;
    colors[size_t(index)] = color.getRGB();
    flags |= kColorChanged;
    flushChanges();
}

void UColorSet::setColorByName(const char* colorName, const UColor& color)
{
    int32_t index = -1;
    if (findColorName(colorName, index))
        setColor(index, color);
}

void UColorSet::setColorName(int32_t index, const char* colorName)
{
    if (!inRange(index))
        return;
    colorNames[size_t(index)] = colorName;
    flags |= kColorChanged;
    flushChanges();
}

void UColorSet::removeColor(int32_t index)
{
    if (!inRange(index))
        return;
    colors.erase(colors.begin() + index);
    colorNames.erase(colorNames.begin() + index);
    flags |= kListChanged;
    flushChanges();
}

void UColorSet::removeAll()
{
    // Remembers a hold set by the caller, so that emptying the list gives one notice at most and
    // does not end the caller's hold.
    bool held = flags & kHoldChanges;
    flags |= kHoldChanges;
    while (countColors() > 0)
        removeColor(0);
    if (!held)
        holdChanges(false);
}

void UColorSet::setName(const char* newName)
{
    name = newName;
    flags |= kNameChanged;
    flushChanges();
}

void UColorSet::resetToDefaults()
{
    bool held = flags & kHoldChanges;
    flags |= kHoldChanges;
    // With equal counts the entries are overwritten in place, which leaves the scheme out of it.
    // The other branch rebuilds the list through addColor, where the scheme may replace a default.
    if (colors.size() == defaultColors.size()) {
        for (int32_t i = 0; i < countDefaults(); i++) {
            setColor(i, UColor::fromRGB(defaultColors[size_t(i)]));
            setColorName(i, defaultNames[size_t(i)].text());
        }
        flags &= ~kListChanged;
    } else {
        removeAll();
        // The defaults are copied first: adding may not touch them, but the
        // loop must not depend on that.
        std::vector<uint32_t> values = defaultColors;
        std::vector<FString> names = defaultNames;
        for (size_t i = 0; i < values.size(); i++)
            addColor(names[i].text(), UColor::fromRGB(values[i]), -1);
        flags |= kListChanged;
    }
    if (!held)
        holdChanges(false);
}

void UColorSet::takeAsDefaults()
{
    defaultColors = colors;
    defaultNames = colorNames;
}

// Clamping loses information: a component of 20 lowered by 30 becomes 0, and raising it by 30
// gives 30. Each setColor sends its own notice unless changes are held, so a caller wanting a
// single one holds them around the call.
void UColorSet::adjustHLS(int32_t component, int32_t delta)
{
    for (int32_t i = 0; i < countColors(); i++) {
        UColor c = getColor(i);
        int32_t hls[3] = { 0, 0, 0 };
        c.getHLS(hls[0], hls[1], hls[2]);
        hls[component] = std::clamp(hls[component] + delta, 0, 255);
        c.setHLS(hls[0], hls[1], hls[2]);
        setColor(i, c);
    }
}

void UColorSet::darken(int32_t amount)
{
    adjustHLS(1, -amount);
}

void UColorSet::lighten(int32_t amount)
{
    adjustHLS(1, amount);
}

void UColorSet::saturate(int32_t amount)
{
    adjustHLS(2, amount);
}

void UColorSet::desaturate(int32_t amount)
{
    adjustHLS(2, -amount);
}

// The hold is one flag and not a counter, so a single release ends it however often it was set.
// Releasing without a hold does nothing.
void UColorSet::holdChanges(bool hold)
{
    if (hold) {
        flags |= kHoldChanges;
    } else if (flags & kHoldChanges) {
        flags &= ~kHoldChanges;
        flushChanges();
    }
}

void UColorSet::flushChanges()
{
    if (flags & kHoldChanges)
        return;
    if (flags & (kColorChanged | kListChanged | kNameChanged)) {
        // The flags are cleared after the notice, so they are still set while the dependents run.
        changed(1);
        flags &= ~(kColorChanged | kListChanged | kNameChanged);
    }
}

bool UColorSet::storeAttributes(FAttributes& list) const
{
    list.setString("SetName", name, true);
    auto storeEntries = [&list](const char* key, const std::vector<uint32_t>& values,
                                const std::vector<FString>& names) {
        for (size_t i = 0; i < values.size(); i++) {
            // The new entry is handed over to the list and not released here.
            auto* entry = new FAttributes;
            entry->setString("Name", names[i], true);
            entry->setIntAttribute("Color", int64_t(values[i]));
            list.appendSubAttributes(key, entry);
        }
    };
    storeEntries("Set", colors, colorNames);
    storeEntries("DefSet", defaultColors, defaultNames);
    // Written only when set. Loading takes a missing entry as not fixed.
    if (flags & kFixedSize)
        list.setIntAttribute("FixedSize", 1);
    return true;
}

bool UColorSet::loadAttributes(FAttributes& list)
{
    // The name must be in place before colours are added, because addColor builds its scheme key
    // from it.
    FString text;
    if (list.getString("SetName", text))
        name = text;
    removeAll();
    defaultColors.clear();
    defaultNames.clear();
    while (FAttributes* entry = list.getNextSubAttributes("Set")) {
        FString entryName;
        uint32_t value = 0;
        // An entry without a name or colour is skipped and the rest still load. The position -1
        // appends, which keeps the stored order.
        if (entry->getString("Name", entryName) && entry->getInt("Color", value))
            addColor(entryName.text(), UColor::fromRGB(value), -1);
        entry->release();
    }
    while (FAttributes* entry = list.getNextSubAttributes("DefSet")) {
        FString entryName;
        uint32_t value = 0;
        if (entry->getString("Name", entryName) && entry->getInt("Color", value)) {
            // Keeps the lower 24 bits, so 0xFF102030 is stored as 0x102030.
            defaultColors.push_back(value & 0xFFFFFF);
            defaultNames.push_back(entryName);
        }
        entry->release();
    }
    int64_t fixed = 0;
    setFixedSize(list.readInt64("FixedSize", fixed) && fixed > 0);
    return true;
}

// Writes the name, then each list as a count followed by name and colour pairs, and last the
// fixed-size mark. After the first failure nothing more is written. load depends on exactly this
// order.
bool UColorSet::store(FArchive& archive) const
{
    FStream* s = archive.getStream();
    if (!s)
        return drawArchiveDone(archive, false);
    bool ok = name.writeToArchive(archive);
    auto storeEntries = [&](const std::vector<uint32_t>& values, const std::vector<FString>& names) {
        ok = ok && s->writeInt32u(uint32_t(values.size()));
        for (size_t i = 0; ok && i < values.size(); i++)
            ok = names[i].writeToArchive(archive) && s->writeInt32u(values[i]);
    };
    storeEntries(colors, colorNames);
    storeEntries(defaultColors, defaultNames);
    ok = ok && s->writeBool(flags & kFixedSize);
    return drawArchiveDone(archive, ok);
}

bool UColorSet::load(FArchive& archive)
{
    FStream* s = archive.getStream();
    if (!s)
        return drawArchiveDone(archive, false);
    // Read into a local first, so a failure at this point leaves the set as it was.
    FString stored;
    bool ok = stored.readFromArchive(archive);
    if (!ok)
        return drawArchiveDone(archive, false);
    name = stored;
    holdChanges(true);
    removeAll();
    defaultColors.clear();
    defaultNames.clear();
    // A count beyond what the stream still holds is refused before anything
    // is taken from it.
    auto readEntries = [&](bool current) {
        uint32_t count = 0;
        // With 80 bytes left, at most 10 entries are accepted. Comparing in 64 bits keeps a huge
        // count from turning negative.
        if (!s->readInt32u(count) || int64_t(count) > s->getBytesLeft() / kMinStoredEntry)
            return false;
        for (uint32_t i = 0; i < count; i++) {
            FString entryName;
            uint32_t value = 0;
            if (!entryName.readFromArchive(archive) || !s->readInt32u(value))
                return false;
            if (current) {
                addColor(entryName.text(), UColor::fromRGB(value), -1);
            } else {
                defaultColors.push_back(value & 0xFFFFFF);
                defaultNames.push_back(entryName);
            }
        }
        return true;
    };
    // The defaults are read only if the current colours came through. A failure midway keeps the
    // entries already added.
    ok = readEntries(true) && readEntries(false);
    bool fixed = false;
    ok = ok && s->readBool(fixed);
    if (ok)
        setFixedSize(fixed);
    // Also reached after a failed read, so dependents hear of the list that has already changed.
    holdChanges(false);
    return drawArchiveDone(archive, ok);
}
