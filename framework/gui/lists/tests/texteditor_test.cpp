// The multi-line text editor: its buffer and value, the view's text,
// selection, keys, find and Edit commands, the keyword list and the stream
// viewer's line index and drawing.
#include "framework/base/fstring.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/ftypesstring.h"
#include "framework/core/fmessage.h"
#include "framework/core/ivalue.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/farchive.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/utexteditor.h"
#include "framework/gui/lists/utextstreamviewer.h"
#include "framework/gui/lists/utextview.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/xml/fattributes.h"
#include "platform/spell/spelling.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// These keys carry no character: the first argument is 0 and the second holds the key's own code.
// Typed text goes the other way, with the character first and 0 second, as in type(). The tests
// hand both kinds straight to onKeyDown, so no event loop has to run.
const UKeyCode kEditorTab(0, 2, 0);
const UKeyCode kEditorLeft(0, 11, 0);
const UKeyCode kEditorRight(0, 13, 0);
const UKeyCode kEditorBackspace(0, 1, 0);
const UKeyCode kEditorReturn(0, 4, 0);

// Windows are not shown on their own here; this one counts as shown.
class EditorWindow : public UWindow
{
public:
    using UWindow::UWindow;
    bool isVisible() const override { return true; }
};

// Reads the bytes as a C string, so the text ends at its first zero byte and the buffer's size is
// not looked at. A buffer without data gives an empty string, where building a std::string from a
// null pointer would be undefined.
std::string bufferText(const CmBuffer& b)
{
    return b.getData() ? reinterpret_cast<const char*>(b.getData()) : "";
}

// Reads what the view holds now, which can differ from the value behind it until the text is
// stored. A detached view leaves the buffer as it was, so check isTextAttached() where that
// difference matters.
std::string editorText(const UTextEditorView* view)
{
    CmBuffer b;
    view->getText(b);
    return bufferText(b);
}

// Both ends start at -1, so a getSelection that writes nothing shows up as (-1, -1) and not as a
// caret at 0. The pair counts characters, not bytes; the Shift-JIS test depends on that
// difference.
std::pair<int32_t, int32_t> selectionOf(const UTextEditorView* view)
{
    int32_t a = -1, b = -1;
    view->getSelection(a, b);
    return { a, b };
}

// Gives each test a headless backend and a 300 by 200 window that counts as shown. Views added to
// the window and left there go with it in TearDown; a test that removes a view has to release it
// itself. Derived fixtures put their own setup around the two methods here and must call them.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend has to be in place before the window is made, and TearDown goes the opposite
        // way: the window is released while its backend still exists, then the backend is taken
        // out.
        platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
        window = new EditorWindow(FTypes::Rect(0, 0, 300, 200), "w", 0);
    }
    void TearDown() override
    {
        window->release();
        platform::ui::setBackend(nullptr);
    }
    // A shown editor over a value of its own holding the text.
    UTextEditorView* addEditor(const char* text, int32_t style = 0)
    {
        // The order matters: setText does nothing on a detached editor, so the view goes into the
        // window first. The returned pointer stays usable as long as the window holds the view.
        auto* view = new UTextEditorView(FTypes::Rect(10, 10, 210, 110), style);
        window->addView(view);
        view->setText(text);
        return view;
    }
    // Sends one key per byte and ignores the answers, so a refused key passes unnoticed here; the
    // caller has to compare the text afterwards. A two-byte character would arrive as two separate
    // keys.
    void type(UTextEditorView* view, const char* text)
    {
        // The cast to uint8_t keeps bytes from 0x80 up positive. Where char is signed, 0x83 would
        // otherwise reach the key code as a negative number.
        for (const char* p = text; *p; ++p)
            view->onKeyDown(UKeyCode(uint8_t(*p), 0, 0));
    }

    // Stays null when a derived SetUp skips before reaching the base one, and
    // SpellingEditorFixture::TearDown relies on that.
    UWindow* window = nullptr;
};

// ---- view ----

TEST_F(EditorFixture, AttachingMakesTheScrollViewAndSettingAnEmptyTextEmptiesIt)
{
    UTextEditorView* view = addEditor("some text\nover lines");
    ASSERT_TRUE(view->isTextAttached());
    ASSERT_NE(view->getScrollView(), nullptr);
    // The size includes the line break: 9 bytes for "some text", 1 for the break and 10 for "over
    // lines" make 20.
    EXPECT_EQ(view->getDataSize(), 20);
    EXPECT_EQ(view->getLines().size(), 2u);
    view->setText("");
    EXPECT_EQ(editorText(view), "");
    EXPECT_EQ(view->getDataSize(), 0);
    // Detached there is no text and text operations do nothing.
    window->removeView(view);
    EXPECT_FALSE(view->isTextAttached());
    view->setText("ignored");
    EXPECT_EQ(view->getDataSize(), 0);
    // Filled in advance so that a write by getText would show: the size must still be 4
    // afterwards, while an emptied buffer would have size 0.
    CmBuffer untouched(4, 'x');
    view->getText(untouched);
    EXPECT_EQ(untouched.getSize(), 4u);
    // After removeView the test holds the view alone, so the window's release in TearDown no
    // longer reaches it.
    view->release();
}

TEST_F(EditorFixture, ScrollBarsAreOfTheSmallSizeUnlessTheStyleAsksForNormalOnes)
{
    const int32_t themeWidth = UScheme::getCurrent()->getMetric(6);
    const struct
    {
        int32_t style;
        bool normal;
    } cases[] = {
        { 0, false },
        { UTextEditorView::kWrap, false },
        { UTextEditorView::kFrame, false },
        { UTextEditorView::kNormalBars, true },
        { UTextEditorView::kNormalBars | UTextEditorView::kWrap, true },
    };
    for (const auto& c : cases) {
        // Forty line breaks make the text taller than the 100-pixel view, so there is something to
        // scroll and the vertical bar has a width to measure.
        UTextEditorView* view = addEditor(std::string(40, '\n').c_str(), c.style);
        UScrollView* scroll = view->getScrollView();
        ASSERT_NE(scroll, nullptr) << c.style;
        ASSERT_NE(scroll->getVBar(), nullptr) << c.style;
        const int32_t vWidth = scroll->getVBar()->getWidth();
        if (c.normal)
            EXPECT_EQ(vWidth, themeWidth) << c.style;
        else
            EXPECT_LT(vWidth, themeWidth) << c.style;
        // Where a horizontal bar exists it must be as thick as the vertical one. It may be missing
        // with kWrap alone: for any other style the else branch fails, since lines that do not
        // wrap need a way to scroll sideways.
        if (UView* hBar = scroll->getHBar())
            EXPECT_EQ(hBar->getHeight(), vWidth) << c.style;
        else
            EXPECT_TRUE(c.style & UTextEditorView::kWrap) << c.style;
        // The text area gives up only what the bar takes.
        EXPECT_EQ(scroll->getClipWidth(), scroll->getWidth() - vWidth) << c.style;
        // The view is taken out before the next style is tried, so each round measures an editor
        // that is alone in the window.
        window->removeView(view);
        view->release();
    }
}

