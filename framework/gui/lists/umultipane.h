#pragma once
#include "framework/gui/views/uview.h"

#include <cstdint>
#include <vector>

class UValue;

// Several panes of which one shows inside a framed area, with a row of tabs
// named after the panes along the top or bottom edge. A tab click, Command+Tab
// or a change of the bound value switches the pane; the pane shown is told
// "SetActivePane". The multi-pane owns its panes.
class UMultiPane : public UView
{
public:
    // Style bits.
    enum : int32_t {
        kTabsTop = 0x1,
        kTabsBottom = 0x2,
        kNoTabs = 0x4,
        kNoFrame = 0x8,
        kPlainSizeToFit = 0x10,
        kValueSelects = 0x20,
    };
    // Option bits derived from the style.
    enum : int32_t {
        kOptionPlainSizeToFit = 0x1,
        kOptionNoTabs = 0x2,
        kOptionNoFrame = 0x4,
        kOptionValueSelects = 0x8,
    };

    UMultiPane();
    UMultiPane(const FTypes::Rect& frame, int32_t style);
    // Shares the panes and the value, each with a reference of its own.
    UMultiPane(const UMultiPane& other);
    ~UMultiPane() override;

    void setValue(UValue* value);
    UValue* getValue() const { return value; }
    void setTabWidth(int32_t width) { fixedTabWidth = width; }
    int32_t getActivePane() const { return activeIndex; }
    int32_t getPaneCount() const { return int32_t(panes.size()); }
    UView* getPane(int32_t index) const;
    void getTabRect(int32_t index, FTypes::Rect& out) const;
    int32_t getTabWidth() const { return tabWidth; }
    const URect& getTabStrip() const { return tabStrip; }
    int32_t getOptions() const { return options; }
    virtual void setActivePane(int32_t index);

    void update(CmObject* sender, int32_t message) override;
    bool drawBackground(const FTypes::Rect& updateInFrame) override;
    bool activate(bool state) override;
    UBrush* getBackground() const override;
    bool onKeyDown(const UKeyCode& key) override;
    bool addView(UView* view) override;
    bool removeView(UView* view) override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;
    void sizeToFit(int32_t marginRight, int32_t marginBottom) override;
    void resetBounds() override;
    bool onMouseDownInFrame(const FTypes::Point& p) override;
    bool onAttach(UView* parent) override;

    CM_DECLARE_CLASS(UMultiPane, UView)

private:
    void layoutTabs();
    void sendActivePane(UView* pane, bool onAttach);

    std::vector<UView*> panes;
    int32_t style = 0;
    int16_t options = 0;
    int32_t tabWidth = 0;
    int32_t fixedTabWidth = 0;
    URect tabStrip;
    int32_t activeIndex = -1;
    UValue* value = nullptr;
    bool windowActive = false;
};
