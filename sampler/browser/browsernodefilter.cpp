/*
 * Judges nodes one at a time for a browser page: the base filter looks at the file type, the
 * import filter then at the program category. The setters alter the criteria first and then call
 * changed(), which moves the generation on, so answers that nodes have kept go stale.
 */
#include "sampler/browser/browsernodefilter.h"

#include "framework/files/ffiletype.h"
#include "framework/files/fpath.h"

const FUID IArchiveCategoryTest::iid(0x5B1E7C20, 0x8D3F4A61, 0x9C0B2E47, 0x61F3A5D8);

bool BrowserNodeFilter::accepts(BrowserNode* node)
{
    FPath* path = node ? node->getPath() : nullptr;
    if (path == nullptr || !path->isFile())
        return true;
    return hasFileType(path->getFileType());
}

bool BrowserNodeFilter::hasFileType(const FFileType& type) const
{
    // The comparison is matches(), not the pointer, so another object describing the same type
    // counts as switched on.
    for (FFileType* t : fileTypes)
        if (t->matches(type))
            return true;
    return false;
}

void BrowserNodeFilter::setFileType(FFileType* type, bool on)
{
    if (type) {
        if (on) {
            if (!hasFileType(*type))
                fileTypes.push_back(type);
        } else {
            for (auto it = fileTypes.begin(); it != fileTypes.end(); ++it)
                if (*it == type) {
                    fileTypes.erase(it);
                    // Erasing invalidates the iterator, so the loop has to end here.
                    break;
                }
        }
    }
    changed(kChanged);
}

void BrowserNodeFilter::changed(int32_t message)
{
    if (suspended)
        return;
    // From 4 the generation goes to 6, so a kept yes (4) and a kept no (5) both stop matching.
    generation += 2;
    CmObject::changed(message);
}

// ImportNodeFilter -----------------------------------------------------------

bool ImportNodeFilter::accepts(BrowserNode* node)
{
    if (node == nullptr)
        return true;
    FPath* path = node->getPath();
    const bool programNode = node->isTypeOf("VstPatchProgramNode");
    if (path == nullptr || !path->isFile()) {
        // Folders and volumes pass, but a program node that is no file of its own still has to
        // pass the category test.
        if (!programNode)
            return true;
        if (path == nullptr)
            return categoryPasses(node);
    }
    if (path && path->isFile()) {
        const FFileType& type = path->getFileType();
        if (!hasFileType(type))
            return false;
        // Banks hold programs of many categories.
        const char* extension = type.getExtension();
        if (extension && FTypes::String(extension).compare("fxb", 2) == 0)
            return true;
    }
    return categoryPasses(node);
}

bool ImportNodeFilter::categoryPasses(BrowserNode* node)
{
    if (category == -1)
        return true;
    if (ICategoryNode* face = queryCategoryNode(node)) {
        // The face fills in category and subcategory. With category 3 and subCategory -1 the pair
        // {3, 7} passes; with subCategory 2 it does not.
        int16_t pair[2] = { -1, -1 };
        const bool known = face->getCategory(pair);
        face->release();
        return known && pair[0] == category && (subCategory == -1 || pair[1] == subCategory);
    }
    if (node->isKindOf("ArchiveRoot")) {
        void* face = nullptr;
        if (node->queryInterface(IArchiveCategoryTest::iid, &face) == kResultOk && face) {
            auto* test = static_cast<IArchiveCategoryTest*>(face);
            const bool passes = test->hasCategory(category, subCategory);
            test->release();
            return passes;
        }
    }
    // While a category is chosen, a node that cannot tell its category is hidden.
    return false;
}

void ImportNodeFilter::setCategory(int16_t categoryNumber, int16_t subCategoryNumber)
{
    category = categoryNumber;
    subCategory = subCategoryNumber;
    changed(kChanged);
}

void ImportNodeFilter::setSubCategory(int16_t subCategoryNumber)
{
    subCategory = subCategoryNumber;
    changed(kChanged);
}