TEST_F(EditorFixture, FindNextSearchesFromTheSelectionStartWithoutWrapping)
{
    UTextEditorView* view = addEditor("alpha beta alpha");
    // The selection starts at 3, ahead of "beta" at 6 to 10, so the later find has its match in
    // front of it. Until then no find text has been set, and findNext has nothing to look for.
    view->setSelection(3, 5);
    // An empty find text answers false and leaves the selection.
    EXPECT_FALSE(view->findNext());
    EXPECT_EQ(selectionOf(view), std::make_pair(3, 5));
    // The match already selected is found again.
    ASSERT_TRUE(view->find("beta", 0));
    EXPECT_EQ(selectionOf(view), std::make_pair(6, 10));
    // The search begins at the selection's start, 6, and not at its end, 10, which is why
    // repeating it stays on the same word. A caller that wants the following match has to move the
    // selection first.
    EXPECT_TRUE(view->findNext());
    EXPECT_EQ(selectionOf(view), std::make_pair(6, 10));
    // No wrap-around: "alpha" before the selection start is not found.
    view->setSelection(12, 12);
    EXPECT_FALSE(view->find("beta", 0));
    EXPECT_EQ(selectionOf(view), std::make_pair(12, 12));
    // A missing text answers false also from offset 0.
    view->setSelection(0, 2);
    EXPECT_FALSE(view->find("gamma", 0));
    EXPECT_EQ(selectionOf(view), std::make_pair(0, 2));
}

// Each row gives a text, the wanted word, the options and the character offset where the match
// must start, with -1 for no match. In "bones bone" a plain search stops at 0 inside "bones",
// while kWholeWord passes over it because an "s" follows, and answers 6.
TEST_F(EditorFixture, FindOptionsMatchCaseAndWholeWords)
{
    struct Case
    {
        const char* text;
        const char* wanted;
        int32_t options;
        int32_t start;
    } cases[] = {
        { "One one", "one", 0, 0 },
        { "One one", "one", UTextEditorView::kMatchCase, 4 },
        { "bones bone", "bone", 0, 0 },
        { "bones bone", "bone", UTextEditorView::kWholeWord, 6 },
        { "bones", "bone", UTextEditorView::kWholeWord, -1 },
    };
    for (const Case& c : cases) {
        UTextEditorView* view = addEditor(c.text);
        // find starts at the selection, so the caret is put at 0 to have the whole text searched.
        // Otherwise the result would depend on where setText leaves the caret.
        view->setCursor(0);
        EXPECT_EQ(view->find(c.wanted, c.options), c.start >= 0) << c.text << " " << c.options;
        if (c.start >= 0) {
            EXPECT_EQ(view->getCursor(), c.start) << c.text << " " << c.options;
        }
        window->removeView(view);
        view->release();
    }
}

TEST_F(EditorFixture, MenuSelectAnswersEveryTagButOnlyEightToFifteenAreItsCommands)
{
    // Shows that the answer to MenuSelect does not tell whether anything was done: tag 20 gets 1
    // although text and selection stay as they were. Whether a tag is a command of the editor has
    // to be asked with MenuCanSelect, which gives 0 for 20 and 1 for 12.
    UTextEditorView* view = addEditor("keep me");
    view->setSelection(0, 4);
    FMessage select("MenuSelect");
    select.setInt("Tag", 20);
    EXPECT_EQ(view->receiveMessage(&select), 1);
    EXPECT_EQ(editorText(view), "keep me");
    EXPECT_EQ(selectionOf(view), std::make_pair(0, 4));
    FMessage ask("MenuCanSelect");
    ask.setInt("Tag", 20);
    EXPECT_EQ(view->receiveMessage(&ask), 0);
    ask.setInt("Tag", 12);
    EXPECT_EQ(view->receiveMessage(&ask), 1);
    // 13 clears the selection, 14 selects all, 15 puts the caret at 0.
    select.setInt("Tag", 13);
    view->receiveMessage(&select);
    // Clearing characters 0 to 4, "keep", leaves the blank in front of "me". That makes 3
    // characters, hence the selection (0, 3) after selecting all.
    EXPECT_EQ(editorText(view), " me");
    select.setInt("Tag", 14);
    view->receiveMessage(&select);
    EXPECT_EQ(selectionOf(view), std::make_pair(0, 3));
    select.setInt("Tag", 15);
    view->receiveMessage(&select);
    EXPECT_EQ(selectionOf(view), std::make_pair(0, 0));
}

TEST_F(EditorFixture, TabLeftAndRightReachTheText)
{
    // The caret goes from 1 to 2 with the tab typed, back to 1 with Left, then to 3 with two
    // Rights, which is the end of "a\tb". Shift with Left then selects the last character, 2 to 3.
    UTextEditorView* view = addEditor("ab");
    view->setCursor(1);
    EXPECT_TRUE(view->onKeyDown(kEditorTab));
    EXPECT_EQ(editorText(view), "a\tb");
    EXPECT_TRUE(view->onKeyDown(kEditorLeft));
    EXPECT_EQ(view->getCursor(), 1);
    EXPECT_TRUE(view->onKeyDown(kEditorRight));
    EXPECT_TRUE(view->onKeyDown(kEditorRight));
    EXPECT_EQ(view->getCursor(), 3);
    // Shift extends the selection.
    EXPECT_TRUE(view->onKeyDown(UKeyCode(0, 11, UKeyCode::kShift)));
    EXPECT_EQ(selectionOf(view), std::make_pair(2, 3));
}

