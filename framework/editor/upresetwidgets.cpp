#include "framework/editor/upresetwidgets.h"

#include "framework/core/fmessage.h"
#include "framework/editor/fpreset.h"
#include "framework/editor/fpresetpool.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/editor/upresetliterals.h"
#include "framework/editor/upresetoptionmenu.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/controls/utextbutton.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/views/uscheme.h"

#include <strings.h>

ULiteral gLiteralStore("Store");
ULiteral gLiteralRename("Rename");
ULiteral gLiteralPresets("Presets");

namespace {

ULiteral literalOrganize("Organize Presets");
ULiteral literalTypeInName("Type In Preset Name");
ULiteral literalNameField("Name");

// A free attribute is on when its text holds "1", "yes" or "true".
bool attributeIsOn(const char* text)
{
    return text && (strchr(text, '1') || strcasestr(text, "yes") || strcasestr(text, "true"));
}

int32_t schemeMetric(const UView* view, int32_t index)
{
    UScheme* scheme = view ? view->getScheme() : nullptr;
    if (!scheme)
        scheme = UScheme::getDialogScheme();
    return scheme ? scheme->getMetric(index) : 0;
}

UValue* newActionValue(CmObject* target, int32_t tag)
{
    auto* v = new UValue;
    v->setTarget(target, tag);
    return v;
}

} // namespace

// ---------------------------------------------------------------------------

UPresetController::UPresetController(UPresetListValue* value)
    : presetValue(value)
{
}

UPresetController::UPresetController(const UPresetController& other)
    : CmObject(other)
    , IController()
    , presetValue(other.presetValue)
{
    if (presetValue)
        presetValue->incRef();
}

UPresetController::~UPresetController()
{
    for (UValue* v : { storeValue, removeValue, renameValue })
        if (v) {
            v->setTarget(nullptr, 0);
            v->release();
        }
    if (presetValue)
        presetValue->release();
}

UValue* UPresetController::makeAction(UValue*& slot)
{
    if (!slot)
        slot = newActionValue(this, 0);
    return slot;
}

CmObject* UPresetController::findValue(const char* name)
{
    if (!name)
        return nullptr;
    if (strcmp(name, "store preset") == 0)
        return makeAction(storeValue);
    if (strcmp(name, "remove preset") == 0)
        return makeAction(removeValue);
    if (strcmp(name, "rename preset") == 0)
        return makeAction(renameValue);
    if (strcmp(name, "preset list") == 0)
        return presetValue;
    return nullptr;
}

UView* UPresetController::createControl(FViewNode* node, CmObject*)
{
    if (!node || strcmp(node->getName(), "preset control") != 0)
        return nullptr;
    int32_t style = 1;
    auto* control = dynamic_cast<FControlNode*>(node);
    UIAttributes* attributes = control ? control->attributes : nullptr;
    const char* invisible = attributes ? attributes->findAttribute("invisible") : nullptr;
    const char* hideFirst = attributes ? attributes->findAttribute("hidefirst") : nullptr;
    if (invisible || hideFirst) {
        if (attributeIsOn(invisible))
            style |= UOptionMenu::kInvisible;
        if (attributeIsOn(hideFirst))
            style |= UOptionMenu::kHideFirst;
    } else if (const char* words = attributes ? attributes->findAttribute("style") : nullptr) {
        style = UOptionMenu::parseStyleWords(words);
    }
    URect r = node->getRect();
    return new UPresetOptionMenu(r, style, presetValue);
}

void UPresetController::update(CmObject* sender, int32_t)
{
    if (!sender || !presetValue)
        return;
    auto* v = static_cast<UValue*>(sender);
    if (sender == storeValue && v->getValue())
        presetValue->storePreset(nullptr);
    else if (sender == removeValue && v->getValue())
        presetValue->removeCurrentPreset();
    else if (sender == renameValue && v->getValue())
        presetValue->renameCurrentPreset();
}

// ---------------------------------------------------------------------------

FTypes::Rect UPresetView::sizeFor(bool large, int32_t m0, int32_t m1, int32_t m3)
{
    if (large)
        return FTypes::Rect(0, 0, 4 * m0 + 248, m1 + m0 + 20);
    return FTypes::Rect(0, 0, 100, m3 + 2 * m1 + m0 + 34);
}

UPresetView::UPresetView(const FTypes::Point& position, UPresetListValue* value, bool large)
    : UView(FTypes::Rect(position.x, position.y, position.x, position.y))
{
    if (value)
        value->incRef();
    build(value, large);
}

