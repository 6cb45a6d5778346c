/*
 * Drives the colour theme editor without a user: the theme table, its colour dialog and its text
 * questions. The fixture installs its own UScheme and selects a theme named "Editor" in
 * gColorThemeManager. Modal dialogs are answered by a runner that a test installs before it calls
 * the editing method; the runner receives the dialog's window, fills in values, presses buttons
 * and closes it. Changes then pass from the theme item through the manager to the scheme and the
 * registered dependents, where the tests observe them.
 */
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/utextedit.h"
#include "framework/gui/skins/ucolorselector.h"
#include "framework/gui/skins/ucolortheme.h"
#include "framework/gui/skins/ucolorthemeeditor.h"
#include "framework/gui/values/uspecialvalues.h"
#include "framework/gui/views/uscheme.h"

#include <functional>
#include <memory>

namespace {

class ThemeEditorTest : public AppFixture
{
protected:
    void SetUp() override
    {
        startApp(1, "ThemeEditorTest");
        scheme = new UScheme;
        UScheme::setApplicationScheme(scheme);
        gColorThemeManager.selectTheme("Editor");
        // Borrowed from the manager: the tests never release it, and TearDown removes it by name.
        theme = gColorThemeManager.getCurrentTheme();
    }
    void TearDown() override
    {
        // The runner goes first, so no later dialog is answered by this test's script. The scheme
        // is released after both global pointers to it are cleared, as they would otherwise point
        // to a freed object.
        UController::setModalLoopRunner(nullptr);
        gColorThemeManager.removeTheme("Editor");
        UScheme::setCurrent(nullptr);
        UScheme::setApplicationScheme(nullptr);
        scheme->release();
        AppFixture::TearDown();
    }
    // Each modal run of the colour dialog types the texts and presses Apply
    // after each, then Cancel.
    void applyInDialog(std::vector<const char*> texts)
    {
        // The texts are captured by value because the runner is called after this function has
        // returned.
        UController::setModalLoopRunner([texts](UWindow* w) {
            auto* d = cmCast<UColorSelectorDialog>(static_cast<CmObject*>(w));
            ASSERT_NE(d, nullptr);
            for (const char* text : texts) {
                d->getColorValue()->fromString(text);
                UValue* apply = buttonValue(d, UColorSelectorDialog::kTagApply);
                ASSERT_NE(apply, nullptr);
                // Setting the maximum with notification acts as the press. The plain setValue(0)
                // lets the button up silently, so the next round is a change again and not the
                // same value set twice.
                apply->setValueNotify(apply->getMax());
                apply->setValue(0);
            }
            d->close();
        });
    }
    static UValue* buttonValue(UColorSelectorDialog* d, int32_t tag)
    {
        // Looks at direct subviews and compares the tag of the button's value. Null means there is
        // no such button, which the caller asserts on.
        for (UView* v : *d->getSubviews())
            if (v->isKindOf("UTextButton") && static_cast<UControl*>(v)->getValue()->getTag() == tag) {
                return static_cast<UControl*>(v)->getValue();
            }
        return nullptr;
    }

