#include "sampler/browser/browsericons.h"

#include "framework/base/cmarray.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "sampler/files/vspatchcategory.h"

#include <map>
#include <string>

namespace {

// The bitmaps live as long as the module: a plug-in unloaded and loaded
// again starts afresh. Nodes hand them out without a reference.
struct BrowserSkinIconTable
{
    ~BrowserSkinIconTable()
    {
        for (auto& [name, icon] : icons)
            if (icon)
                icon->release();
    }
    std::map<std::string, USkinBitmap*> icons;
};

std::map<std::string, USkinBitmap*>& browserSkinIcons()
{
    static BrowserSkinIconTable table;
    return table.icons;
}

// Asked each time: a bitmap made before the skin was there, or never told of
// a change, still shows what the current skin holds.
UBitmap* browserLoadedIcon(USkinBitmap* icon)
{
    USkinServices* services = USkinServices::get();
    UBitmap* current = services && services->hasBuilder() ? services->findSkinBitmap(icon->getName()) : nullptr;
    if (current != icon->getSkinBitmap())
        icon->skinChanged();
    return icon->isValid() ? icon : nullptr;
}

// Owns its bitmaps.
struct ArchiveCategoryIconArray : CmArray
{
    ArchiveCategoryIconArray()
        : CmArray(0, 10)
    {
        ownership = CmContainer::kTakesOver;
    }
};

CmArray& archiveCategoryIconStore()
{
    static ArchiveCategoryIconArray icons;
    return icons;
}

CmArray& archiveCategoryIcons()
{
    CmArray& icons = archiveCategoryIconStore();
    if (icons.getCount() == 0) {
        for (int16_t number = 0;; ++number) {
            const char* shortName = VsPatchCategory::getCategoryName({ number, 0 }, true);
            if (!shortName)
                break;
            icons.add(new USkinBitmap((std::string("category.") + shortName).c_str()));
        }
    }
    return icons;
}

} // namespace

UBitmap* browserSkinIcon(const char* name)
{
    if (!name || !*name)
        return nullptr;
    USkinBitmap*& icon = browserSkinIcons()[name];
    if (!icon)
        icon = new USkinBitmap(name);
    return browserLoadedIcon(icon);
}

bool browserSkinHasIcon(const char* name)
{
    return browserSkinIcon(name) != nullptr;
}

UBitmap* archiveCategoryIcon(int32_t categoryNumber)
{
    CmArray& icons = archiveCategoryIcons();
    if (categoryNumber < 0 || categoryNumber >= icons.getCount())
        return nullptr;
    return browserLoadedIcon(static_cast<USkinBitmap*>(icons.at(categoryNumber)));
}

int32_t archiveCategoryIconCount()
{
    return archiveCategoryIcons().getCount();
}

void resetArchiveCategoryIcons()
{
    archiveCategoryIconStore().removeAll();
}
