#pragma once
#include "framework/gui/views/uview.h"

#include <cstdint>
#include <vector>

class UMenu;
class UMenuBar;

// The menu bar of the standalone program: a strip at the top of its main
// window showing the titles of the installed bar's menus (a menu named "Help"
// last). A click on a title refreshes that menu and opens it below the title;
// the chosen item goes through the bar as a menu command. While the bar is
// modal the titles are dimmed and clicks do nothing. Holds one reference on
// the bar. Main thread.
class UMenuBarStrip : public UView
{
public:
    static constexpr int32_t kHeight = 20;

    struct Title
    {
        UMenu* menu;
        FTypes::Rect rect;
    };

    UMenuBarStrip(const FTypes::Rect& frame, UMenuBar* bar);
    UMenuBarStrip(const UMenuBarStrip&) = delete;
    UMenuBarStrip& operator=(const UMenuBarStrip&) = delete;
    ~UMenuBarStrip() override;

    bool draw(const FTypes::Rect& update) override;
    bool onMouseDown(const FTypes::Point& p) override;

    // The shown titles in the strip's coordinates, left to right.
    std::vector<Title> layoutTitles() const;
    // Opens the menu of that title; true when an item was chosen.
    bool openMenu(size_t index);
    UMenuBar* getMenuBar() const { return bar; }

private:
    UMenuBar* bar;
};
