// The text editor in the shell: its dialog, text views edited in place,
// the clipboard, keys through the controller, the editor windows and the
// text file controller's Open and Save.
#include "app_test_support.h"
#include "framework/base/cmstring.h"
#include "framework/core/fmessage.h"
#include "framework/files/ffilestream.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/gui/app/uclipboard.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/app/utexteditcontroller.h"
#include "framework/gui/app/utexteditorwindows.h"
#include "framework/gui/app/utextfindcontroller.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/utexteditor.h"
#include "framework/gui/lists/utextstreamviewer.h"
#include "framework/gui/lists/utextview.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "platform/fs/tests/savemode_check.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Copies the whole text out of the editor. A buffer without data counts as empty text, and the
// cast counts on the bytes ending with a zero.
std::string editorTextOf(const UTextEditorView* view)
{
    CmBuffer b;
    view->getText(b);
    return b.getData() ? reinterpret_cast<const char*>(b.getData()) : "";
}

std::string fileBytes(const std::string& path)
{
    // Binary mode and stream buffer iterators keep every byte, line ends and zeros included. A
    // file that cannot be opened reads as empty, the same as an empty one.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // Replaces what the file held. The stream closes on return, so the bytes are on disk before a
    // test opens the path.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Runs the editor inside an application in mode 1 and plays the user in modal dialogs: whenModal
// supplies the steps and press sets off a button.
class TextEditorShell : public AppFixture
{
protected:
    void SetUp() override { startApp(1); }
    void TearDown() override
    {
        // The runner holds this fixture and often references to a test's locals, so it must not
        // outlive the test.
        UController::setModalLoopRunner(nullptr);
        // The clipboard is shared by the process; it is emptied while the application still
        // exists, so no item reaches the next test.
        if (gClipboard)
            gClipboard->removeAll();
        AppFixture::TearDown();
    }
    // Puts one call of step in place of the modal loop, so runModal returns once step is done. The
    // cast is unchecked: only a UModalDialog may be run this way. Expectations inside a step that
    // never ran would pass unseen, which is why tests also check runs.
    void whenModal(std::function<void(UModalDialog*)> step)
    {
        UController::setModalLoopRunner([this, step](UWindow* w) {
            ++runs;
            step(static_cast<UModalDialog*>(w));
        });
    }
    // Sets the button's value with notification, the way a click would reach the dialog. The
    // assertion leaves only this helper when the button is missing; the calling step goes on.
    static void press(UModalDialog* dialog, int32_t tag)
    {
        UControl* button = UModalDialog::findControl(dialog, tag);
        ASSERT_NE(button, nullptr) << tag;
        button->getValue()->setValueNotify(1);
    }
    int32_t runs = 0;
};

// ---- the dialog ----

TEST_F(TextEditorShell, TheDialogIsCancelledUnlessOKWasPressed)
{
    enum class End { ok, cancel, close };
    // Each way of ending gets a new dialog, and the editor is changed before each ending, so the
    // endings differ only in how the dialog is left.
    for (End end : { End::ok, End::cancel, End::close }) {
        auto* dialog = new UTextEditorDialog(FTypes::Rect(0, 0, 300, 200), "Edit", 0);
        dialog->setText("start");
        whenModal([&](UModalDialog* d) {
            UTextEditorView* editor = static_cast<UTextEditorDialog*>(d)->getEditor();
            ASSERT_TRUE(editor->isTextAttached());
            EXPECT_EQ(editorTextOf(editor), "start");
            EXPECT_NE(editor->getStyle() & UTextEditorView::kFrame, 0);
            editor->setText("changed");
            if (end == End::ok)
                press(d, 1);
            else if (end == End::cancel)
                press(d, -1);
            else
                d->close();
        });
        dialog->runModal();
        // Closing the window without a button counts as cancelling, just like the button with tag
        // -1.
        EXPECT_EQ(dialog->isCancelled(), end != End::ok) << int(end);
        if (end == End::ok) {
            EXPECT_STREQ(dialog->getText(), "changed");
        }
        dialog->release();
    }
    EXPECT_EQ(runs, 3);
}

TEST_F(TextEditorShell, TheDialogKeepsItsMinimumSizeAndButtons)
{
    auto* dialog = new UTextEditorDialog(FTypes::Rect(0, 0, 300, 200), "Edit", 0);
    FTypes::Rect limits;
    dialog->getSizeLimits(limits);
    // The rectangle carries limits here, not a position: left is the least width and top the least
    // height.
    EXPECT_EQ(limits.left, 200);
    EXPECT_EQ(limits.top, 150);
    EXPECT_NE(UModalDialog::findControl(dialog, 1), nullptr);
    EXPECT_NE(UModalDialog::findControl(dialog, -1), nullptr);
    dialog->release();
}

// ---- text views edited in place ----

TEST_F(TextEditorShell, ATextViewEditedInPlaceTakesTheTextOnlyAfterOK)
{
    struct Target : CmObject
    {
        int32_t receiveMessage(FMessage* m) override
        {
            // Keeps the name of each message, so the test can tell both that the target was told
            // and how often.
            names.push_back(m->getName());
            return 1;
        }
        std::vector<std::string> names;
    } target;
    auto* view = new UTextView(FTypes::Rect(0, 0, 120, 20), "old text", 0x1001, nullptr);
    view->setEditTarget(&target);
    window->addView(view);
    bool confirm = false;
    std::string title;
    // The step reads confirm by reference, so one runner serves both clicks: false presses tag -1,
    // and true presses tag 1.
    whenModal([&](UModalDialog* d) {
        title = d->getName();
        auto* dialog = static_cast<UTextEditorDialog*>(d);
        EXPECT_EQ(editorTextOf(dialog->getEditor()), "old text");
        dialog->getEditor()->setText("new text");
        press(d, confirm ? 1 : -1);
    });
    // The first click edits and cancels. The click still counts as handled, but the view keeps
    // "old text" and the target hears nothing.
    EXPECT_TRUE(view->onMouseDown(FTypes::Point(2, 2)));
    EXPECT_EQ(title, "Edit");
    EXPECT_STREQ(view->getName(), "old text");
    EXPECT_TRUE(target.names.empty());
    confirm = true;
    view->onMouseDown(FTypes::Point(2, 2));
    EXPECT_STREQ(view->getName(), "new text");
    // Two edits but one message: only the confirmed one is announced.
    EXPECT_EQ(target.names, std::vector<std::string> { "Text Edit" });
    EXPECT_EQ(runs, 2);
}

TEST_F(TextEditorShell, CopyFromAnEditableTextViewPutsExactlyItsTextOnTheClipboard)
{
    UTextView view(FTypes::Rect(0, 0, 120, 20), "copy\tme exactly", 0x1001, nullptr);
    auto* menu = new UContextMenu("", nullptr);
    FMessage ask("ContextMenu");
    // The two messages stand in for opening the context menu and choosing from it. The view is
    // first handed the menu, then told that the entry with tag 1 was picked, which copies.
    ask.setObject("ContextMenu", menu, 0);
    EXPECT_EQ(view.receiveMessage(&ask), 2);
    FMessage select("MenuSelect");
    select.setInt("Tag", 1);
    EXPECT_EQ(view.receiveMessage(&select), 1);
    ASSERT_EQ(gClipboard->getCount(), 1);
    auto* s = cmCast<CmString>(gClipboard->getItem(0, "CmString"));
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->text(), "copy\tme exactly");
    // The copy has to arrive twice, as an object on the program's clipboard and as text on the
    // platform's. The tab shows that nothing is converted on the way.
    EXPECT_EQ(ui->getClipboardText(), "copy\tme exactly");
    menu->release();
}

