#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/gui/app/umodaldialog.h"

#include <cstdint>

class FPath;
class GApplication;
class UStringList;

// The documents opened or saved last, most recent first, at most one fewer
// than the maximum count (the keys 1 to 9 of the menus). Choosing a menu item
// ("MenuSelect" with the position as tag) opens that document through the
// target application. Kept with the defaults pool; paths whose file is gone
// are dropped when the list is read. Main thread.
class GRecentDocumentPaths : public CmObject
{
    CM_DECLARE_CLASS(GRecentDocumentPaths, CmObject)
public:
    GRecentDocumentPaths();
    GRecentDocumentPaths(const GRecentDocumentPaths& other);
    ~GRecentDocumentPaths() override;

    // Whether the list changed. The oldest path goes first when the list is
    // full, even when the path is in it already.
    bool add(FPath* path);
    void setMaximumCount(int32_t count);
    int32_t getMaximumCount() const { return maximumCount; }
    CmLinkedList& getPaths() { return paths; }
    GApplication* getTarget() const { return target; }
    void setTarget(GApplication* application) { target = application; }

    int32_t receiveMessage(FMessage* message) override;
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

private:
    void dropMissing();

    CmLinkedList paths;
    int32_t maximumCount = 10;
    GApplication* target = nullptr;
};
