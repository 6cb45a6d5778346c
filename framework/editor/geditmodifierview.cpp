/*
 * Shows the modifier assignments of a pool: categories on the left, the actions of the selected
 * one in a table, and below them a readout of the held keys with an assign button. Both the
 * category list and the button report to update, which either swaps the table's contents or starts
 * an assignment. The held modifiers are polled in onIdle, and assign uses the value polled last.
 */
#include "framework/editor/geditmodifierview.h"

#include "framework/core/utranslator.h"
#include "framework/editor/geditmodifierpreferenceshared.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/controls/utextbutton.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/lists/utextview.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/useparatorview.h"
#include "framework/gui/views/uwindow.h"

#include <cstdio>

namespace {

int32_t editModifierMetric(UScheme* scheme, int32_t index, int32_t fallback)
{
    return scheme ? scheme->getMetric(index) : fallback;
}

} // namespace

GEditModifierView::GEditModifierView(const FTypes::Rect& rect, GEditModifierPool* shown)
    : UView(rect)
    , pool(shown)
{
    UScheme* scheme = UScheme::getDialogScheme();
    int32_t m = editModifierMetric(scheme, 0, 8);
    int32_t b = editModifierMetric(scheme, 1, 20);
    int32_t t = editModifierMetric(scheme, 3, 16);
    int32_t w = rect.getWidth();
    // The lists end at three quarters of the height, the controls go below. With a height of 400
    // and the fallback metrics 8, 20 and 16, the lists end at 300, the readout spans 308 to 324
    // and the button 332 to 352.
    int32_t h = (rect.getHeight() / 4) * 3;

    categories = new UStringList(FTypes::Rect(m, m, m + 150, h), 0x380012, 4, translateLiteral("Categories"));
    fillCategories();
    categories->setTarget(this, kCategoryTag);
    categories->setAttachment(int16_t(kAttachLeft | kAttachTop | kAttachBottom));
    addView(categories);

    definition = new PToolActionDef;
    auto* columns = new UColumnList(6);
    columns->addColumn(150, translateLiteral("Action"), 20);
    columns->addColumn(80, translateLiteral("Modifiers"), 20);
    table = new UMatrixView(FTypes::Rect(m + 150, m, w - m, h), 0x38001A, definition, columns);
    addView(table);
    // Fills the table for the initial selection. It has to come after definition and table are
    // created, because update returns early without them.
    update(categories->getSelectionValue(), 1);

    auto* separator = new USeparatorView(categories, table, 0);
    // The minimum sizes derive from the table's width: 500 wide with margin 8 gives 334, hence 55
    // and 83.
    int32_t d = (w - m) - (m + 150);
    separator->setMinSize2(d / 6);
    separator->setMinSize1(d / 4);
    addView(separator);
    table->setAttachment(int16_t(table->getAttachment() | kAttachRight));
    setAttachment(int16_t(kAttachMask));

    int32_t listRight = categories->getFrame().right;
    readout = new UTextDisplay(FTypes::Rect(m, h + m, listRight, h + m + t), 3, nullptr, "", 0);
    readout->setAttachment(int16_t(kAttachBottom));
    addView(readout);

    auto* assignValue = new UValue;
    assignValue->setTarget(this, kAssignTag);
    auto* button = new UTextButton(FTypes::Rect(m, h + 2 * m + t, listRight, h + 2 * m + t + b), 0, assignValue,
                                   translateLiteral("Assign"));
    // Drops the reference from creation once the button has been given the value.
    assignValue->release();
    button->setAttachment(int16_t(kAttachBottom));
    addView(button);

    FTypes::Rect frameRect(listRight + m, h + m, rect.right - m, h + 2 * m + t + b);
    auto* frame = new UFrame(frameRect, 3, nullptr);
    frame->setAttachment(int16_t(kAttachLeft | kAttachRight | kAttachBottom));
    addView(frame);
    auto* hint = new UTextView(FTypes::Rect(m, m, frameRect.getWidth(), frameRect.getHeight() - m),
                               translateLiteral("Press the 'Assign' Button while Holding Down Modifier Keys"), 1,
                               nullptr);
    if (scheme)
        hint->setFont(scheme->getFont(0));
    hint->setAttachment(int16_t(kAttachMask));
    frame->addView(hint);
}

