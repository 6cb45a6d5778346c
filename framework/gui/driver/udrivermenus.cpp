// A scene of a menu the toolkit draws: a menu window at the scene's corner.
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverwindows.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuwindow.h"
#include "framework/gui/lists/uplatformmenu.h"

#include <string>

namespace {

// "Open" checked, a separator, "Save" with Command+S, and a disabled "Revert"; the log
// gives each row's top and bottom.
const UDriverSceneRegistration driverMenuScene("menu", [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog& log) {
    UDriverWindowScope scope(d, w, h);
    auto* menu = new UMenu("File");
    menu->addItem("Open")->setChecked(true);
    menu->addItem(UMenuItem::kSeparatorTitle);
    menu->addItem("Save")->setKey(UKeyCode('S', 0, UKeyCode::kCommand));
    menu->addItem("Revert")->setEnabled(false);
    menu->attach();
    auto* platform = static_cast<UToolkitMenu*>(menu->getPlatformMenu());
    if (UMenuWindow* window = UMenuWindow::showAt(platform, FTypes::Point(0, 0))) {
        window->drawEvent(FTypes::Rect(0, 0, w, h));
        const FTypes::Rect& frame = window->getFrame();
        log.line("menu size " + std::to_string(frame.getWidth()) + " " + std::to_string(frame.getHeight()));
        for (const UMenuWindow::Row& row : window->getRows())
            log.line(std::string("row ") + row.item->getTitle() + " " + std::to_string(row.rect.top) + " " +
                     std::to_string(row.rect.bottom));
        scope.capture(window);
        window->close();
    }
    menu->release();
});

} // namespace
