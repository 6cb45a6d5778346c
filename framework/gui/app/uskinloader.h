#pragma once
#include <string>

// The skin builder and the skin manager as the application object reaches
// them: each is a process-wide object that may be missing. The skin builder
// above the application installs its own loader here.
class USkinLoader
{
public:
    virtual ~USkinLoader() = default;
    // Reads the skin description; false with the error and context texts set.
    virtual bool loadSkin(const std::string& /*path*/) { return false; }
    virtual std::string getErrorText() { return {}; }
    virtual std::string getContextText() { return {}; }
    virtual void finishResources() {}
    virtual void notifySkinDependents() {}
    // Shut-down: the builder behind the loader goes.
    virtual void shutdown() {}

    // The installed loader, else one that loads nothing.
    static USkinLoader* instance();
    // Replaces it (not owned; null returns to the default one).
    static void setInstance(USkinLoader* loader);
};

class FSkinManager
{
public:
    virtual ~FSkinManager() = default;
    // The header check of a skin file.
    virtual bool acceptsFile(const std::string& /*path*/, bool /*showErrors*/) { return true; }
    // Whether the file is one of the known skin packs.
    virtual bool isKnownPack(const std::string& /*path*/) { return true; }
    virtual void setCurrent(const std::string& /*path*/) {}
    virtual std::string getDefaultSkinPath() { return {}; }
    // The first skin pack's path, empty when there is none.
    virtual std::string getFirstPackPath() { return {}; }
};

// Null until a skin manager is installed.
extern FSkinManager* gSkinManager;
