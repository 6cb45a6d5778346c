#pragma once
#include "sampler/browserbase/browsernode.h"

#include <cstdint>
#include <string>

class ArchiveInfoCache;

// "Brisel Content": every content archive the sampler knows, as one node per
// archive or, with "Show Categories", one node per program category found in
// the archives. The choice is kept in the preferences under the node's group.
class ArchiveListNode : public BrowserNode
{
public:
    enum : int32_t { kTagLocate = 100, kTagShowCategories = 101, kTagAbout = 102 };

    ArchiveListNode(BrowserNode* parent, const char* settingsGroup);
    ArchiveListNode(const ArchiveListNode& other);
    ~ArchiveListNode() override;
    ArchiveListNode* clone() const override { return new ArchiveListNode(*this); }

    void getSubNodes(CmContainer& out) override;
    UBitmap* getIcon() const override;
    void addMenuItems(UContextMenu& menu) override;
    bool addInfoMenuItems(UContextMenu& menu) override;
    int32_t receiveMessage(FMessage* message) override;

    // Asks for content files and mounts each; false when none was chosen.
    bool locateContent();

    bool getShowCategories() const { return showCategories; }
    void setShowCategories(bool on) { showCategories = on; }

    CM_DECLARE_IDENTITY(ArchiveListNode, BrowserNode)

private:
    ArchiveInfoCache* archiveList = nullptr;
    bool showCategories = true;
    std::string settingsGroup;
};
