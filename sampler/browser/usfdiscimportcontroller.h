#pragma once
#include "sampler/browser/discimportcontroller.h"

#include <cstdint>
#include <string>
#include <vector>

class CmContainer;
class IProgressVST;
class UsfImport;

// The import page's disc importer over the sample-library reader: searches
// the drives for sampler discs and hands them to the page as device nodes.
// Main thread.
class UsfDiscImportController : public DiscImportController
{
public:
    enum : int32_t { kTagBrowseDisc = 100 };

    explicit UsfDiscImportController(ImportController* page);
    UsfDiscImportController(const UsfDiscImportController& other) = default;
    UsfDiscImportController* clone() const override { return new UsfDiscImportController(*this); }

    // From the page: "browseDisc" pressed while the disc tree is shown.
    void update(CmObject* sender, int32_t message) override;
    // Sends the page "openDiscNodes" with a device node per disc found;
    // false when there was none.
    bool searchDiscs();
    // The search itself, under its progress: a device node per disc found
    // goes into out (one reference each); answers how many.
    int32_t collectDiscNodes(CmContainer& out);

    struct FoundDisc
    {
        UsfImport* importer; // owned by the receiver
        std::string deviceName;
    };
    // The drives' sampler discs; the default asks the library. Null: the default.
    using DiscFinder = std::vector<FoundDisc> (*)();
    static void setDiscFinder(DiscFinder finder);
    // The progress shown while searching (the caller deletes it). Null: the
    // toolkit's progress dialog.
    using SearchProgress = IProgressVST* (*)(const char* title);
    static void setSearchProgress(SearchProgress progress);

    CM_DECLARE_IDENTITY(UsfDiscImportController, DiscImportController)
};