// With Japanese the framework's texts are Shift-JIS X0213: "ア" is the two
// bytes 0x83 0x41, the second one an 'A'. The editor counts it as one
// character and never splits it.
class JapaneseEditorFixture : public EditorFixture
{
protected:
    // The language is read anew from the environment by recomputeSystemLanguage, so the variable
    // is set first, and the window is made last, when the encoding already holds.
    void SetUp() override
    {
        const char* old = std::getenv("LC_ALL");
        // The old value is copied because setenv may invalidate the pointer getenv returned.
        saved = old ? old : "";
        hadValue = old != nullptr;
        setenv("LC_ALL", "ja_JP.UTF-8", 1);
        recomputeSystemLanguage();
        EditorFixture::SetUp();
    }
    // The window goes while the Japanese encoding still holds. Then the environment is put back
    // and the language computed once more; without that last call the tests that follow would keep
    // running with Shift-JIS texts.
    void TearDown() override
    {
        EditorFixture::TearDown();
        if (hadValue)
            setenv("LC_ALL", saved.c_str(), 1);
        else
            unsetenv("LC_ALL");
        recomputeSystemLanguage();
    }
    std::string saved;
    // Tells a variable that was unset from one that was set but empty. The first has to be removed
    // again, the second written back.
    bool hadValue = false;
};

TEST_F(JapaneseEditorFixture, OffsetsSelectionAndDeletionCountCharactersOfTheEncoding)
{
    // Everything below rests on two-byte characters, so the test stops here if the change of
    // locale did not take effect.
    ASSERT_EQ(FString::defaultEncoding(), uint32_t(FTypes::kEncodingShiftJISX0213));
    const char kA[] = "\x83\x41"; // "ア"
    // One byte for "x", two for "ア", one for "y" and two for "ア" make 6 bytes but 4 characters.
    // getDataSize and getCaret count the bytes; getCursor and the selection count the characters.
    UTextEditorView* view = addEditor((std::string("x") + kA + "y" + kA).c_str());
    EXPECT_EQ(view->getDataSize(), 6) << "bytes";
    view->selectAll();
    EXPECT_EQ(selectionOf(view), std::make_pair(0, 4));
    view->setSelection(1, 2);
    CmBuffer selected;
    ASSERT_TRUE(view->getSelectedText(selected));
    EXPECT_EQ(bufferText(selected), kA);

    // The caret steps over a character whole, and Backspace takes it whole.
    view->setCursor(4);
    EXPECT_TRUE(view->onKeyDown(kEditorLeft));
    EXPECT_EQ(view->getCursor(), 3);
    // The characters start at bytes 0, 1, 3 and 4, so cursor 3 is byte 4. A caret moved by single
    // bytes would stand at 5, inside the last character.
    EXPECT_EQ(view->getCaret(), 4) << "a byte offset on a character's start";
    EXPECT_TRUE(view->onKeyDown(kEditorLeft));
    // The caret is now at character 2, in front of "y". Backspace takes both bytes of the "ア"
    // before it and leaves the caret at 1, and the two Deletes then take "y" and the last "ア" from
    // there.
    EXPECT_TRUE(view->onKeyDown(kEditorBackspace));
    EXPECT_EQ(editorText(view), std::string("xy") + kA);
    EXPECT_EQ(view->getCursor(), 1);
    EXPECT_TRUE(view->onKeyDown(UKeyCode(0, 22, 0))) << "Delete";
    EXPECT_EQ(editorText(view), std::string("x") + kA);
    EXPECT_TRUE(view->onKeyDown(UKeyCode(0, 22, 0)));
    EXPECT_EQ(editorText(view), "x");

    // A lead byte typed alone is no character.
    EXPECT_FALSE(view->onKeyDown(UKeyCode(0x83, 0, 0)));
    EXPECT_EQ(editorText(view), "x");

    // The second byte of "ア" is no 'A' to find, in either case.
    view->setText((std::string(kA) + "a").c_str());
    EXPECT_TRUE(view->find("A", 0));
    EXPECT_EQ(selectionOf(view), std::make_pair(1, 2));
    view->setCursor(0);
    EXPECT_FALSE(view->find("A", UTextEditorView::kMatchCase));
    EXPECT_EQ(selectionOf(view), std::make_pair(0, 0));
    EXPECT_TRUE(view->find(kA, 0));
    EXPECT_EQ(selectionOf(view), std::make_pair(0, 1));

    // Clicks land between characters.
    view->setText((std::string(kA) + kA + kA).c_str());
    // Three two-byte characters start at bytes 0, 2 and 4 and end at 6, so an odd offset would
    // mean a position inside one. getOffsetAt answers in bytes.
    for (int32_t x = 0; x < 60; ++x) {
        const int32_t offset = view->getOffsetAt(FTypes::Point(x, 5));
        EXPECT_EQ(offset % 2, 0) << x;
    }
}

