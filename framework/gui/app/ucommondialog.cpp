/*
 * Runs small modal questions (a number, a text, a text with a list, a login) and returns the
 * answer to the caller. The constructor fills a set of named values and then tries to build the
 * content from the skin's template, whose views find those values by name; where that gives no
 * content, askText adds its own panel and field. The buttons send tags to update, which records
 * acceptance and closes. The ask methods read their result after runModal and before they release
 * the dialog.
 */
#include "framework/gui/app/ucommondialog.h"
#include "framework/gui/app/utemplatebuilder.h"

#include "framework/core/utranslator.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/lists/ucombobox.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/lists/uvaluebox.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/values/uvalueproxy.h"
#include "framework/gui/views/uscheme.h"

namespace {

constexpr const char* kCommonTemplateName = "CommonDialog";

// The dialog as the skin builder's controller of its template's views.
class UCommonTemplateFace : public IController
{
public:
    explicit UCommonTemplateFace(UCommonDialog* dialog)
        : dialog(dialog)
    {
    }
    CmObject* findValue(const char* name) override { return dialog->getValues().findValue(name); }
    UView* viewCreated(UView* view, FViewNode* node) override
    {
        UTemplateBuilder* builder = UTemplateBuilder::get();
        // Without a builder the node has no name, and viewCreated then passes the view on without
        // recording it.
        return dialog->viewCreated(view, builder ? builder->getNodeName(node) : nullptr);
    }

private:
    UCommonDialog* dialog;
};

} // namespace

// Runs before the base class is constructed, so it must not touch members. A template's style
// replaces the caller's; without a template the caller's bits are combined with a fixed set, so 0
// becomes 0x800420f2. Bit 31 is set either way.
int32_t UCommonDialog::getDialogStyle(int32_t style)
{
    UTemplateBuilder* builder = UTemplateBuilder::get();
    UTemplateInfo info;
    if (builder && builder->getTemplateInfo(kCommonTemplateName, info))
        return int32_t(uint32_t(info.style) | 0x80000000u);
    return int32_t(uint32_t(style) | 0x800420f2u | 0x80000000u);
}

UCommonDialog::UCommonDialog(const FTypes::Rect& frame, const char* title, int32_t style, int32_t type,
                             const char* prompt)
    : UModalDialog(frame, getDialogStyle(style), title)
{
    // The values must all exist before buildFromTemplate, because the template's views ask for
    // them by these names while they are built.
    values.addValue(new UStringValue(title), nullptr, kTitleTag, "title");
    UValue* typeValue = values.addIntValue(0, 6, nullptr, kTypeTag, "type");
    typeValue->setValue(type);
    values.addValue(new UStringValue(prompt), nullptr, kPromptTag, "prompt");
    // The proxy starts without a value; setUserInput supplies it once the caller knows what is
    // being edited.
    values.addValueProxy(nullptr, kUserInputTag, "userinput");
    buildFromTemplate();
}

// The template face and the input view are not taken over, as the face points back to the other
// dialog.
UCommonDialog::UCommonDialog(const UCommonDialog& other)
    : UModalDialog(other)
    , accepted(other.accepted)
    , values(other.values)
{
}

UCommonDialog::~UCommonDialog()
{
    // The template's views answer to the face, which goes with the dialog.
    if (templateFace)
        removeAllViews();
}

// False leaves the dialog without content, which askText notices by its subview count.
bool UCommonDialog::buildFromTemplate()
{
    UTemplateBuilder* builder = UTemplateBuilder::get();
    UTemplateInfo info;
    if (!builder || !builder->getTemplateInfo(kCommonTemplateName, info))
        return false;
    templateFace = std::make_unique<UCommonTemplateFace>(this);
    UView* view = builder->buildTemplate(kCommonTemplateName, templateFace.get());
    if (!view)
        return false;
    // Child layout is off while the dialog takes the size of the template's content, so that the
    // fit does not resize the content itself.
    setNoChildLayout(true);
    addView(view);
    sizeToFit(0, 0);
    setNoChildLayout(false);
    moveOnScreen();
    return true;
}

void UCommonDialog::setUserInput(UValue* value)
{
    if (UValue* proxy = values.findProxyByTag(kUserInputTag))
        static_cast<UValueProxy*>(proxy)->setProxiedValue(value);
    // Null unless the template has a node called "userinput", since only viewCreated sets it
    // during the build.
    if (inputView)
        setFocusView(inputView);
}

UView* UCommonDialog::viewCreated(UView* view, const char* nodeName)
{
    if (view && nodeName && std::string(nodeName) == "userinput")
        inputView = view;
    return view;
}

// The tags are those given to addButtons(1, -1): 1 accepts, -1 cancels. Values with other tags are
// ignored, and senders that are no value go to the base class.
void UCommonDialog::update(CmObject* sender, int32_t message)
{
    if (!sender || !sender->isKindOf("UValue")) {
        UModalDialog::update(sender, message);
        return;
    }
    int32_t tag = static_cast<UValue*>(sender)->getTag();
    if (tag == 1) {
        // Recorded before the close, since the ask methods read it as soon as runModal returns.
        accepted = true;
        close();
    } else if (tag == -1) {
        close();
    }
}

