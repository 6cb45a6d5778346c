#pragma once
#include "framework/base/cmbuffer.h"
#include "framework/base/fstring.h"
#include "framework/base/urect.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/lists/utexteditorbuffer.h"
#include "framework/gui/lists/utexteditorvalue.h"
#include "framework/gui/values/uvalue.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class UMenu;
class UScrollView;
class UTextEditorArea;
class UTextEditorView;

// The multi-line plain-text editor control. It edits the text of its value
// (a text editor value's buffer, or any value through its text form) inside a
// scroll view of its own while it is attached to a window; detached, it holds
// no text and text operations do nothing. One font, colour and style serve
// the whole text. Offsets count characters of the framework's 8-bit encoding
// (a Shift-JIS X0213 character may take two bytes); the caret, the selection
// and deletions never split a character. Keys come to it as the focus view;
// Tab, Left and Right always reach the text.
class UTextEditorView : public UControl
{
public:
    enum : int32_t {
        kFrame = 0x01,
        kWrap = 0x02,
        kStoreOnDetach = 0x04,
        kStoreOnBlur = 0x08,
        kSpellCheck = 0x10,
        kNormalBars = 0x20,
        kTypingNotices = 0x40,
    };
    enum : int32_t { kMatchCase = 1, kWholeWord = 2 };

    UTextEditorView(const FTypes::Rect& frame, int32_t style);
    UTextEditorView(const FTypes::Rect& frame, UValue* value, int32_t style);
    UTextEditorView(const FTypes::Rect& frame, UTextEditorBuffer* buffer, int32_t style);
    UTextEditorView();
    // Shares the value; no text until attached.
    UTextEditorView(const UTextEditorView& other);
    ~UTextEditorView() override;

    // Replaces the whole text; nothing when not attached.
    void setText(const char* text);
    // The whole text with its zero; the buffer is left alone when not attached.
    void getText(CmBuffer& out) const;
    bool getSelectedText(CmBuffer& out) const;
    void storeToValue();
    void loadFromValue();
    // Only over a text editor value: binds the new buffer (storing into the old one first when asked).
    bool setBuffer(UTextEditorBuffer* buffer, bool store);
    void setFont(const UFont& font);
    const UFont& getFont() const { return font; }
    // Takes effect at the next attach.
    void setBackgroundColor(const UColor& c) { background = c; }
    const UColor& getBackgroundColor() const { return background; }
    bool find(const char* text, int32_t options);
    // From the selection's start to the end; no wrap-around.
    bool findNext();
    void setFindText(const char* text) { findText = text ? text : ""; }
    void setFindOptions(int32_t options) { findOptions = options; }
    void setCursor(int32_t offset);
    void setSelection(int32_t start, int32_t end);
    int32_t getCursor() const;
    void getSelection(int32_t& start, int32_t& end) const;
    int32_t getDataSize() const;
    bool isTextAttached() const { return area != nullptr; }
    int32_t getStyle() const { return style; }
    UScrollView* getScrollView() const { return scrollView; }
    UTextEditorArea* getTextArea() const { return area; }

    bool canUndo() const { return !undoStack.empty(); }
    bool canRedo() const { return !redoStack.empty(); }
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void clear();
    void selectAll();
    // Inserts bytes over the selection, as typing does.
    void insertText(const char* bytes, int32_t count);

    // Keys of these commands go to the command manager before the editor.
    static void addPassThroughCommand(const char* category, const char* name);