// Spelling with the desktop's American English dictionary (Debian's
// hunspell-en-us), when it is installed.
class SpellingEditorFixture : public EditorFixture
{
protected:
    // The skip comes before the base SetUp, so without the dictionary neither backend nor window
    // is made and the inherited window pointer stays null.
    void SetUp() override
    {
        UTextEditorView::setSpellingLanguage("en_US");
        if (!platform::spell::Checker::forLanguage("en_US"))
            GTEST_SKIP() << "no en_US dictionary (hunspell-en-us) is installed";
        EditorFixture::SetUp();
    }
    void TearDown() override
    {
        // TearDown also runs after a skip in SetUp, when there is no window to release.
        if (window)
            EditorFixture::TearDown();
        // The spelling language is static and so shared by all editors; left set, it would carry
        // over into tests of other fixtures.
        UTextEditorView::setSpellingLanguage("");
    }
    // Red ink in the text area's pixels between two x positions of line 0.
    int32_t redUnder(UTextEditorView* view, int32_t x0, int32_t x1)
    {
        auto* canvas = new UDIBitmap(UPoint(300, 200), 32);
        canvas->fill(UColor::fromRGB(0xFFFFFF));
        auto* offscreen = new UOffscreen(canvas);
        window->setDrawDevice(offscreen);
        view->getTextArea()->draw(FTypes::Rect(0, 0, 300, 200));
        // The window must let go of the device before it is released below.
        window->setDrawDevice(nullptr);
        FTypes::Point origin;
        view->getTextArea()->localToWindow(origin);
        int32_t count = 0;
        // A row of the bitmap may be longer than its visible width, so the step from row to row
        // comes from getRowBytes: with 4 bytes per pixel, bytes / 4 gives it in pixels.
        const int32_t rowWords = UDIBitmap::getRowBytes(canvas) / 4;
        // Looks two pixels beyond the line height to include an underline drawn at the very bottom
        // of the line, and stops at the bitmap's 200 rows so that no pixel outside it is read.
        for (int32_t y = origin.y; y < origin.y + view->getLineHeight() + 2 && y < 200; ++y)
            for (int32_t x = origin.x + x0; x < origin.x + x1 && x < 300; ++x) {
                const uint32_t p = reinterpret_cast<const uint32_t*>(canvas->getPixels())[y * rowWords + x];
                const int32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                count += r > 150 && g < 100 && b < 100 ? 1 : 0;
            }
        offscreen->release();
        canvas->release();
        return count;
    }
};

TEST_F(SpellingEditorFixture, AMisspeltWordIsUnderlinedAndItsCorrectionReplacesIt)
{
    const char* kText = "This piano has a brokn key";
    UTextEditorView* view = addEditor(kText, UTextEditorView::kSpellCheck);
    // Offset of the "b": "This piano has a " is 17 characters long, so the word covers 17 to 21
    // and the blank before it is at 16.
    const int32_t brokn = 17;
    EXPECT_FALSE(view->isMisspeltAt(5)) << "piano";
    EXPECT_TRUE(view->isMisspeltAt(brokn));
    EXPECT_TRUE(view->isMisspeltAt(brokn + 4)) << "anywhere in the word";
    EXPECT_FALSE(view->isMisspeltAt(16)) << "the blank before it";

    // Only the misspelt word is underlined, in red.
    const int32_t wordStart = 3 + view->getOffsetX(0, brokn);
    const int32_t wordEnd = 3 + view->getOffsetX(0, brokn + 5);
    EXPECT_GT(redUnder(view, wordStart, wordEnd), 0);
    // Ends one pixel short of the word, so the underline's own left edge cannot be counted as ink
    // under the words before it.
    EXPECT_EQ(redUnder(view, 0, wordStart - 1), 0);

    const std::vector<FString> corrections = view->spellingSuggestions(brokn);
    ASSERT_FALSE(corrections.empty());
    EXPECT_LE(corrections.size(), UTextEditorView::kMaxSuggestions);
    // The dictionary decides the order of the corrections, so "broken" is looked up by its text
    // and its index used below, not a fixed place.
    int32_t broken = -1;
    for (size_t i = 0; i < corrections.size(); ++i)
        if (std::string(corrections[i].text()) == "broken")
            broken = int32_t(i);
    ASSERT_GE(broken, 0);
    // The offset may lie anywhere in the word. The menu belongs to the caller, who releases it;
    // for a word without an error the answer is null and there is nothing to release.
    UMenu* menu = view->newSpellingMenu(brokn + 2);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->countItems(), int32_t(corrections.size()));
    EXPECT_STREQ(menu->getItem(broken)->getTitle(), "broken");
    // Tags count from 1 while items count from 0, so the first correction has tag 1. Code that
    // turns a chosen tag back into a correction has to subtract 1.
    EXPECT_EQ(menu->getItem(broken)->getTag(), broken + 1);
    menu->release();
    EXPECT_EQ(view->newSpellingMenu(5), nullptr) << "a word spelt right has no menu";

    // The whole word is replaced although the offset points at its third letter, and the
    // replacement is a single undo step: one undo() brings the misspelt text back.
    ASSERT_TRUE(view->replaceWordAt(brokn + 2, "broken"));
    EXPECT_EQ(editorText(view), "This piano has a broken key");
    EXPECT_FALSE(view->isMisspeltAt(brokn));
    view->undo();
    EXPECT_EQ(editorText(view), kText);
}

TEST_F(SpellingEditorFixture, WithoutTheFlagNothingIsChecked)
{
    UTextEditorView* view = addEditor("a brokn key mp3x");
    EXPECT_FALSE(view->isMisspeltAt(2));
    EXPECT_TRUE(view->spellingSuggestions(2).empty());
    EXPECT_EQ(view->newSpellingMenu(2), nullptr);
    UTextEditorView* checked = addEditor("a brokn key mp3x", UTextEditorView::kSpellCheck);
    EXPECT_TRUE(checked->isMisspeltAt(2));
    // "mp3x" starts at 12, so 13 lies inside it. Its digit keeps the entire run of letters and
    // digits from being checked.
    EXPECT_FALSE(checked->isMisspeltAt(13)) << "a word beside digits is a name";
}

// Typed characters in a row are joined into one undo step; the Return, the "x" after it and the
// Backspace each make another. That gives the four texts in the loop, newest first.
TEST_F(EditorFixture, TypingIsOneUndoStepAndRedoBringsItBack)
{
    UTextEditorView* view = addEditor("");
    type(view, "hello");
    view->onKeyDown(kEditorReturn);
    type(view, "x");
    view->onKeyDown(kEditorBackspace);
    EXPECT_EQ(editorText(view), "hello\n");
    for (const char* expected : { "hello\nx", "hello\n", "hello", "" }) {
        view->undo();
        EXPECT_EQ(editorText(view), expected);
    }
    // The text set by addEditor is no undo step of its own, so the history is empty once the
    // typing is taken back.
    EXPECT_FALSE(view->canUndo());
    // One redo brings back one whole step, here all of "hello", and leaves the Return still
    // undone.
    view->redo();
    EXPECT_EQ(editorText(view), "hello");
    // Command-Z through the keys.
    EXPECT_TRUE(view->onKeyDown(UKeyCode('z', 0, UKeyCode::kCommand)));
    EXPECT_EQ(editorText(view), "");
}

