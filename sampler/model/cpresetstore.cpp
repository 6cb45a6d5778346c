/*
 * Keeps presets in named categories and moves them between memory and XML files. At start the
 * categories are registered first, then the factory file and the user's folder are read: load
 * passes text to a PresetParser, which appends an item for each preset and lets its object restore
 * itself. At the end writeText puts out the items that are not factory ones, if anything was
 * modified. Changes to the items set the modified flag, but plain loading leaves it as it was.
 * Imported files wait in pendingImports until a save has succeeded.
 */
#include "sampler/model/cpresetstore.h"

#include "platform/dialogs/dialogs.h"
#include "platform/fs/folders.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vsmodulationpreset.h"
#include "sampler/model/vsplexorpreset.h"
#include "sampler/voicedata/presetcreators.h"
#include "sampler/voicedata/vseffect.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace {

const char* const kPresetStoreFileName = "Brisel Presets.xml";
const char* const kPresetStoreFolder = "Brisel Presets";
const char* const kPresetStoreSupportFolder = "Brisel 3";
const char* const kPresetStoreImportQuestion
    = "Additional preset files found, do you want to import presets?\n\n(Please note that the files will be "
      "deleted after import!)";

bool presetStoreHasXmlExtension(const char* name)
{
    // Only the last dot counts, in either case: "a.b.XML" passes, while a file named just ".xml"
    // does not.
    const char* dot = strrchr(name, '.');
    return dot && dot != name && strcasecmp(dot, ".xml") == 0;
}

