#pragma once
#include "framework/gui/app/umodaldialog.h"

#include <cstdint>

class UStringList;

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