// Lines begin at offsets 0, 5 and 8. From column 3 of the first line, down (14) stops at 7 because
// "ef" has just two characters. On the third line the line alone is checked, then 10 goes to its
// start, 8, and 9 to its end, 12.
TEST_F(EditorFixture, UpAndDownKeepTheColumnAndHomeAndEndKeepTheLine)
{
    UTextEditorView* view = addEditor("abcd\nef\nghij");
    view->setCursor(3);
    view->onKeyDown(UKeyCode(0, 14, 0));
    EXPECT_EQ(view->getCursor(), 7) << "the shorter line's end";
    view->onKeyDown(UKeyCode(0, 14, 0));
    EXPECT_EQ(view->getLineOfOffset(view->getCursor()), 2);
    view->onKeyDown(UKeyCode(0, 10, 0));
    EXPECT_EQ(view->getCursor(), 8);
    view->onKeyDown(UKeyCode(0, 9, 0));
    EXPECT_EQ(view->getCursor(), 12);
}

TEST_F(EditorFixture, CopyAndPasteGoThroughTheClipboard)
{
    UTextEditorView* view = addEditor("one two");
    view->setSelection(4, 7);
    EXPECT_TRUE(view->onKeyDown(UKeyCode('c', 0, UKeyCode::kCommand)));
    EXPECT_EQ(platform::ui::backend().getClipboardText(), "two");
    // The caret is set to 0 to drop the selection; pasting over the selected "two" would replace
    // it instead of putting the copy in front.
    view->setCursor(0);
    EXPECT_TRUE(view->onKeyDown(UKeyCode('v', 0, UKeyCode::kCommand)));
    EXPECT_EQ(editorText(view), "twoone two");
    view->setSelection(0, 3);
    view->cut();
    EXPECT_EQ(editorText(view), "one two");
    EXPECT_EQ(platform::ui::backend().getClipboardText(), "two");
}

TEST_F(EditorFixture, TheTextAreaTakesClicksAsCaretPositions)
{
    UTextEditorView* view = addEditor("first\nsecond");
    const int32_t h = view->getLineHeight();
    // A y of one and a half line heights is the middle of the second line whatever the font. The x
    // of 1000 lies far beyond its text, so the caret goes to the line's end: 5 + 1 + 6 = 12.
    view->clickAt(FTypes::Point(1000, h + h / 2), false);
    EXPECT_EQ(view->getCursor(), 12) << "beyond the end of the second line";
    view->clickAt(FTypes::Point(0, 1), false);
    EXPECT_EQ(view->getCursor(), 0);
}

TEST_F(EditorFixture, WrappedLinesBreakAfterABlankAtTheViewEdge)
{
    // Built by hand because addEditor's 200-pixel width would leave fewer breaks; 80 pixels force
    // several. As there, the view is added before its text is set.
    auto* view = new UTextEditorView(FTypes::Rect(0, 0, 80, 100), UTextEditorView::kWrap);
    window->addView(view);
    view->setText("many words that will not fit into one narrow line");
    ASSERT_GT(view->getLines().size(), 2u);
    for (const auto& line : view->getLines()) {
        // The line's index is its distance from the first element, which works because the loop
        // takes each line by reference. With a copy the subtraction would be between unrelated
        // addresses.
        EXPECT_LE(view->getOffsetX(int32_t(&line - &view->getLines()[0]), line.end),
                  view->getScrollView()->getClipWidth());
    }
    // A line after a break starts after a blank.
    EXPECT_EQ(view->getEditText().text()[view->getLines()[1].start - 1], ' ');
}

TEST_F(EditorFixture, TypingNoticesReachTheValueTargetWithFlag0x40)
{
    // Counts typing notices and ignores other messages. It lives on the stack and is never
    // released, so the value must not keep pointing to it.
    struct Target : CmObject
    {
        int32_t receiveMessage(FMessage* m) override
        {
            if (m->isName("TextEditTyping"))
                ++notices;
            return 1;
        }
        int32_t notices = 0;
    } target;
    for (int32_t style : { 0, int32_t(UTextEditorView::kTypingNotices) }) {
        UTextEditorView* view = addEditor("", style);
        view->getValue()->setTarget(&target, 0);
        target.notices = 0;
        type(view, "ab");
        // One notice comes per typed character: "ab" gives 2 with the style and 0 without it.
        EXPECT_EQ(target.notices, style ? 2 : 0);
        // The target is taken off the value before the view goes, so whatever is sent while
        // detaching does not reach it.
        view->getValue()->setTarget(nullptr, 0);
        window->removeView(view);
        view->release();
    }
}

// ---- values and buffers ----

TEST_F(EditorFixture, AValueWithoutAViewKeepsItsTextAndToStringLagsBehindTheScreen)
{
    // With no view, fromString has nothing to write into and the buffer keeps "stored". Once a
    // view is attached, fromString changes the text on screen, while toString goes on reading the
    // buffer until storeToValue copies the text over.
    auto* value = new UTextEditorValue;
    value->getBuffer()->setText("stored");
    value->fromString("ignored");
    FTypes::String s;
    value->toString(s);
    EXPECT_STREQ(s.text(), "stored");

    auto* view = new UTextEditorView(FTypes::Rect(0, 0, 200, 100), value, 0);
    window->addView(view);
    EXPECT_EQ(editorText(view), "stored");
    value->fromString("shown");
    EXPECT_EQ(editorText(view), "shown");
    value->toString(s);
    EXPECT_STREQ(s.text(), "stored") << "until the text is stored";
    view->storeToValue();
    value->toString(s);
    EXPECT_STREQ(s.text(), "shown");
    window->removeView(view);
    view->release();
    // The buffer points back to its view and must forget it when the view goes. The value outlives
    // the view here because the test still holds its own reference.
    EXPECT_EQ(value->getBuffer()->getView(), nullptr);
    value->release();
}

