/*
 * Shows the caller's key commands in a UMatrixKeyView above a row of buttons. The table starts
 * with the shared column layout, and the destructor stores the layout it ends with, however the
 * dialog was closed.
 */
#include "framework/editor/ulistkeydialog.h"

#include "framework/core/ftypesstring.h"
#include "framework/editor/pkeywindowdef.h"
#include "framework/editor/ukeylistdialogs.h"
#include "framework/editor/ukeylistdialogsshared.h"
#include "framework/editor/umatrixkeyview.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uscheme.h"

#include <string>

namespace {

// The table's columns as the user left them go back to the settings.
void keyListKeepColumns(UMatrixView* table)
{
    if (table && table->getColumnList())
        KeyListColumns::store(table->getColumnList());
}

} // namespace

// The rows go to both the table definition and the view, so the container must outlive the dialog.
// With fallback metrics and a 400 by 300 frame the table spans 8 to 392 across and 8 to 258 down.
UListKeyDialog::UListKeyDialog(const FTypes::Rect& frame, int32_t style, const char* title, CmContainer* rows)
    : UModalDialog(frame, style | 0x3000, title)
{
    UScheme* scheme = getScheme();
    int32_t m = keylistdialogs::keyListMetric(scheme, 0, 8);
    int32_t bh = keylistdialogs::keyListMetric(scheme, 1, 26);
    int32_t bw = keylistdialogs::keyListMetric(scheme, 2, 82);
    FTypes::Rect area(m, m, frame.getWidth() - m, frame.getHeight() - bh - m - m);
    table = new UMatrixKeyView(area, keylistdialogs::kKeyTableStyle, new PKeyWindowDef(rows), KeyListColumns::newColumns(), rows);
    keylistdialogs::keyListSetUpTable(table, scheme, rows ? rows->getCount() : 0);
    addView(table);
    addHelpButton("keycommands");
    // The OK tag 0 is the one update() waits for.
    addButtons(0, -2);
    setSizeLimits(FTypes::Rect(3 * m + 2 * bw, 80, 5000, 5000));
}

UListKeyDialog::~UListKeyDialog()
{
    // Must happen here, while the base class has not yet torn down the views.
    keyListKeepColumns(table);
}

void UListKeyDialog::update(CmObject* sender, int32_t message)
{
    // Values with other tags stop here and do not reach the base class.
    if (sender && sender->isKindOf("UValue")) {
        if (static_cast<UValue*>(sender)->getTag() == 0)
            requestClose();
        return;
    }
    UModalDialog::update(sender, message);
}
