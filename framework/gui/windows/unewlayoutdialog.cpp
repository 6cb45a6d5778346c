/*
 * Builds a small modal dialog with one text field and writes the entered name straight into the
 * layout it was given. The constructor lays out the field and the buttons tagged 1 and -1; update
 * receives their values, renames on 1 and closes on both.
 */
#include "framework/gui/windows/unewlayoutdialog.h"

#include "framework/core/fdefaults.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/gui/windows/uwindowlayout.h"
#include "framework/gui/windows/uwindowmanager.h"
#include "framework/gui/windows/uwindowmanagerpanel.h"

#include <cstdio>
#include <cstring>
#include <vector>

CM_IMPLEMENT_CLASS(UNewLayoutDialog, UModalDialog)

UNewLayoutDialog::UNewLayoutDialog(UWindowLayout* layout, const char* title)
    : UModalDialog(FTypes::Rect(150, 150, 500, 240), 0x2000, title)
    , layout(layout)
{
    UScheme* scheme = getScheme();
    // Without a scheme the metrics fall back to 8, 26 and 20.
    int32_t m0 = scheme ? scheme->getMetric(0) : 8;
    int32_t m1 = scheme ? scheme->getMetric(1) : 26;
    int32_t m3 = scheme ? scheme->getMetric(3) : 20;
    FTypes::Rect area(0, 0, getFrame().getWidth(), getFrame().getHeight() - m1 - m0);
    area.inset(m0);
    auto* box = new UFrame(area, 3, nullptr);
    int32_t w = area.getWidth();
    int32_t h = area.getHeight();
    // The field is centred vertically in the box: with h at 40 and m3 at 20 it runs from 10 to 30.
    FTypes::Rect field(m0, (h - m3) / 2, w - m0, (h - m3) / 2 + m3);
    // A null layout gets the layout label and an empty text.
    const char* label = layout && layout->isWorkspace() ? "Workspace Name" : "Layout Name";
    nameEdit = new UTextEdit(field, 1, layout ? layout->getName() : "", translateLiteral(label), 150);
    nameEdit->setJustification(UTextDisplay::kJustLeft);
    box->addView(nameEdit);
    addView(box);
    addButtons(1, -1);
    setFocusView(nameEdit);
}

void UNewLayoutDialog::update(CmObject* sender, int32_t message)
{
    auto* value = cmCast<UValue>(sender);
    // Senders that are not values go to the base class; a value with another tag is ignored here.
    if (!value)
        return UModalDialog::update(sender, message);
    if (value->getTag() == 1) {
        // Set before closing, so the caller can read it once the modal loop has ended.
        accepted = true;
        if (layout && nameEdit) {
            FTypes::String text;
            nameEdit->getText(text);
            layout->setName(text.text());
        }
        close();
    } else if (value->getTag() == -1) {
        close();
    }
}
