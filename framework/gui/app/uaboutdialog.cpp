/*
 * Builds the about box around a picture or, without a usable one, around the application's name.
 * Both constructors end in layout, which adds the content, takes the box's size from it and
 * centres the box on a screen. present then either shows the box and returns, for a splash, or
 * runs it modally and releases it. The static label helpers let a caller put texts on the box, one
 * of which can be handed over as the status label.
 */
#include "framework/gui/app/uaboutdialog.h"

#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/uresource.h"
#include "framework/gui/views/uimage.h"
#include "framework/gui/views/uwindowmover.h"

CM_IMPLEMENT_CLASS(UAboutDialog, UModalDialog)

namespace {

constexpr int32_t kAboutWidth = 300;
constexpr int32_t kAboutHeight = 200;

// The splash choice counts only for a framed box; an unframed one gets the same style either way.
int32_t aboutStyle(bool splash, bool framed)
{
    if (!framed)
        return int32_t(0x10008200);
    return splash ? -2 : 640;
}

} // namespace

UAboutDialog::UAboutDialog(bool isSplash, const char* title, UBitmap* bitmap, bool framed)
    : UModalDialog(FTypes::Rect(), aboutStyle(isSplash, framed), title)
    , splash(isSplash)
{
    layout(bitmap && bitmap->isValid() && bitmap->getWidth() > 0 ? bitmap : nullptr);
}

UAboutDialog::UAboutDialog(bool isSplash, const char* title, int32_t bitmapResource, bool framed)
    : UModalDialog(FTypes::Rect(), aboutStyle(isSplash, framed), title)
    , splash(isSplash)
{
    auto* bitmap = new UBitmapResource(bitmapResource);
    // The loader tries on first use.
    bitmap->getNative();
    layout(bitmap->isValid() && bitmap->getWidth() > 0 ? bitmap : nullptr);
    // The reference made here is dropped only after layout, which still reads the size and hands
    // the bitmap to the image view.
    bitmap->release();
}

// Expects a bitmap that is valid and has a width, or null; the constructors filter out the rest.
void UAboutDialog::layout(UBitmap* bitmap)
{
    FTypes::Rect content;
    if (bitmap) {
        content = FTypes::Rect(0, 0, bitmap->getWidth(), bitmap->getHeight());
        addView(new UImage(content, bitmap));
    } else {
        content = FTypes::Rect(0, 0, kAboutWidth, kAboutHeight);
        // Without a picture the box has a title bar and a frame.
        style = (style | 0xf0u) & ~(uint32_t(kNoFrame) | uint32_t(kNoErase) | 0x100u);
        addView(new ULabel(content, gApplication ? gApplication->getName() : "", 0, 0));
    }
    setSize(FTypes::Point(content.right - content.left, content.bottom - content.top));
    int32_t w = content.right - content.left;
    int32_t h = content.bottom - content.top;
    FTypes::Rect area;
    bool placed = false;
    // With several displays the desktop rectangle would span them all and the centre could fall
    // between two, so screen 0 is used instead. On a 1920 by 1080 area a 300 by 200 box goes to
    // 810, 440.
    if (gDesktop && gDesktop->getDisplayCount() == 1) {
        area = gDesktop->getDesktopRect();
        placed = true;
    } else if (gDesktop && gDesktop->getScreenRect(0, area, false)) {
        placed = true;
    }
    if (placed)
        setPosition(FTypes::Point(area.left + (area.right - area.left - w) / 2,
                                  area.top + (area.bottom - area.top - h) / 2));
    else
        moveOnScreen();
}

void UAboutDialog::present()
{
    if (splash) {
        show();
        redrawWindow(false);
        return;
    }
    runModal();
    // The box may be gone after this, so a caller without a reference of its own must not touch it
    // once present returns.
    release();
}

void UAboutDialog::setStatusText(const char* text)
{
    // The box holds the label as a bare pointer and takes no reference, so the label must live as
    // long as texts are set.
    if (!statusLabel)
        return;
    statusLabel->setName(text ? text : "");
    statusLabel->invalidate();
    redrawWindow(false);
}

bool UAboutDialog::onMouseDown(const FTypes::Point& p)
{
    // Views inside the box get the click first; only one that none of them takes moves or closes
    // it.
    if (UView::onMouseDown(p))
        return true;
    UWindowMover* mover = UWindowMover::get();
    if (mover && gController && gController->checkDragStart())
        mover->beginMove(this);
    else
        close();
    return true;
}

ULabel* UAboutDialog::addLabel(UView* parent, const FTypes::Rect& frame, const char* text, const UFont& font,
                               int32_t justification)
{
    auto* label = new ULabel(frame, text, justification, 0);
    label->setFont(font);
    // The font is set before this, as the size is measured with it. Without a parent the label is
    // returned unattached and stays with the caller.
    label->sizeToFit(0, 0);
    if (parent)
        parent->addView(label);
    return label;
}

ULabel* UAboutDialog::addLabelInside(UView* parent, const char* text, const UFont& font, int32_t justification,
                                     int32_t dx, int32_t dy)
{
    // In a 300 by 200 parent, justification 0x11 with dx 10 and dy 8 gives the frame 10, 8, 300,
    // 200; 0x22 gives 0, 0, 290, 192.
    FTypes::Rect frame(0, 0, parent ? parent->getWidth() : 0, parent ? parent->getHeight() : 0);
    if (justification & 0x1)
        frame.left += dx;
    if (justification & 0x2)
        frame.right -= dx;
    if (justification & 0x10)
        frame.top += dy;
    if (justification & 0x20)
        frame.bottom -= dy;
    return addLabel(parent, frame, text, font, justification);
}
