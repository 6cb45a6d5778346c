/*
 * Keeps an effect's parameter values under the effect's name, as attributes of preset elements or
 * as a tagged binary record. The list part picks the presets of one effect name out of a store row
 * that may hold other objects. Its walk moves one position kept in the list, and the indexed
 * lookups go through entryAt, which puts that position back afterwards. Two numberings meet here:
 * a list index counts matches, while the store calls take a store position.
 */
#include "sampler/voicedata/vseffectpreset.h"

#include "sampler/files/vstfilestream.h"
#include "sampler/voicedata/vseffect.h"

#include <cmath>
#include <cstring>

VsEffectPreset::VsEffectPreset(const char* text, int32_t n)
{
    setName(text);
    setCount(n);
}

// Values compare exactly, without a tolerance, and those past count are ignored. A NaN among them
// makes a preset unequal even to itself.
bool VsEffectPreset::equals(const VsEffectPreset& other) const
{
    if (strcmp(name, other.name) != 0 || count != other.count) return false;
    for (int32_t i = 0; i < count; ++i)
        if (values[i] != other.values[i]) return false;
    return true;
}

bool VsEffectPreset::restore(IPresetRestoreCallback& element)
{
    int32_t at = element.getElementIndex();
    if (at == 0) count = 0;
    if (elementIs(element, "Effect")) {
        vsCopyText(name, kNameChars, findAttribute(element, "name"));
    } else if (elementIs(element, "Param")) {
        if (at < 1 || at > kMaxValues - 1) return false;
        double v = 0.0;
        doubleAttribute(element, "value", v);
        // store writes the Effect element first, so the first Param has index 1 and fills
        // values[0].
        values[at - 1] = float(v);
        if (count < kMaxValues - 1) ++count;
    }
    return true;
}

void VsEffectPreset::store(IPresetStoreCallback& writer) const
{
    PresetElementBuilder e;
    e.add("name", name);
    e.write(writer, "Effect");
    for (int32_t i = 0; i < count; ++i) {
        PresetElementBuilder b;
        b.addDouble("value", values[i]);
        b.write(writer, "Param");
    }
}

bool VsEffectPreset::writeRecord(VstFileStream& stream) const
{
    bool ok = stream.writeTag(vsTag("Prst")) && stream.writeString(name, true) >= 0 && stream.writeInt32(count);
    for (int32_t i = 0; ok && i < count; ++i) ok = stream.writeFloat(values[i]);
    return ok;
}

bool VsEffectPreset::readRecord(VstFileStream& stream)
{
    int32_t tag = 0, n = 0;
    if (!stream.readInt32(tag) || tag != vsTag("Prst")) return false;
    char text[kNameChars + 1];
    vsReadText(stream, text, kNameChars);
    // The product is taken in 64 bits so that a huge count cannot wrap and pass. A count of 10
    // needs 40 bytes left.
    if (!stream.readInt32(n) || n < 0 || int64_t(n) * 4 > vsBytesLeft(stream)) return false;
    // The values go into a local array first, so a read that fails midway leaves the preset as it
    // was.
    float read[kMaxValues] = {};
    for (int32_t i = 0; i < n; ++i) {
        float v = 0.0f;
        if (!stream.readFloat(v)) return false;
        // Values beyond kMaxValues are still read to bring the stream past the record: of 40
        // values, 32 are kept and 8 dropped.
        if (i < kMaxValues) read[i] = std::isfinite(v) ? v : 0.0f;
    }
    memcpy(name, text, sizeof name);
    count = n < kMaxValues ? n : kMaxValues;
    memcpy(values, read, sizeof values);
    return true;
}

VsEffectPresetList::VsEffectPresetList(const char* nameOfEffect, IVsPresetStore* s, int32_t r)
    : effectName(nameOfEffect)
    , store(s)
    , row(r)
{
    // Without a store the given row is ignored as well, since a row only has meaning within its
    // store.
    if (!store) {
        store = VsEffectRegistry::global().getPresetStore();
        row = VsEffectRegistry::global().getPresetRow();
    }
}

VsEffectPreset* VsEffectPresetList::presetOf(int32_t entry)
{
    if (!store || entry < 0) return nullptr;
    return dynamic_cast<VsEffectPreset*>(store->getPreset(row, entry));
}

// For stored names A, B, A and effectName A, successive calls answer 0, 2 and -1.
int32_t VsEffectPresetList::nextEntry()
{
    if (!store || !effectName) return -1;
    if (position < -1) return -1;
    int32_t n = store->getEntryCount(row);
    while (++position < n) {
        CPresetObject* object = store->getPreset(row, position);
        if (!object) {
            int32_t at = position;
            position = n; // the walk ends here
            return at;
        }
        auto* preset = dynamic_cast<VsEffectPreset*>(object);
        if (preset && strcmp(preset->getName(), effectName) == 0) return position;
    }
    position = n;
    return -1;
}

VsEffectPreset* VsEffectPresetList::nextPreset()
{
    return presetOf(nextEntry());
}

int32_t VsEffectPresetList::count()
{
    int32_t saved = position;
    position = -1;
    int32_t n = 0;
    while (nextPreset()) ++n;
    position = saved;
    return n;
}

// Walks from the start for each call. With matches at store positions 0 and 2, an n of 1 answers
// 2.
int32_t VsEffectPresetList::entryAt(int32_t n)
{
    if (n < 0) return -1;
    int32_t saved = position;
    position = -1;
    int32_t found = -1;
    for (int32_t i = 0; i <= n; ++i) {
        found = nextEntry();
        if (found < 0) break;
    }
    position = saved;
    return found;
}

VsEffectPreset* VsEffectPresetList::presetAt(int32_t n)
{
    return presetOf(entryAt(n));
}

CPresetItem* IVsPresetStore::appendPresetItem(int32_t row, const char* name, CPresetObject* object)
{
    (void)row;
    (void)name;
    // The object is handed over with the call, so a store that cannot keep it has to free it.
    delete object;
    return nullptr;
}

CPresetItem* VsEffectPresetList::getPreset(int32_t index) const
{
    // The walk changes position, but entryAt restores it, so the list looks unchanged to the
    // caller.
    auto* self = const_cast<VsEffectPresetList*>(this);
    const int32_t entry = self->entryAt(index);
    return store && entry >= 0 && self->presetOf(entry) ? store->presetItemAt(row, entry) : nullptr;
}

int32_t VsEffectPresetList::findPreset(const char* name) const
{
    if (!name)
        return -1;
    auto* self = const_cast<VsEffectPresetList*>(this);
    const int32_t n = getCount();
    for (int32_t i = 0; i < n && store; ++i) {
        // This is the item's own name, not the effect name inside its preset object; the first
        // equal one wins.
        const char* text = store->presetItemName(row, self->entryAt(i));
        if (text && !strcmp(text, name))
            return i;
    }
    return -1;
}

CPresetItem* VsEffectPresetList::appendPreset(const char* name, CPresetObject* object)
{
    if (!store) {
        delete object;
        return nullptr;
    }
    return store->appendPresetItem(row, name, object);
}

void VsEffectPresetList::removePreset(int32_t index)
{
    const int32_t entry = entryAt(index);
    if (store && entry >= 0)
        store->removePresetItem(row, entry);
}

void VsEffectPresetList::markModified()
{
    if (store)
        store->markPresetsModified();
}
