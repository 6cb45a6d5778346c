#pragma once
#include "framework/gui/views/uview.h"

#include <cstdint>
#include <vector>

class UValue;

// A row of tabs. The views added to it become its tabs (kept in a list of
// their own, not drawn as subviews), each showing its view's name; a click
// selects one, which goes into the bound value, and a change of the value
// from elsewhere selects the tab. Main thread.
class UTabView : public UView
{
public:
    // Style: the value's current value selects the tab when bound and attached.
    enum : int32_t { kValueSelects = 0x20 };

    UTabView();
    UTabView(const FTypes::Rect& frame, int32_t style);
    // Shares the tabs and the value, each with a reference of its own.
    UTabView(const UTabView& other);
    ~UTabView() override;

    void setValue(UValue* value);
    virtual void setActiveIndex(int32_t index);
    int32_t getActiveIndex() const { return activeIndex; }
    int32_t getTabCount() const { return int32_t(tabs.size()); }
    void setFixedTabWidth(int32_t width) { fixedTabWidth = width; }
    int32_t getTabWidth() const { return tabWidth; }
    const URect& getTabBar() const { return tabBar; }
    // False outside the tab list.
    bool getTabRect(int32_t index, FTypes::Rect& out) const;
    UView* getTab(int32_t index) const;
    UValue* getValue() const { return value; }

    bool addView(UView* view) override;
    // The caller gets the tab's reference back.
    bool removeView(UView* view) override;
    void update(CmObject* sender, int32_t message) override;
    bool activate(bool state) override;
    bool draw(const FTypes::Rect& update) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool onAttach(UView* parent) override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;
    void sizeToFit(int32_t marginRight, int32_t marginBottom) override { UView::sizeToFit(marginRight, marginBottom); }

    CM_DECLARE_CLASS(UTabView, UView)

private:
    void layoutTabs();
    void raiseValueMaximum();

    std::vector<UView*> tabs;
    int32_t style = 0;
    bool valueSelects = false;
    int32_t tabWidth = 0;
    int32_t fixedTabWidth = 0;
    URect tabBar;
    int32_t activeIndex = 0;
    UValue* value = nullptr;
    bool active = true;
};
