/*
 * Edits one line of text in memory and draws it with its selection or caret. Keys come in through
 * handleKey, which changes the text and the two offsets selStart and selEnd; selStart is the
 * anchor and selEnd the moving end with the caret. Insertion, paste and the delete keys go through
 * deleteSelection, which leaves both offsets equal. Drawing takes its horizontal positions from
 * getOffsetX, so the two must lay out the text alike.
 */
#include "framework/gui/lists/uedittextcontrol.h"

#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/text/systemstring.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Keys of the control, as the event layer numbers them.
enum : uint8_t {
    kEditBackspace = 1,
    kEditSpace = 7,
    kEditEnd = 9,
    kEditHome = 10,
    kEditLeft = 11,
    kEditRight = 13,
    kEditDelete = 22,
};
constexpr int32_t kEditIBeamCursor = 2;

} // namespace

UEditTextControl::UEditTextControl(UView* o, const FTypes::Rect& r, bool pw)
    : owner(o)
    , rect(r)
    , password(pw)
{
    current = this;
}

UEditTextControl::~UEditTextControl()
{
    // A newer control may already have taken the place; then its registration must stay.
    if (current == this)
        current = nullptr;
}

void UEditTextControl::setText(const char* t)
{
    text = t ? t : "";
    selStart = selEnd = text.length();
}

void UEditTextControl::setSelection(int32_t start, int32_t end)
{
    const int32_t n = text.length();
    selStart = std::clamp(start, 0, n);
    selEnd = std::clamp(end, 0, n);
}

void UEditTextControl::deleteSelection()
{
    // The selection may run backwards, so the offsets are ordered first. An empty selection
    // removes nothing and leaves the caret where it is.
    const int32_t a = std::min(selStart, selEnd);
    const int32_t b = std::max(selStart, selEnd);
    if (b > a)
        text.remove(a, b - a);
    selStart = selEnd = a;
}

void UEditTextControl::insert(const char* bytes, int32_t count)
{
    deleteSelection();
    // The room is measured after the selection is gone. With a limit of 10, 8 bytes left and 5 to
    // insert, 2 go in; a text already over the limit gives 0, not a negative count.
    if (maxLength >= 0)
        count = std::min(count, std::max(0, maxLength - text.length()));
    if (count <= 0)
        return;
    text.insert(selStart, bytes, count);
    selStart = selEnd = selStart + count;
}

// The earlier of the two line-end characters cuts the clipboard text: for "ab\r\ncd" they lie at 3
// and 2, so only "ab" goes in.
void UEditTextControl::paste()
{
    FString clip;
    clip.setFromUTF8(platform::ui::backend().getClipboardText().c_str());
    // A single-line field takes the first line only.
    const int32_t lineEnd = std::min(clip.indexOf('\n') < 0 ? clip.length() : clip.indexOf('\n'),
                                     clip.indexOf('\r') < 0 ? clip.length() : clip.indexOf('\r'));
    deleteSelection();
    text.insert(selStart, clip.text(), lineEnd);
    selStart = selEnd = selStart + lineEnd;
}

void UEditTextControl::copy() const
{
    // A password never leaves its field.
    if (password)
        return;
    const int32_t a = std::min(selStart, selEnd);
    const int32_t b = std::max(selStart, selEnd);
    if (b <= a)
        return;
    // The clipboard takes UTF-8 while the field holds 8-bit text, so the part is converted through
    // a system string. When that fails the clipboard keeps what it had.
    FString part(text.mid(a, b - a));
    std::unique_ptr<platform::text::SystemString> unicode(part.toCFString());
    std::string utf8;
    if (unicode && unicode->getBytes(platform::text::Encoding::UTF8, utf8))
        platform::ui::backend().setClipboardText(utf8);
}

void UEditTextControl::cut()
{
    // copy would do nothing here, so going on would delete the text without having saved it.
    if (password)
        return;
    copy();
    deleteSelection();
}