TEST_F(EditorFixture, APlainStringValueIsShownAndWrittenBackOnBlurWithFlag0x08)
{
    for (int32_t style : { 0, int32_t(UTextEditorView::kStoreOnBlur) }) {
        auto* value = new UStringValue("plain");
        auto* view = new UTextEditorView(FTypes::Rect(0, 0, 200, 100), value, style);
        window->addView(view);
        EXPECT_EQ(editorText(view), "plain");
        // The store happens when focus is lost, so the view has to get it first; typing alone
        // leaves the string value at "plain" with either style.
        UWindowServices::get().setFocus(view);
        EXPECT_EQ(UWindowServices::get().getTextInputView(), view);
        // Placed at the end of the five characters so that the typed "er" is appended and gives
        // "plainer".
        view->setCursor(5);
        type(view, "er");
        UWindowServices::get().killFocus();
        EXPECT_STREQ(value->getString().text(), style ? "plainer" : "plain") << style;
        window->removeView(view);
        view->release();
        value->release();
    }
}

TEST_F(EditorFixture, StoringOnDetachWithFlag0x04)
{
    auto* value = new UStringValue("a");
    auto* view = new UTextEditorView(FTypes::Rect(0, 0, 200, 100), value, UTextEditorView::kStoreOnDetach);
    window->addView(view);
    view->setCursor(1);
    type(view, "b");
    // Removing the view is what writes the text back: the view never had the focus, and the string
    // is compared before the view is released.
    window->removeView(view);
    EXPECT_STREQ(value->getString().text(), "ab");
    view->release();
    value->release();
}

TEST_F(EditorFixture, SetBufferStoresIntoTheOldOneAndShowsTheNewOne)
{
    auto* first = new UTextEditorBuffer;
    first->setText("first");
    auto* second = new UTextEditorBuffer;
    second->setText("second");
    auto* view = new UTextEditorView(FTypes::Rect(0, 0, 200, 100), first, 0);
    window->addView(view);
    view->setCursor(5);
    type(view, "!");
    // The true asks for the shown text to be stored into the old buffer before the switch, so the
    // typed "!" ends up in the first buffer. After it the back pointers have changed sides: the
    // first buffer has no view, the second has this one.
    ASSERT_TRUE(view->setBuffer(second, true));
    EXPECT_STREQ(first->getText(), "first!");
    EXPECT_EQ(first->getView(), nullptr);
    EXPECT_EQ(second->getView(), view);
    EXPECT_EQ(editorText(view), "second");
    // A view over another kind of value has no buffer to replace.
    auto* plain = new UStringValue("x");
    // Never put into the window, so it is released without a removeView. setBuffer must refuse and
    // leave the second buffer with the view that shows it.
    auto* other = new UTextEditorView(FTypes::Rect(0, 0, 20, 20), plain, 0);
    EXPECT_FALSE(other->setBuffer(second, false));
    other->release();
    plain->release();
    window->removeView(view);
    view->release();
    first->release();
    second->release();
}

TEST_F(EditorFixture, ABufferLoadedFromAnArchiveShowsItsTextAtOnce)
{
    auto* stored = new UTextEditorBuffer;
    stored->setText("archived");
    stored->setCursor(3);
    auto* stream = new FMemoryStream;
    {
        // The inner block ends the writing archive before the stream is rewound and read through a
        // second one.
        FNewArchive out(stream, true);
        ASSERT_TRUE(stored->store(out));
    }
    auto* shown = new UTextEditorBuffer;
    auto* view = new UTextEditorView(FTypes::Rect(0, 0, 200, 100), shown, 0);
    window->addView(view);
    // Writing leaves the position at the end, and load reads from the current position, so the
    // stream goes back to its start first.
    stream->seek(0, kSeekSet);
    {
        FNewArchive in(stream, false);
        // Here the buffer is already attached to a view. load must pass text and cursor on to it;
        // no setText follows to refresh the screen.
        ASSERT_TRUE(shown->load(in));
    }
    EXPECT_EQ(editorText(view), "archived");
    EXPECT_EQ(shown->getCursor(), 3);
    // The attribute form round-trips the text and the cursor.
    FAttributes list;
    stored->storeAttributes(list);
    UTextEditorBuffer copy;
    copy.loadAttributes(list);
    EXPECT_STREQ(copy.getText(), "archived");
    EXPECT_EQ(copy.getCursor(), 3);
    window->removeView(view);
    view->release();
    shown->release();
    stored->release();
    stream->release();
}

// The first null ends the array, so "for" behind it is not a keyword and the count is 2. A null in
// first place gives an empty list, and so does a null array.
TEST(TextEditorValues, AKeywordListFromAnArrayStopsAtTheFirstNull)
{
    const char* none[] = { nullptr, "if" };
    UKeywordList empty(none);
    EXPECT_EQ(empty.getCount(), 0);
    const char* words[] = { "if", "else", nullptr, "for" };
    UKeywordList list(words);
    EXPECT_EQ(list.getCount(), 2);
    EXPECT_TRUE(list.isKeyword("else"));
    EXPECT_FALSE(list.isKeyword("for"));
    EXPECT_EQ(list.getColor().getRGB(), 0x0000FFu);
    // The cast gives the null the type of a word array, so it is the array constructor that is
    // tested with it.
    UKeywordList nothing(static_cast<const char* const*>(nullptr));
    EXPECT_EQ(nothing.getCount(), 0);
}

TEST(TextEditorValues, ComponentsCreateAValueByItsClassId)
{
    // The registrations have to run before createInstance, which finds the class by its id.
    runStartupRegistrations();
    FUnknown* made = FHostClasses::createInstance(FUID(0x9CB036D5, 0xD1F34E26, 0x908E80AD, 0x78962E01));
    ASSERT_NE(made, nullptr);
    IValue2* value = nullptr;
    // The answer 0 means success, and the interface comes with a reference of its own. That is why
    // both value and made are released at the end.
    ASSERT_EQ(made->queryInterface(IValue2::iid, reinterpret_cast<void**>(&value)), 0);
    auto* object = dynamic_cast<UTextEditorValue*>(value);
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->getBuffer(), nullptr);
    value->release();
    made->release();
}

// ---- text view editing in place ----

