/*
 * Draws a decorative frame and works out the area left for its content. The style steers
 * everything: resetBounds derives the border from it, drawBackground hands it to the scheme, and
 * two styles exist to answer mouse or wheel input. Negative styles use the frame's own brush as
 * background, while the others defer to the parent.
 */
#include "framework/gui/controls/uframe.h"

#include "framework/core/fmessage.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"

#include <cstring>
#include <string>

CM_IMPLEMENT_CLASS(UFrame, UView)

namespace {

struct UFrameWord
{
    const char* word;
    int32_t style;
};

constexpr UFrameWord kFrameWords[] = {
    { "workarea", UFrame::kWorkArea },
    { "dialogframe", UFrame::kDialogFrame },
    { "groupframe", UFrame::kGroupFrame },
    { "toptab-inactive", UFrame::kTopTabInactive },
    { "separator", UFrame::kSeparator },
    { "solidrect", UFrame::kSolidRect },
    { "solidroundrect", UFrame::kSolidRoundRect },
    { "framerect", UFrame::kFrameRect },
    { "invisible", UFrame::kInvisible },
    { "mousedowntrue", UFrame::kMouseDownTrue },
    { "wheelmovetrue", UFrame::kWheelMoveTrue },
};

} // namespace

UFrame::UFrame(const FTypes::Rect& r, int32_t s, const char* title)
    : UFrame(r, s, 17, title)
{
}

UFrame::UFrame(const FTypes::Rect& r, int32_t s, int32_t brushIndex, const char* title)
    : UView(r, title)
    , style(s)
    , brush(getScheme()->getBrush(brushIndex))
{
    // The base constructor runs before style is set, so the border can only be worked out here.
    resetBounds();
}

int32_t UFrame::styleFromWords(const char* words)
{
    if (!words)
        return 0;
    const std::string text(words);
    auto isWordChar = [](char c) { return c != ' ' && c != ',' && c != '\t' && c != '|'; };
    // Table order decides, not the order in the text: "separator, workarea" yields kWorkArea. No
    // match returns 0, which is kWorkArea as well.
    for (const UFrameWord& entry : kFrameWords) {
        const size_t length = std::strlen(entry.word);
        // Searching on from at + 1 lets a later standalone word count after a hit inside a longer
        // one, as in "xinvisible invisible".
        for (size_t at = text.find(entry.word); at != std::string::npos; at = text.find(entry.word, at + 1)) {
            const bool startsWord = at == 0 || !isWordChar(text[at - 1]);
            const bool endsWord = at + length == text.size() || !isWordChar(text[at + length]);
            if (startsWord && endsWord)
                return entry.style;
        }
    }
    return 0;
}

void UFrame::resetBounds()
{
    const int32_t w = frame.getWidth();
    const int32_t h = frame.getHeight();
    // The two plain rectangles have no border. A titled dialog or group frame leaves room for its
    // text, so a title 12 high puts the top at 16; other frames lose 2 on each side.
    if (style == kSolidRect || style == kFrameRect) {
        bounds.set(0, 0, w, h);
    } else if ((style == kDialogFrame || style == kGroupFrame) && getName()[0]) {
        FTypes::Rect extent;
        getScheme()->getFont(1).getStringExtent(getName(), extent);
        bounds.set(2, extent.getHeight() + 4, w - 2, h - 2);
    } else {
        bounds.set(2, 2, w - 2, h - 2);
    }
}

void UFrame::setName(const char* text)
{
    UView::setName(text);
    // The title's height can move the top of the content area.
    resetBounds();
}

void UFrame::setContentSize(const FTypes::Rect& r, bool redraw)
{
    // The border must be current before the difference is taken. A 100 x 50 untitled frame has
    // bounds of 96 x 46; asking for 100 x 60 adds 4 to the right and 14 to the bottom.
    resetBounds();
    const int32_t dw = r.getWidth() - bounds.getWidth();
    const int32_t dh = r.getHeight() - bounds.getHeight();
    if (dw == 0 && dh == 0)
        return;
    FTypes::Rect n = frame;
    n.right += dw;
    n.bottom += dh;
    setFrame(n, redraw);
}

bool UFrame::drawBackground(const FTypes::Rect&)
{
    FTypes::Rect r(0, 0, frame.getWidth(), frame.getHeight());
    UDrawPort port(this);
    // The rect starts at the frame's corner and includes the border, which lies outside the
    // bounds.
    port.useFrameCoordinates();
    port.setBrush(brush);
    if (style == kFrameRect || style == kSeparator)
        port.setPen(UPen(brush.color));
    if (style != kInvisible)
        getScheme()->drawElement(port, r, style, getName()[0] ? getName() : nullptr);
    return true;
}

UBrush* UFrame::getBackground() const
{
    // The returned pointer refers to the parent's background or to this frame's member, so the
    // caller does not own it.
    if (style >= 0 && parent)
        return parent->getBackground();
    return const_cast<UBrush*>(&brush);
}

bool UFrame::onMouseDown(const FTypes::Point& p)
{
    if (style == kMouseDownTrue)
        return true;
    return UView::onMouseDown(p);
}

int32_t UFrame::receiveMessage(FMessage* message)
{
    if (style == kWheelMoveTrue && message && message->isName("Wheel"))
        return 1;
    // Other messages are answered with 0 without asking UView.
    return 0;
}