// Makes the framed area above the buttons; the panel belongs to the dialog's views. With metrics m
// = 10 and b = 20, a size of 250 by 100 gives the frame (10, 10, 240, 60), which leaves a strip of
// b + 2m = 40 below it.
UView* UCommonDialog::addPanel(int32_t width, int32_t height)
{
    UScheme* scheme = getScheme();
    int32_t m = scheme->getMetric(0);
    int32_t b = scheme->getMetric(1);
    // A group frame without a title: its name would be drawn as one.
    auto* panel = new UFrame(FTypes::Rect(m, m, width - m, height - b - m - m), UFrame::kGroupFrame, nullptr);
    addView(panel);
    return panel;
}

// Ends an edit that is still open when the dialog closes, so that the typed text reaches the
// field's value. Call it after runModal and before reading the value.
void UCommonDialog::commitField(UView* field)
{
    if (auto* edit = cmCast<UTextEdit>(field)) {
        if (edit->isEditing())
            edit->onBlur();
    } else if (auto* box = cmCast<UValueBox>(field)) {
        if (box->getCell().isEditing())
            box->onBlur();
    }
}

std::string UCommonDialog::fieldText(UView* field)
{
    auto* display = cmCast<UTextDisplay>(field);
    if (!display)
        return {};
    FTypes::String text;
    display->getText(text);
    return text.text();
}

// A cancel answers 0, just as an accepted 0 does, and 0 may lie outside the range.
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
    // Centres the box vertically: in a panel 50 high, a box with h = 20 starts at 15.
    int32_t top = (panel->getHeight() - h) / 2;
    auto* box = new UValueBox(FTypes::Rect(m, top, panel->getWidth() - m, top + h), UTextDisplay::kBorder, number,
                              label, 45);
    panel->addView(box);
    dialog->addButtons(1, -1);
    dialog->setFocusView(box);
    dialog->runModal();
    commitField(box);
    // Read while this method still holds its reference to the number.
    int32_t answer = dialog->isAccepted() ? number->getValue() : 0;
    number->release();
    dialog->release();
    return answer;
}

float UCommonDialog::askFloat(const char* title, const char* label, float value, float minimum, float maximum)
{
    auto* number = new UFloatValue(minimum, maximum);
    number->setDecimals(3);
    number->setFloatValue(value);
    auto* dialog = new UCommonDialog(FTypes::Rect(150, 150, 400, 250), title, 0, kTypeNumber, nullptr);
    UScheme* scheme = dialog->getScheme();
    int32_t m = scheme->getMetric(0);
    int32_t h = scheme->getMetric(3);
    UView* panel = dialog->addPanel(250, 100);
    int32_t top = (panel->getHeight() - h) / 2;
    // The box has a fixed width of 60 here, so the panel is fitted around it, and the dialog is
    // fitted again once the buttons are there.
    auto* box = new UValueBox(FTypes::Rect(m, top, m + 60, top + h), UTextDisplay::kBorder, number, label, 60);
    panel->addView(box);
    panel->sizeToFit(m, m);
    dialog->addButtons(1, -1);
    dialog->sizeToFit(m, m);
    dialog->setFocusView(box);
    dialog->runModal();
    commitField(box);
    float answer = dialog->isAccepted() ? number->getFloatValue() : 0.0f;
    number->release();
    dialog->release();
    return answer;
}

// Changes text only when the dialog is accepted; a cancel leaves the caller's string as it was.
bool UCommonDialog::askText(const char* title, const char* prompt, const char* initial, std::string& text,
                            bool hidden)
{
    auto* dialog = new UCommonDialog(FTypes::Rect(0, 0, 350, 90), title, 0, hidden ? kTypePassword : kTypeText,
                                     prompt);
    // Minimum and maximum height are both the current height, so only the width can change,
    // between 300 and 1000.
    dialog->setSizeLimits(FTypes::Rect(300, dialog->getHeight(), 1000, dialog->getHeight()));
    dialog->setAttachment(int16_t(kAttachMask));
    // Tested before a panel or buttons are added, as those would make the count positive without a
    // template.
    if (dialog->getSubviewCount() > 0) {
        // The template built the content: it edits a text value through "userinput".
        auto* input = new UStringValue(text.c_str());
        dialog->setUserInput(input);
        input->release(); // the proxy holds it until the dialog goes
        dialog->addButtons(1, -1);
        dialog->runModal();
        commitField(dialog->getInputView());
        bool accepted = dialog->isAccepted();
        if (accepted) {
            // The value has to be read before the dialog is released, because the proxy's
            // reference goes with it.
            FTypes::String typed;
            input->toString(typed);
            text = typed.text();
        }
        dialog->release();
        return accepted;
    }
    UScheme* scheme = dialog->getScheme();
    int32_t m = scheme->getMetric(0);
    int32_t h = scheme->getMetric(3);
    UView* panel = dialog->addPanel(350, 90);
    panel->setAttachment(int16_t(kAttachMask));
    int32_t top = (panel->getHeight() - h) / 2;
    const FTypes::Rect frame(m, top, panel->getWidth() - m, top + h);
    // The prompt reads as a label before the text it asks for.
    const int32_t style = UTextDisplay::kBorder | UTextDisplay::kSizeDisplay | UTextDisplay::kTitleRight;
    UTextEdit* field = hidden ? new UPasswordDisplay(frame, style, "", prompt, 150)
                              : new UTextEdit(frame, style, "", prompt, 150);
    field->setJustification(UTextDisplay::kJustLeft);
    if (initial && *initial)
        field->setText(initial);
    field->setAttachment(int16_t(kAttachMask));
    panel->addView(field);
    dialog->addButtons(1, -1);
    dialog->setFocusView(field);
    dialog->runModal();
    bool accepted = dialog->isAccepted();
    // This field was made from plain text without a value, so the result comes from the field
    // itself.
    if (accepted)
        text = fieldText(field);
    dialog->release();
    return accepted;
}

