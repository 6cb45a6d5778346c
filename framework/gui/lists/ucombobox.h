#pragma once
#include "framework/gui/controls/ucontrol.h"

#include <cstdint>

class UFont;
class UStringList;

// An editable text field with a drop-down button: the user types a text or
// picks one of the list value's texts, which then goes into the field. The
// control's value is the text value.
class UComboBox : public UControl
{
    CM_DECLARE_IDENTITY(UComboBox, UControl)
public:
    enum : uint32_t { kUpdateTargetOnSelect = 0x1 };
    enum : int32_t { kButtonWidth = 13, kButtonTag = 100 };

    UComboBox(const FTypes::Rect& frame, int32_t style, UValue* textValue, UValue* listValue,
              const char* title = nullptr, int32_t valueWidth = 0);
    UComboBox(const FTypes::Rect& frame, UValue* textValue, UValue* listValue, UView* editView);
    ~UComboBox() override;
    UComboBox* clone() const override { return nullptr; }

    void update(CmObject* sender, int32_t message) override;
    bool onKeyDown(const UKeyCode& key) override;
    void onFocus() override;

    // The edit view's font and justification, when it is an edit field.
    virtual void setFont(const UFont& font);
    void setJustification(int32_t bits);

    void setEditView(UView* view);
    UView* getEditView() const { return editView; }
    void setListValue(UValue* value);
    UValue* getListValue() const { return listValue; }
    void setListHeight(int32_t h) { listHeight = h; }
    uint32_t getComboFlags() const { return comboFlags; }
    void setComboFlags(uint32_t f) { comboFlags = f; }

    // Opens the drop-down and answers the chosen row, or -1.
    int32_t dropDown();
    // The list value's texts as a menu with the field's text checked; the chosen index, or -1.
    int32_t showValueMenu();
    // The list the drop-down shows, made for one run; the caller releases it.
    UStringList* makeDropDownList();

private:
    void makeButton();
    FTypes::Point dropDownCorner() const;
    void takeListText();

    UValue* listValue = nullptr;
    UView* editView = nullptr;
    UControl* button = nullptr;
    int32_t listHeight = 100;
    uint32_t comboFlags = kUpdateTargetOnSelect;
};