UPresetView::UPresetView(const FTypes::Point& position, CmObject* target, const char* listName, bool large)
    : UView(FTypes::Rect(position.x, position.y, position.x, position.y))
{
    FPresetList* list = getPresetPool()->findList(listName, FPresetList::kMemoryList);
    build(new UPresetListValue(target, list, UPresetListValue::kObjectForm), large);
}

void UPresetView::build(UPresetListValue* value, bool large)
{
    int32_t m0 = schemeMetric(this, 0);
    int32_t m1 = schemeMetric(this, 1);
    int32_t m3 = schemeMetric(this, 3);
    FTypes::Rect size = sizeFor(large, m0, m1, m3);
    const URect& at = getFrame();
    setFrame(FTypes::Rect(at.left, at.top, at.left + size.right, at.top + size.bottom), false);
    auto* frame = new UFrame(size, 3, translateLiteral(gLiteralPresets));
    addView(frame);
    int32_t w = size.right;
    int32_t h = size.bottom;
    FTypes::Rect menuRect, storeRect, removeRect;
    if (large) {
        menuRect = FTypes::Rect(m0, 0, m0 + 88, m1);
        storeRect = FTypes::Rect(2 * m0 + 88, 0, 2 * m0 + 166, m1);
        removeRect = FTypes::Rect(3 * m0 + 166, 0, 3 * m0 + 244, m1);
    } else {
        removeRect = FTypes::Rect(m0, h - m0 - m1, w - m0, h - m0);
        storeRect = FTypes::Rect(m0, h - 2 * m0 - 2 * m1, w - m0, h - 2 * m0 - m1);
        menuRect = FTypes::Rect(m0, h - 3 * m0 - 2 * m1 - m3, w - m0, h - 3 * m0 - 2 * m1);
    }
    optionMenu = new UPresetOptionMenu(menuRect, 0x10020, value);
    frame->addView(optionMenu);
    if (value)
        value->release();
    UScheme* scheme = getScheme();
    if (!scheme)
        return;
    struct Button
    {
        FTypes::Rect rect;
        ULiteral* title;
        int32_t tag;
    };
    for (const Button& b : { Button { storeRect, &gLiteralStore, kStoreTag },
                             Button { removeRect, &gLiteralRemove, kRemoveTag } }) {
        UValue* v = newActionValue(this, b.tag);
        if (UView* button = scheme->createControl(0, b.rect, 0, v, translateLiteral(*b.title)))
            frame->addView(button);
        v->release();
    }
}

void UPresetView::update(CmObject* sender, int32_t)
{
    auto* v = cmCast<UValue>(sender);
    auto* value = optionMenu ? cmCast<UPresetListValue>(optionMenu->getValue()) : nullptr;
    if (!v || !v->getValue() || !value)
        return;
    if (v->getTag() == kStoreTag)
        value->storePreset(nullptr);
    else if (v->getTag() == kRemoveTag)
        value->removeCurrentPreset();
}

// ---------------------------------------------------------------------------

UOrganizePresetsDialog::UOrganizePresetsDialog(FPresetList* l, const char* title)
    : UModalDialog(FTypes::Rect(0, 0, 180, 250), 0x2000, title ? title : translateLiteral(literalOrganize))
    , list(l)
{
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
        UValue* v = newActionValue(this, b.tag);
        addView(new UTextButton(b.rect, 1, v, translateLiteral(*b.title)));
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
    if (copy)
        copy->release();
}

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
    if (!copy->renamePreset(row, name.c_str()))
        return;
    listView->setString(row, name.c_str());
    edits.push_back({ false, oldName, name });
}

void UOrganizePresetsDialog::deleteSelected()
{
    if (!copy || !listView)
        return;
    for (int32_t row = listView->getCount() - 1; row >= 0; --row) {
        if (!listView->isSelected(row))
            continue;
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
    if (list->getListKind() != FPresetList::kFolderList) {
        list->setName(copy->getName().text());
        list->copyContentFrom(*copy);
        return;
    }
    auto find = [&](const std::string& name) {
        for (int32_t i = 0; i < list->getPresetCount(); ++i)
            if (FTypes::String(list->getPresetName(i)).compare(name.c_str(), 0) == 0)
                return i;
        return -1;
    };
    for (const Edit& e : edits) {
        int32_t i = find(e.name);
        if (i < 0)
            continue;
        if (e.remove)
            list->removePreset(i);
        else
            list->renamePreset(i, e.newName.c_str());
    }
    edits.clear();
}

void UOrganizePresetsDialog::update(CmObject* sender, int32_t message)
{
    auto* v = cmCast<UValue>(sender);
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