// Rebuilds the list in pool order and selects the first entry. The names double as keys, since
// update looks up the modifiers by the selected string.
void GEditModifierView::fillCategories()
{
    if (!categories || !pool)
        return;
    categories->removeAllStrings();
    for (int32_t i = 0; i < pool->getCount(); ++i)
        categories->addString(pool->at(i)->getName());
    categories->setSelectedIndex(0);
}

// Values are told apart by their tag: a category change loads another set into the table, the
// assign value starts assign. The pool as sender just redraws the table.
void GEditModifierView::update(CmObject* sender, int32_t message)
{
    if (sender && sender->isKindOf("UValue")) {
        auto* value = static_cast<UValue*>(sender);
        if (value->getTag() == kCategoryTag) {
            int32_t row = value->getValue();
            if (row < 0 || !definition || !table)
                return;
            GEditModifiers* set = pool && categories ? pool->findModifiers(categories->getString(row)) : nullptr;
            definition->setModifiers(set);
            UWindow* window = table->getWindow();
            // Holds back painting while rows and selection change. The earlier state is restored
            // afterwards, and the window is redrawn here only if nobody had deferred updates
            // before.
            bool deferred = window && window->isUpdateDeferred();
            if (window)
                window->setUpdateDeferred(true);
            table->invalidate();
            table->setRowCount(set ? set->getActionCount() : 0);
            table->deselectAll();
            // Selects the first row, so an assignment has a row to go to right after a category
            // change.
            table->select(0);
            if (window) {
                window->setUpdateDeferred(deferred);
                if (!deferred)
                    window->redrawWindow(true);
            }
        } else if (value->getTag() == kAssignTag) {
            if (value->getValue() >= 0)
                assign();
        }
        return;
    }
    if (sender && sender == pool && table)
        table->redraw();
    (void)message;
}

// Gives the held modifiers to the selected action. If another action in the set uses the same
// combination, the user is asked first; on refusal nothing changes, on consent the other action
// loses it.
void GEditModifierView::assign()
{
    GEditModifiers* set = definition ? definition->getModifiers() : nullptr;
    if (!set || !table)
        return;
    int32_t row = table->getFirstSelected();
    if (row < 0)
        row = -2;
    // Works on a copy, because onIdle may change currentModifiers while the question is open.
    int32_t mods = currentModifiers;
    // Having no modifiers is not a conflict, as several actions may be unassigned; pressing the
    // button without keys clears the row.
    if (mods != 0)
        for (int32_t i = 0; i < set->getActionCount(); ++i) {
            // The selected row is skipped, so giving an action the combination it already has
            // raises no question.
            if (set->getModifiersAt(i) != mods || i == row)
                continue;
            char text[1024];
            std::snprintf(text, sizeof(text),
                          translateLiteral("This modifier combination is used by %s.\nDo you want to overwrite it?"),
                          translateLiteral(set->getActionName(i)));
            if (UAlert::ask(text, translateLiteral("Overwrite"), translateLiteral("Cancel")) != 1)
                return;
            set->setModifiersAt(i, 0);
            table->redrawRow(i);
            break;
        }
    if (set->setModifiersAt(row, mods))
        table->redrawRow(row);
}

// Compares with the last polled state and touches the readout just on a change. Releasing the keys
// leaves the text empty; without a controller the state counts as 0.
void GEditModifierView::onIdle(int64_t /*now*/)
{
    int32_t mods = gController ? gController->getKeyModifiers() : 0;
    if (mods == currentModifiers)
        return;
    currentModifiers = mods;
    if (readout) {
        FTypes::String text;
        if (mods)
            editmodifierpreference::editModifierKeysText(mods, text);
        readout->setText(text.text());
    }
}

// Idle calls run only while the view is attached; onDetach switches them off again.
bool GEditModifierView::onAttach(UView* parent)
{
    setIdleEnabled(true);
    return UView::onAttach(parent);
}

bool GEditModifierView::onDetach(UView* parent)
{
    setIdleEnabled(false);
    return UView::onDetach(parent);
}