// Edits through a scripted editor: the answer and the text it gives.
class ScriptedEditServices : public UTextEditServices
{
public:
    // The text goes in and out through the same reference. It is noted as it arrives, then
    // overwritten when the edit is confirmed; a cancelled one leaves it alone. The title is
    // recorded in both cases, so the size of titles counts how often an editor was opened.
    bool editTextModally(const FTypes::Rect&, const char* title, const UFont&, FString& text) override
    {
        titles.push_back(title);
        seen = text.text();
        if (confirm)
            text = answer.c_str();
        return confirm;
    }
    bool confirm = false;
    std::string answer;
    std::string seen;
    std::vector<std::string> titles;
};

TEST(TextViewEditing, ACancelledEditKeepsTheTextAndSendsNothing)
{
    struct Target : CmObject
    {
        int32_t receiveMessage(FMessage* m) override
        {
            names.push_back(m->getName());
            return 1;
        }
        std::vector<std::string> names;
    } target;
    // Both the services and the target live on the stack, so the services are taken out again with
    // set(nullptr) before the test returns.
    ScriptedEditServices services;
    UTextEditServices::set(&services);
    UTextView view(FTypes::Rect(0, 0, 100, 20), "before", 0x1001, nullptr);
    view.setEditTarget(&target);
    // The click is answered with true although the edit is cancelled: the view has handled the
    // mouse in either case. The answer does not tell whether the text changed.
    EXPECT_TRUE(view.onMouseDown(FTypes::Point(1, 1)));
    EXPECT_STREQ(view.getName(), "before");
    EXPECT_TRUE(target.names.empty());
    EXPECT_EQ(services.seen, "before");
    services.confirm = true;
    services.answer = "after";
    view.onMouseDown(FTypes::Point(1, 1));
    EXPECT_STREQ(view.getName(), "after");
    EXPECT_EQ(target.names, std::vector<std::string> { "Text Edit" });
    // A view that is not editable opens nothing.
    UTextView fixed(FTypes::Rect(0, 0, 100, 20), "fixed", 0x1, nullptr);
    fixed.onMouseDown(FTypes::Point(1, 1));
    EXPECT_EQ(services.titles.size(), 2u);
    UTextEditServices::set(nullptr);
}

// ---- stream viewer ----

std::vector<int64_t> lineStartsOf(const std::string& bytes)
{
    // The stream is built over memory it can write to, so it gets a copy and not the const
    // argument. The copy has to live until the stream is released.
    std::string copy = bytes;
    auto* stream = new FMemoryStream(copy.data(), int32_t(copy.size()));
    std::vector<int64_t> starts;
    UTextStreamViewer::indexLines(*stream, starts);
    stream->release();
    return starts;
}