std::string presetStoreFolderPart(const std::string& path)
{
    // "/a/b.xml" gives "/a" and "/b.xml" gives "/". A bare "b.xml" gives an empty string, for
    // which save makes no folder.
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

CPresetStore::CPresetStore()
{
    setRootName("PresetRoot");
}

CPresetStore::~CPresetStore()
{
    clear();
}

CPresetStore& CPresetStore::instance()
{
    static CPresetStore store;
    return store;
}

void CPresetStore::setRootName(const char* text)
{
    vsCopyText(rootName, int32_t(sizeof rootName), text);
}

bool CPresetStore::registerCategory(int32_t index, const char* name, CPresetCreator creator)
{
    // The name is the key by which a file's PresetList finds this slot, and the creator makes the
    // objects for its presets. Items already in the slot stay.
    if (index < 0 || index >= kCategories) return false;
    vsCopyText(categories[index].name, int32_t(sizeof categories[index].name), name);
    categories[index].creator = creator;
    return true;
}

int32_t CPresetStore::findCategory(const char* name) const
{
    // Slots not registered have an empty name, so an empty search text would otherwise match the
    // first of them.
    if (!name || !name[0]) return -1;
    for (int32_t i = 0; i < kCategories; ++i)
        if (strcmp(categories[i].name, name) == 0) return i;
    return -1;
}

const char* CPresetStore::getCategoryName(int32_t category) const
{
    return (category >= 0 && category < kCategories) ? categories[category].name : nullptr;
}

int32_t CPresetStore::getCount(int32_t category) const
{
    return (category >= 0 && category < kCategories) ? int32_t(categories[category].items.size()) : 0;
}

CPresetItem* CPresetStore::getItem(int32_t category, int32_t index) const
{
    // getCount gives 0 for a category out of range, so this one test covers both arguments.
    if (index < 0 || index >= getCount(category)) return nullptr;
    return categories[category].items[size_t(index)];
}

int32_t CPresetStore::findItem(int32_t category, const char* name) const
{
    int32_t n = getCount(category);
    // With duplicate names the first item wins. A null name looks for an item with an empty name.
    for (int32_t i = 0; i < n; ++i)
        if (strcmp(categories[category].items[size_t(i)]->getName(), name ? name : "") == 0) return i;
    return -1;
}

CPresetItem* CPresetStore::appendItem(int32_t category, const char* name, CPresetObject* object)
{
    if (category < 0 || category >= kCategories) {
        // The object belongs to the store from the call on, even when the category is refused, so
        // the caller must not delete it in either case.
        delete object;
        return nullptr;
    }
    // The unique_ptr owns the item until the vector holds it, so a push_back that throws frees it
    // again.
    auto item = std::make_unique<CPresetItem>(name, object, newItemFlags);
    categories[category].items.push_back(item.get());
    modified = true;
    return item.release();
}

void CPresetStore::removeItem(int32_t category, int32_t index)
{
    if (index < 0 || index >= getCount(category)) return;
    auto& items = categories[category].items;
    // Deletes the item's object too, so pointers from getItem or getPreset to this entry become
    // invalid, and later items move down by one index.
    delete items[size_t(index)];
    items.erase(items.begin() + index);
    modified = true;
}

void CPresetStore::clearCategory(int32_t category)
{
    if (category < 0 || category >= kCategories) return;
    // Empties the slot and its registration without touching the modified flag. The category must
    // be registered again before a file can load into it.
    for (CPresetItem* item : categories[category].items) delete item;
    categories[category].items.clear();
    categories[category].name[0] = 0;
    categories[category].creator = nullptr;
}

void CPresetStore::clear()
{
    for (int32_t i = 0; i < kCategories; ++i) clearCategory(i);
}

CPresetObject* CPresetStore::getPreset(int32_t row, int32_t position)
{
    CPresetItem* item = getItem(row, position);
    return item ? item->getObject() : nullptr;
}

const char* CPresetStore::presetItemName(int32_t row, int32_t position)
{
    CPresetItem* item = getItem(row, position);
    return item ? item->getName() : nullptr;
}

bool PresetParser::onElement(const char* name, bool isEmpty, int32_t count, const char* const* names,
                             const char* const* values)
{
    // The state is the depth in the file: 0 expects the root, 1 a PresetList, 2 a Preset, 3 the
    // object's element, 4 anything within it. These three values are put back after the element's
    // content, so that its next sibling is judged at the same depth.
    const int32_t savedState = state;
    const int32_t savedCategory = category;
    CPresetItem* const savedItem = item;
    XmlAttributes element(elementCounter, name, count, names, values);

    switch (state) {
    case 0:
        if (strcmp(name, store.getRootName()) != 0) return false;
        state = 1;
        break;
    case 1:
        if (strcmp(name, "PresetList") != 0) return false;
        // An unknown category gives -1. Its presets are still walked through, but make no items,
        // so the rest of the file loads.
        category = store.findCategory(findAttribute(element, "category"));
        state = 2;
        break;
    case 2: {
        if (strcmp(name, "Preset") != 0) return false;
        item = nullptr;
        if (category >= 0) {
            const char* presetName = findAttribute(element, "name");
            // The item starts without an object; the element one level down brings it. A Preset
            // with no content therefore stays an item with a null object.
            item = store.appendItem(category, presetName ? presetName : "", nullptr);
        }
        state = 3;
        break;
    }
    case 3:
        if (item) {
            CPresetCreator creator = store.getCreator(category);
            // The category's creator decides the object's type; the element's name is not
            // compared. A second element at this depth would replace the object made for the
            // first.
            item->setObject(creator ? creator() : nullptr);
        }
        // Numbering restarts for each object, so restore sees 0, 1, 2 and so on in document order,
        // with nested elements counted in the same row.
        elementCounter = 0;
        state = 4;
        break;
    default:
        if (item && item->getObject()) {
            XmlAttributes inner(elementCounter, name, count, names, values);
            item->getObject()->restore(inner);
        }
        ++elementCounter;
        break;
    }

    // The content is parsed while state, category and item still describe this element, so this
    // must come before they are put back.
    bool ok = isEmpty || parseContent(name);
    state = savedState;
    category = savedCategory;
    item = savedItem;
    return ok;
}

bool CPresetStore::loadText(const char* text, int32_t length)
{
    if (!text || length <= 0) return false;
    // appendItem sets the flag for each preset read, but reading a file is no change that needs
    // saving. Items added before a parse error stay in the store.
    bool wasModified = modified;
    PresetParser parser(*this, text, length);
    bool ok = parser.parseContent(nullptr);
    modified = wasModified;
    return ok;
}

bool CPresetStore::load(const char* path)
{
    if (!path || !path[0]) return false;
    VstPath file(path);
    VstFileStream stream(&file);
    if (!stream.open(kVstOpenRead)) return false;
    int64_t size = stream.getSize();
    if (size <= 0 || size > kMaxFileSize) {
        stream.close();
        return false;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(size)]);
    // A failed allocation or a short read counts as a failed load, and nothing is parsed.
    bool ok = buffer && stream.read(buffer.get(), size) == size;
    stream.close();
    return ok && loadText(buffer.get(), int32_t(size));
}

