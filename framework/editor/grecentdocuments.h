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

// The dialog the standalone program shows while no document is open: the
// recent documents, and buttons to open one, open another or start a new one.
// Its buttons post "StartupAction" to the application; closing it posts
// "StartupAction" with "Type" 2, which shows it again while nothing is open.
class GOpenDocumentOptions : public UModalDialog
{
    CM_DECLARE_IDENTITY(GOpenDocumentOptions, UModalDialog)
public:
    enum : int32_t {
        kOpenSelectionTag = 1,
        kOpenOtherTag = 101,
        kNewProjectTag = 100,
        kCancelTag = -1,
    };

    GOpenDocumentOptions();
    GOpenDocumentOptions(const GOpenDocumentOptions& other) = default;
    ~GOpenDocumentOptions() override;
    GOpenDocumentOptions* clone() const override { return new GOpenDocumentOptions(*this); }

    bool show() override;
    bool onKeyDown(const UKeyCode& key) override;
    void update(CmObject* sender, int32_t message) override;
    UStringList* getList() const { return list; }
    // Whether the full paths are shown (two recent documents share a name).
    bool showsFullPaths() const { return fullPaths; }

    // Set while a dialog exists.
    static bool isShown();

private:
    UStringList* list = nullptr;
    bool fullPaths = false;
};
