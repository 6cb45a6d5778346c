// The text editor's views built from descriptions: the "texteditor" node,
// the text file controller's "editView" and the find dialog's template over
// an editor.
#include "description_builder_support.h"

#include "framework/files/fmemorystream.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/utexteditcontroller.h"
#include "framework/gui/app/utextfindcontroller.h"
#include "framework/gui/lists/utexteditor.h"
#include "framework/gui/lists/utextstreamviewer.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uscrollview.h"

#include <string>

namespace {

// A "size" is left, top, width and height, while URect takes right and bottom. "10,10,200,100"
// therefore becomes the frame 10, 10, 210, 110. The "editView" node is a plain view in the text;
// the controller decides what is built for it.
const char kEditorSkin[] = R"(<skin>
<template name="notes" size="0,0,300,200">
 <texteditor name="doc" size="10,10,200,100" style="border|wordwrap|sync-on-focus" bgcolor="#FFFF00"/>
</template>
<template name="viewer" size="0,0,300,200">
 <view name="editView" size="5,5,250,150"/>
 <button name="openFile" title="Open" size="260,5,30,20"/>
</template>
</skin>)";

class DescriptionTextEditor : public AppFixture
{
protected:
    void SetUp() override
    {
        // A builder left by an earlier test would bring its description along, so it goes before
        // the application starts.
        UIWizard::destroyInstance();
        startApp(1);
    }
    void TearDown() override
    {
        // Windows are closed while the application still runs. The desktop can be null, for
        // example when the start failed.
        if (gDesktop)
            for (UWindow* w : gDesktop->getAllWindows())
                w->close();
        AppFixture::TearDown();
        UIWizard::destroyInstance();
    }
};

// Searches depth first: the view itself, then each subview with all that lies below it. Gives null
// for a null view or when nothing matches. The kind is compared by name and the cast is unchecked,
// so T has to be the class that the name stands for.
template <typename T> T* firstKind(UView* view, const char* kind)
{
    if (!view)
        return nullptr;
    if (view->isKindOf(kind))
        return static_cast<T*>(view);
    // A view without subviews may give null instead of an empty list.
    if (const auto* list = view->getSubviews())
        for (UView* v : *list)
            if (T* found = firstKind<T>(v, kind))
                return found;
    return nullptr;
}

TEST_F(DescriptionTextEditor, TheTextEditorNodeMakesAnEditorOnItsValueWithItsStyleAndColour)
{
    builderLoad(kEditorSkin);
    BuilderController controller;
    auto* value = new UStringValue("from the value");
    controller.addValue("doc", value);
    UView* view = UIWizard::getInstance()->createView("notes", &controller, nullptr);
    ASSERT_NE(view, nullptr);
    auto* editor = firstKind<UTextEditorView>(view, "UTextEditorView");
    ASSERT_NE(editor, nullptr) << builderDump(view);
    EXPECT_EQ(editor->getValue(), value);
    // The three style words map in order: "border" to kFrame, "wordwrap" to kWrap and
    // "sync-on-focus" to kStoreOnBlur.
    EXPECT_EQ(editor->getStyle(), UTextEditorView::kFrame | UTextEditorView::kWrap | UTextEditorView::kStoreOnBlur);
    EXPECT_EQ(editor->getBackgroundColor().getRGB(), 0xFFFF00u);
    EXPECT_EQ(editor->getFrame(), URect(10, 10, 210, 110));
    // Shown in a window, it shows its value's text.
    window->addView(view);
    EXPECT_TRUE(editor->isTextAttached());
    CmBuffer text;
    editor->getText(text);
    EXPECT_STREQ(reinterpret_cast<const char*>(text.getData()), "from the value");
    // The view leaves the window before its release; in the other order the window would still
    // list a view that the test has given up.
    window->removeView(view);
    view->release();
}

TEST_F(DescriptionTextEditor, TheEditViewNodeShowsTheControllersStreamInAScrollView)
{
    builderLoad(kEditorSkin);
    // Two line breaks and none at the end make three lines.
    std::string bytes = "first\nsecond\nthird";
    auto* stream = new FMemoryStream(bytes.data(), int32_t(bytes.size()));
    auto* controller = new UTextEditController(stream);
    UView* view = UIWizard::getInstance()->createView("viewer", controller, nullptr);
    ASSERT_NE(view, nullptr);
    auto* scroll = firstKind<UScrollView>(view, "UScrollView");
    ASSERT_NE(scroll, nullptr) << builderDump(view);
    // The scroll view takes the node's place and size: 5 + 250 = 255 and 5 + 150 = 155.
    EXPECT_EQ(scroll->getFrame(), URect(5, 5, 255, 155));
    ASSERT_NE(controller->getViewer(), nullptr);
    EXPECT_EQ(scroll->getClientView(), controller->getViewer());
    EXPECT_EQ(controller->getViewer()->getStream(), stream);
    EXPECT_EQ(controller->getViewer()->getLineCount(), 3);
    // The button is bound to the controller's value.
    auto* button = firstKind<UControl>(view, "UControl");
    ASSERT_NE(button, nullptr);
    // Released in the order of use: the view shows the controller's viewer, and the viewer reads
    // the stream.
    view->release();
    controller->release();
    stream->release();
}

TEST_F(DescriptionTextEditor, TheFindDialogSearchesAnEditorAndFocusesFindNextOnAMatch)
{
    ASSERT_NE(UScheme::getCurrent(), nullptr);
    builderLoad(kEditorSkin);
    // The editor and the find controller share this buffer, which is the only link between them:
    // the controller is never given the view.
    auto* buffer = new UTextEditorBuffer;
    auto* editor = new UTextEditorView(FTypes::Rect(0, 0, 150, 100), buffer, 0);
    window->addView(editor);
    editor->setText("a needle in a haystack");
    auto* controller = new UTextFindConroller(buffer, "FindDialogTest");
    UWindow* dialog = controller->openDialog(window);
    ASSERT_NE(dialog, nullptr);
    // Setting the text is enough to start the search; no button is pressed.
    controller->getValues().findValueByTag(UTextFindConroller::kFindText)->fromString("needle");
    int32_t a = 0, b = 0;
    editor->getSelection(a, b);
    // "a" and the space take 0 and 1, so "needle" starts at 2. Its six letters put the end at 8,
    // one past the last.
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 8);
    UView* focus = dialog->getFocusView();
    ASSERT_NE(focus, nullptr);
    // This check makes the static_cast below valid.
    ASSERT_TRUE(focus->isKindOf("UControl"));
    // The focused control is recognised by the value it is bound to, so the test needs no view
    // name from the dialog's template.
    EXPECT_EQ(static_cast<UControl*>(focus)->getValue(),
              controller->getValues().findValueByTag(UTextFindConroller::kFindNext));
    dialog->close();
    controller->release();
    buffer->release();
}

} // namespace