// Expected are the offsets where lines start. A "\r\n" or "\n\r" pair is one break, so "A\r\nB"
// gives 0 and 3, while the same character twice is two, so "A\r\rB" gives 0, 2 and 3. A break at
// the very end opens no further line, and empty input still has one line at 0.
TEST(TextStreamViewer, EveryKindOfLineBreakEndsOneLine)
{
    struct Case
    {
        std::string bytes;
        std::vector<int64_t> starts;
    } cases[] = {
        { "A\r\rB", { 0, 2, 3 } },
        { "A\r\nB", { 0, 3 } },
        { "A\n\rB", { 0, 3 } },
        { "A\n\nB", { 0, 2, 3 } },
        { "one\ntwo\n", { 0, 4 } },
        { "", { 0 } },
        { "\r\n\r\n", { 0, 2 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineStartsOf(c.bytes), c.starts) << c.bytes.size();
}

// A root that stands for a shown window drawing into a bitmap.
class ProbeRoot : public UView
{
public:
    explicit ProbeRoot(const FTypes::Rect& r)
        : UView(r, "root")
    {
    }
    bool isVisible() const override { return true; }
    // Ends the way up the parents: the root puts itself at (0, 0) and answers true, so positions
    // in the window are positions in the bitmap.
    bool addWindowOffset(FTypes::Point& p) const override
    {
        p = FTypes::Point();
        return true;
    }
};

TEST(TextStreamViewer, AKeywordIsDrawnInTheListsColourAndOtherWordsAreNot)
{
    platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
    auto* canvas = new UDIBitmap(UPoint(200, 40), 32);
    auto* offscreen = new UOffscreen(canvas);
    auto* root = new ProbeRoot(FTypes::Rect(0, 0, 200, 40));
    root->setDrawDevice(offscreen);
    // The stream reads from this string's memory, so the string must stay unchanged and alive
    // until the stream is released.
    std::string text = "if(x)";
    auto* stream = new FMemoryStream(text.data(), int32_t(text.size()));
    auto* viewer = new UTextStreamViewer(FTypes::Rect(0, 0, 200, 40), stream);
    const char* words[] = { "if", nullptr };
    auto* keywords = new UKeywordList(words);
    keywords->setColor(UColor::fromRGB(0x0000FF));
    viewer->setKeywordList(keywords);
    UFont font(viewer->getFont());
    font.setColor(UColor::fromRGB(0x000000));
    viewer->setFont(font);
    root->addView(viewer);
    viewer->draw(FTypes::Rect(0, 0, 200, 40));
    // The viewer draws its text one blank's width in from the left edge. So "if" covers space to
    // ifEnd and "(x)" goes on to restEnd; the widths are measured with the same font the viewer
    // was given.
    const int32_t space = font.getStringWidth(" ");
    const int32_t ifEnd = space + font.getStringWidth("if");
    const int32_t restEnd = ifEnd + font.getStringWidth("(x)");
    auto pixel = [&](int32_t x, int32_t y) {
        return reinterpret_cast<const uint32_t*>(canvas->getPixels())[y * UDIBitmap::getRowBytes(canvas) / 4 + x];
    };
    // Blue ink: blue well above red and green.
    auto blueIn = [&](int32_t x0, int32_t x1) {
        int32_t count = 0;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                const uint32_t p = pixel(x, y);
                const int32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                count += (b > r + 80 && b > g + 80) ? 1 : 0;
            }
        return count;
    };
    // All three channels must be below 80, so pure blue, with 255 in one of them, is not dark. The
    // two counters can therefore tell a keyword's ink from that of other words.
    auto darkIn = [&](int32_t x0, int32_t x1) {
        int32_t count = 0;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                const uint32_t p = pixel(x, y);
                count += (((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) ? 1 : 0;
            }
        return count;
    };
    EXPECT_GT(blueIn(space, ifEnd), 0);
    // Starts one pixel after the keyword so that the edge of the blue "f" is not counted with
    // "(x)". The dark count below shows that something was drawn there, which the zero alone would
    // not.
    EXPECT_EQ(blueIn(ifEnd + 1, restEnd), 0);
    EXPECT_GT(darkIn(ifEnd + 1, restEnd), 0);
    root->removeView(viewer);
    viewer->release();
    keywords->release();
    stream->release();
    root->release();
    offscreen->release();
    canvas->release();
    platform::ui::setBackend(nullptr);
}

TEST(TextStreamViewer, FindScrollsTheFirstMatchingLineToTheTop)
{
    platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
    std::string text;
    for (int32_t i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\n";
    auto* stream = new FMemoryStream(text.data(), int32_t(text.size()));
    auto* root = new EditorWindow(FTypes::Rect(0, 0, 300, 200), "w", 0);
    auto* viewer = new UTextStreamViewer(FTypes::Rect(0, 0, 280, 180), stream);
    auto* scroll = new UScrollView(FTypes::Rect(0, 0, 300, 200), UScrollView::kVerticalBar, viewer);
    root->addView(scroll);
    // The text ends with a break, yet there is no 201st line after it. The height below still
    // leaves room for at least 201 line heights, one more than there are lines.
    EXPECT_EQ(viewer->getLineCount(), 200);
    EXPECT_GE(viewer->getHeight(), 201 * viewer->getLineHeight());
    EXPECT_TRUE(viewer->find("line 150", 0));
    EXPECT_EQ(scroll->getVScrollPosition(), 150 * viewer->getLineHeight());
    EXPECT_FALSE(viewer->find("line 10", 151));
    EXPECT_FALSE(viewer->find("absent", 0));
    // Releasing the root takes scroll view and viewer along; the stream they read from goes after
    // them.
    root->release();
    stream->release();
    platform::ui::setBackend(nullptr);
}

} // namespace

namespace {

TEST(TextStreamViewer, ScrollingToTheEndOfAHundredThousandLinesShowsTheLastOne)
{
    platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
    std::string text;
    for (int32_t i = 0; i < 100000; ++i)
        text += "row " + std::to_string(i) + "\n";
    auto* stream = new FMemoryStream(text.data(), int32_t(text.size()));
    auto* root = new EditorWindow(FTypes::Rect(0, 0, 300, 200), "w", 0);
    auto* viewer = new UTextStreamViewer(FTypes::Rect(0, 0, 280, 180), stream);
    auto* scroll = new UScrollView(FTypes::Rect(0, 0, 300, 200), UScrollView::kVerticalBar, viewer);
    root->addView(scroll);
    ASSERT_EQ(viewer->getLineCount(), 100000);
    const int32_t h = viewer->getLineHeight();
    // Far beyond any real end, so the position has to be held to the last possible one. What is
    // visible afterwards is read back from the viewer.
    scroll->setVScrollPosition(INT32_MAX / 4);
    FTypes::Rect visible;
    ASSERT_TRUE(viewer->getVisibleRect(visible));
    // The last line's baseline lies in what is seen.
    const int32_t lastBaseline = 100000 * h;
    EXPECT_LE(visible.top, lastBaseline - h);
    EXPECT_GE(visible.bottom, lastBaseline);
    EXPECT_TRUE(viewer->find("row 99999", 99990));
    root->release();
    stream->release();
    platform::ui::setBackend(nullptr);
}

} // namespace

namespace {

// Counts the reads that reach it.
class CountingStream : public FMemoryStream
{
public:
    using FMemoryStream::FMemoryStream;
    // Counts calls, not bytes, before passing them on. A short read at the end of the data counts
    // like a full one.
    int64_t readRaw(void* buffer, int64_t n) override
    {
        ++reads;
        return FMemoryStream::readRaw(buffer, n);
    }
    int32_t reads = 0;
};

TEST(TextStreamViewer, LinesWithinOneBlockCostOneReadOfTheStream)
{
    platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
    // 2000 lines of 9 bytes: lines 0 to 1137 lie in the first block.
    std::string text;
    for (int32_t i = 0; i < 2000; ++i) {
        char line[16];
        snprintf(line, sizeof(line), "row %04d\n", i);
        text += line;
    }
    // The text is 2000 * 9 = 18000 bytes. Lying between one and two blocks, it makes the expected
    // counts exact: two reads for the whole of it, one for each block. A change of kReadBlock that
    // breaks this stops the test here.
    ASSERT_GT(int32_t(text.size()), UTextStreamViewer::kReadBlock);
    ASSERT_LT(int32_t(text.size()), 2 * UTextStreamViewer::kReadBlock);
    auto* stream = new CountingStream(text.data(), int32_t(text.size()));
    auto* canvas = new UDIBitmap(UPoint(300, 600), 32);
    auto* offscreen = new UOffscreen(canvas);
    auto* root = new ProbeRoot(FTypes::Rect(0, 0, 300, 600));
    root->setDrawDevice(offscreen);
    auto* viewer = new UTextStreamViewer(FTypes::Rect(0, 0, 300, 600), stream);
    root->addView(viewer);
    ASSERT_EQ(viewer->getLineCount(), 2000);
    // Indexing read each block once.
    EXPECT_EQ(stream->reads, 2);

    // About forty lines drawn: one read of the first block.
    stream->reads = 0;
    viewer->draw(FTypes::Rect(0, 0, 300, 600));
    EXPECT_EQ(stream->reads, 1);
    // Drawing them again reads nothing more.
    viewer->draw(FTypes::Rect(0, 0, 300, 600));
    EXPECT_EQ(stream->reads, 1);

    // A search over a thousand lines of the block reads nothing more; one
    // that goes on into the second block reads that block once.
    EXPECT_TRUE(viewer->find("row 1000", 0));
    EXPECT_EQ(stream->reads, 1);
    EXPECT_TRUE(viewer->find("row 1500", 0));
    EXPECT_EQ(stream->reads, 2) << "the first block is still held";

    root->removeView(viewer);
    viewer->release();
    stream->release();
    root->release();
    offscreen->release();
    canvas->release();
    platform::ui::setBackend(nullptr);
}

} // namespace