// ---- the editor in the shell ----

TEST_F(TextEditorShell, CopyAndPasteGoThroughTheProcessClipboard)
{
    auto* editor = new UTextEditorView(FTypes::Rect(0, 0, 150, 100), 0);
    window->addView(editor);
    editor->setText("one two");
    // The end is exclusive: 0 to 3 in "one two" is "one", without the space.
    editor->setSelection(0, 3);
    editor->copy();
    ASSERT_EQ(gClipboard->getCount(), 1);
    EXPECT_STREQ(cmCast<CmString>(gClipboard->getItem(0, "CmString"))->text(), "one");
    // What another part of the program put there pastes as text.
    gClipboard->removeAll();
    auto* other = new CmString("pasted");
    gClipboard->add(other);
    // The clipboard needs a reference of its own, since the paste comes after this release.
    other->release();
    // Offset 7 is the end of "one two", so the pasted text is appended and replaces nothing.
    editor->setCursor(7);
    editor->paste();
    EXPECT_EQ(editorTextOf(editor), "one twopasted");
}

TEST_F(TextEditorShell, TabLeftAndRightReachTheTextInsteadOfMovingTheFocus)
{
    auto* editor = new UTextEditorView(FTypes::Rect(0, 0, 150, 100), 0);
    // Gives the focus somewhere to go. With a single view, the focus staying put would prove
    // little.
    auto* other = new UTextEditorView(FTypes::Rect(0, 100, 150, 150), 0);
    window->addView(editor);
    window->addView(other);
    editor->setText("ab");
    editor->setCursor(1);
    gController->setFocus(editor);
    ASSERT_EQ(gController->getFocusView(), editor);
    EXPECT_EQ(gController->getTextInputView(), editor);
    // The log receiver answers true to every key, so it is taken off while the keys are sent and
    // put back at the end.
    UController::setEventReceiver(nullptr);
    // The keys follow the order in the test's name. From "ab" with the cursor at 1, Tab gives
    // "a\tb" and cursor 2, left and right go to 1 and back to 2, and the letter lands there:
    // "a\tcb".
    EXPECT_TRUE(gController->dispatchKeyDown(UKeyCode(0, 2, 0)));
    EXPECT_TRUE(gController->dispatchKeyDown(UKeyCode(0, 11, 0)));
    EXPECT_TRUE(gController->dispatchKeyDown(UKeyCode(0, 13, 0)));
    EXPECT_TRUE(gController->dispatchKeyDown(UKeyCode('c', 0, 0)));
    EXPECT_EQ(gController->getFocusView(), editor);
    EXPECT_EQ(editorTextOf(editor), "a\tcb");
    UController::setEventReceiver(&receiver);
}

