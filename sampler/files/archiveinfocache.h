#pragma once
#include "framework/base/cmlinkedlist.h"

#include <cstdint>

class ArchiveInfo;
class FPath;
class FStream;

// Every content archive the plug-in has mounted: its path and description,
// kept in the settings file "archives" (root "ArchiveList") from one run to
// the next, plus the archive files installers register in the plain list
// file "installed archives" of the preferences folder (one native path a
// line). One shared instance lives while someone holds it: loaded by the
// first get, saved when the last reference goes. Main thread.
class ArchiveInfoCache : public CmObject
{
public:
    static constexpr const char* kSettingsName = "archives";
    static constexpr const char* kRootTag = "ArchiveList";
    static constexpr const char* kInstalledListName = "installed archives";

    // The shared cache with a reference for the caller; made and loaded by
    // the first call (import: also the installers' list).
    static ArchiveInfoCache* get(bool import);
    // The shared cache while it lives, without a reference; null otherwise.
    static ArchiveInfoCache* peek();

    // No reference added.
    ArchiveInfo* findByPath(FPath* path) const;
    ArchiveInfo* findByToken(const char* token) const;
    // Adds a reference; replaces a description of an equal path.
    void put(ArchiveInfo* description);
    bool removeByPath(FPath* path);
    int32_t collectPaths(CmContainer& container) const;
    void copyTo(CmContainer& container) const;
    bool save();
    // The descriptions of an archive list text, appended to a list that takes
    // over references; false when the text is no archive list.
    static bool readDescriptions(FStream* stream, CmLinkedList& out);

    const CmLinkedList& getDescriptions() const { return descriptions; }
    const CmLinkedList& getMissing() const { return missing; }

    ArchiveInfoCache* clone() const override { return nullptr; }
    CM_DECLARE_IDENTITY(ArchiveInfoCache, CmObject)

private:
    ArchiveInfoCache();
    ~ArchiveInfoCache() override;

    using CmObject::load;
    void load(bool import);
    void checkDescriptions();
    void importInstalled();
    // Asks about a missing archive file; true when it was found (again).
    bool askForMissing(ArchiveInfo* description, bool& stopAsking);

    CmLinkedList descriptions; // of ArchiveInfo, takes over references
    CmLinkedList missing;      // of ArchiveInfo, takes over references
};
