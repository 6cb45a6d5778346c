/*
 * Lays out a framed group of a preset menu with Store and Remove buttons, beside it or below it,
 * and turns presses into calls on the menu's value. Both constructors end in build, which takes
 * over one reference to the value. The buttons work on action values that target this view, so a
 * press arrives in update, where the tag tells which button it was.
 */
#include "framework/editor/upresetview.h"

#include "framework/editor/fpresetpool.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/editor/upresetliterals.h"
#include "framework/editor/upresetoptionmenu.h"
#include "framework/editor/upresetwidgetsshared.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/views/uscheme.h"

#include <strings.h>

namespace {

// Falls back to the dialog scheme, then to 0, so a layout can be worked out without a scheme.
int32_t schemeMetric(const UView* view, int32_t index)
{
    UScheme* scheme = view ? view->getScheme() : nullptr;
    if (!scheme)
        scheme = UScheme::getDialogScheme();
    return scheme ? scheme->getMetric(index) : 0;
}

} // namespace

FTypes::Rect UPresetView::sizeFor(bool large, int32_t m0, int32_t m1, int32_t m3)
{
    // Must agree with the rectangles in build. With m0 = 8 the row is 280 wide, and the last
    // button ends at 3 * 8 + 244 = 268.
    if (large)
        return FTypes::Rect(0, 0, 4 * m0 + 248, m1 + m0 + 20);
    return FTypes::Rect(0, 0, 100, m3 + 2 * m1 + m0 + 34);
}

UPresetView::UPresetView(const FTypes::Point& position, UPresetListValue* value, bool large)
    : UView(FTypes::Rect(position.x, position.y, position.x, position.y))
{
    // build releases one reference, so this one keeps the caller's own intact.
    if (value)
        value->incRef();
    build(value, large);
}

UPresetView::UPresetView(const FTypes::Point& position, CmObject* target, const char* listName, bool large)
    : UView(FTypes::Rect(position.x, position.y, position.x, position.y))
{
    FPresetList* list = getPresetPool()->findList(listName, FPresetList::kMemoryList);
    build(new UPresetListValue(target, list, UPresetListValue::kObjectForm), large);
}

void UPresetView::build(UPresetListValue* value, bool large)
{
    int32_t m0 = schemeMetric(this, 0);
    int32_t m1 = schemeMetric(this, 1);
    int32_t m3 = schemeMetric(this, 3);
    FTypes::Rect size = sizeFor(large, m0, m1, m3);
    const URect& at = getFrame();
    setFrame(FTypes::Rect(at.left, at.top, at.left + size.right, at.top + size.bottom), false);
    auto* frame = new UFrame(size, 3, translateLiteral(gLiteralPresets));
    addView(frame);
    int32_t w = size.right;
    int32_t h = size.bottom;
    FTypes::Rect menuRect, storeRect, removeRect;
    if (large) {
        menuRect = FTypes::Rect(m0, 0, m0 + 88, m1);
        storeRect = FTypes::Rect(2 * m0 + 88, 0, 2 * m0 + 166, m1);
        removeRect = FTypes::Rect(3 * m0 + 166, 0, 3 * m0 + 244, m1);
    } else {
        // Stacked from the bottom up with gaps of m0, which leaves the menu's top at 34 - 2 * m0,
        // or 18 for m0 = 8.
        removeRect = FTypes::Rect(m0, h - m0 - m1, w - m0, h - m0);
        storeRect = FTypes::Rect(m0, h - 2 * m0 - 2 * m1, w - m0, h - 2 * m0 - m1);
        menuRect = FTypes::Rect(m0, h - 3 * m0 - 2 * m1 - m3, w - m0, h - 3 * m0 - 2 * m1);
    }
    optionMenu = new UPresetOptionMenu(menuRect, 0x10020, value);
    frame->addView(optionMenu);
    if (value)
        value->release();
    UScheme* scheme = getScheme();
    // Without a scheme the group has its menu but no buttons.
    if (!scheme)
        return;
    struct Button
    {
        FTypes::Rect rect;
        ULiteral* title;
        int32_t tag;
    };
    for (const Button& b : { Button { storeRect, &gLiteralStore, kStoreTag },
                             Button { removeRect, &gLiteralRemove, kRemoveTag } }) {
        UValue* v = presetwidgets::newActionValue(this, b.tag);
        if (UView* button = scheme->createControl(0, b.rect, 0, v, translateLiteral(*b.title)))
            frame->addView(button);
        // Drops the reference from newActionValue, whether or not a button was made.
        v->release();
    }
}

void UPresetView::update(CmObject* sender, int32_t)
{
    auto* v = cmCast<UValue>(sender);
    auto* value = optionMenu ? cmCast<UPresetListValue>(optionMenu->getValue()) : nullptr;
    // A sender at 0 is ignored, so a button value going back to 0 does not store or remove again.
    if (!v || !v->getValue() || !value)
        return;
    if (v->getTag() == kStoreTag)
        value->storePreset(nullptr);
    else if (v->getTag() == kRemoveTag)
        value->removeCurrentPreset();
}
