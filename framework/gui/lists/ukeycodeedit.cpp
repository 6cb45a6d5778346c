/*
 * Records a pressed key combination and shows it as text. onKeyDown filters out the reserved keys,
 * stores the rest, writes their text into the value and reports the change; gaining and losing
 * focus both swap the two colours.
 */
#include "framework/gui/lists/ukeycodeedit.h"

#include "framework/core/utranslator.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"

CM_IMPLEMENT_CLASS(UKeyCodeEdit, UTextDisplay)

UKeyCodeEdit::UKeyCodeEdit(const FTypes::Rect& r, int32_t s)
    : UTextDisplay(r, s, nullptr, nullptr, 0)
{
    setFocusable(true);
}

bool UKeyCodeEdit::onKeyDown(const UKeyCode& k)
{
    static constexpr struct
    {
        uint8_t virtualKey;
        uint8_t modifiers;
    } reserved[] = { { 2, 0 }, { 2, UKeyCode::kShift }, { 15, 0 }, { 16, 0 },
                     { 40, 0 }, { 54, 0 }, { 55, 0 }, { 56, 0 } };
    // Without a character these three are refused under any modifiers, while the table below needs
    // an exact match: key 2 is refused plain or with shift, but accepted with other modifiers.
    if (k.character == 0 && (k.virtualKey == 54 || k.virtualKey == 55 || k.virtualKey == 56))
        return false;
    if (k.virtualKey)
        for (const auto& entry : reserved)
            if (entry.virtualKey == k.virtualKey && entry.modifiers == k.modifiers)
                return false;
    key = k;
    // Upper case makes 'a' and 'A' the same assignment.
    key.character = uint8_t(FTypes::toUpperChar(char(key.character)));
    FTypes::String text;
    key.toString(text, true);
    value->fromStringSilently(text, false);
    changed(kChanged);
    invalidate();
    return true;
}

void UKeyCodeEdit::swapColors()
{
    // A second call undoes the first, so calls must come in pairs.
    UBrush b(getCurrentBrush());
    UFont f(*getFont());
    const UColor brushColor = b.color;
    b.color = f.getColor();
    f.setColor(brushColor);
    setBrush(b);
    setFont(f);
    invalidate();
}
