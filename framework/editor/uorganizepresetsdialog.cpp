/*
 * Lets the user rename and delete presets on a private copy while the caller's list stays
 * untouched. Each successful change goes to the copy, to the visible rows and to a log of edits,
 * in that order. OK hands the result over: a folder list has the log replayed on it by name, any
 * other list takes the copy's content whole. Row numbers in the view and preset indexes in the
 * copy must therefore stay in step.
 */
#include "framework/editor/uorganizepresetsdialog.h"

#include "framework/editor/fpresetpool.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/editor/upresetliterals.h"
#include "framework/editor/upresetwidgetsshared.h"
#include "framework/gui/controls/utextbutton.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/views/uscheme.h"

#include <strings.h>

namespace {

ULiteral literalOrganize("Organize Presets");

ULiteral literalTypeInName("Type In Preset Name");

ULiteral literalNameField("Name");

} // namespace

UOrganizePresetsDialog::UOrganizePresetsDialog(FPresetList* l, const char* title)
    : UModalDialog(FTypes::Rect(0, 0, 180, 250), 0x2000, title ? title : translateLiteral(literalOrganize))
    , list(l)
{
    // Without a list the dialog gets no copy, rows or buttons, and the edit methods return at
    // once.
    if (!list)
        return;
    // A folder list's own copy would change the files at once: the copy is
    // an in-memory list of the same presets.
    if (list->getListKind() == FPresetList::kFolderList) {
        copy = new FPresetList(list->getName().text());
        list->getPresetCount(); // reads the folder
        copy->copyContentFrom(*list);
    } else {
        copy = list->clone();
    }
    UScheme* scheme = getScheme();
    int32_t m0 = scheme ? scheme->getMetric(0) : 4;
    int32_t m1 = scheme ? scheme->getMetric(1) : 20;
    int32_t m2 = scheme ? scheme->getMetric(2) : 70;
    int32_t w = getWidth();
    int32_t h = getHeight();
    // The height leaves room for two rows of buttons. With the fallback metrics 4, 20 and 70 and a
    // 180 by 250 area, the list ends at 194, Delete spans 106 to 176 and Rename 32 to 102.
    listView = new UStringList(FTypes::Rect(m0, m0, w - m0, h - 4 * m0 - 2 * m1), 0x80012, 0,
                               translateLiteral(gLiteralPresets));
    for (int32_t i = 0; i < copy->getPresetCount(); ++i)
        listView->addString(copy->getPresetName(i));
    addView(listView);
    FTypes::Rect deleteRect(w - m0 - m2, h - 3 * m0 - 2 * m1, w - m0, h - 3 * m0 - m1);
    FTypes::Rect renameRect = deleteRect;
    renameRect.left -= m0 + m2;
    renameRect.right -= m0 + m2;
    struct Button
    {
        FTypes::Rect rect;
        ULiteral* title;
        int32_t tag;
    };
    for (const Button& b : { Button { deleteRect, &gLiteralDelete, kDeleteTag },
                             Button { renameRect, &gLiteralRename, kRenameTag } }) {
        UValue* v = presetwidgets::newActionValue(this, b.tag);
        addView(new UTextButton(b.rect, 1, v, translateLiteral(*b.title)));
        // The button has the value by now, so the reference from its creation is given up.
        v->release();
    }
    addButtons(kOKTag, kCancelTag);
}

UOrganizePresetsDialog::UOrganizePresetsDialog(const UOrganizePresetsDialog& other)
    : UModalDialog(other)
    , list(other.list)
    , copy(other.copy ? other.copy->clone() : nullptr)
    , edits(other.edits)
{
}

UOrganizePresetsDialog::~UOrganizePresetsDialog()
{
    // Only the copy belongs to the dialog; the list remains the caller's and is not released.
    if (copy)
        copy->release();
}

// Works on the first selected row only, even if several are selected.
void UOrganizePresetsDialog::renameSelected()
{
    if (!copy || !listView)
        return;
    int32_t row = -1;
    for (int32_t i = 0; i < listView->getCount() && row < 0; ++i)
        if (listView->isSelected(i))
            row = i;
    if (row < 0)
        return;
    const char* old = listView->getString(row);
    std::string oldName(old ? old : "");
    std::string name = oldName;
    if (!UPresetListValue::askPresetName(translateLiteral(literalTypeInName), translateLiteral(literalNameField),
                                         oldName.c_str(), name))
        return;
    // If the copy refuses the name, neither the row nor the log may change, or they would no
    // longer agree with it.
    if (!copy->renamePreset(row, name.c_str()))
        return;
    listView->setString(row, name.c_str());
    edits.push_back({ false, oldName, name });
}

void UOrganizePresetsDialog::deleteSelected()
{
    if (!copy || !listView)
        return;
    // Goes from the bottom up because each removal shifts the rows below it. With rows 1 and 3
    // selected, removing 1 first would turn 3 into 2 and the wrong preset would go.
    for (int32_t row = listView->getCount() - 1; row >= 0; --row) {
        if (!listView->isSelected(row))
            continue;
        // The name is saved before the removal, as the index belongs to a different preset
        // afterwards.
        const char* text = copy->getPresetName(row);
        std::string name(text ? text : "");
        if (copy->removePreset(row)) {
            listView->removeString(row);
            edits.push_back({ true, name, std::string() });
        }
    }
}

void UOrganizePresetsDialog::applyToList()
{
    if (!copy || !list)
        return;
    // Nothing needs replaying here: the copy already holds the final state, including the list's
    // name.
    if (list->getListKind() != FPresetList::kFolderList) {
        list->setName(copy->getName().text());
        list->copyContentFrom(*copy);
        return;
    }
    // The log is matched by name and not by index, since the folder's list may have changed while
    // the dialog was open. Of equal names the first is taken.
    auto find = [&](const std::string& name) {
        for (int32_t i = 0; i < list->getPresetCount(); ++i)
            if (FTypes::String(list->getPresetName(i)).compare(name.c_str(), 0) == 0)
                return i;
        return -1;
    };
    // The order matters. Renaming A to B and then deleting B works only if the rename comes first,
    // because the second edit looks for B. A name no longer present is skipped.
    for (const Edit& e : edits) {
        int32_t i = find(e.name);
        if (i < 0)
            continue;
        if (e.remove)
            list->removePreset(i);
        else
            list->renamePreset(i, e.newName.c_str());
    }
    // Keeps a second call from replaying the same edits.
    edits.clear();
}

void UOrganizePresetsDialog::update(CmObject* sender, int32_t message)
{
    auto* v = cmCast<UValue>(sender);
    // Senders that are no value, and values of 0, go to the base class; only a nonzero value
    // triggers an action.
    if (!v || !v->getValue()) {
        UModalDialog::update(sender, message);
        return;
    }
    switch (v->getTag()) {
    case kRenameTag:
        renameSelected();
        break;
    case kDeleteTag:
        deleteSelected();
        break;
    case kOKTag:
        applyToList();
        close();
        break;
    case kCancelTag:
        close();
        break;
    default:
        UModalDialog::update(sender, message);
        break;
    }
}
