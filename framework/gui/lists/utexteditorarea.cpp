/*
 * Paints the editor's text and turns mouse input into caret moves and spelling corrections. It
 * keeps no text of its own: lines, selection, font and offsets are asked of the editor at each
 * call, so the editor must have laid out its lines before the area is sized or drawn. Positions
 * along a line come from the editor without margins, which are added here. Once the editor has let
 * go, drawing only fills the background and clicks do nothing.
 */
#include "framework/gui/lists/utexteditorarea.h"

#include "framework/core/ulanguage.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/utexteditorshared.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/spell/spelling.h"
#include "platform/text/language.h"
#include "platform/text/systemstring.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

CM_IMPLEMENT_CLASS(UTextEditorArea, UView)

UTextEditorArea::UTextEditorArea(const FTypes::Rect& r, UTextEditorView* e)
    : UView(r)
    , editor(e)
{
}

void UTextEditorArea::updateSize()
{
    if (!editor)
        return;
    int32_t width = 0;
    const auto& lines = editor->getLines();
    // Only unwrapped text is measured; with wrapping the width comes from the scroll view's clip
    // width below.
    if (!(editor->getStyle() & UTextEditorView::kWrap))
        for (size_t i = 0; i < lines.size(); ++i)
            width = std::max(width, editor->getOffsetX(int32_t(i), lines[i].end));
    // The extra 2 leaves room for a caret behind the longest line. Ten lines of height 15 make the
    // area 10 * 15 + 2 * 1 = 152 high.
    width += 2 * texteditor::kTextLeftMargin + 2;
    int32_t height = int32_t(lines.size()) * editor->getLineHeight() + 2 * texteditor::kTextTopMargin;
    if (UScrollView* holder = editor->getScrollView()) {
        width = std::max(width, holder->getClipWidth());
        height = std::max(height, holder->getClipHeight());
    }
    // An unchanged size leaves frame and scroll ranges alone; otherwise the frame is set first, so
    // that the ranges are worked out from the new size.
    if (width != frame.getWidth() || height != frame.getHeight()) {
        setFrame(URect(frame.left, frame.top, frame.left + width, frame.top + height), true);
        if (UScrollView* holder = editor->getScrollView())
            holder->updateScrollRanges();
    }
}

bool UTextEditorArea::draw(const FTypes::Rect& update)
{
    UDrawPort port(this);
    UBrush brush;
    brush.color = editor ? editor->getBackgroundColor() : UColor(1);
    port.setBrush(brush);
    port.fillRect(update);
    if (!editor)
        return true;
    const UFont& font = editor->getFont();
    UFont plain(font);
    port.setFont(plain);
    const auto& lines = editor->getLines();
    const FString& text = editor->getEditText();
    const char* bytes = text.text();
    const int32_t h = editor->getLineHeight();
    const int32_t ascent = editor->getAscent();
    const int32_t first = std::max(0, (update.top - texteditor::kTextTopMargin) / h);
    const int32_t selA = std::min(editor->getSelectionAnchor(), editor->getCaret());
    const int32_t selB = std::max(editor->getSelectionAnchor(), editor->getCaret());
    for (int32_t i = first; i < int32_t(lines.size()); ++i) {
        const int32_t top = texteditor::kTextTopMargin + i * h;
        if (top > update.bottom)
            break;
        const auto& line = lines[size_t(i)];
        // Runs between tabs, each at its own x.
        int32_t run = line.start;
        // k also visits line.end, which closes the last run just as a tab closes the earlier ones.
        for (int32_t k = line.start; k <= line.end; ++k) {
            if (k < line.end && bytes[k] != '\t')
                continue;
            if (k > run) {
                FString part(bytes + run, k - run);
                port.drawString(part.text(),
                                FTypes::Point(texteditor::kTextLeftMargin + editor->getOffsetX(i, run), top + ascent));
            }
            run = k + 1;
        }
        // Misspelt words get a dotted red line under them.
        for (const UTextEditorView::Line& word : editor->misspeltWords(line.start, line.end)) {
            const int32_t x0 = texteditor::kTextLeftMargin + editor->getOffsetX(i, word.start);
            const int32_t x1 = texteditor::kTextLeftMargin + editor->getOffsetX(i, word.end);
            const int32_t y = std::min(top + ascent + 2, top + h - 1);
            UPen red(UColor::fromRGB(0xE00000));
            port.setPen(red);
            // One dot every 2 pixels, in turn on two rows: x0 and x0 + 4 lie on y, x0 + 2 and x0 +
            // 6 on y + 1.
            for (int32_t x = x0; x < x1; x += 2) {
                port.moveTo(FTypes::Point(x, y + ((x - x0) / 2) % 2));
                port.lineTo(FTypes::Point(std::min(x + 1, x1 - 1), y + ((x - x0) / 2) % 2));
            }
        }
        // Inverting flips pixels already drawn, so it comes after the text. Lines that the
        // selection merely touches pass this test too, and b > a drops them when nothing is to be
        // shown.
        if (selB > selA && editor->isFocused() && selA <= line.end && selB >= line.start) {
            const int32_t a = texteditor::kTextLeftMargin + editor->getOffsetX(i, std::max(selA, line.start));
            int32_t b = texteditor::kTextLeftMargin + editor->getOffsetX(i, std::min(selB, line.end));
            // A selected line break shows as a little room after the line.
            if (selB > line.end)
                b += 4;
            if (b > a)
                port.invertRect(URect(a, top, b, top + h));
        }
    }
    if (editor->isFocused() && selA == selB) {
        const int32_t line = editor->getLineOfOffset(selA);
        const int32_t x = texteditor::kTextLeftMargin + editor->getOffsetX(line, selA);
        const int32_t top = texteditor::kTextTopMargin + line * h;
        UPen pen(font.getColor());
        port.setPen(pen);
        port.moveTo(FTypes::Point(x, top));
        port.lineTo(FTypes::Point(x, top + h - 1));
    }
    return true;
}

bool UTextEditorArea::onMouseDown(const FTypes::Point& p)
{
    if (!editor)
        return true;
    // A secondary click on a misspelt word offers its corrections.
    if (UWindowServices::get().getMouseButtons() & UInputState::kSecondaryButton) {
        // The spelling calls count in characters while getOffsetAt answers a byte offset, hence
        // the conversion.
        const int32_t index = editor->characterIndexOf(editor->getOffsetAt(p));
        if (UMenu* menu = editor->newSpellingMenu(index)) {
            FTypes::Point where = p;
            localToGlobal(where);
            int32_t tag = 0;
            // Tags count from 1, so tag 3 takes suggestions[2]; tag 0 is the disabled line of an
            // empty menu. The suggestions are fetched anew here, and the size test keeps the index
            // within them.
            if (menu->popup(where, -1, &tag) >= 0 && tag > 0) {
                const std::vector<FString> suggestions = editor->spellingSuggestions(index);
                if (size_t(tag) <= suggestions.size())
                    editor->replaceWordAt(index, suggestions[size_t(tag - 1)].text());
            }
            menu->release();
            return true;
        }
    }
    editor->clickAt(p, UInputState::getKeyModifiers() & UKeyCode::kShift);
    return true;
}

bool UTextEditorArea::onMouseMove(const FTypes::Point& p)
{
    if (!editor)
        return false;
    UWindowServices::get().setCursor(editor, texteditor::kTextIBeamCursor);
    // Dragging with the button held extends the selection.
    if ((UWindowServices::get().getMouseButtons() & UInputState::kPrimaryButton) && editor->isFocused())
        editor->clickAt(p, true);
    return false;
}
