/*
 * Builds the editor's window around the current theme's view and a Close button, and closes it
 * again. The button reports to the panel with tag 0, and update turns that into closeWindow; a
 * skin change takes the same way out.
 */
#include "framework/gui/skins/ucolorthemepanel.h"

#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/skins/ucolortheme.h"
#include "framework/gui/skins/ucolorthemeeditorshared.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"

#include <climits>
#include <string>

UColorThemePanel::UColorThemePanel()
    : UPanel(FTypes::Rect(0, 0, 400, 300), 0x30D3, colorthemeeditor::themeEditorText(colorthemeeditor::kTitleText))
{
    UScheme* scheme = getScheme();
    // Its own ground: a dialog opened from the panel makes its scheme the
    // current one, whose window ground is the dialog's.
    setBackground(scheme->getBrush(17));
    // The three metrics serve as margin, button height and button width.
    const int32_t m = scheme->getMetric(0);
    const int32_t bh = scheme->getMetric(1);
    const int32_t bw = scheme->getMetric(2);
    // Leaves a margin, the button and another margin below the view. With a margin of 10 and a
    // button height of 26 the view ends at 254 and the button runs from 264 to 290.
    FTypes::Rect area(m, m, 400 - m, 300 - bh - 2 * m);
    auto* themeView = new UColorThemeView(area, gColorThemeManager.getCurrentTheme());
    themeView->setAttachment(kAttachLeft | kAttachTop | kAttachRight | kAttachBottom);
    // Must be added before the button: getThemeView looks only at the first subview.
    addView(themeView);

    FTypes::Rect buttonFrame(area.right - bw, area.bottom + m, area.right, area.bottom + m + bh);
    if (UView* button = scheme->createControl(0, buttonFrame, 0, nullptr, colorthemeeditor::themeEditorText(colorthemeeditor::kCloseText))) {
        button->setAttachment(kAttachRight | kAttachBottom);
        static_cast<UControl*>(button)->setTarget(this, 0);
        addView(button);
    }
    // The starting size is also the smallest, so the attached views never get less room than they
    // were laid out for.
    setSizeLimits(FTypes::Rect(400, 300, INT_MAX, INT_MAX));
}

UColorThemePanel::UColorThemePanel(const UColorThemePanel& other)
    : UPanel(other)
    , ISkinDependent(false)
{
}

UColorThemeView* UColorThemePanel::getThemeView() const
{
    UView* first = getFirstSubview();
    return first && first->isKindOf("UColorThemeView") ? static_cast<UColorThemeView*>(first) : nullptr;
}

void UColorThemePanel::update(CmObject* sender, int32_t message)
{
    auto* value = cmCast<UValue>(sender);
    // Close fires on a non-zero value, so the button's return to zero does nothing.
    if (value && value->getTag() == 0 && value->getValue() != 0) {
        closeWindow();
        return;
    }
    UPanel::update(sender, message);
}

void UColorThemePanel::skinChanged()
{
    closeWindow();
}
