#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"

#include <cstdint>

class CmContainer;
class GPreference;
class GTree;
class GTreeEntry;

// Keeps every preference of the application in one tree of folders, gives
// switches and lists a command of category "Preferences", brings them into
// and out of the defaults pool, writes them all into one attribute list (a
// preset of preferences) and opens the preference editor. Main thread only.
class GPreferenceManager : public CmObject
{
    CM_DECLARE_CLASS(GPreferenceManager, CmObject)
public:
    static constexpr const char* kCategory = "Preferences";

    GPreferenceManager();
    // Shares the tree (one more reference).
    GPreferenceManager(const GPreferenceManager& other);
    ~GPreferenceManager() override;

    GTree* getTree() const { return tree; }
    void setPresetsEnabled(bool on) { presetsEnabled = on; }
    bool arePresetsEnabled() const { return presetsEnabled; }
    void setStoreMarkedOnly(bool on) { storeMarkedOnly = on; }
    bool isStoreMarkedOnly() const { return storeMarkedOnly; }
    void setCommandsEnabled(bool on);
    bool areCommandsEnabled() const { return commandsEnabled; }

    // Paths are arrays of folder names ended by a null entry; none is the root.
    GTreeEntry* findEntry(const char* const* path, bool create);
    CmObject* findPreference(const char* const* path);
    bool collectPreferences(const char* const* path, CmContainer& container);
    // Takes over the caller's reference in every case.
    bool addPreference(GPreference* preference, const char* const* path, const char* sortKey = nullptr);

    void storeAllDefaults();
    void loadAllDefaults();

    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;
    int32_t receiveMessage(FMessage* message) override;

    // The position of the page whose path text is the given one; -1 when none.
    int32_t findPagePosition(const char* pageText);
    virtual void openEditor(const char* page);

    // The text shown by the last preference command (tests read it).
    const FString& getLastFeedback() const { return lastFeedback; }

private:
    void showFeedback(const char* text);

    GTree* tree = nullptr;
    bool presetsEnabled = false;
    bool storeMarkedOnly = false;
    bool commandsEnabled = false;
    FString lastFeedback;
};

// The application's manager, or none (the plug-in makes none).
extern GPreferenceManager* gPreferenceManager;

// An entry's path text in the editor: its tree path joined by '-' without
// the root's part.
bool getPreferencePagePath(GTree* tree, GTreeEntry* entry, FString& out);
