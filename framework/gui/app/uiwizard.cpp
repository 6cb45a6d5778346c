/*
 * Gives out the wizard set by setInstance or, while none is set, a default one built on first use.
 */
#include "framework/gui/app/uiwizard.h"

FSkinManager* gSkinManager = nullptr;

namespace {

UIWizard* uiWizardInstalled = nullptr;

} // namespace

UIWizard* UIWizard::instance()
{
    static UIWizard defaultWizard;
    return uiWizardInstalled ? uiWizardInstalled : &defaultWizard;
}

void UIWizard::setInstance(UIWizard* wizard)
{
    uiWizardInstalled = wizard;
}
