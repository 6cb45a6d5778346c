/*
 * Packs category and subcategory into one 32-bit value, the category in the upper 16 bits, and
 * derives the node's name, icon, children and filter answer from it.
 */
#include "sampler/browser/archivecategorynode.h"

#include "sampler/browser/archivenodes.h"
#include "sampler/browser/browsericons.h"

ArchiveCategoryNode::ArchiveCategoryNode(BrowserNode* parent, int32_t categoryValue)
    : BrowserNode(parent, archiveCategoryName(categoryValue).c_str())
    , categoryValue(categoryValue)
{
}

void ArchiveCategoryNode::getSubNodes(CmContainer& out)
{
    addArchiveNodesOfCategory(out, categoryValue, this);
}

UBitmap* ArchiveCategoryNode::getIcon() const
{
    // The category number as the node's name reads it.
    return archiveCategoryIcon(int16_t(categoryValue >> 16));
}

bool ArchiveCategoryNode::acceptsCategory(int32_t category, int32_t subcategory, bool offersPrograms) const
{
    if (category < 0) return offersPrograms;
    // Category 3 with subcategory 2 fits the value 196610 alone; with a negative subcategory,
    // 196608 to 262143 fit.
    if (subcategory >= 0) return categoryValue == category * 65536 + subcategory;
    return categoryValue >= category * 65536 && categoryValue < category * 65536 + 65536;
}