TEST_F(TextEditorShell, EditorWindowsAnswerWhetherTheyShowABuffer)
{
    auto* buffer = new UTextEditorBuffer;
    auto* otherBuffer = new UTextEditorBuffer;
    UFont font(3, 12, 0, 0);
    auto* doc = new UTextEditorWindow(FTypes::Rect(0, 0, 200, 100), "Doc", buffer, 0, &font);
    auto* panel = new UTextEditorPanel(FTypes::Rect(0, 0, 200, 100), "Panel", nullptr, UTextEditorView::kStoreOnBlur,
                                       nullptr);
    ASSERT_NE(doc->getEditor(), nullptr);
    EXPECT_EQ(doc->getEditor()->getFont().getSize(), 12);
    EXPECT_EQ(doc->getEditor()->getFrame(), URect(0, 0, 200, 100));
    // The question is whether a window shows this very buffer. The document window says 1 for its
    // own and 0 for another; the panel was made without a buffer and says 0.
    FMessage compare("ModelCompare");
    compare.setObject("Model", buffer, 0);
    EXPECT_EQ(doc->receiveMessage(&compare), 1);
    EXPECT_EQ(panel->receiveMessage(&compare), 0);
    compare.setObject("Model", otherBuffer, 0);
    EXPECT_EQ(doc->receiveMessage(&compare), 0);
    FMessage workaround("MLTEFocusBugWorkaround");
    EXPECT_EQ(panel->receiveMessage(&workaround), 1);
    // Closing lets go of the windows.
    doc->close();
    panel->close();
    // The test made the buffers and gives up its references only after the windows that show them
    // are closed.
    buffer->release();
    otherBuffer->release();
}

