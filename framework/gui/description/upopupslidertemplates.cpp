// Pop-up sliders take their look from the skin's templates when it has them.
#include "framework/gui/controls/upopupslider.h"
#include "framework/gui/description/uiwizard.h"

namespace {

UView* popupSliderTemplate(const char* templateName, IController* controller)
{
    return UIWizard::getInstance()->createView(templateName, controller, nullptr);
}

[[maybe_unused]] const bool popupSliderTemplatesInstalled
    = (UPopupSlider::setTemplateBuilder(&popupSliderTemplate), true);

} // namespace