bool UEditTextControl::handleKey(const UKeyCode& key)
{
    const bool command = key.modifiers & (UKeyCode::kCommand | UKeyCode::kControl);
    const bool shift = key.modifiers & UKeyCode::kShift;
    const int32_t n = text.length();
    if (command) {
        // Setting this bit folds capital letters to small ones: 'C' (0x43) becomes 'c' (0x63).
        // Other combinations are reported as unused and never typed as text.
        switch (key.character | 0x20) {
        case 'a':
            selectAll();
            return true;
        case 'c':
            copy();
            return true;
        case 'x':
            cut();
            return true;
        case 'v':
            paste();
            return true;
        default:
            return false;
        }
    }
    switch (key.virtualKey) {
    case kEditBackspace:
        // Without a selection, the byte before the caret becomes one: a caret at 3 gives 2 to 3,
        // and the deletion leaves it at 2. At the start of the text nothing is removed, but the
        // key still counts as used.
        if (selStart == selEnd && selStart > 0)
            selStart -= 1;
        deleteSelection();
        return true;
    case kEditDelete:
        if (selStart == selEnd && selEnd < n)
            selEnd += 1;
        deleteSelection();
        return true;
    case kEditLeft:
    case kEditRight: {
        const int32_t lo = std::min(selStart, selEnd), hi = std::max(selStart, selEnd);
        // Without shift an existing selection collapses to the side of the arrow: for 2 to 5, left
        // goes to 2 and right to 5. Otherwise the caret moves one byte, and with shift the anchor
        // stays behind.
        int32_t to = key.virtualKey == kEditLeft ? (selStart == selEnd || shift ? selEnd - 1 : lo)
                                                 : (selStart == selEnd || shift ? selEnd + 1 : hi);
        to = std::clamp(to, 0, n);
        if (shift)
            selEnd = to;
        else
            selStart = selEnd = to;
        return true;
    }
    case kEditHome:
    case kEditEnd: {
        const int32_t to = key.virtualKey == kEditHome ? 0 : n;
        if (shift)
            selEnd = to;
        else
            selStart = selEnd = to;
        return true;
    }
    case kEditSpace:
        insert(" ", 1);
        return true;
    default:
        break;
    }
    if (key.character >= 0x20 && key.character != 0x7F) {
        const char c = char(key.character);
        insert(&c, 1);
        return true;
    }
    return false;
}

void UEditTextControl::onPointerEnter()
{
    UWindowServices::get().setCursor(owner, kEditIBeamCursor);
}

void UEditTextControl::onPointerLeave()
{
    UWindowServices::get().setCursor(owner, -1);
}

void UEditTextControl::getShownText(FTypes::String& out) const
{
    if (password)
        out.assign('*', text.length());
    else
        out = text;
    if (password && text.length() == 0)
        out = "";
}

int32_t UEditTextControl::getOffsetX(int32_t offset) const
{
    // The shown text is measured, so in password mode the stars count. The full width places the
    // left edge and the prefix width is added. Centred in a rectangle from 10 to 110, a text 40
    // wide starts at 40, and an offset whose prefix is 15 wide lies at 55.
    FTypes::String shown;
    getShownText(shown);
    const int32_t whole = font.getStringWidth(shown);
    int32_t left;
    if (justification & 1)
        left = rect.left + 3;
    else if (justification & 2)
        left = rect.right - 1 - whole;
    else
        left = rect.left + (rect.getWidth() - whole) / 2;
    FTypes::String prefix(shown.text(), std::clamp(offset, 0, shown.length()));
    return left + font.getStringWidth(prefix);
}

void UEditTextControl::draw(UDrawPort& port)
{
    port.setBrush(brush);
    port.fillRect(rect);
    FTypes::String shown;
    getShownText(shown);
    UFont plain(font);
    plain.setVariant(0);
    port.setFont(plain);
    const int32_t j = (justification & 1) ? 1 : (justification & 2) ? 2 : 0;
    // The insets of 3 and 1 match those in getOffsetX; changing one side alone would move the
    // caret and the selection off the letters.
    port.drawStringInRect(shown, rect, j, (j == 1) ? 3 : 1);
    if (!focused)
        return;
    const int32_t a = getOffsetX(std::min(selStart, selEnd));
    const int32_t b = getOffsetX(std::max(selStart, selEnd));
    // Inverting works on the pixels already there, so it must follow the text. An empty selection
    // shows as a thin vertical caret line instead.
    if (b > a) {
        port.invertRect(URect(a, rect.top + 1, b, rect.bottom - 1));
    } else {
        UPen pen(font.getColor());
        port.setPen(pen);
        port.moveTo(FTypes::Point(a, rect.top + 2));
        port.lineTo(FTypes::Point(a, rect.bottom - 2));
    }
}
