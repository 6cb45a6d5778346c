#include "sampler/browser/browsericons.h"

#include "framework/base/cmarray.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "sampler/files/vspatchcategory.h"

#include <map>
#include <string>

namespace {

// Never freed: nodes hand the bitmaps out without a reference until exit.
std::map<std::string, USkinBitmap*>& browserSkinIcons()
{
    static auto* icons = new std::map<std::string, USkinBitmap*>;
    return *icons;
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

CmArray*& archiveCategoryIconArray()
{
    static CmArray* icons = nullptr;
    return icons;
}

CmArray& archiveCategoryIcons()
{
    CmArray*& icons = archiveCategoryIconArray();
    if (!icons)
        resetArchiveCategoryIcons();
    if (icons->getCount() == 0) {
        for (int16_t number = 0;; ++number) {
            const char* shortName = VsPatchCategory::getCategoryName({ number, 0 }, true);
            if (!shortName)
                break;
            icons->add(new USkinBitmap((std::string("category.") + shortName).c_str()));
        }
    }
    return *icons;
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
    CmArray*& icons = archiveCategoryIconArray();
    if (!icons) {
        icons = new CmArray(0, 10);
        icons->ownership = CmContainer::kTakesOver;
    }
    icons->removeAll();
}
