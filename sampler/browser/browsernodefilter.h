#pragma once
#include "framework/base/cmobject.h"
#include "sampler/browserbase/browsernode.h"

#include <cstdint>
#include <vector>

class FFileType;

// Which file nodes a browser page shows: the file types switched on. Every
// announced change raises `generation` by 2, so a node may keep a positive
// answer as the generation and a negative one as generation + 1 until the
// filter changes. Main thread.
class BrowserNodeFilter : public CmObject, public IBrowserNodeFilter
{
public:
    BrowserNodeFilter() = default;
    BrowserNodeFilter(const BrowserNodeFilter& other) = default;
    BrowserNodeFilter* clone() const override { return new BrowserNodeFilter(*this); }

    // Nodes without a file path (folders, volumes, library items) always pass.
    bool accepts(BrowserNode* node) override;
    // On adds the type unless an equal one is there; off removes that very
    // type. The change is announced either way.
    void setFileType(FFileType* type, bool on);
    bool hasFileType(const FFileType& type) const;
    const std::vector<FFileType*>& getFileTypes() const { return fileTypes; }

    // While suspended nothing is announced and the generation stays.
    void changed(int32_t message = kChanged) override;

    int32_t generation = 0;
    bool suspended = false;

    CM_DECLARE_IDENTITY(BrowserNodeFilter, CmObject)

protected:
    std::vector<FFileType*> fileTypes; // not owned
};

// The import page's filter: the file types plus a program category.
class ImportNodeFilter : public BrowserNodeFilter
{
public:
    ImportNodeFilter() = default;
    ImportNodeFilter(const ImportNodeFilter& other) = default;
    ImportNodeFilter* clone() const override { return new ImportNodeFilter(*this); }

    bool accepts(BrowserNode* node) override;
    void setCategory(int16_t categoryNumber, int16_t subCategoryNumber);
    void setSubCategory(int16_t subCategoryNumber);

    // -1: any.
    int16_t category = -1;
    int16_t subCategory = -1;

    CM_DECLARE_IDENTITY(ImportNodeFilter, BrowserNodeFilter)

private:
    bool categoryPasses(BrowserNode* node);
};

// An archive root answers this when the filter's category test reaches it.
class IArchiveCategoryTest : public FUnknown
{
public:
    static const FUID iid;
    virtual bool hasCategory(int16_t category, int16_t subCategory) = 0;
};
