/*
 * Wraps a content view in a modal window with a button row and turns the button values into a
 * result. The constructor fits the frame around the content, widens it for the buttons and then
 * makes that size the minimum. A pressed button reaches update as a value change; OK has to pass
 * the controller before the dialog closes with the cancelled flag cleared.
 */
#include "framework/gui/app/ustandarddialog.h"

#include "framework/core/fcontroller.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/app/uonlinehelp.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/urowcolumn.h"
#include "framework/gui/views/uscheme.h"

#include <climits>
#include <vector>

CM_IMPLEMENT_CLASS(UStandardDialog, UModalDialog)

UStandardDialog::UStandardDialog(UView* content, int32_t windowStyle, bool withCancel, const char* title,
                                 const char* helpLocator, IController* c)
    : UModalDialog(content ? FTypes::Rect(content->getFrame()) : FTypes::Rect(0, 0, 100, 100), windowStyle,
                   title && *title ? title : (content && content->getName() ? content->getName() : ""))
    , hasCancel(withCancel)
{
    if (c)
        setController(c);
    UScheme* scheme = getScheme();
    int32_t m = scheme->getMetric(0);
    int32_t b = scheme->getMetric(1);
    int32_t w = scheme->getMetric(2);
    // With a skin style the content gets no margin and no height is set aside for buttons.
    if (uint32_t(windowStyle) & kSkinStyle) {
        m = 0;
        b = 0;
    }
    if (content) {
        URect f = content->getFrame();
        content->setFrame(URect(m, m, m + f.getWidth(), m + f.getHeight()), false);
        content->setAttachment(int16_t(kAttachMask));
        addView(content);
        // Child layout is off while the window is sized, so the attached content keeps the frame
        // just given to it.
        setNoChildLayout(true);
        sizeToFit(m, b + 2 * m);
        setNoChildLayout(false);
    }
    int32_t n = 1 + (withCancel ? 1 : 0) + (helpLocator && *helpLocator ? 1 : 0);
    // One width for each button, with a margin between them and at both ends: three buttons with w
    // 80 and m 10 need 3 * 80 + 4 * 10 = 280.
    int32_t needed = n * w + (n + 1) * m;
    if (getWidth() < needed) {
        URect f = getFrame();
        f.right = f.left + needed;
        setFrame(f, false);
    }
    addButtons(1, withCancel ? -1 : -2);
    if (helpLocator && *helpLocator)
        addHelpButton(helpLocator);
    if (content)
        setHelpTopic(content->getClassName());
    // Taken after the widening, so the minimum size still has room for the buttons.
    setSizeLimits(FTypes::Rect(getWidth(), getHeight(), INT_MAX, INT_MAX));
    cancelled = true;
}

void UStandardDialog::update(CmObject* sender, int32_t message)
{
    if (sender && sender->isKindOf("UValue")) {
        auto* v = static_cast<UValue*>(sender);
        // A value going back to 0 is no press.
        if (v->getValue() <= 0)
            return;
        if (v->getTag() == 1) {
            if (controller) {
                FMessage apply("modal apply");
                // A reply of -1 refuses: the dialog stays open and the flag is untouched.
                if (controller->notify(&apply) == -1)
                    return;
            }
            cancelled = false;
            close();
        } else if (v->getTag() == -1) {
            requestClose();
        }
        return;
    }
    UModalDialog::update(sender, message);
}

int32_t UStandardDialog::receiveMessage(FMessage* message)
{
    if (message->isName("modal ok") || message->isName("modal cancel")) {
        cancelled = false;
        return 1;
    }
    return UWindow::receiveMessage(message);
}

bool UStandardDialog::onAttach(UView* parentView)
{
    bool r = UModalDialog::onAttach(parentView);
    if (defaultControl && defaultControl->getParent() && defaultControl->getParent()->isKindOf("URowColumn"))
        defaultControl->getParent()->moveToBottom(defaultControl);
    return r;
}
