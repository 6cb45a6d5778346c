/*
 * Builds clickable text and picture links and passes their address to the HTML browser object on a
 * click. The two factories place a label or an image inside a ULinkView, whose mouse handlers then
 * do the work. The address doubles as the tooltip, so the constructor and setAddress update both
 * together.
 */
#include "framework/gui/app/ulinkview.h"

#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/app/ghtmlbrowser.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/views/uimage.h"
#include "framework/gui/views/uscheme.h"

#include <cstring>

namespace {

constexpr int32_t kLinkCursor = 4;

} // namespace

ULinkView::ULinkView(const FTypes::Rect& frame, const char* text)
    : UView(frame)
    , address(text ? text : "")
{
    setTooltip(address.text());
}

ULinkView::ULinkView(const ULinkView& other)
    : UView(other)
    , address(other.address)
{
}

ULinkView* ULinkView::createTextLink(const FTypes::Rect& frame, const char* title, const char* address)
{
    // The child is placed in the link's own coordinates, so only the size of the frame counts: 50,
    // 20, 150, 40 becomes 0, 0, 100, 20.
    FTypes::Rect r(0, 0, frame.getWidth(), frame.getHeight());
    auto* label = new ULabel(r, title, 1, 1);
    UFont font(label->getFont());
    if (UScheme* scheme = UScheme::getApplicationScheme())
        font.setColor(scheme->getColor(35));
    font.setStyle(UFont::kUnderline);
    label->setFont(font);
    label->sizeToFit(0, 0);
    auto* link = new ULinkView(frame, address);
    link->addView(label);
    link->contentView = label;
    // The label was fitted to its text first, so the link can now shrink around it. The attachment
    // is set last and so plays no part in this fitting.
    link->sizeToFit(0, 0);
    label->setAttachment(int16_t(kAttachMask));
    return link;
}

ULinkView* ULinkView::createImageLink(const FTypes::Rect& frame, UBitmap* bitmap, const char* address)
{
    auto* link = new ULinkView(frame, address);
    // contentView stays null here, so setName has no effect on a picture link.
    link->addView(new UImage(FTypes::Rect(0, 0, frame.getWidth(), frame.getHeight()), bitmap));
    return link;
}

void ULinkView::setAddress(const char* text)
{
    address.assign(text ? text : "");
    setTooltip(address.text());
}

void ULinkView::setName(const char* text)
{
    if (contentView)
        contentView->setName(text);
}

bool ULinkView::onMouseEnter(const FTypes::Point& /*p*/)
{
    setCursor(kLinkCursor);
    return true;
}

bool ULinkView::onMouseDown(const FTypes::Point& p)
{
    if (gHTMLBrowser && !address.isEmpty()) {
        // The prefix is seven characters long and matched case-sensitively; "mailto:team" passes
        // "team" on.
        if (std::strncmp(address.text(), "mailto:", 7) != 0)
            GHTMLBrowser::postOpenURL(gHTMLBrowser, address.text());
        else
            GHTMLBrowser::postMailTo(gHTMLBrowser, address.text() + 7);
        return true;
    }
    return UView::onMouseDown(p);
}
