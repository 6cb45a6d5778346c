/*
 * Joins an edit view and an arrow button into a field that can be typed in or filled from a list
 * of values. The button's value reports to update, which calls dropDown, as the down key does.
 * dropDown offers the list value's own menu if it has one and otherwise a popup list with one row
 * per value, then copies the chosen text into the text value. makeDropDownList and showValueMenu
 * fill their entries with the list value's notices off and put its value back before turning them
 * on.
 */
#include "framework/gui/lists/ucombobox.h"

#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/lists/upopupselector.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowservices.h"

namespace {

constexpr uint8_t kComboKeyDown = 14;

// The one-piece arrow button at the box's right edge.
class UComboBoxButton : public UControl
{
public:
    UComboBoxButton(const FTypes::Rect& frame, UValue* value)
        : UControl(frame, "dropdown", value)
    {
    }
    bool draw(const FTypes::Rect& update) override
    {
        UDrawPort port(this);
        port.setBrush(UBrush(UColor::fromRGB(0xD8D8D8)));
        port.fillRect(getClientRect());
        port.setBrush(UBrush(UColor::fromRGB(0x202020)));
        const int32_t cx = getWidth() / 2, cy = getHeight() / 2;
        // Four one-pixel rows narrow from 8 to 2 pixels and form a triangle pointing down.
        for (int32_t i = 0; i < 4; ++i)
            port.fillRect(FTypes::Rect(cx - 4 + i, cy - 2 + i, cx + 4 - i, cy - 1 + i));
        return UView::draw(update);
    }
    bool onMouseDown(const FTypes::Point&) override
    {
        // The 1 makes update open the list; the 0 puts the value back so that the next press is a
        // change again.
        getValue()->setValueNotify(1);
        getValue()->setValue(0);
        return true;
    }
};

} // namespace

UComboBox::UComboBox(const FTypes::Rect& frame, int32_t style, UValue* textValue, UValue* list, const char* title,
                     int32_t valueWidth)
    : UControl(frame, nullptr, textValue)
    , listValue(list)
{
    if (listValue)
        listValue->incRef();
    makeButton();
    setEditView(new UTextEdit(FTypes::Rect(0, 0, frame.getWidth() - kButtonWidth, frame.getHeight()), style,
                              textValue, title, valueWidth));
}

UComboBox::UComboBox(const FTypes::Rect& frame, UValue* textValue, UValue* list, UView* view)
    : UControl(frame, nullptr, textValue)
    , listValue(list)
{
    if (listValue)
        listValue->incRef();
    makeButton();
    setEditView(view);
}

UComboBox::~UComboBox()
{
    if (listValue)
        listValue->release();
}

void UComboBox::makeButton()
{
    auto* value = new UIntValue(0, 1);
    value->setTarget(this, kButtonTag);
    button = new UComboBoxButton(FTypes::Rect(getWidth() - kButtonWidth, 0, getWidth(), getHeight() - 1), value);
    // The button now holds the value, so the reference from new is dropped.
    value->release();
    button->setAttachment(kAttachRight);
    addView(button);
}

void UComboBox::setEditView(UView* view)
{
    // Only an editor still in this box is removed and released; null as the new view leaves the
    // box without one.
    if (editView && editView->getParent() == this) {
        removeView(editView);
        editView->release();
    }
    editView = view;
    if (editView) {
        editView->setFrame(FTypes::Rect(0, 0, getWidth() - kButtonWidth, getHeight()), true);
        editView->setAttachment(kAttachLeft | kAttachRight);
        addView(editView);
    }
}

void UComboBox::setFont(const UFont& font)
{
    if (auto* display = cmCast<UTextDisplay>(editView))
        display->setFont(font);
}

void UComboBox::setJustification(int32_t bits)
{
    if (auto* field = cmCast<UTextEdit>(editView))
        field->setJustification(bits);
}

void UComboBox::setListValue(UValue* value)
{
    // Counted up before the old one is released, so that setting the same value again cannot
    // destroy it in between.
    if (value)
        value->incRef();
    if (listValue)
        listValue->release();
    listValue = value;
}

void UComboBox::update(CmObject* sender, int32_t message)
{
    auto* value = cmCast<UValue>(sender);
    // The button's value is known by its tag; the text value is excluded first, since it could
    // carry the same tag.
    if (value && value != getValue() && value->getTag() == kButtonTag) {
        if (value->getValue() != 0)
            dropDown();
        return;
    }
    UControl::update(sender, message);
}

