#pragma once
#include "sampler/files/xmlsmalltokenizer.h"
#include "sampler/model/cpresetitem.h"
#include "sampler/voicedata/presetobject.h"
#include "sampler/voicedata/vseffectpreset.h"

#include <cstdint>
#include <string>
#include <vector>

using CPresetCreator = CPresetObject* (*)();

struct CPresetCategory
{
    char name[256] = {};
    CPresetCreator creator = nullptr;
    std::vector<CPresetItem*> items; // owned, in list order
};

// The presets of the editor pages, in at most 20 named categories, shared by
// every instrument instance of the process. Main thread only.
class CPresetStore : public IVsPresetStore
{
public:
    static constexpr int32_t kCategories = 20;
    // Category slots the instrument fills.
    enum : int32_t {
        kEnvelopes = 0,
        kModulation,
        kStepEnvelopes,
        kPlexor,
        kEffects,
        kMidiController,
        kQuickControls,
        kQuickControlCurves,
    };
    // A preset file larger than this is not read.
    static constexpr int64_t kMaxFileSize = 64 * 1024 * 1024;

    CPresetStore();
    CPresetStore(const CPresetStore&) = delete;
    CPresetStore& operator=(const CPresetStore&) = delete;
    ~CPresetStore() override;

    // The process's store.
    static CPresetStore& instance();

    void setRootName(const char* text);
    const char* getRootName() const { return rootName; }
    bool registerCategory(int32_t index, const char* name, CPresetCreator creator);
    int32_t findCategory(const char* name) const;
    const char* getCategoryName(int32_t category) const;
    CPresetCreator getCreator(int32_t category) const
    {
        return (category >= 0 && category < kCategories) ? categories[category].creator : nullptr;
    }
    int32_t getCount(int32_t category) const;
    CPresetItem* getItem(int32_t category, int32_t index) const;
    int32_t findItem(int32_t category, const char* name) const;
    CPresetItem* appendItem(int32_t category, const char* name, CPresetObject* object);
    void removeItem(int32_t category, int32_t index);
    void clearCategory(int32_t category);
    // Empties every slot, names and creators too.
    void clear();

    bool isModified() const { return modified; }
    void setModified(bool flag) { modified = flag; }
    void setNewItemFlags(int32_t flags) { newItemFlags = flags; }

    // One preset file into the store; true when the whole file parsed. The
    // modified flag stays as it was.
    bool load(const char* path);
    bool loadFactory(const char* path);
    // As load, from text in memory.
    bool loadText(const char* text, int32_t length);
    // Loads the main file of the folder and, when the user agrees, imports
    // the folder's other ".xml" files. Imported files are deleted only after
    // the merged store has been saved (see save). Answers the main file's load.
    bool loadFolder(const char* folder, const char* mainFileName);
    // The file's text.
    void writeText(std::string& out) const;
    // Writes the file through a temporary file renamed over it; false when it
    // could not be written (the old file stays). After a successful save the
    // files imported since the last save are deleted.
    bool save(const char* path);
    // Files imported by loadFolder and waiting for a save.
    const std::vector<std::string>& getPendingImports() const { return pendingImports; }

    // The instrument's first open: registers the categories, reads the
    // factory file from "<pluginFolder>Resources" and the user's presets,
    // and binds the effect presets. midiControllerCreator makes the objects
    // of "MidiController" (null: none).
    bool startProcess(const char* pluginFolder, CPresetCreator midiControllerCreator);
    // The last instance closed: saves when modified (the flag stays set when
    // the save fails), then empties the store. False when a save failed.
    bool endProcess();
    const std::string& getSavePath() const { return savePath; }

    // IVsPresetStore
    int32_t getEntryCount(int32_t row) override { return getCount(row); }
    CPresetObject* getPreset(int32_t row, int32_t position) override;
    CPresetItem* presetItemAt(int32_t row, int32_t position) override { return getItem(row, position); }
    CPresetItem* appendPresetItem(int32_t row, const char* name, CPresetObject* object) override
    {
        return appendItem(row, name, object);
    }
    void removePresetItem(int32_t row, int32_t position) override { removeItem(row, position); }
    void markPresetsModified() override { setModified(true); }
    const char* presetItemName(int32_t row, int32_t position) override;

    // The eight categories of the editor's pages in their slots.
    void registerStandardCategories(CPresetCreator midiControllerCreator);

private:

    char rootName[256] = {};
    CPresetCategory categories[kCategories];
    bool modified = false;
    int32_t newItemFlags = 0;
    std::vector<std::string> pendingImports;
    std::string savePath;
};

// Replaces '"', '<' and '>' by '_' in place.
void sanitizePresetName(char* text);

// Writes preset objects' elements as lines of the preset file, with the
// names and values escaped.
class PresetWriter : public IPresetStoreCallback
{
public:
    PresetWriter(std::string& out, const char* indent)
        : out(out)
        , indent(indent)
    {
    }
    bool writeElement(const char* name, int32_t count, const char* const* names, const char* const* values) override;

    // Appends the text with & < > " as entities.
    static void appendEscaped(std::string& out, const char* text);

private:
    std::string& out;
    const char* indent;
};

// One element of the file as a preset object reads it.
class XmlAttributes : public IPresetRestoreCallback
{
public:
    XmlAttributes(int32_t index, const char* name, int32_t count, const char* const* names, const char* const* values)
        : index(index)
        , name(name)
        , count(count)
        , names(names)
        , values(values)
    {
    }
    int32_t getElementIndex() const override { return index; }
    const char* getElementName() const override { return name; }
    int32_t getAttributeCount() const override { return count; }
    const char* getAttributeName(int32_t i) const override { return (i >= 0 && i < count) ? names[i] : nullptr; }
    const char* getAttributeValue(int32_t i) const override { return (i >= 0 && i < count) ? values[i] : nullptr; }

private:
    int32_t index;
    const char* name;
    int32_t count;
    const char* const* names;
    const char* const* values;
};

// Reads a preset file into a store.
class PresetParser : public XmlSmallTokenizer
{
public:
    PresetParser(CPresetStore& store, const char* text, int32_t length)
        : XmlSmallTokenizer(text, length)
        , store(store)
    {
    }
    bool onText(const char*) override { return true; }
    bool onElement(const char* name, bool isEmpty, int32_t count, const char* const* names,
                   const char* const* values) override;

private:
    CPresetStore& store;
    int32_t state = 0;
    int32_t category = -1;
    CPresetItem* item = nullptr;
    int32_t elementCounter = 0;
};