    // Spelling, with kSpellCheck, through the desktop's dictionary of the
    // locale's language (American English without one): misspelt words are
    // underlined, and a secondary click on one offers its corrections.
    // Words count characters as the offsets do.
    bool isMisspeltAt(int32_t index);
    // Corrections of the word at the index, in the framework's encoding.
    std::vector<FString> spellingSuggestions(int32_t index, size_t most = kMaxSuggestions);
    // Replaces the word at the index, as one undoable edit.
    bool replaceWordAt(int32_t index, const char* replacement);
    // The corrections of a misspelt word as a menu (tags 1 to n), or null
    // for a word spelt right; the caller releases it.
    UMenu* newSpellingMenu(int32_t index);
    // The dictionary's language tag ("en_US"); empty goes back to the locale's.
    static void setSpellingLanguage(const std::string& tag);
    static constexpr size_t kMaxSuggestions = 6;

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    bool draw(const FTypes::Rect& update) override;
    bool drawBackground(const FTypes::Rect&) override { return true; }
    bool onMouseMove(const FTypes::Point& p) override;
    bool onMouseEnter(const FTypes::Point& p) override;
    bool onMouseLeave(const FTypes::Point& p) override;
    bool onKeyDown(const UKeyCode& key) override;
    void onFocus() override;
    void onBlur() override;
    bool syncNativeFrames() override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;
    bool onDetach(UView* parent) override;
    bool onAttach(UView* parent) override;
    // The editor edits its own text, not a number.
    bool isEditable() const { return false; }

    // The text as the editor holds it (empty when not attached).
    const FString& getEditText() const { return text; }
    bool isFocused() const { return focused; }
    // Layout for the text area: line starts and ends, pixel geometry; these
    // offsets are bytes of getEditText().
    struct Line
    {
        int32_t start;
        int32_t end;
    };
    const std::vector<Line>& getLines() const { return lines; }
    int32_t getLineHeight() const;
    int32_t getAscent() const;
    // The x of an offset within its line, from the line's left.
    int32_t getOffsetX(int32_t line, int32_t offset) const;
    int32_t getLineOfOffset(int32_t offset) const;
    int32_t getOffsetAt(const FTypes::Point& p) const;
    // The selection's ends as byte offsets into getEditText().
    // The misspelt words of a byte range, as byte ranges of the text.
    std::vector<Line> misspeltWords(int32_t from, int32_t to);
    int32_t getSelectionAnchor() const { return anchor; }
    int32_t getCaret() const { return caret; }
    // Between character indexes and byte offsets of the text.
    int32_t byteOffsetOf(int32_t index) const;
    int32_t characterIndexOf(int32_t offset) const;
    // The text area clicked: the caret goes there (extending with Shift).
    void clickAt(const FTypes::Point& p, bool extend);

    CM_DECLARE_CLASS(UTextEditorView, UControl)

private:
    struct Snapshot
    {
        FString text;
        int32_t anchor;
        int32_t caret;
    };

    void init(UValue* value, UTextEditorBuffer* buffer);
    // Undo and redo: the text takes the last state of `from`, and `to` keeps
    // the one it had.
    void stepHistory(std::vector<Snapshot>& from, std::vector<Snapshot>& to);
    UTextEditorValue* getEditorValue() const;
    void layout();
    void textChanged();
    void showCaret();
    void replaceSelection(const char* bytes, int32_t count, bool typing);
    void pushUndo(bool typing);
    void moveCaret(int32_t to, bool extend);
    bool handleEditKey(const UKeyCode& key);
    bool handleCommandKeys(const UKeyCode& key);
    bool runEditCommand(const char* name);
    int32_t lineStartOf(int32_t offset) const;
    // The start of the character that holds the byte offset, and the
    // characters around it.
    int32_t characterStart(int32_t offset) const;
    int32_t nextCharacter(int32_t offset) const;
    int32_t previousCharacter(int32_t offset) const;
    int32_t lineEndOf(int32_t offset) const;
    int32_t wrapWidth() const;
    // The word (bytes) around a byte offset; false when there is none.
    bool wordAround(int32_t offset, Line& word) const;
    bool isMisspelt(int32_t start, int32_t end);

    int32_t style = 0;
    FString findText;
    int32_t findOptions = 0;
    UFont font;
    UColor background;
    // The engine's state, while attached.
    FString text;
    int32_t anchor = 0;
    int32_t caret = 0;
    bool focused = false;
    bool lastEditTyping = false;
    std::vector<Line> lines;
    std::vector<Snapshot> undoStack;
    std::vector<Snapshot> redoStack;
    // What the dictionary said of each word (8-bit), and for which dictionary.
    std::unordered_map<std::string, bool> spelling;
    int32_t spellingGeneration = -1;
    UScrollView* scrollView = nullptr;
    UTextEditorArea* area = nullptr;
};
