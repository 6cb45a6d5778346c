#include "framework/gui/lists/uplatformmenu.h"

#include "framework/gui/lists/umenu.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/ui.h"

#include <algorithm>

namespace {

UPlatformMenu::Factory& uPlatformMenuFactory()
{
    static UPlatformMenu::Factory factory;
    return factory;
}

} // namespace

UPlatformMenu* UPlatformMenu::create(UMenu* menu)
{
    if (uPlatformMenuFactory())
        return uPlatformMenuFactory()(menu);
    return new UToolkitMenu(menu);
}

void UPlatformMenu::setFactory(Factory factory)
{
    uPlatformMenuFactory() = std::move(factory);
}
