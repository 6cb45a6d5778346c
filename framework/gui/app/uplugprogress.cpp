#include "framework/gui/app/uplugprogress.h"

#include "framework/core/fhostclasses.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/uprogressdialog.h"
#include "framework/gui/controls/uprogressbar.h"
#include "framework/gui/values/uvalue.h"

namespace {

void registerPlugProgress()
{
    FHostClasses::registerClass(IProgress::iid, &UPlugProgress::createInstance);
}

const FStartupRegistration gPlugProgressRegistration(&registerPlugProgress);

UValue* plugProgressValue(UProgressDialog* dialog, const char* name)
{
    return dialog->valueNamed(name);
}

} // namespace

FUnknown* UPlugProgress::createInstance()
{
    return static_cast<IProgress*>(new UPlugProgress);
}

UPlugProgress::~UPlugProgress()
{
    // A component that did not finish: the dialog goes without closing.
    if (dialog)
        dialog->release();
}

int32_t UPlugProgress::queryInterface(const FUID& id, void** obj)
{
    if (id == IProgress::iid) {
        incRef();
        *obj = static_cast<IProgress*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

int32_t UPlugProgress::start(int32_t kind, const char* title, bool* cancelFlag)
{
    if ((gController && gController->isQuitting()) || dialog)
        return kRefused;
    switch (kind) {
    case 1:
        dialog = new UProgressDialog(title, cancelFlag, UProgressDialog::kShowTime);
        multiStep = false;
        break;
    case 3:
        dialog = new UProgressDialog(title, cancelFlag, UProgressDialog::kIndeterminate);
        multiStep = false;
        break;
    case 2:
        dialog = new UMultiStepProgressDialog(title, cancelFlag, 0);
        multiStep = true;
        break;
    default:
        return kNotApplicable;
    }
    return kDone;
}

CmObject* UPlugProgress::barValue() const
{
    return dialog->findValue(multiStep ? "progressstepbar" : "progress");
}

int32_t UPlugProgress::setMinimum(int32_t v)
{
    if (!dialog)
        return kNoDialog;
    if (auto* value = cmCast<UValue>(barValue()))
        value->setMin(v);
    return kDone;
}

int32_t UPlugProgress::setMaximum(int32_t v)
{
    if (!dialog)
        return kNoDialog;
    if (auto* value = cmCast<UValue>(barValue()))
        value->setMax(v);
    return kDone;
}

int32_t UPlugProgress::setValue(int32_t v)
{
    if (!dialog)
        return kNoDialog;
    if (auto* value = cmCast<UValue>(barValue()))
        value->setValue(v);
    dialog->updateEstimate();
    return kDone;
}

int32_t UPlugProgress::setText(const char* text)
{
    if (!dialog)
        return kNoDialog;
    if (UValue* value = plugProgressValue(dialog, multiStep ? "step" : "info"))
        value->fromString(text);
    UProgressDialog::keepAlive();
    return kDone;
}

int32_t UPlugProgress::setItemMaximum(int32_t v)
{
    if (!dialog)
        return kNoDialog;
    if (!multiStep)
        return kNotApplicable;
    if (UValue* value = plugProgressValue(dialog, "progress"))
        value->setMax(v);
    return kDone;
}

int32_t UPlugProgress::advanceItem(int32_t delta)
{
    if (!dialog)
        return kNoDialog;
    UProgressBar* bar = dialog->getMainBar();
    int32_t current = bar && bar->getValue() ? bar->getValue()->getValue() : 0;
    if (UValue* value = plugProgressValue(dialog, "progress"))
        value->setValue(current + delta);
    dialog->updateEstimate();
    return kDone;
}

int32_t UPlugProgress::setItemText(const char* text)
{
    if (!dialog)
        return kNoDialog;
    if (!multiStep)
        return kNotApplicable;
    if (UValue* value = plugProgressValue(dialog, "info"))
        value->fromString(text);
    UProgressDialog::keepAlive();
    return kDone;
}

int32_t UPlugProgress::show()
{
    if (!dialog)
        return kNoDialog;
    dialog->show();
    return kDone;
}

int32_t UPlugProgress::finish()
{
    if (!dialog)
        return kNoDialog;
    UProgressDialog* closing = dialog;
    dialog = nullptr;
    multiStep = false;
    closing->close();
    return kDone;
}