bool CPresetStore::loadFactory(const char* path)
{
    int32_t saved = newItemFlags;
    // appendItem gives these flags to each new item, and writeText skips items marked this way, so
    // factory presets do not end up in the user's file. The old flags return even if the load
    // fails.
    newItemFlags = CPresetItem::kFactory;
    bool ok = load(path);
    newItemFlags = saved;
    return ok;
}

bool CPresetStore::loadFolder(const char* folder, const char* mainFileName)
{
    bool result = false;
    bool asked = false;
    bool importing = false;
    bool imported = false;
    DIR* dir = folder ? opendir(folder) : nullptr;
    if (dir) {
        std::string base(folder);
        if (base.empty() || base.back() != '/') base += '/';
        while (dirent* entry = readdir(dir)) {
            if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
            std::string path = base + entry->d_name;
            struct stat info;
            if (stat(path.c_str(), &info) != 0) break;
            // stat follows links, so a link to a regular file passes here, and lstat below is
            // needed to recognise it.
            if (!S_ISREG(info.st_mode)) continue;
            // A link counts by the name of the file it points to.
            std::string name = entry->d_name;
            struct stat linkInfo;
            if (lstat(path.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
                // With a null buffer realpath allocates the result, which is freed once the name
                // is copied.
                char* target = realpath(path.c_str(), nullptr);
                if (target) {
                    const char* slash = strrchr(target, '/');
                    name = slash ? slash + 1 : target;
                    free(target);
                }
            }
            if (!presetStoreHasXmlExtension(name.c_str())) continue;
            // The main file is loaded without a question and never queued for deletion. With a
            // null mainFileName every XML file counts as an import.
            if (mainFileName && strcasecmp(name.c_str(), mainFileName) == 0) {
                result = load(path.c_str());
                continue;
            }
            // The user is asked once at most per scan, at the first additional file, and the
            // answer holds for the rest. After a refusal the files stay where they are.
            if (!asked) {
                asked = true;
                importing = platform::dialogs::ask(kPresetStoreImportQuestion, {}, "OK", "Cancel") == 1;
            }
            if (!importing) continue;
            if (load(path.c_str())) {
                // Deleted once the merged presets are saved, so a failed save loses nothing.
                pendingImports.push_back(path);
                imported = true;
            }
        }
        closedir(dir);
    }
    // Only imports need writing back; loading the main file alone leaves the store unmodified.
    modified = imported;
    return result;
}

void PresetWriter::appendEscaped(std::string& out, const char* text)
{
    if (!text) return;
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        // An ampersand must be escaped as well, or a name such as "a&lt;b" would read back as
        // "a<b".
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += *c;
        }
    }
}

bool PresetWriter::writeElement(const char* name, int32_t count, const char* const* names,
                                const char* const* values)
{
    if (!name) return false;
    out += indent;
    out += '<';
    out += name;
    for (int32_t i = 0; i < count; ++i) {
        out += ' ';
        out += names[i] ? names[i] : "";
        out += "=\"";
        // A null value is written as an empty attribute, since appendEscaped adds nothing for it.
        appendEscaped(out, values[i]);
        out += '"';
    }
    out += "/>\n";
    return true;
}

void CPresetStore::writeText(std::string& out) const
{
    out += '<';
    out += rootName;
    out += ">\n";
    for (const CPresetCategory& c : categories) {
        // Skips slots that were not registered. The nesting written here, root, PresetList, Preset
        // and the object's element, must match the states in PresetParser::onElement.
        if (!c.name[0]) continue;
        out += "\t<PresetList category=\"";
        PresetWriter::appendEscaped(out, c.name);
        out += "\">\n";
        for (const CPresetItem* item : c.items) {
            if (item->isFactory()) continue;
            out += "\t\t<Preset name=\"";
            PresetWriter::appendEscaped(out, item->getName());
            out += "\">\n";
            if (const CPresetObject* object = item->getObject()) {
                const char* type = object->getTypeName();
                out += "\t\t\t<";
                out += type;
                out += ">\n";
                PresetWriter writer(out, "\t\t\t\t");
                object->store(writer);
                out += "\t\t\t</";
                out += type;
                out += ">\n";
            }
            out += "\t\t</Preset>\n";
        }
        out += "\t</PresetList>\n";
    }
    out += "</";
    out += rootName;
    out += ">\n";
}

