#pragma once
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/skins/ucustomsettingsgroup.h"
#include "framework/gui/skins/uextcustomsettingsitem.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/urowcolumn.h"

#include <cstdint>
#include <vector>

class UCustomGroupView;

// A row or column of a group of the extended form. Its size along the axis
// follows its items; sizable items give up and take room when items come
// and go, and the window's size limits follow the limits of the content.
class UCustomGroupView : public URowColumn
{
public:
    static constexpr int32_t kUnbounded = 2147483647;

    UCustomGroupView() = default;
    UCustomGroupView(UCustomSettingsGroup* group, bool separators);
    UCustomGroupView(const UCustomGroupView&) = delete;
    UCustomGroupView& operator=(const UCustomGroupView&) = delete;
    ~UCustomGroupView() override;
    UCustomGroupView* clone() const override { return nullptr; }

    int32_t receiveMessage(FMessage* message) override;
    bool setSubviewFrame(UView* subview, const FTypes::Rect& r, bool redraw) override;
    // Splitters between the items, with "separators".
    bool onMouseDown(const FTypes::Point& p) override;
    bool onMouseMove(const FTypes::Point& p) override;
    bool onMouseEnter(const FTypes::Point& p) override;
    bool onMouseLeave(const FTypes::Point& p) override;

    UCustomSettingsGroup* getGroup() const { return group; }
    // The two children that meet within 5 pixels of the point, in order.
    bool findSplitter(const FTypes::Point& p, UView*& first, UView*& second) const;
    // Moves the boundary between the two by delta along the axis, each kept
    // within its size limits; true when a frame changed.
    bool moveSplitter(UView* first, UView* second, int32_t delta);
    bool isVertical() const { return group && group->isVertical(); }
    // Takes a reference of its own on the item.
    void appendItem(UExtCustomSettingsItem* item);
    int32_t countItems() const { return int32_t(items.size()); }
    UExtCustomSettingsItem* getItem(int32_t index) const { return items[size_t(index)]; }

    // Minimum width, height, maximum width, height; all zero: no limits.
    static URect getSizeLimits(UView* view);
    URect getCombinedLimits();
    static void updateSizeLimits(UView* view);
    void insertItem(UExtCustomSettingsItem* item, int32_t position);
    void removeItem(UExtCustomSettingsItem* item);
    int32_t redistribute(int32_t delta);
    void growGroup(int32_t delta);
    static void growWithWindow(UView* view, int32_t dx, int32_t dy);
    // The size a view's content asks for: a group's items side by side.
    static FTypes::Point naturalSize(UView* view);

    CM_DECLARE_IDENTITY(UCustomGroupView, URowColumn)

private:
    int32_t extentOf(const UView* view) const;
    int32_t crossExtentOf(const UView* view) const;
    UExtCustomSettingsItem* itemOfView(const UView* view) const;
    static bool minimumExtent(UExtCustomSettingsItem* item, bool vertical, int32_t& minimum);
    void resizeAlong(UView* view, int32_t extent);

    UCustomSettingsGroup* group = nullptr;
    std::vector<UExtCustomSettingsItem*> items;
    bool separators = false;
    void showSplitterCursor(const FTypes::Point& p);
};
