#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/app/fskinheader.h"
#include "framework/gui/app/fskinpack.h"

#include <string>
#include <vector>

class FNPath;
class FPath;
class UMenu;
class UStringListValue;

// The skin packs beside the application: found by a folder scan, checked
// against the application's name, offered as titles and as a "Skins" menu,
// and the one loaded now. The application asks the global one, when there
// is one, before and after it loads a skin; nothing in the program makes it.
// Main thread.
class FSkinManager : public CmObject
{
    CM_DECLARE_CLASS_UNREGISTERED(FSkinManager, CmObject)
public:
    FSkinManager();
    FSkinManager(const FSkinManager& other);
    FSkinManager& operator=(const FSkinManager&) = delete;
    ~FSkinManager() override;

    // Looks for the "Skins" folder of the bundle's Contents folder, then for
    // "skins" up to three levels above it, and adds every valid skin there;
    // without one, the Resources folder's own skin. The pack named like the
    // default skin gives the default skin path. The number of packs.
    int32_t scanSkinFolders(const char* defaultSkinName);
    // An XML or resource file, or a folder holding "skin.xml".
    static bool isSkinCandidate(const FPath* path);
    // Reads the pack's description header and checks its "Application"
    // entry: present, it must contain the application's name (any case).
    // Reports only when asked.
    bool validateSkinPack(FSkinPack* pack, bool report);
    bool containsSkin(const FPath* path) const;
    // Validates the file without adding it.
    bool checkSkinFile(const FPath* path, bool report);
    // Adds the pack of the path when valid; true when it is (or already was) there.
    bool addSkinPack(const FPath* path);
    // The pack of the path becomes the current one (added when new, with the
    // header given; a known pack keeps its texts).
    void setCurrentSkin(const FPath* path, const FSkinHeader* header);

    int32_t getSkinCount() const { return int32_t(packs.size()); }
    FSkinPack* getSkinPack(int32_t index) const;
    FSkinPack* getCurrentSkin() const { return current; }
    const FNPath& getDefaultSkin() const { return *defaultSkin; }
    // Every pack's title, the current one selected; the caller releases it.
    UStringListValue* getSkinTitles() const;
    // "Skins": one item per pack of the global manager, sent to the target.
    static UMenu* createSkinsMenu(CmObject* target);
    // "MenuSelect" posts "loadSkin" with the chosen pack's path to itself;
    // "loadSkin" has the application load it.
    int32_t receiveMessage(FMessage* message) override;

    // What the application asks, by native path.
    virtual bool acceptsFile(const std::string& path, bool showErrors);
    virtual bool isKnownPack(const std::string& path);
    virtual void setCurrent(const std::string& path);
    virtual std::string getDefaultSkinPath();
    virtual std::string getFirstPackPath();

    static constexpr const char* kInvalidForApplication = "'%s' is no valid skin file for this application!";

private:
    void scanFolder(FNPath& folder, const char* defaultSkinName);

    std::vector<FSkinPack*> packs;
    FSkinPack* current = nullptr;
    FNPath* defaultSkin;
};

// Null until a skin manager is installed; the application deletes it.
extern FSkinManager* gSkinManager;