bool CPresetStore::save(const char* path)
{
    if (!path || !path[0]) return false;
    std::string folder = presetStoreFolderPart(path);
    if (!folder.empty() && !platform::fs::makeFolders(folder, 0700)) return false;
    std::string text;
    writeText(text);
    VstPath file(path);
    VstFileStream stream(&file);
    if (!stream.open(kVstOpenWrite)) return false;
    // A short write discards the stream and returns before the imports are deleted, as does a
    // failed close below.
    if (stream.write(text.data(), int64_t(text.size())) != int64_t(text.size())) {
        stream.discard();
        return false;
    }
    if (!stream.close()) return false;
    for (const std::string& imported : pendingImports)
        if (imported != path) unlink(imported.c_str());
    pendingImports.clear();
    return true;
}

void CPresetStore::registerStandardCategories(CPresetCreator midiControllerCreator)
{
    // These names are stored in the preset files, so changing one makes presets saved under the
    // old name load into no category.
    registerCategory(kEnvelopes, "Envelopes", createEnvelopePreset);
    registerCategory(kModulation, "Modulation", createModulationPreset);
    registerCategory(kStepEnvelopes, "StepEnvelopes", createStepEnvelopePreset);
    registerCategory(kPlexor, "Plexor", createPlexorPreset);
    registerCategory(kEffects, "Effects", createEffectPreset);
    registerCategory(kMidiController, "MidiController", midiControllerCreator);
    registerCategory(kQuickControls, "QuickControls", createQuickControlsPreset);
    registerCategory(kQuickControlCurves, "QuickControlCurves", createQuickControlCurvePreset);
}

bool CPresetStore::startProcess(const char* pluginFolder, CPresetCreator midiControllerCreator)
{
    // Both the categories and the root name must be set before the first load: the parser rejects
    // a file with another root and drops presets of unknown categories.
    registerStandardCategories(midiControllerCreator);
    setRootName("Brisel_Presets");
    VsEffectRegistry::global().setPresetStore(this, kEffects);

    if (VstPath* resources = VstPath::resourcesPath(pluginFolder)) {
        std::string factory = resources->getCString();
        resources->release();
        if (!factory.empty() && factory.back() != '/') factory += '/';
        // Factory presets load first and so come before the user's in each category. A missing
        // factory file does not stop the start.
        loadFactory((factory + kPresetStoreFileName).c_str());
    }

    // Stays empty if one of the next steps fails, and endProcess then saves nothing.
    savePath.clear();
    VstPath* support = VstPath::applicationSupportPath(nullptr, kPresetStoreSupportFolder);
    if (!support) return false;
    std::string folder = support->getCString();
    support->release();
    if (!platform::fs::makeFolders(folder, 0700)) return false;
    if (folder.back() != '/') folder += '/';
    folder += kPresetStoreFolder;
    bool ok = loadFolder(folder.c_str(), kPresetStoreFileName);
    // Set even if loadFolder returned false, as it does when there is no main file yet, so that
    // the first save can create it.
    savePath = folder + "/" + kPresetStoreFileName;
    return ok;
}

bool CPresetStore::endProcess()
{
    bool ok = true;
    if (modified && !savePath.empty()) {
        // Must come before clear, which deletes the items to be written. If the save fails, the
        // flag stays set and the imported files remain on disk.
        ok = save(savePath.c_str());
        if (ok) modified = false;
    }
    clear();
    savePath.clear();
    pendingImports.clear();
    // Detaches the registry only if it still points here, so a store set later by someone else is
    // kept.
    if (VsEffectRegistry::global().getPresetStore() == this) VsEffectRegistry::global().setPresetStore(nullptr, -1);
    return ok;
}

void sanitizePresetName(char* text)
{
    if (!text) return;
    // Works in place and keeps the length: a<b> becomes a_b_. Bytes of multi-byte UTF-8 characters
    // are 0x80 or above and never match.
    for (char* c = text; *c; ++c)
        if (*c == '"' || *c == '<' || *c == '>') *c = '_';
}
