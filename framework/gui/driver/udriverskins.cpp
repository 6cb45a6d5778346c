// Scenes of the skin features: colour sets, theme-tinted bitmaps and
// customisable views.
//
// Scenes:
//   colorset-row    the swatch row of a colour set of red, green and blue
//                   after the default swatch, 18 pixels a swatch, no name
//                   area; the log gives "swatches L,T,R,B" and "cell W"
//   themebitmap     a grey ramp (white, grey, black, transparent) tinted by
//                   the theme item (1.0, 0.5, 0.0); the log gives "white"
//                   with the tinted white pixel's word
//   customview-groups  an extended customisable view: a column of two rows,
//                   the lower one with a fixed 20-pixel item, the upper with
//                   items of 30, 40 and 50 pixels, the last hidden at first
//                   and then shown; the log gives "before W" and "after W",
//                   the window's widths, and "row L,T,R,B", the upper row
#include "framework/gui/description/ucustomview.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverviews.h"
#include "framework/gui/driver/udriverwindows.h"
#include "framework/gui/skins/ucolorset.h"
#include "framework/gui/skins/ucolorsetpopup.h"
#include "framework/gui/skins/ucolortheme.h"
#include "framework/gui/skins/ucolorthemebitmap.h"
#include "framework/gui/skins/ucustomviewext.h"
#include "framework/gui/views/uwindow.h"

#include <cstdio>
#include <string>

namespace {

std::string driverSkinsRect(const FTypes::Rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
           + std::to_string(r.bottom);
}

const UDriverSceneRegistration driverSkinsColorSetRow(
    "colorset-row", [](UDrawDevice& device, int32_t width, int32_t height, UDriverLog& log) {
        auto* set = new UColorSet("Tracks");
        set->addColor("Bass", UColor::fromRGB(0xFF0000));
        set->addColor("Drums", UColor::fromRGB(0x00FF00));
        set->addColor("Lead", UColor::fromRGB(0x0000FF));
        auto* root = new UDriverRootView(&device, width, height);
        auto* view = new UColorSetView(18, 18, set, UColor::fromRGB(0x808080), false);
        root->addView(view);
        log.line("swatches " + driverSkinsRect(view->getSwatchRect()));
        log.line("cell " + std::to_string(view->getSwatchRect().getWidth() / (set->countColors() + 1)));
        root->drawUpdate(FTypes::Rect(0, 0, width, height), log);
        root->release();
        set->release();
    });

const UDriverSceneRegistration driverSkinsThemeBitmap(
    "themebitmap", [](UDrawDevice& device, int32_t, int32_t, UDriverLog& log) {
        gColorThemeManager.selectTheme("DriverScene");
        UColorThemeItem* item = gColorThemeManager.getCurrentTheme()->findItem("accent", true);
        item->red = 1.0f;
        item->green = 0.5f;
        item->blue = 0.0f;
        // Four 10-pixel columns: white, grey, black, transparent.
        auto* source = new UDIBitmap(UPoint(40, 10), 32);
        const uint32_t words[] = { 0xFFFFFFFFu, 0xFF808080u, 0xFF000000u, 0x00000000u };
        for (int32_t y = 0; y < 10; y++)
            for (int32_t x = 0; x < 40; x++)
                source->setPixel(x, y, words[x / 10]);
        auto* bitmap = new UColorThemeBitmap(source, "accent");
        char text[16];
        std::snprintf(text, sizeof text, "%08X", bitmap->getTinted()->getPixel(0, 0));
        log.line(std::string("white ") + text);
        device.drawBitmap(bitmap, FTypes::Point(0, 0), UBitmap::kModeCopy);
        bitmap->release();
        source->release();
        gColorThemeManager.removeTheme("DriverScene");
    });

const char kDriverSkinsCustomSkin[] = R"(<skin>
<resources>
 <customsettings name="DriverGroups" style="extended">
  <customgroup name="column" style="vertical"/>
  <customgroup name="items" parent="column"/>
  <customgroup name="tools" parent="column"/>
  <customitem name="driverRed" group="items"/>
  <customitem name="driverGreen" group="items"/>
  <customitem name="driverBlue" group="items" style="hidden"/>
  <customitem name="driverFixed" group="tools" style="fixed"/>
 </customsettings>
</resources>
<template name="driverRed" size="0,0,30,20"/>
<template name="driverGreen" size="0,0,40,20"/>
<template name="driverBlue" size="0,0,50,20"/>
<template name="driverFixed" size="0,0,20,10"/>
<template name="driverMain" size="0,0,40,40"><customview name="DriverGroups" size="0,0,10,10"/></template>
</skin>)";

const UDriverSceneRegistration driverSkinsCustomGroups(
    "customview-groups", [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog& log) {
        UDriverWindowScope scope(d, w, h);
        UIWizard::destroyInstance();
        UIWizard::getInstance()->loadDescriptionText(kDriverSkinsCustomSkin);
        auto* window = new UWindow(FTypes::Rect(0, 0, 40, 40), "scene", UWindow::kNoFrame | UWindow::kThemeBackground);
        window->createPlatformWindow();
        UView* main = UIWizard::getInstance()->createView("driverMain", nullptr, nullptr);
        window->addView(main);
        window->show();
        UCustomView* custom = main && main->getSubviews() ? dynamic_cast<UCustomView*>(main->getSubviews()->front())
                                                          : nullptr;
        auto* settings = custom ? cmCast<UExtCustomViewSettings>(custom->getSettings()) : nullptr;
        log.line("before " + std::to_string(window->getWidth()));
        if (settings)
            settings->setItemVisible(settings->findItem("driverBlue"), true);
        log.line("after " + std::to_string(window->getWidth()));
        if (UCustomSettingsGroup* row = settings ? settings->findGroup("items") : nullptr; row && row->groupView)
            log.line("row " + driverSkinsRect(row->groupView->getFrame()));
        window->drawEvent(FTypes::Rect(0, 0, window->getWidth(), window->getHeight()));
        scope.capture(window);
        window->close();
        UIWizard::destroyInstance();
    });

} // namespace