// ---- find over an editor ----

TEST_F(TextEditorShell, TheFindControllerSearchesTheBufferThroughItsView)
{
    auto* buffer = new UTextEditorBuffer;
    buffer->setText("find the word, then the word again");
    auto* editor = new UTextEditorView(FTypes::Rect(0, 0, 150, 100), buffer, 0);
    window->addView(editor);
    // Selects "the", and must come before the controller is made, because the controller takes its
    // first search text from the selection.
    editor->setSelection(5, 8);
    auto* controller = new UTextFindConroller(buffer, "FindInEditor");
    FTypes::String start;
    controller->getValues().findValueByTag(UTextFindConroller::kFindText)->toString(start);
    EXPECT_STREQ(start.text(), "the") << "a short selection starts the search";
    FMessage compare("ModelCompare");
    compare.setObject("Model", buffer, 0);
    EXPECT_EQ(controller->receiveMessage(&compare), 1);
    // Setting the text searches at once, without a button: the first "word" lies at 9 to 13.
    controller->getValues().findValueByTag(UTextFindConroller::kFindText)->fromString("word");
    int32_t a = 0, b = 0;
    editor->getSelection(a, b);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(b, 13);
    // Find Next starts at the selection: the same match again.
    controller->getValues().findValueByTag(UTextFindConroller::kFindNext)->setValueNotify(1);
    editor->getSelection(a, b);
    // A search starting behind the selection would have found the second "word", at 24.
    EXPECT_EQ(a, 9);
    controller->release();
    buffer->release();
}

// ---- the text file controller ----

// A memory stream whose reads fail after the first block.
class FailingStream : public FMemoryStream
{
public:
    // The first call passes and every later one returns -1, so a save gets some data and then
    // fails partway.
    int64_t readRaw(void* buffer, int64_t n) override
    {
        if (reads++ > 0)
            return -1;
        return FMemoryStream::readRaw(buffer, n);
    }
    int32_t reads = 0;
};

// Drives the file controller through its tagged values, attached to a document window whose name
// shows the outcome. File dialogs are scripted, and the answer must be set before press, since the
// dialog is asked for during it.
class TextFileController : public TextEditorShell
{
protected:
    void SetUp() override
    {
        TextEditorShell::SetUp();
        controller = new UTextEditController;
        doc = new UDocWindow(FTypes::Rect(0, 0, 200, 100), 0, "");
        doc->setController(controller);
    }
    void TearDown() override
    {
        // The window lets go of the controller before either of them goes; the application is
        // taken down last.
        doc->setController(nullptr);
        doc->close();
        controller->release();
        TextEditorShell::TearDown();
    }
    // Hides the inherited press, which takes a dialog; here the tag is looked up among the
    // controller's own values.
    void press(int32_t tag) { controller->getValues().findValueByTag(tag)->setValueNotify(1); }
    // Gives the path of the open file, or an empty string when the stream is no file stream or has
    // no path.
    std::string shownPath() const
    {
        auto* file = cmCast<FFileStream>(controller->getStream());
        return file && file->getPath() ? file->getPath()->getNativePath().text() : "";
    }

    UTextEditController* controller = nullptr;
    UDocWindow* doc = nullptr;
};