    UScheme* scheme = nullptr;
    UColorTheme* theme = nullptr;
};

TEST_F(ThemeEditorTest, PanelShowsTheCurrentThemeWithItsAddRowAndKeepsItsMinimumSize)
{
    auto* panel = new UColorThemePanel;
    UColorThemeView* view = panel->getThemeView();
    ASSERT_NE(view, nullptr);
    UMatrixView* table = view->getTable();
    ASSERT_NE(table, nullptr);
    // The theme is still empty, so the one row is the add row; each item brings one more, hence 2
    // after "accent" is created and the theme applied.
    EXPECT_EQ(table->getRowCount(), 1);
    theme->findItem("accent", true);
    gColorThemeManager.applyTheme(theme, nullptr);
    EXPECT_EQ(table->getRowCount(), 2);
    // The open panel counts as one dependent and must sign off when released, or the manager would
    // notify a deleted view.
    EXPECT_EQ(gColorThemeManager.countThemeDependents(), 1);
    panel->release();
    EXPECT_EQ(gColorThemeManager.countThemeDependents(), 0);
}

TEST_F(ThemeEditorTest, EachAppliedColourRecoloursTheSchemeAtOnceAndTheLastOneStays)
{
    const int32_t index = 4;
    std::string key = std::string("scheme.") + UScheme::getColorName(index);
    // True creates the missing item. Its key is "scheme." followed by the scheme's own name for
    // the colour, which ties the item to that scheme entry.
    UColorThemeItem* item = theme->findItem(key.c_str(), true);
    UThemeMatrixDef def(theme);
    std::vector<uint32_t> seen;
    struct Probe : IColorThemeDependent
    {
        UScheme* scheme;
        int32_t index;
        std::vector<uint32_t>* seen;
        // Reads the scheme during the notification, so the recorded value shows that the scheme is
        // already recoloured by the time dependents are told.
        void colorThemeChanged(CmObject*, CmObject*) override { seen->push_back(scheme->getColor(index).getRGB()); }
    } probe;
    probe.scheme = scheme;
    probe.index = index;
    probe.seen = &seen;
    gColorThemeManager.addThemeDependent(&probe, 0);
    // Three presses give three notifications. Black counts too, because the item is red from the
    // first press by the time black is applied.
    applyInDialog({ "#FF0000", "#000000", "#336699" });
    def.editColor(item);
    // The probe lives on the stack and has to be unregistered before it goes out of scope.
    gColorThemeManager.removeThemeDependent(&probe);
    // Black is the item's colour already: nothing applied for it.
    EXPECT_EQ(seen, (std::vector<uint32_t> { 0xFF0000u, 0x000000u, 0x336699u }));
    UColor now;
    // Closing the dialog does not undo what was applied, so the item keeps the third colour.
    item->toColor(now);
    EXPECT_EQ(now.getRGB(), 0x336699u);
    EXPECT_EQ(def.getEditingItem(), nullptr);
}

TEST_F(ThemeEditorTest, PickingTheColourTheItemHasAppliesNothing)
{
    UColorThemeItem* item = theme->findItem("accent", true);
    // Item channels are floats with 1.0 as full intensity, so the item equals the #FF0000 typed
    // below and the press has nothing to change.
    item->red = 1.0f;
    UThemeMatrixDef def(theme);
    int32_t told = 0;
    struct Counter : IColorThemeDependent
    {
        int32_t* told;
        void colorThemeChanged(CmObject*, CmObject*) override { (*told)++; }
    } counter;
    counter.told = &told;
    gColorThemeManager.addThemeDependent(&counter, 0);
    applyInDialog({ "#FF0000" });
    def.editColor(item);
    gColorThemeManager.removeThemeDependent(&counter);
    EXPECT_EQ(told, 0);
}

TEST_F(ThemeEditorTest, SelectingAnotherThemeClosesTheOpenEditor)
{
    gColorThemeManager.openEditor();
    UWindow* open = gDesktop ? gDesktop->findWindow("UColorThemePanel") : nullptr;
    if (!open)
        GTEST_SKIP() << "no desktop list of windows here";
    gColorThemeManager.selectTheme("Other");
    // The closing is checked after pending work has been run, not directly after the switch.
    pump();
    EXPECT_EQ(gDesktop->findWindow("UColorThemePanel"), nullptr);
    // TearDown removes "Editor" alone, so this test clears its second theme itself.
    gColorThemeManager.removeTheme("Other");
}

// Each modal run answers the next text with OK, or cancels for a null one.
void answerTexts(std::vector<const char*> answers)
{
    // The position is kept in shared storage because it has to advance from one modal run to the
    // next, also when the runner object is copied. Once the answers run out, further dialogs are
    // cancelled.
    auto next = std::make_shared<size_t>(0);
    UController::setModalLoopRunner([answers, next](UWindow* w) {
        auto* d = static_cast<UModalDialog*>(w);
        const char* answer = *next < answers.size() ? answers[(*next)++] : nullptr;
        if (!answer) {
            d->close();
            return;
        }
        // A plain text question edits its field; one with a list edits a value.
        if (auto* edit = dynamic_cast<UTextEdit*>(d->getFocusView()); edit && !edit->getParent()->isKindOf("UComboBox")) {
            edit->setText(answer);
        } else {
            // The focus may sit on an inner view that is no control itself, such as the text field
            // of a combo box; its parent is then the control that holds the value.
            auto* field = dynamic_cast<UControl*>(d->getFocusView());
            if (!field && d->getFocusView())
                field = dynamic_cast<UControl*>(d->getFocusView()->getParent());
            ASSERT_NE(field, nullptr);
            field->getValue()->fromString(answer);
        }
        // The control with tag 1 is the OK button here; setting its maximum with notification
        // presses it.
        UControl* ok = UModalDialog::findControl(d, 1);
        ASSERT_NE(ok, nullptr);
        ok->getValue()->setValueNotify(ok->getValue()->getMax());
    });
}

TEST_F(ThemeEditorTest, RenamingAnItemRenamesItAndAnEmptyNameDeletesIt)
{
    theme->findItem("scheme.Face", true);
    theme->findItem("scheme.Text", true);
    auto* view = new UColorThemeView(URect(0, 0, 300, 300), theme);
    UMatrixView* table = view->getTable();
    auto* definition = static_cast<UThemeMatrixDef*>(table->getDefinition());
    EXPECT_EQ(table->getRowCount(), 3);

    // One answer per renameItem() call below: a new name, Cancel, then an empty text.
    answerTexts({ "scheme.Back", nullptr, "" });
    definition->renameItem(theme->getItem(0));
    EXPECT_STREQ(theme->getItem(0)->getName(), "scheme.Back");
    // Cancel leaves the name.
    definition->renameItem(theme->getItem(0));
    EXPECT_STREQ(theme->getItem(0)->getName(), "scheme.Back");
    definition->renameItem(theme->getItem(0));
    // Deleting the first item moves "scheme.Text" up to index 0, and the table shrinks to that
    // item plus the add row.
    ASSERT_EQ(theme->countItems(), 1);
    EXPECT_STREQ(theme->getItem(0)->getName(), "scheme.Text");
    EXPECT_EQ(table->getRowCount(), 2);
    view->release();
}

TEST_F(ThemeEditorTest, TheAddRowAddsANamedItemOnce)
{
    auto* view = new UColorThemeView(URect(0, 0, 300, 300), theme);
    UMatrixView* table = view->getTable();
    auto* definition = static_cast<UThemeMatrixDef*>(table->getDefinition());
    int32_t before = theme->countItems();

    answerTexts({ "scheme.Face", "scheme.Face", "", nullptr });
    FTypes::Rect cell;
    // Items fill rows 0 to before - 1, so row number before is the add row. This click uses up the
    // first answer; the loop below takes the other three.
    definition->onCellClick(cell, UThemeMatrixDef::kNameColumn, before, false);
    ASSERT_EQ(theme->countItems(), before + 1);
    EXPECT_NE(theme->findItem("scheme.Face", false), nullptr);
    EXPECT_EQ(table->getRowCount(), before + 2);
    // The same name again, an empty one and Cancel add nothing.
    for (int i = 0; i < 3; i++)
        definition->addItem();
    EXPECT_EQ(theme->countItems(), before + 1);
    view->release();
}

} // namespace
