#include "framework/gui/app/ucommondialog.h"

#include "framework/gui/controls/uframe.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/values/uvalueproxy.h"
#include "framework/gui/views/uscheme.h"

namespace {

UCommonDialog::Fields gCommonDialogFields;

} // namespace

void UCommonDialog::setFields(const Fields& fields)
{
    gCommonDialogFields = fields;
}

const UCommonDialog::Fields& UCommonDialog::getFields()
{
    return gCommonDialogFields;
}

int32_t UCommonDialog::getDialogStyle(int32_t style)
{
    // No skin template "CommonDialog" yet: the built-in layout's style.
    return int32_t(uint32_t(style) | 0x800420f2u | 0x80000000u);
}

UCommonDialog::UCommonDialog(const FTypes::Rect& frame, const char* title, int32_t style, int32_t type,
                             const char* prompt)
    : UModalDialog(frame, getDialogStyle(style), title)
{
    values.addValue(new UStringValue(title), nullptr, kTitleTag, "title");
    UValue* typeValue = values.addIntValue(0, 6, nullptr, kTypeTag, "type");
    typeValue->setValue(type);
    values.addValue(new UStringValue(prompt), nullptr, kPromptTag, "prompt");
    values.addValueProxy(nullptr, kUserInputTag, "userinput");
}

UCommonDialog::UCommonDialog(const UCommonDialog& other)
    : UModalDialog(other)
    , accepted(other.accepted)
    , values(other.values)
{
}

void UCommonDialog::setUserInput(UValue* value)
{
    if (UValue* proxy = values.findProxyByTag(kUserInputTag))
        static_cast<UValueProxy*>(proxy)->setProxiedValue(value);
    if (inputView)
        setFocusView(inputView);
}

UView* UCommonDialog::viewCreated(UView* view)
{
    if (view && view->getName() && std::string(view->getName()) == "userinput")
        inputView = view;
    return view;
}

void UCommonDialog::update(CmObject* sender, int32_t message)
{
    if (!sender || !sender->isKindOf("UValue")) {
        UModalDialog::update(sender, message);
        return;
    }
    int32_t tag = static_cast<UValue*>(sender)->getTag();
    if (tag == 1) {
        accepted = true;
        close();
    } else if (tag == -1) {
        close();
    }
}

UView* UCommonDialog::addPanel(int32_t width, int32_t height)
{
    UScheme* scheme = getScheme();
    int32_t m = scheme->getMetric(0);
    int32_t b = scheme->getMetric(1);
    auto* panel = new UFrame(FTypes::Rect(m, m, width - m, height - b - m - m), UFrame::kGroupFrame, "panel");
    addView(panel);
    return panel;
}

int32_t UCommonDialog::askInteger(const char* title, const char* label, int32_t value, int32_t minimum,
                                  int32_t maximum)
{
    auto* dialog = new UCommonDialog(FTypes::Rect(150, 150, 400, 250), title, 0, kTypeNumber, nullptr);
    UScheme* scheme = dialog->getScheme();
    int32_t m = scheme->getMetric(0);
    int32_t h = scheme->getMetric(3);
    UView* panel = dialog->addPanel(250, 100);
    auto* number = new UIntValue(minimum, maximum);
    number->setValue(value);
    UView* box = nullptr;
    if (gCommonDialogFields.valueBox) {
        int32_t top = (panel->getHeight() - h) / 2;
        box = gCommonDialogFields.valueBox(FTypes::Rect(m, top, panel->getWidth() - m, top + h), number, label, 45);
        if (box)
            panel->addView(box);
    }
    dialog->addButtons(1, -1);
    if (box)
        dialog->setFocusView(box);
    dialog->runModal();
    int32_t answer = dialog->isAccepted() ? number->getValue() : 0;
    number->release();
    dialog->release();
    return answer;
}

bool UCommonDialog::askText(const char* title, const char* prompt, const char* initial, std::string& text,
                            bool hidden)
{
    auto* dialog = new UCommonDialog(FTypes::Rect(0, 0, 350, 90), title, 0, hidden ? kTypePassword : kTypeText,
                                     prompt);
    dialog->setSizeLimits(FTypes::Rect(300, dialog->getHeight(), 1000, dialog->getHeight()));
    dialog->setAttachment(int16_t(kAttachMask));
    UScheme* scheme = dialog->getScheme();
    int32_t m = scheme->getMetric(0);
    int32_t h = scheme->getMetric(3);
    UView* panel = dialog->addPanel(350, 90);
    panel->setAttachment(int16_t(kAttachMask));
    UView* field = nullptr;
    if (gCommonDialogFields.textField) {
        int32_t top = (panel->getHeight() - h) / 2;
        field = gCommonDialogFields.textField(FTypes::Rect(m, top, panel->getWidth() - m, top + h), prompt, hidden,
                                              initial && *initial ? initial : nullptr);
        if (field) {
            field->setAttachment(int16_t(kAttachMask));
            panel->addView(field);
        }
    }
    dialog->addButtons(1, -1);
    if (field)
        dialog->setFocusView(field);
    dialog->runModal();
    bool accepted = dialog->isAccepted();
    if (accepted && field && gCommonDialogFields.fieldText)
        text = gCommonDialogFields.fieldText(field);
    dialog->release();
    return accepted;
}
