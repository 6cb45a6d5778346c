#pragma once
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/values/uvaluecontainer.h"

#include <cstdint>
#include <memory>
#include <string>

class UValue;

// The small modal question dialog and its ready-made prompts. When the skin
// has a template "CommonDialog" the dialog is built from it, and the dialog
// offers it the values "title", "type", "prompt" and "userinput" through its
// value container (a member: the window's own findValue face answers another
// kind); "OK" (tag 1) sets accepted and closes, "Cancel" (tag -1) closes.
// Without the template the prompts edit through the toolkit's value boxes,
// text and password fields and combo box; a hidden text shows one star per
// character.
class UCommonDialog : public UModalDialog
{
public:
    enum : int32_t { kTitleTag = 2000, kTypeTag = 2001, kPromptTag = 2002, kUserInputTag = 2003 };
    enum : int32_t { kTypeNumber = 0, kTypeText = 2, kTypePassword = 4 };

    UCommonDialog(const FTypes::Rect& frame, const char* title, int32_t style, int32_t type, const char* prompt);
    UCommonDialog(const UCommonDialog& other);
    ~UCommonDialog() override;

    bool isAccepted() const { return accepted; }
    void setUserInput(UValue* value);
    UView* getInputView() const { return inputView; }
    static int32_t getDialogStyle(int32_t style);

    void update(CmObject* sender, int32_t message) override;
    UValueContainer& getValues() { return values; }
    // A view the skin builder made for the dialog; the one whose node is
    // named "userinput" is the input view.
    UView* viewCreated(UView* view, const char* nodeName);

    static int32_t askInteger(const char* title, const char* label, int32_t value, int32_t minimum, int32_t maximum);
    static float askFloat(const char* title, const char* label, float value, float minimum, float maximum);
    static bool askText(const char* title, const char* prompt, const char* initial, std::string& text, bool hidden);
    static bool askPassword(const char* title, const char* prompt, const char* initial, std::string& text)
    {
        return askText(title, prompt, initial, text, true);
    }
    // The list value's texts are the drop-down's choices.
    static bool askTextWithList(const char* title, const char* label, const char* initial, std::string& text,
                                UValue* list);
    static bool askLogin(const char* title, const char* label, const char* initialName, const char* initialPassword,
                         std::string& name, std::string& password);

    CM_DECLARE_CLASS_UNREGISTERED(UCommonDialog, UModalDialog)

private:
    // The skin's template as the dialog's content; false without one.
    bool buildFromTemplate();
    // The group frame inside the margins above the buttons.
    UView* addPanel(int32_t width, int32_t height);
    // A field still being edited hands its text to its value.
    static void commitField(UView* field);
    // The text a field shows (the clear text of a password field).
    static std::string fieldText(UView* field);

    bool accepted = false;
    UValueContainer values;
    UView* inputView = nullptr;
    // The controller the template's views were built for.
    std::unique_ptr<IController> templateFace;
};
