// The shell's prompts and alerts built from descriptions: the skin's
// "CommonDialog" template for the text prompt, and a custom alert's content
// from a description text of its own.
#include "description_builder_support.h"

#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucommondialog.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/views/uwindowservices.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// The names of the nodes are what the dialog goes by: the field called "userinput" becomes the
// dialog's input view, so renaming it here breaks the prompt test.
const char kPromptSkin[] = R"(<skin>
<template name="CommonDialog" style="dialogstyle">
 <label name="prompt" size="10,10,200,20"/>
 <edit name="userinput" size="10,40,260,20" style="border"/>
</template>
</skin>)";

const char kNoPromptSkin[] = R"(<skin><template name="Other" size="0,0,10,10"/></skin>)";

const char kExtraContent[] = R"(<skin>
<template name="extra" size="0,0,420,40">
 <checkbox name="remember" title="Remember the choice" size="0,10,200,20"/>
</template>
</skin>)";

// Runs each dialog without a user. A test hands whenModal a step, then calls askText or runAlert,
// which calls the step in place of the modal loop; the step looks at the open dialog, types, and
// presses a button. Results are carried out in locals and checked after the call returns.
class DescriptionDialogs : public AppFixture
{
protected:
    void SetUp() override
    {
        UIWizard::destroyInstance();
        startApp(1);
    }
    void TearDown() override
    {
        // The runner holds this fixture's pointer and references to the test's locals, so it has
        // to go before the fixture does.
        UController::setModalLoopRunner(nullptr);
        AppFixture::TearDown();
        UIWizard::destroyInstance();
    }

    void whenModal(std::function<void(UModalDialog*)> step)
    {
        // The step is copied into the runner and outlives this call, but what it captures by
        // reference must still exist when the dialog runs. A later whenModal replaces the earlier
        // step, while runs goes on counting.
        UController::setModalLoopRunner([this, step](UWindow* w) {
            runs++;
            step(static_cast<UModalDialog*>(w));
        });
    }

    static void press(UControl* control)
    {
        // A failed assert here leaves only press; the calling step carries on.
        ASSERT_NE(control, nullptr);
        // The maximum is the pressed state of a button or check box, and setting it with
        // notification lets the dialog react as it would to a click.
        control->getValue()->setValueNotify(control->getValue()->getMax());
    }

    int32_t runs = 0;
};

// Searches depth first: a child is tested before its own subviews, and the starting view itself is
// not tested. The cast is unchecked, so the kind name has to fit T.
template <typename T> T* firstOfKind(UView* view, const char* kind)
{
    if (const auto* list = view->getSubviews())
        for (UView* v : *list) {
            if (v->isKindOf(kind))
                return static_cast<T*>(v);
            if (T* inner = firstOfKind<T>(v, kind))
                return inner;
        }
    return nullptr;
}

// Climbs the parents of the inner view. A view counts as containing itself, and a null inner view
// gives false.
bool dialogsContains(UView* outer, UView* inner)
{
    for (UView* v = inner; v; v = v->getParent())
        if (v == outer)
            return true;
    return false;
}

// Works for lower-case letters only, since the second key argument counts up from 'a': for 'o' it
// is 0x91 + 14 = 0x9F.
void dialogsType(UView* view, const char* text)
{
    // Focus comes first because the keys go to whichever view then takes text input, which need
    // not be the view passed in.
    UWindowServices::get().setFocus(view);
    UView* focused = UWindowServices::get().getTextInputView();
    ASSERT_NE(focused, nullptr) << "the field edits once it has the focus";
    for (const char* p = text; *p; ++p)
        focused->onKeyDown(UKeyCode(uint8_t(*p), uint8_t(0x91 + (*p - 'a')), 0));
}

TEST_F(DescriptionDialogs, TheTextPromptIsBuiltFromTheSkinsTemplateAndAnswersTheTypedText)
{
    builderLoad(kPromptSkin);
    EXPECT_EQ(UCommonDialog::getDialogStyle(0), int32_t(0x400f2u | 0x80000000u)) << "the template's style";

    struct Case
    {
        bool hidden;
        int32_t type;
    };
    for (Case c : { Case { false, UCommonDialog::kTypeText }, Case { true, UCommonDialog::kTypePassword } }) {
        // The starting values are chosen to fail the checks below, so a prompt that never runs its
        // step cannot pass: a null template view, type -1, and a built-in field assumed present.
        UView* templateView = nullptr;
        UView* input = nullptr;
        std::string shownBefore;
        int32_t typeSeen = -1;
        bool builtInField = true;
        whenModal([&](UModalDialog* d) {
            auto* dialog = static_cast<UCommonDialog*>(d);
            templateView = firstOfKind<UView>(d, "UBaseView");
            input = dialog->getInputView();
            ASSERT_NE(input, nullptr) << "the view of the node \"userinput\"";
            EXPECT_EQ(d->getFocusView(), input);
            EXPECT_TRUE(dialogsContains(templateView, input));
            builtInField = firstOfKind<UView>(d, "UFrame") != nullptr;
            typeSeen = cmCast<UValue>(dialog->getValues().findValue("type"))->getValue();
            auto* field = cmCast<UTextEdit>(input);
            ASSERT_NE(field, nullptr);
            FTypes::String text;
            field->getText(text);
            // Read before typing, to show what the user would find in the field.
            shownBefore = text.text();
            dialogsType(field, "organ");
            press(UModalDialog::findControl(d, 1));
        });
        std::string text = "Piano";
        // With null as the third argument the field starts from text itself. The answer is "organ"
        // and not "Pianoorgan", so typing has to replace the old text whole.
        EXPECT_TRUE(UCommonDialog::askText("Rename", "Name", nullptr, text, c.hidden));
        EXPECT_NE(templateView, nullptr);
        EXPECT_FALSE(builtInField) << "no built-in panel beside the template";
        EXPECT_EQ(typeSeen, c.type);
        EXPECT_EQ(shownBefore, "Piano") << "the field edits the text as it stood";
        EXPECT_EQ(text, "organ");
    }

    // Closed another way: not accepted, the text untouched.
    whenModal([&](UModalDialog* d) {
        // The typed "zz" reaches the field only; the caller's text may change on acceptance alone.
        dialogsType(static_cast<UCommonDialog*>(d)->getInputView(), "zz");
        d->onKeyDown(UKeyCode(0, 6, 0));
    });
    std::string text = "kept";
    EXPECT_FALSE(UCommonDialog::askText("Rename", "Name", nullptr, text, false));
    EXPECT_EQ(text, "kept");
    // Two runs from the loop above and one from the closed prompt.
    EXPECT_EQ(runs, 3);
}