bool UComboBox::onKeyDown(const UKeyCode& key)
{
    if (key.virtualKey == kComboKeyDown && key.modifiers == 0) {
        dropDown();
        return true;
    }
    return UView::onKeyDown(key);
}

void UComboBox::onFocus()
{
    if (editView)
        UWindowServices::get().setFocus(editView);
}

UStringList* UComboBox::makeDropDownList()
{
    if (!listValue)
        return nullptr;
    listValue->enableNotify(false);
    const int32_t minimum = listValue->getMin(), maximum = listValue->getMax(), current = listValue->getValue();
    UScheme* scheme = UScheme::getApplicationScheme();
    const int32_t bar = scheme ? scheme->getMetric(6) : 16;
    auto* list = new UStringList(FTypes::Rect(0, 0, bar + getFrame().getWidth(), listHeight), 0x8380012, 0, nullptr);
    for (int32_t v = minimum; v <= maximum; ++v) {
        FTypes::String text;
        listValue->toStringFor(v, text);
        list->addString(text.text());
    }
    // Row 0 stands for the minimum: with a range of 5 to 9 and a current value of 7, row 2 is
    // selected.
    list->select(current - minimum);
    list->makeCellVisible(0, current - minimum);
    listValue->setValue(current);
    listValue->enableNotify(true);
    return list;
}

FTypes::Point UComboBox::dropDownCorner() const
{
    FTypes::Point corner(0, getHeight());
    localToGlobal(corner);
    return corner;
}

// The list value's text goes into the field, telling the text value's target.
void UComboBox::takeListText()
{
    FTypes::String text;
    listValue->toString(text);
    getValue()->fromString(text.text());
}

int32_t UComboBox::dropDown()
{
    if (!listValue)
        return -1;
    auto* menuValue = cmCast<UMenuValue>(listValue);
    if (menuValue && menuValue->getMenuObject()) {
        // The menu is prepared before it opens, and menuClosed follows whether or not an entry was
        // picked.
        menuValue->prepareMenu();
        int32_t tag = 0;
        const int32_t index = menuValue->getMenuObject()->popup(dropDownCorner(), -1, &tag);
        if (index >= 0) {
            listValue->setValue(menuValue->isTagMode() ? tag : index);
            takeListText();
            // Told last, so a target that reads the field finds the new text.
            listValue->notifyTarget();
        }
        menuValue->menuClosed();
        return index;
    }
    UStringList* list = makeDropDownList();
    if (!list)
        return -1;
    UMatrixPopupSelector selector(list);
    int32_t row = -1, column = -1;
    const bool chosen = UPopupSelector::popup(&selector, dropDownCorner(), row, column, 0);
    if (chosen && row >= 0) {
        // Undoes the row offset of makeDropDownList: minimum 5 and row 2 give 7.
        listValue->setValueNotify(listValue->getMin() + row);
        FTypes::String text;
        listValue->toString(text);
        UValue* textValue = getValue();
        if (comboFlags & kUpdateTargetOnSelect) {
            textValue->fromString(text.text());
        } else {
            // Without kUpdateTargetOnSelect the target is taken off while the text changes and
            // then put back with its tag, so it gets no notice of the new text.
            CmObject* target = textValue->getTarget();
            const int32_t tag = textValue->getTag();
            textValue->setTarget(nullptr, tag);
            textValue->fromString(text.text());
            textValue->setTarget(target, tag);
        }
    }
    // The focus goes to the editor even when nothing was chosen.
    if (editView)
        UWindowServices::get().setFocus(editView);
    list->release();
    return chosen ? row : -1;
}

int32_t UComboBox::showValueMenu()
{
    if (!listValue)
        return -1;
    FTypes::String current;
    getValue()->toString(current);
    auto* menu = new UMenu(nullptr, 0x400 | 4);
    listValue->enableNotify(false);
    const int32_t minimum = listValue->getMin(), maximum = listValue->getMax(), was = listValue->getValue();
    for (int32_t v = minimum; v <= maximum; ++v) {
        FTypes::String text;
        listValue->toStringFor(v, text);
        // The value serves as the item's tag, but the choice below is read from the index.
        UMenuItem* item = menu->addItem(text.text(), v);
        // The check mark goes by text, not by number, so typed text that matches no entry leaves
        // the menu without one.
        if (item && text.compare(current) == 0)
            item->setChecked(true);
    }
    listValue->setValue(was);
    listValue->enableNotify(true);
    const int32_t index = menu->popup(dropDownCorner());
    if (index >= 0) {
        // Items were added in value order, one for each value, so the index counts from the
        // minimum.
        listValue->setValueNotify(minimum + index);
        takeListText();
    }
    menu->release();
    return index;
}