bool UCommonDialog::askTextWithList(const char* title, const char* label, const char* initial, std::string& text,
                                    UValue* list)
{
    auto* dialog = new UCommonDialog(FTypes::Rect(150, 150, 500, 240), title, 0, kTypeNumber, nullptr);
    UScheme* scheme = dialog->getScheme();
    int32_t m = scheme->getMetric(0);
    int32_t h = scheme->getMetric(3);
    int32_t b = scheme->getMetric(1);
    // One value shared by the edit field and the combo box, so that a typed text and a list choice
    // end up in the same place.
    auto* textValue = new UStringValue(initial ? initial : "");
    // Centres the combo box in what 90 leaves after b and m: with h = 20, b = 20 and m = 10 the
    // top is (90 - 50) / 2 = 20.
    int32_t top = (90 - h - b - m) / 2;
    const int32_t width = 350 - 2 * m;
    // Narrower than the combo box by the width of its button.
    auto* edit = new UTextEdit(FTypes::Rect(0, 0, width - UComboBox::kButtonWidth, h), UTextDisplay::kBorder,
                               textValue, label, 0);
    edit->setJustification(UTextDisplay::kJustLeft);
    auto* combo = new UComboBox(FTypes::Rect(m, top, m + width, top + h), textValue, list, edit);
    dialog->addView(combo);
    dialog->addButtons(1, -1);
    dialog->setFocusView(combo);
    dialog->runModal();
    commitField(edit);
    bool accepted = dialog->isAccepted();
    if (accepted) {
        FTypes::String typed;
        textValue->toString(typed);
        text = typed.text();
    }
    dialog->release();
    textValue->release();
    return accepted;
}

// Sets name and password together on acceptance; after a cancel both keep their former content.
bool UCommonDialog::askLogin(const char* title, const char* label, const char* initialName,
                             const char* initialPassword, std::string& name, std::string& password)
{
    auto* dialog = new UCommonDialog(FTypes::Rect(150, 150, 500, 330), title, 0, kTypeNumber, nullptr);
    UScheme* scheme = dialog->getScheme();
    int32_t m = scheme->getMetric(0);
    int32_t h = scheme->getMetric(3);
    int32_t b = scheme->getMetric(1);
    // Room for three rows of h. With h = 20, m = 10 and b = 20 the height is 150 and addPanel
    // makes a panel 100 high; the label fills 0 to 20, the name 30 to 50 and the password 60 to
    // 80.
    const int32_t height = 3 * h + 7 * m + b;
    URect frame = dialog->getFrame();
    frame.right = frame.left + 350;
    frame.bottom = frame.top + height;
    dialog->setFrame(frame, false);
    UView* panel = dialog->addPanel(350, height);
    const int32_t right = panel->getWidth() - 2 * m;
    // Without a label its row stays empty, and the fields keep their places.
    if (label && *label)
        panel->addView(new ULabel(FTypes::Rect(m, 0, right, h), label, ULabel::kLeft, 0));
    // Places one titled row in the panel and returns the field, which belongs to the panel's views
    // from then on.
    auto makeField = [&](int32_t top, bool hidden, const char* fieldTitle, const char* initial) {
        const FTypes::Rect r(m, top, right, top + h);
        UTextEdit* field = hidden ? new UPasswordDisplay(r, UTextDisplay::kBorder, "", fieldTitle, 150)
                                  : new UTextEdit(r, UTextDisplay::kBorder, "", fieldTitle, 150);
        field->setJustification(UTextDisplay::kJustLeft);
        if (initial && *initial)
            field->setText(initial);
        panel->addView(field);
        return field;
    };
    UTextEdit* nameField = makeField(m + h, false, translateLiteral("Name"), initialName);
    UTextEdit* passwordField = makeField(2 * (m + h), true, translateLiteral("Password"), initialPassword);
    dialog->addButtons(1, -1);
    dialog->setFocusView(nameField);
    dialog->runModal();
    bool accepted = dialog->isAccepted();
    if (accepted) {
        // The fields go with the dialog, so both texts are copied out before the release.
        name = fieldText(nameField);
        password = fieldText(passwordField);
    }
    dialog->release();
    return accepted;
}