TEST_F(TextFileController, AFileOpenedAndSavedUnderAnotherNameIsByteIdentical)
{
    std::string bytes;
    // Each round adds 8 bytes, 24000 in all. The running character takes all 256 byte values, zero
    // included, and line ends are mixed, so any conversion of text or line ends would show.
    for (int32_t i = 0; i < 3000; ++i)
        bytes += std::string("line\r\n") + char(i & 0xFF) + "\n";
    const std::string source = home + "/source.txt";
    const std::string target = home + "/copy.txt";
    writeFile(source, bytes);
    // This message alone names the window "Untitled"; it was made with an empty name.
    FMessage opening("Before Open");
    EXPECT_EQ(controller->receiveMessage(&opening), 1);
    EXPECT_STREQ(doc->getName(), "Untitled");
    platform::dialogs::script::answerFiles({ source });
    press(UTextEditController::kOpenFile);
    EXPECT_EQ(shownPath(), source);
    EXPECT_STREQ(doc->getName(), "source.txt");
    platform::dialogs::script::answerFiles({ target });
    press(UTextEditController::kSaveFile);
    EXPECT_EQ(fileBytes(target), bytes);
    EXPECT_STREQ(doc->getName(), "copy.txt");
    EXPECT_EQ(shownPath(), source) << "the old stream stays shown";
}

// A text saved is one of the user's files: the mode new files get, or the
// one of the file it replaces.
TEST_F(TextFileController, ASavedTextHasTheModeOfANewFileOrKeepsItsOwn)
{
    const std::string source = home + "/shown.txt";
    const std::string target = home + "/modes.txt";
    writeFile(source, "some text\n");
    platform::dialogs::script::answerFiles({ source });
    press(UTextEditController::kOpenFile);
    savemode::expectSaveModes(target, [&](int) {
        // Scripted inside the callback, so that each save it makes has an answer of its own.
        platform::dialogs::script::answerFiles({ target });
        press(UTextEditController::kSaveFile);
        return fileBytes(target) == "some text\n";
    });
}

TEST_F(TextFileController, AFailedSaveKeepsTheStreamAndTheOldFileButTakesTheName)
{
    const std::string target = home + "/kept.txt";
    writeFile(target, "the old content");
    auto* failing = new FailingStream;
    std::string big(5000, 'x');
    failing->writeRaw(big.data(), int64_t(big.size()));
    // The test keeps its own reference until the end, so comparing the controller's stream with
    // this pointer stays valid.
    controller->setStream(failing);
    platform::dialogs::script::answerFiles({ target });
    press(UTextEditController::kSaveFile);
    EXPECT_EQ(fileBytes(target), "the old content");
    EXPECT_STREQ(doc->getName(), "kept.txt");
    EXPECT_EQ(controller->getStream(), failing);
    // No temporary file is left beside it.
    int32_t files = 0;
    // Looks only at the top level and counts only regular files, so folders there do not matter
    // and kept.txt must be the one file.
    for (const auto& entry : std::filesystem::directory_iterator(home))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
    failing->release();
}

TEST_F(TextFileController, AFifoOrAFolderIsRefusedWithoutBlocking)
{
    const std::string fifo = home + "/pipe";
    // Opening a pipe for reading normally waits for a writer. There is none here, so a plain open
    // would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = home + "/folder";
    std::filesystem::create_directory(folder);
    for (const std::string& path : { fifo, folder }) {
        platform::dialogs::script::answerFiles({ path });
        press(UTextEditController::kOpenFile);
        EXPECT_EQ(controller->getStream(), nullptr) << path;
    }
    // Without a stream there is nothing to save and no dialog is asked.
    const size_t asked = platform::dialogs::script::asked().size();
    press(UTextEditController::kSaveFile);
    EXPECT_EQ(platform::dialogs::script::asked().size(), asked);
}

TEST_F(TextFileController, ACancelledOpenChangesNothing)
{
    auto* memory = new FMemoryStream;
    controller->setStream(memory);
    platform::dialogs::script::answerCancel();
    press(UTextEditController::kOpenFile);
    // Compares the pointer: the same stream must stay, not an equal new one.
    EXPECT_EQ(controller->getStream(), memory);
    memory->release();
}

} // namespace
