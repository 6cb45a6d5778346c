#pragma once
#include "framework/gui/views/uview.h"

#include <string>
#include <vector>

class UPresetListValue;
class UPresetOptionMenu;

// A framed group of a preset menu with "Store" and "Remove" buttons.
class UPresetView : public UView
{
    CM_DECLARE_IDENTITY(UPresetView, UView)
public:
    enum : int32_t {
        kStoreTag = 1000,
        kRemoveTag = 1001,
    };

    UPresetView(const FTypes::Point& position, UPresetListValue* value, bool large);
    // Over a new object-form value of the pool's in-memory list of that name.
    UPresetView(const FTypes::Point& position, CmObject* target, const char* listName, bool large);
    UPresetView(const UPresetView& other) = default;
    UPresetView* clone() const override { return new UPresetView(*this); }

    UPresetOptionMenu* getOptionMenu() const { return optionMenu; }
    void update(CmObject* sender, int32_t message) override;

    static FTypes::Rect sizeFor(bool large, int32_t m0, int32_t m1, int32_t m3);

private:
    void build(UPresetListValue* value, bool large);

    UPresetOptionMenu* optionMenu = nullptr;
};
