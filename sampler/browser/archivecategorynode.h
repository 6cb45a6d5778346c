#pragma once
#include "sampler/browserbase/browsernode.h"

#include <cstdint>

// One program category of the archives; lists the archive programs of it.
class ArchiveCategoryNode : public BrowserNode
{
public:
    ArchiveCategoryNode(BrowserNode* parent, int32_t categoryValue);
    ArchiveCategoryNode* clone() const override { return new ArchiveCategoryNode(*this); }

    void getSubNodes(CmContainer& out) override;
    // The icon of the value's category number.
    UBitmap* getIcon() const override;
    // The filter's category and subcategory (16 bits each, negative: any).
    bool acceptsCategory(int32_t category, int32_t subcategory, bool offersPrograms) const;
    int32_t getCategoryValue() const { return categoryValue; }

    CM_DECLARE_IDENTITY(ArchiveCategoryNode, BrowserNode)

private:
    int32_t categoryValue = 0;
};
