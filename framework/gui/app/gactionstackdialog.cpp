/*
 * Runs the edit history as a modal window around a GActionStackView. showEditHistory is the way
 * in: it refuses empty stacks, keeps the processor alive during the modal loop and releases the
 * dialog afterwards. A flag shared by the whole program is set by the constructor and cleared by
 * the destructor, and keepWindowsShown reports it.
 */
#include "framework/gui/app/gactionstackdialog.h"

#include "framework/commands/gaction.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"

#include <algorithm>

namespace {

bool gKeepWindowsShown = false;

} // namespace

GActionStackDialog::GActionStackDialog(GActionProcessor* p)
    : UModalDialog(FTypes::Rect(0, 0, 100, 100), 0x3001, translateLiteral("Edit History"))
    , processor(p)
{
    buildContent();
    gKeepWindowsShown = true;
}

GActionStackDialog::~GActionStackDialog()
{
    gKeepWindowsShown = false;
}

bool GActionStackDialog::keepWindowsShown()
{
    return gKeepWindowsShown;
}

void GActionStackDialog::buildContent()
{
    removeAllViews();
    UScheme* scheme = getScheme();
    int32_t m = scheme->getMetric(0);
    int32_t bh = scheme->getMetric(1);
    view = new GActionStackView(FTypes::Rect(m, m, m + 350, m + 320), processor);
    view->setAttachment(int16_t(kAttachMask));
    addView(view);
    URect f = getFrame();
    const URect& vf = view->getFrame();
    // The frame is fitted to the view, a margin and the button row. With a margin of 10 and a
    // button height of 20 the view ends at 360 by 330, and the window becomes 370 by 370.
    setFrame(URect(f.left, f.top, f.left + vf.right + m, f.top + vf.bottom + 2 * m + bh), false);
    addHelpButton("edit/history");
    addButtons(1, -2);
    setFocusView(view->getTable());
}

void GActionStackDialog::update(CmObject* sender, int32_t message)
{
    if (sender && sender->isKindOf("UValue") && static_cast<UValue*>(sender)->getTag() == 1) {
        requestClose();
        return;
    }
    UModalDialog::update(sender, message);
}

int32_t GActionStackDialog::receiveMessage(FMessage* message)
{
    if (message->isName("Interpret")) {
        CmObject* o = message->getObject("Action");
        if (o && o->isKindOf("GAction")) {
            auto* action = static_cast<GAction*>(o);
            // The command that names this dialog is consumed with 1, so it goes no further while
            // the dialog closes.
            if (std::string(action->getCategory()) == "Edit" && std::string(action->getName()) == "History") {
                requestClose();
                return 1;
            }
        }
    }
    return UModalDialog::receiveMessage(message);
}

bool GActionStackDialog::showEditHistory(GActionProcessor* p)
{
    if (!p || (p->getUndoStack().getCount() == 0 && p->getRedoStack().getCount() == 0))
        return false;
    // The dialog keeps a plain pointer to the processor, so this reference must outlast both the
    // modal loop and the dialog's release.
    p->incRef();
    auto* dialog = new GActionStackDialog(p);
    dialog->runModal();
    dialog->release();
    p->decRef();
    return true;
}
