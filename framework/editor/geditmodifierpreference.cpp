#include "framework/editor/geditmodifierpreference.h"

#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gpreferencemanager.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/controls/utextbutton.h"
#include "framework/gui/draw/udrawdevice.h"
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
#include "framework/xml/fattributes.h"
#include "framework/xml/fsettings.h"

#include <cstdio>

GEditModifierPool* gEditModifierDefaults = nullptr;

CM_IMPLEMENT_CLASS(GEditModifierPreference, GPreference)

namespace {

bool editModifierShutdown()
{
    if (gEditModifierDefaults)
        gEditModifierDefaults->release();
    gEditModifierDefaults = nullptr;
    return true;
}

const FTerminator gEditModifierTerminator(&editModifierShutdown, "GEditModifierPreference");
[[maybe_unused]] const bool gEditModifierMakerSet =
    (GEditModifierPool::setPreferenceMaker(&GEditModifierPreference::registerPreference), true);

// The class registry's entry for the page: an empty view.
FClassRegistry::FClassWrapper gEditModifierViewClass;
[[maybe_unused]] const bool gEditModifierViewRegistered =
    (FClassRegistry::registerClass(&gEditModifierViewClass, "GEditModifierView", &CmObject::classInfo,
                                   []() -> CmObject* { return new GEditModifierView; }, sizeof(GEditModifierView), 0),
     true);

constexpr const char* kEditModifiersFile = "Edit Modifiers";
constexpr const char* kEditModifiersRoot = "EditModifiers";

int32_t editModifierMetric(UScheme* scheme, int32_t index, int32_t fallback)
{
    return scheme ? scheme->getMetric(index) : fallback;
}

// The display text of modifier bits, as a key code of modifiers only shows them.
void editModifierKeysText(int32_t bits, FTypes::String& text)
{
    UKeyCode key;
    key.character = 0;
    key.virtualKey = 0;
    key.modifiers = uint8_t(bits);
    key.toString(text, true, true);
}

} // namespace

// ---- PToolActionDef

void PToolActionDef::cellText(GEditModifiers* set, int32_t column, int32_t row, FTypes::String& text)
{
    text = "";
    if (!set || row < 0 || row >= set->getActionCount())
        return;
    if (column == 0) {
        text = translateLiteral(set->getActionName(row));
    } else if (column == 1) {
        auto bits = int32_t(set->getModifiersAt(row));
        if (bits)
            editModifierKeysText(bits, text);
        else
            text = translateLiteral("(none)");
    }
}

bool PToolActionDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row)
{
    if (!modifiers)
        return false;
    FTypes::String text;
    cellText(modifiers, column, row, text);
    if (text.length() > 0)
        port.drawStringInRect(text.text(), rect, 1, 4);
    return true;
}

// ---- GEditModifierView

GEditModifierView::GEditModifierView(const FTypes::Rect& rect, GEditModifierPool* shown)
    : UView(rect)
    , pool(shown)
{
    UScheme* scheme = UScheme::getDialogScheme();
    int32_t m = editModifierMetric(scheme, 0, 8);
    int32_t b = editModifierMetric(scheme, 1, 20);
    int32_t t = editModifierMetric(scheme, 3, 16);
    int32_t w = rect.getWidth();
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
    update(categories->getSelectionValue(), 1);

    auto* separator = new USeparatorView(categories, table, 0);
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

void GEditModifierView::fillCategories()
{
    if (!categories || !pool)
        return;
    categories->removeAllStrings();
    for (int32_t i = 0; i < pool->getCount(); ++i)
        categories->addString(pool->at(i)->getName());
    categories->setSelectedIndex(0);
}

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
            bool deferred = window && window->isUpdateDeferred();
            if (window)
                window->setUpdateDeferred(true);
            table->invalidate();
            table->setRowCount(set ? set->getActionCount() : 0);
            table->deselectAll();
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

void GEditModifierView::assign()
{
    GEditModifiers* set = definition ? definition->getModifiers() : nullptr;
    if (!set || !table)
        return;
    int32_t row = table->getFirstSelected();
    if (row < 0)
        row = -2;
    int32_t mods = currentModifiers;
    if (mods != 0)
        for (int32_t i = 0; i < set->getActionCount(); ++i) {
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

void GEditModifierView::onIdle(int64_t /*now*/)
{
    int32_t mods = gController ? gController->getKeyModifiers() : 0;
    if (mods == currentModifiers)
        return;
    currentModifiers = mods;
    if (readout) {
        FTypes::String text;
        if (mods)
            editModifierKeysText(mods, text);
        readout->setText(text.text());
    }
}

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

// ---- GEditModifierPreference

GEditModifierPreference::GEditModifierPreference()
    : GPreference(translateLiteral("Tool Modifiers"))
{
}

GEditModifierPreference::GEditModifierPreference(const GEditModifierPreference& other)
    : GPreference(other)
{
}

GEditModifierPreference::~GEditModifierPreference()
{
    if (workingCopy)
        workingCopy->release();
}

void GEditModifierPreference::registerPreference()
{
    if (!gPreferenceManager)
        return;
    FString editing(translateLiteral("Editing"));
    const char* path[] = { editing.text(), nullptr };
    gPreferenceManager->addPreference(new GEditModifierPreference, path, nullptr);
}

bool GEditModifierPreference::storeAttributes(FAttributes& list) const
{
    const GEditModifierPool* pool = workingCopy ? workingCopy : &gEditModifierPool;
    return pool->storeAttributes(list);
}

bool GEditModifierPreference::loadAttributes(FAttributes& list)
{
    if (!gEditModifierDefaults)
        gEditModifierDefaults = new GEditModifierPool(gEditModifierPool);
    GEditModifierPool* pool = workingCopy ? workingCopy : &gEditModifierPool;
    pool->loadAttributes(list);
    if (view)
        view->redraw();
    return true;
}

void GEditModifierPreference::resetToDefault()
{
    if (!gEditModifierDefaults || !workingCopy)
        return;
    FAttributes temp;
    gEditModifierDefaults->storeAttributes(temp);
    workingCopy->loadAttributes(temp);
    if (view)
        view->update(workingCopy, 1);
}

void GEditModifierPreference::applyEdit()
{
    if (!workingCopy)
        return;
    FAttributes temp;
    workingCopy->storeAttributes(temp);
    gEditModifierPool.loadAttributes(temp);
}

UView* GEditModifierPreference::createView(const FTypes::Rect& rect)
{
    if (!workingCopy)
        workingCopy = new GEditModifierPool(gEditModifierPool);
    FTypes::Rect r = rect;
    if (r.getWidth() < 350)
        r.right = r.left + 350;
    view = new GEditModifierView(r, workingCopy);
    return view;
}

void GEditModifierPreference::closeEdit()
{
    if (workingCopy)
        workingCopy->release();
    workingCopy = nullptr;
    view = nullptr;
}

bool GEditModifierPreference::getAttributeName(FString& out) const
{
    out.assign("Edit Modifiers");
    return true;
}

void GEditModifierPreference::storeDefaults()
{
    saveSettingsXml(kEditModifiersFile, kEditModifiersRoot, this, false);
}

void GEditModifierPreference::loadDefaults()
{
    loadSettingsXml(kEditModifiersFile, kEditModifiersRoot, this);
}
