/*
 * Runs a modal alert that carries an extra view between its message and its buttons. runAlert
 * creates the alert, takes the ready view or builds one from the description, and lets
 * insertContent make room for it before the modal loop starts. The result comes back through a
 * local variable whose address the alert receives, so that variable has to outlive the alert.
 */
#include "framework/gui/app/ucustomalert.h"

#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ualertshared.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/views/uscheme.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <string>
#include <vector>

UCustomAlert::UCustomAlert(const char* text, const char* name)
    : description(text)
    , templateName(name)
{
}

UCustomAlert::UCustomAlert(UView* view)
    : contentView(view)
{
}

UCustomAlert::~UCustomAlert()
{
    if (contentView)
        contentView->release();
}

int32_t UCustomAlert::runAlert(const char* message, const char* button1, const char* button2, const char* button3,
                               bool* checkBoxAnswer)
{
    alert::UAlertRunScope scope;
    int32_t result = 0;
    if (checkBoxAnswer)
        *checkBoxAnswer = false;
    // The alert gets the addresses of result and checkBoxAnswer; result stays 0 if nothing writes
    // to it.
    alert = new UAlert(&result, message, button1, button2, button3, checkBoxAnswer, windowStyle);
    // The builder of the description's own template lives until the alert goes.
    CmObject* builderKeeper = nullptr;
    UView* content = contentView;
    // Ownership moves to this run, so the destructor will not release the view again. A ready view
    // therefore serves one run, while a description is built afresh each time.
    contentView = nullptr;
    if (!content && description && templateName)
        if (UTemplateBuilder* builder = UTemplateBuilder::get())
            content = builder->buildFromText(description, templateName, this, builderKeeper);
    if (content) {
        insertContent(alert, content);
        // insertContent took a reference of its own if it placed the view. If it found no buttons
        // or no message view, this release drops the content and the alert runs without it.
        content->release();
    }
    // The size after the insertion becomes the minimum, so the content cannot be squeezed by
    // resizing.
    alert->setSizeLimits(FTypes::Rect(alert->getWidth(), alert->getHeight(), INT32_MAX, INT32_MAX));
    bool idle = gController ? gController->setIdleSuspended(true) : false;
    alert->setAlertOption(UAlert::getAlertWindowOption());
    alert->runModal();
    if (gController)
        gController->setIdleSuspended(idle);
    alert->release();
    alert = nullptr;
    if (builderKeeper)
        builderKeeper->release();
    return result;
}

namespace {

// Searches the whole view tree and lists a parent before its children, so the first button found
// is the one whose top edge insertContent uses.
void collectAlertButtons(UView* view, std::vector<UView*>& out)
{
    if (const auto* list = view->getSubviews())
        for (UView* v : *list) {
            if (v->isKindOf("UTextSwitch") || v->isKindOf("UTextButton") || v->isKindOf("UBmpTextButton"))
                out.push_back(v);
            collectAlertButtons(v, out);
        }
}

} // namespace

void UCustomAlert::insertContent(UAlert* target, UView* content)
{
    if (!target || !content)
        return;
    std::vector<UView*> buttons;
    collectAlertButtons(target, buttons);
    UView* container = nullptr;
    if (const auto* list = target->getSubviews())
        for (UView* v : *list)
            if (v->getName() && std::string(v->getName()) == "message")
                container = v;
    if (buttons.empty() || !container)
        return;
    // Example: with a margin of 10, a message view 300 wide and 40 high and content of 360 by 100,
    // the buttons move 60 right and 110 down. Without a message text the content takes the message
    // view's place, and the buttons move only 100 - 40 + 10 = 70 down.
    int32_t m = target->getScheme()->getMetric(0);
    int32_t h = content->getFrame().getHeight();
    int32_t d = std::max(0, content->getFrame().getWidth() - container->getFrame().getWidth());
    int32_t t = buttons.front()->getFrame().top;
    if (!target->getMessage() || !*target->getMessage()) {
        container->hide();
        t = container->getFrame().top;
        h -= container->getFrame().getHeight();
    }
    for (UView* b : buttons) {
        URect f = b->getFrame();
        f.offset(d, h + m);
        b->setFrame(f, false);
    }
    URect cf = content->getFrame();
    int32_t width = std::max(cf.getWidth(), container->getFrame().getWidth());
    int32_t left = container->getFrame().left;
    content->setFrame(URect(left, t, left + width, t + cf.getHeight()), false);
    // This reference goes to the target with addView; the caller's own is untouched.
    content->incRef();
    target->addView(content);
    target->setNoChildLayout(true);
    target->sizeToFit(m, m);
    target->setNoChildLayout(false);
}
