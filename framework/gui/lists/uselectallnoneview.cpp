#include "framework/gui/lists/uselectallnoneview.h"

#include "framework/base/cmbitset.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/umenu.h"

USelectAllNoneView::USelectAllNoneView(UMatrixView* target, CmBitSet* bits)
    : target(target)
    , bits(bits)
{
    if (target)
        setFrame(FTypes::Rect(0, 0, target->getFrame().getWidth(), target->getFrame().getHeight()), true);
    setAttachment(kAttachMask);
}

int32_t USelectAllNoneView::receiveMessage(FMessage* message)
{
    if (!message)
        return 0;
    if (message->isName("ContextMenu")) {
        auto* menu = cmCast<UContextMenu>(message->getObject("ContextMenu"));
        if (!menu || !message->getObject("Where"))
            return -1;
        CmBitSet* set = bits ? bits : (target ? &target->getSelection() : nullptr);
        const int32_t n = set ? set->countSet() : 0;
        const int32_t s = set ? set->getSize() : 0;
        if (menu->countItems() > 0)
            menu->addItem(UMenuItem::kSeparatorTitle, 0, nullptr);
        menu->addItem(translateLiteral("Select All"), 0, this)->setEnabled(n != s);
        menu->addItem(translateLiteral("Select None"), 1, this)->setEnabled(n != 0);
        return 2;
    }
    if (message->isName("MenuSelect")) {
        const int64_t tag = message->getInt("Tag");
        if (tag != 0 && tag != 1)
            return 1;
        if (bits) {
            if (tag == 0) {
                for (int32_t i = 0; i < bits->getSize(); ++i)
                    bits->set(i);
            } else {
                bits->clearAll();
            }
        } else if (target) {
            if (tag == 0)
                target->selectAll();
            else
                target->deselectAll();
        }
        if (target)
            target->invalidate();
        return 1;
    }
    return 0;
}

UAlignView::UAlignView(const FTypes::Rect& frame, int32_t alignFlags)
    : UView(frame)
    , alignFlags(alignFlags)
{
}

bool UAlignView::addView(UView* view)
{
    const bool result = UView::addView(view);
    align();
    return result;
}

bool UAlignView::onParentResized(const FTypes::Rect& oldBounds)
{
    if (alignFlags & (kHAdjust | kVAdjust))
        UView::onParentResized(oldBounds);
    align();
    return true;
}

bool UAlignView::setSubviewFrame(UView* subview, const FTypes::Rect& r, bool redraw)
{
    if (!UView::setSubviewFrame(subview, r, redraw))
        return false;
    align();
    return true;
}

void UAlignView::align()
{
    UView* first = getFirstSubview();
    if (!first)
        return;
    const URect& f = first->getFrame();
    const int32_t w = f.getWidth(), h = f.getHeight();
    if (!(alignFlags & (kHAdjust | kVAdjust))) {
        int32_t x = f.left, y = f.top;
        if (alignFlags & kHCenter)
            x = (getWidth() - w) / 2;
        else if (alignFlags & kRight)
            x = getWidth() - w;
        if (alignFlags & kVCenter)
            y = (getHeight() - h) / 2;
        else if (alignFlags & kBottom)
            y = getHeight() - h;
        first->setFrame(FTypes::Rect(x, y, x + w, y + h), true);
        return;
    }
    if (getSubviewCount() != 2)
        return;
    FTypes::Rect second(0, 0, getWidth(), getHeight());
    if (alignFlags & kVAdjust)
        second.top = h;
    if (alignFlags & kHAdjust)
        second.left = w;
    getLastSubview()->setFrame(second, true);
}
