#pragma once
#include "framework/gui/app/fskinmanager.h"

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
    // Reads the header of the skin's description: 1 read, 0 no such skin
    // (no file system or no description), -1 the description does not parse
    // (the error text and line set).
    virtual int32_t readSkinHeader(const std::string& /*path*/, FSkinHeader& /*header*/, std::string& /*errorText*/,
                                   int32_t& /*errorLine*/)
    {
        return 0;
    }
    // Shut-down: the builder behind the loader goes.
    virtual void shutdown() {}

    // The installed loader, else one that loads nothing.
    static USkinLoader* instance();
    // Replaces it (not owned; null returns to the default one).
    static void setInstance(USkinLoader* loader);
};

