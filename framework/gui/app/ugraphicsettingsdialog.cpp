/*
 * Shows a graphic format's options view in a modal window and tells the caller whether it was
 * confirmed. Static initialization registers run as the graphic options runner. run builds the
 * dialog around the view and blocks in the modal loop, while update turns a button's tag into the
 * caller's flag and asks for the window to close.
 */
#include "framework/gui/app/ugraphicsettingsdialog.h"

#include "framework/core/utranslator.h"
#include "framework/gui/draw/ugraphicfilehandler.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"

namespace {

[[maybe_unused]] const bool gGraphicOptionsRunnerSet = (setGraphicOptionsRunner(&UGraphicSettingsDialog::run), true);

} // namespace

UGraphicSettingsDialog::UGraphicSettingsDialog(UView* optionsView, bool* flag)
    : UModalDialog(optionsView ? FTypes::Rect(optionsView->getFrame()) : FTypes::Rect(0, 0, 200, 100), 0,
                   translateLiteral("Image Options"))
    , confirmed(flag)
{
    UScheme* scheme = getScheme();
    int32_t m = scheme->getMetric(0);
    int32_t b = scheme->getMetric(1);
    if (optionsView) {
        URect f = optionsView->getFrame();
        optionsView->setFrame(URect(m, m, m + f.getWidth(), m + f.getHeight()), false);
        addView(optionsView);
        // Child layout is off while the window is fitted around the view. With m 10 and b 20 the
        // extra height passed is 40, the room for the button row.
        setNoChildLayout(true);
        sizeToFit(m, b + 2 * m);
        setNoChildLayout(false);
    }
    addButtons(1, -1);
}

void UGraphicSettingsDialog::update(CmObject* sender, int32_t message)
{
    if (!sender || !sender->isKindOf("UValue")) {
        UModalDialog::update(sender, message);
        return;
    }
    int32_t tag = static_cast<UValue*>(sender)->getTag();
    // These are the tags given to addButtons, 1 for OK and -1 for Cancel; another tag leaves the
    // dialog open.
    if (tag != 1 && tag != -1)
        return;
    if (confirmed)
        *confirmed = tag == 1;
    requestClose();
}

bool UGraphicSettingsDialog::run(CmObject* optionsView)
{
    bool confirmed = false;
    UView* view = nullptr;
    if (optionsView && optionsView->isKindOf("UView"))
        view = static_cast<UView*>(optionsView);
    else if (optionsView)
        optionsView->release();
    auto* dialog = new UGraphicSettingsDialog(view, &confirmed);
    dialog->runModal();
    dialog->release();
    return confirmed;
}