TEST_F(DescriptionDialogs, ASkinWithoutTheTemplateKeepsTheBuiltInTextPrompt)
{
    builderLoad(kNoPromptSkin);
    // Differs from the style with the template, 0x800400F2, by the bit 0x2000.
    EXPECT_EQ(UCommonDialog::getDialogStyle(0), int32_t(0x800420f2u));
    whenModal([&](UModalDialog* d) {
        EXPECT_EQ(static_cast<UCommonDialog*>(d)->getInputView(), nullptr);
        EXPECT_EQ(firstOfKind<UView>(d, "UBaseView"), nullptr);
        // Without a template there is no input view to ask for, so the field is reached through
        // the focus; it bears the name passed as the second argument.
        auto* field = cmCast<UTextEdit>(d->getFocusView());
        ASSERT_NE(field, nullptr);
        EXPECT_STREQ(field->getName(), "Name");
        dialogsType(field, "organ");
        press(UModalDialog::findControl(d, 1));
    });
    std::string text;
    // Here the starting text comes from the third argument, and text only receives the answer.
    EXPECT_TRUE(UCommonDialog::askText("Rename", "Name", "Piano", text, false));
    EXPECT_EQ(text, "organ");
}

TEST_F(DescriptionDialogs, ACustomAlertShowsTheDescriptionsTemplateBoundToItsValues)
{
    UCustomAlert custom(kExtraContent, "extra");
    // The name matches the check box in the template, and that match binds the two.
    UValue* remember = custom.addBoolValue(nullptr, 7, "remember");
    // Positions are copied while the alert is open, so the checks after runAlert need no views.
    int32_t boxBottom = 0, boxLeft = 0, messageLeft = 0, buttonTop = 0;
    bool alertFitsButtons = false;
    whenModal([&](UModalDialog* d) {
        auto* box = firstOfKind<UControl>(d, "UCheckBox");
        ASSERT_NE(box, nullptr) << "the template's check box (the alert itself has none)";
        EXPECT_EQ(box->getValue(), remember) << "bound to the custom alert's value";
        UView* content = box->getParent();
        boxBottom = content->getFrame().bottom;
        boxLeft = content->getFrame().left;
        for (UView* v : *d->getSubviews())
            if (v->getName() && std::string(v->getName()) == "message")
                messageLeft = v->getFrame().left;
        UControl* ok = UModalDialog::findControl(d, 1);
        buttonTop = ok->getFrame().top;
        alertFitsButtons = ok->getFrame().right <= d->getWidth() && ok->getFrame().bottom <= d->getHeight();
        // Tick the box before pressing the button, because the button ends the alert. Control 2 is
        // the "Keep" button, hence the answer 2, and the box leaves 1 in the bound value.
        press(box);
        press(UModalDialog::findControl(d, 2));
    });
    EXPECT_EQ(custom.runAlert("Replace the sample?", "Replace", "Keep"), 2);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(remember->getValue(), 1);
    EXPECT_EQ(boxLeft, messageLeft) << "the content lines up with the message";
    EXPECT_LT(boxBottom, buttonTop) << "the buttons moved below the content";
    EXPECT_TRUE(alertFitsButtons);
}

TEST_F(DescriptionDialogs, ACustomAlertWithoutSuchATemplateRunsThePlainAlert)
{
    // The text is readable but has no template called "missing", so the alert has to run without
    // extra content instead of failing.
    UCustomAlert custom(kExtraContent, "missing");
    whenModal([&](UModalDialog* d) {
        EXPECT_EQ(firstOfKind<UView>(d, "UCheckBox"), nullptr);
        press(UModalDialog::findControl(d, 1));
    });
    EXPECT_EQ(custom.runAlert("Go on?"), 1);
    EXPECT_EQ(runs, 1);
}

} // namespace
