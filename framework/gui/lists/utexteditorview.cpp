/*
 * Edits 8-bit text held in one string, with anchor and caret as byte offsets into it; callers
 * outside mostly count in characters, and byteOffsetOf and characterIndexOf convert. Typing,
 * deleting, pasting and corrections go through replaceSelection, which records undo, changes the
 * string and calls textChanged to lay out the lines, resize the area and show the caret. Drawing,
 * clicks and vertical moves rely on those lines. The area and scroll view are made in onAttach and
 * dropped in onDetach; without them editing does nothing, and the value carries the text across.
 */
#include "framework/gui/lists/utexteditorview.h"

#include "framework/base/cmarray.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessage.h"
#include "framework/core/ulanguage.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/utexteditor.h"
#include "framework/gui/lists/utexteditorshared.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/spell/spelling.h"
#include "platform/text/language.h"
#include "platform/text/systemstring.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

CM_IMPLEMENT_CLASS(UTextEditorView, UControl)

namespace {

// Keys of the editor, as the event layer numbers them.
enum : uint8_t {
    kTextKeyBackspace = 1,
    kTextKeyTab = 2,
    kTextKeyReturn = 4,
    kTextKeySpace = 7,
    kTextKeyEnd = 9,
    kTextKeyHome = 10,
    kTextKeyLeft = 11,
    kTextKeyUp = 12,
    kTextKeyRight = 13,
    kTextKeyDown = 14,
    kTextKeyPageUp = 15,
    kTextKeyPageDown = 16,
    kTextKeyEnter = 19,
    kTextKeyDelete = 22,
};

// Each step keeps a whole copy of the text, so this bounds what the history can take up.
constexpr size_t kTextUndoDepth = 100;

// Commands whose keys the editor hands to the command manager.
CmLinkedList& passThroughCommands()
{
    // Made at the first call and never deleted, so commands can be added at any time. The list
    // takes charge of what is appended, which is why addPassThroughCommand keeps no pointer.
    static CmLinkedList* list = [] {
        auto* l = new CmLinkedList;
        l->ownership = CmContainer::kTakesOver;
        return l;
    }();
    return *list;
}

// The dictionary all editors check with, made at the first need; the
// generation tells views whose answers are kept that it changed.
struct TextSpelling
{
    std::string tag;
    std::unique_ptr<platform::spell::Checker> checker;
    // Set even when no dictionary was found, so that a missing one is not looked for again at
    // every word; setSpellingLanguage clears it.
    bool tried = false;
    int32_t generation = 0;
};

// Goes with the code that holds it, so an unloaded module leaves nothing.
TextSpelling& textSpelling()
{
    static TextSpelling spelling;
    return spelling;
}

platform::spell::Checker* textSpellChecker()
{
    TextSpelling& s = textSpelling();
    if (!s.tried) {
        s.tried = true;
        // An empty tag stands for the locale's language, and only then is en_US tried as well. A
        // language set by name without a dictionary gives null, and callers then treat no word as
        // misspelt.
        const std::string tag = s.tag.empty() ? platform::spell::Checker::localeLanguage() : s.tag;
        s.checker = platform::spell::Checker::forLanguage(tag);
        if (!s.checker && s.tag.empty())
            s.checker = platform::spell::Checker::forLanguage("en_US");
    }
    return s.checker.get();
}

// The 8-bit text as the dictionary takes it; empty when it does not convert.
std::string textToUtf8(const char* bytes, int32_t count)
{
    FString part(bytes, count);
    std::unique_ptr<platform::text::SystemString> unicode(part.toCFString());
    std::string utf8;
    if (!unicode || !unicode->getBytes(platform::text::Encoding::UTF8, utf8))
        return std::string();
    return utf8;
}

// Letters of a word: one-byte letters (those of Mac Roman above ASCII too)
// and an apostrophe between them; a two-byte character ends a word.
bool textIsLetter(bool doubleByte, char c)
{
    // The cast keeps bytes from 0x80 up from becoming negative, which std::isalpha does not
    // accept.
    const auto b = static_cast<unsigned char>(c);
    return std::isalpha(b) || (!doubleByte && b >= 0x80);
}

bool textIsBreak(char c)
{
    return c == '\n' || c == '\r';
}

bool textIsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Texts are in the framework's 8-bit encoding, whose characters are one
// byte, or (Shift-JIS X0213) one or two: a lead byte and the byte after it.
bool textDoubleByte()
{
    return FString::defaultEncoding() == FTypes::kEncodingShiftJISX0213;
}

bool textIsLead(bool doubleByte, char c)
{
    return doubleByte && LanguageSupport::isLeadByte(platform::text::kLanguageJapanese, uint8_t(c));
}

// The length of the character at the offset (1 at the end of a cut text).
int32_t textCharLength(bool doubleByte, const char* bytes, int32_t n, int32_t at)
{
    // A lead byte at the very end has no second byte and counts as 1, so scans never step past n:
    // with n 5, offset 4 always gives 1.
    return at + 1 < n && textIsLead(doubleByte, bytes[at]) ? 2 : 1;
}

// Whether the pattern's characters are at the position; only one-byte
// characters match without regard to case.
bool textMatchesAt(bool doubleByte, const char* text, int32_t n, const char* pattern, int32_t length, bool matchCase)
{
    // n is what remains of the text from the position on, so this test also keeps text[k] within
    // it.
    if (length > n)
        return false;
    for (int32_t i = 0; i < length;) {
        const int32_t width = textCharLength(doubleByte, pattern, length, i);
        // Widths must agree, or the lead byte of a two-byte character could be compared as if it
        // were a character of its own.
        if (textCharLength(doubleByte, text, n, i) != width)
            return false;
        for (int32_t k = i; k < i + width; ++k) {
            const auto a = static_cast<unsigned char>(text[k]);
            const auto b = static_cast<unsigned char>(pattern[k]);
            // Reads as (width == 1 && !matchCase) ? folded compare : exact compare. The second
            // byte of a two-byte character may look like a letter and must not be folded.
            if (width == 1 && !matchCase ? std::tolower(a) != std::tolower(b) : a != b)
                return false;
        }
        i += width;
    }
    return true;
}

} // namespace

UTextEditorView::UTextEditorView(const FTypes::Rect& r, int32_t s)
    : UControl(r, nullptr, static_cast<UValue*>(nullptr))
    , style(s)
{
    init(nullptr, nullptr);
}

UTextEditorView::UTextEditorView(const FTypes::Rect& r, UValue* v, int32_t s)
    : UControl(r, nullptr, static_cast<UValue*>(nullptr))
    , style(s)
{
    init(v, nullptr);
}

UTextEditorView::UTextEditorView(const FTypes::Rect& r, UTextEditorBuffer* buffer, int32_t s)
    : UControl(r, nullptr, static_cast<UValue*>(nullptr))
    , style(s)
{
    init(nullptr, buffer);
}

UTextEditorView::UTextEditorView()
{
    init(nullptr, nullptr);
}

UTextEditorView::UTextEditorView(const UTextEditorView& other)
    : UControl(other)
    , style(other.style)
    , findText(other.findText)
    , findOptions(other.findOptions)
    , font(other.font)
    , background(other.background)
{
    // The copy registers itself so that update hears of the value's changes. Text, history and
    // area are not copied, and the buffer stays linked to the view it had.
    if (value)
        value->addDependent(this);
}

// Each constructor except the copying one ends here. Without a given value the view makes one
// around the buffer, or around a new buffer if that is null too, so there is a value from the
// start.
void UTextEditorView::init(UValue* given, UTextEditorBuffer* buffer)
{
    background = UColor(1);
    UValue* use = given;
    UTextEditorValue* own = nullptr;
    if (!use)
        use = own = new UTextEditorValue(buffer);
    setValue(use);
    // The control's reference is the only one on a value of our own.
    if (own)
        own->release();
    // A value of another class has no buffer to link; loadFromValue and storeToValue then exchange
    // plain strings with it.
    if (UTextEditorValue* v = getEditorValue())
        v->getBuffer()->setView(this);
    setFocusable(true);
}

UTextEditorView::~UTextEditorView()
{
    // The window services, the buffer and the area may still hold plain pointers to this view, so
    // each is cleared. The buffer is left alone if another view has taken it over meanwhile.
    if (UWindowServices::get().getTextInputView() == this)
        UWindowServices::get().setTextInputView(nullptr);
    if (UTextEditorValue* v = getEditorValue())
        if (v->getBuffer() && v->getBuffer()->getView() == this)
            v->getBuffer()->clearView();
    if (area)
        area->forgetEditor();
}

UTextEditorValue* UTextEditorView::getEditorValue() const
{
    // Null when the value is of another class; callers choose between buffer and string handling
    // by that.
    return cmCast<UTextEditorValue>(value);
}

void UTextEditorView::addPassThroughCommand(const char* category, const char* name)
{
    passThroughCommands().append(new GCommand(category, name));
}

// -- text and selection

void UTextEditorView::setText(const char* t)
{
    // Without an area the text is not kept; onAttach reads it from the value later.
    if (!area)
        return;
    text = t ? t : "";
    anchor = caret = 0;
    // The snapshots belong to the replaced text, so a new text starts with an empty history.
    undoStack.clear();
    redoStack.clear();
    lastEditTyping = false;
    textChanged();
}

void UTextEditorView::getText(CmBuffer& out) const
{
    // Without an area the output is left untouched rather than emptied, so a detached view cannot
    // wipe a buffer it is asked to fill.
    if (!area)
        return;
    out.rewind();
    const int32_t n = text.length();
    if (n <= 0) {
        out.putChar(0);
        return;
    }
    // Room for the text and its zero is made in one go before the two writes.
    out.grow(uint32_t(n) + 1);
    out.put(text.text(), uint32_t(n));
    out.putChar(0);
}

bool UTextEditorView::getSelectedText(CmBuffer& out) const
{
    // False means only that there is no area; an empty selection answers true and gives a lone
    // zero.
    if (!area)
        return false;
    const int32_t a = std::min(anchor, caret);
    const int32_t b = std::max(anchor, caret);
    out.rewind();
    out.put(text.text() + a, uint32_t(b - a));
    out.putChar(0);
    return true;
}

void UTextEditorView::storeToValue()
{
    if (!value)
        return;
    if (UTextEditorValue* v = getEditorValue()) {
        if (UTextEditorBuffer* buffer = v->getBuffer()) {
            getText(*buffer);
            buffer->setCursor(area ? getCursor() : 0);
            // The bytes went into the buffer without the value taking part, so its target is told
            // here.
            v->notifyTarget();
        }
        return;
    }
    CmBuffer temp;
    getText(temp);
    value->fromString(temp.getData() ? reinterpret_cast<const char*>(temp.getData()) : "");
}

void UTextEditorView::loadFromValue()
{
    if (UTextEditorValue* v = getEditorValue()) {
        if (UTextEditorBuffer* buffer = v->getBuffer()) {
            setText(buffer->getText());
            // The cursor must follow the text: setText puts the caret at 0, and the index is
            // clipped to the text then in place.
            setCursor(buffer->getCursor());
        }
        return;
    }
    if (!value) {
        setText("");
        return;
    }
    FTypes::String s;
    value->toString(s);
    setText(s.text());
}

bool UTextEditorView::setBuffer(UTextEditorBuffer* buffer, bool store)
{
    UTextEditorValue* v = getEditorValue();
    if (!v)
        return false;
    // Storing comes first, while the value still holds the old buffer; later it would write the
    // old text into the new one. The old buffer's link is likewise cleared before the value drops
    // its reference, which may be the last.
    if (store)
        storeToValue();
    if (UTextEditorBuffer* old = v->getBuffer())
        if (old->getView() == this)
            old->clearView();
    v->setBuffer(buffer);
    if (buffer)
        buffer->setView(this);
    loadFromValue();
    return true;
}

void UTextEditorView::setFont(const UFont& f)
{
    font = f;
    // Widths and line height depend on the font, so the lines and the area's size are worked out
    // again.
    if (area)
        textChanged();
}

void UTextEditorView::setCursor(int32_t offset)
{
    setSelection(offset, offset);
}

void UTextEditorView::setSelection(int32_t start, int32_t end)
{
    if (!area)
        return;
    // The end becomes the caret even when it lies before the start, so a selection can run
    // backwards. Indexes beyond the text are clipped.
    anchor = byteOffsetOf(start);
    caret = byteOffsetOf(end);
    lastEditTyping = false;
    showCaret();
}

int32_t UTextEditorView::getCursor() const
{
    return area ? characterIndexOf(std::min(anchor, caret)) : 0;
}

void UTextEditorView::getSelection(int32_t& start, int32_t& end) const
{
    // Without an area both numbers stay as the caller set them.
    if (!area)
        return;
    start = characterIndexOf(std::min(anchor, caret));
    end = characterIndexOf(std::max(anchor, caret));
}

// Counts from the start, as characters may take one byte or two. With widths 1, 2, 1 index 2 gives
// byte 3; a negative index gives 0, and one past the end gives the length.
int32_t UTextEditorView::byteOffsetOf(int32_t index) const
{
    const bool doubleByte = textDoubleByte();
    const char* bytes = text.text();
    const int32_t n = text.length();
    int32_t at = 0;
    for (int32_t i = 0; i < index && at < n; ++i)
        at += textCharLength(doubleByte, bytes, n, at);
    return std::min(at, n);
}

// An offset inside a two-byte character counts that character as passed: with widths 1, 2, 1 both
// offset 2 and offset 3 give index 2.
int32_t UTextEditorView::characterIndexOf(int32_t offset) const
{
    const bool doubleByte = textDoubleByte();
    const char* bytes = text.text();
    const int32_t n = text.length();
    int32_t index = 0;
    for (int32_t at = 0; at < offset && at < n; at += textCharLength(doubleByte, bytes, n, at))
        ++index;
    return index;
}

int32_t UTextEditorView::characterStart(int32_t offset) const
{
    const int32_t n = text.length();
    offset = std::clamp(offset, 0, n);
    if (!textDoubleByte())
        return offset;
    // Lead bytes can only be told from the start: scan from the line's.
    const char* bytes = text.text();
    // A line's start is a sound place to scan from because layout breaks lines only between
    // characters.
    int32_t at = lineStartOf(offset);
    if (at > offset)
        at = 0;
    int32_t start = at;
    while (at < offset) {
        start = at;
        at += textCharLength(true, bytes, n, at);
    }
    // The scan either lands on the offset or jumps over it, which means the offset was a second
    // byte. For a character at bytes 4 and 5, offset 5 leaves at at 6 and start at 4, and 4 is the
    // answer.
    return at == offset ? offset : start;
}

int32_t UTextEditorView::nextCharacter(int32_t offset) const
{
    const int32_t n = text.length();
    const int32_t at = characterStart(offset);
    return at >= n ? n : at + textCharLength(textDoubleByte(), text.text(), n, at);
}

int32_t UTextEditorView::previousCharacter(int32_t offset) const
{
    // The inner call finds the character at the offset, the outer one the character holding the
    // byte before it, so a two-byte character is stepped over whole.
    return offset <= 0 ? 0 : characterStart(characterStart(offset) - 1);
}

int32_t UTextEditorView::getDataSize() const
{
    return area ? text.length() : 0;
}

// -- spelling

void UTextEditorView::setSpellingLanguage(const std::string& tag)
{
    TextSpelling& s = textSpelling();
    s.tag = tag;
    // With the checker gone and tried cleared, the next check loads the new dictionary. The raised
    // generation makes each view drop its kept answers in isMisspelt; nothing is redrawn from
    // here.
    s.checker.reset();
    s.tried = false;
    ++s.generation;
}

// Finds the word that holds the offset or ends right at it, so a caret just behind a word still
// finds it. The result is written only on success.
bool UTextEditorView::wordAround(int32_t offset, Line& word) const
{
    const bool doubleByte = textDoubleByte();
    const char* bytes = text.text();
    const int32_t n = text.length();
    const int32_t at = characterStart(offset);
    // A word starts at a letter that follows no letter (or a two-byte character).
    auto letterAt = [&](int32_t i) {
        return i >= 0 && i < n && textCharLength(doubleByte, bytes, n, characterStart(i)) == 1
               && textIsLetter(doubleByte, bytes[i]);
    };
    // In "don't" the apostrophe has letters on both sides and joins them; quotes around a word
    // have a letter on one side only and stay outside.
    auto joined = [&](int32_t i) { // an apostrophe inside a word
        return i > 0 && i + 1 < n && bytes[i] == '\'' && letterAt(i - 1) && letterAt(i + 1);
    };
    if (!letterAt(at) && !joined(at)) {
        if (!(at > 0 && letterAt(characterStart(at - 1))))
            return false;
    }
    // When the offset is just behind the word, the scan starts from the word's last letter
    // instead.
    int32_t start = letterAt(at) || joined(at) ? at : characterStart(at - 1);
    while (start > 0) {
        const int32_t before = characterStart(start - 1);
        // A gap of more than one byte means a two-byte character stands before, and that ends the
        // word.
        if (before != start - 1 || !(letterAt(before) || joined(before)))
            break;
        start = before;
    }
    int32_t end = start;
    while (end < n && (letterAt(end) || joined(end)))
        ++end;
    if (end == start)
        return false;
    // Words next to digits ("mp3", "x64") are names, not words.
    if ((start > 0 && std::isdigit(static_cast<unsigned char>(bytes[start - 1])))
        || (end < n && std::isdigit(static_cast<unsigned char>(bytes[end]))))
        return false;
    word = { start, end };
    return true;
}

bool UTextEditorView::isMisspelt(int32_t start, int32_t end)
{
    platform::spell::Checker* checker = (style & kSpellCheck) ? textSpellChecker() : nullptr;
    if (!checker || end <= start)
        return false;
    // Answers kept from an earlier dictionary do not hold for the present one.
    if (spellingGeneration != textSpelling().generation) {
        spelling.clear();
        spellingGeneration = textSpelling().generation;
    }
    // The key is the word's raw bytes, so a word that occurs often, or is redrawn often, is put to
    // the checker once per dictionary. Words that differ in case are kept apart.
    const std::string key(text.text() + start, size_t(end - start));
    auto known = spelling.find(key);
    if (known != spelling.end())
        return known->second;
    const std::string utf8 = textToUtf8(key.data(), int32_t(key.size()));
    // A word that does not convert cannot be put to the checker and counts as correct.
    const bool wrong = !utf8.empty() && !checker->check(utf8);
    spelling.emplace(key, wrong);
    return wrong;
}

std::vector<UTextEditorView::Line> UTextEditorView::misspeltWords(int32_t from, int32_t to)
{
    std::vector<Line> found;
    if (!area || !(style & kSpellCheck) || !textSpellChecker())
        return found;
    const int32_t n = text.length();
    to = std::min(to, n);
    for (int32_t at = characterStart(std::max(from, 0)); at < to;) {
        Line word {};
        // wordAround also answers a word that ends at the offset, and taking that again would
        // never move on. In "teh cat" offset 3 finds 0 to 3 once more; its end is not above 3, so
        // the scan goes to 4.
        if (wordAround(at, word) && word.end > at) {
            if (isMisspelt(word.start, word.end))
                found.push_back(word);
            at = word.end;
        } else {
            at = nextCharacter(at);
        }
    }
    return found;
}

bool UTextEditorView::isMisspeltAt(int32_t index)
{
    Line word {};
    return area && wordAround(byteOffsetOf(index), word) && isMisspelt(word.start, word.end);
}

std::vector<FString> UTextEditorView::spellingSuggestions(int32_t index, size_t most)
{
    std::vector<FString> out;
    Line word {};
    platform::spell::Checker* checker = (style & kSpellCheck) ? textSpellChecker() : nullptr;
    if (!area || !checker || !wordAround(byteOffsetOf(index), word))
        return out;
    const std::string utf8 = textToUtf8(text.text() + word.start, word.end - word.start);
    // The limit goes to the checker, and corrections left out below are not replaced, so fewer
    // than that may come back.
    for (const std::string& suggestion : checker->suggest(utf8, most)) {
        FString converted;
        // A correction the framework's encoding cannot hold is left out.
        if (converted.setFromUTF8(suggestion.c_str()) && !converted.isEmpty())
            out.push_back(converted);
    }
    return out;
}

bool UTextEditorView::replaceWordAt(int32_t index, const char* replacement)
{
    Line word {};
    if (!area || !replacement || !wordAround(byteOffsetOf(index), word))
        return false;
    // The word becomes the selection, so the change is an ordinary replacement and one undo step;
    // undo brings the old word back selected.
    anchor = word.start;
    caret = word.end;
    lastEditTyping = false;
    replaceSelection(replacement, int32_t(std::strlen(replacement)), false);
    return true;
}

UMenu* UTextEditorView::newSpellingMenu(int32_t index)
{
    if (!isMisspeltAt(index))
        return nullptr;
    auto* menu = new UMenu;
    const std::vector<FString> suggestions = spellingSuggestions(index);
    // Tags start at 1 because the area takes tag - 1 as the index and treats 0 as no choice. The
    // caller releases the menu.
    int32_t tag = 1;
    for (const FString& suggestion : suggestions)
        menu->addItem(suggestion.text(), tag++);
    if (suggestions.empty())
        if (UMenuItem* none = menu->addItem("(No Spelling Suggestions)", 0))
            none->setEnabled(false);
    return menu;
}

// -- find

bool UTextEditorView::find(const char* t, int32_t options)
{
    // Text and options are kept so that findNext can repeat the search; null becomes an empty
    // text, for which findNext answers false.
    findText = t ? t : "";
    findOptions = options;
    return findNext();
}

// Searches to the end of the text and does not go on from the top. When nothing is found the
// selection stays as it was.
bool UTextEditorView::findNext()
{
    const int32_t length = findText.length();
    if (length == 0 || !area)
        return false;
    const bool matchCase = findOptions & kMatchCase;
    const bool wholeWord = findOptions & kWholeWord;
    const bool doubleByte = textDoubleByte();
    const char* bytes = text.text();
    const int32_t n = text.length();
    // From the selection's start: a match already selected is found again.
    // Matches begin on characters, never inside one.
    for (int32_t at = characterStart(std::min(anchor, caret)); at + length <= n;
         at += textCharLength(doubleByte, bytes, n, at)) {
        if (!textMatchesAt(doubleByte, bytes + at, n - at, findText.text(), length, matchCase))
            continue;
        if (wholeWord) {
            // The first byte of the character before the match, or -1 at the text's start. Only
            // one-byte neighbours can extend a word: looking for "cat" passes over "cats" and
            // "cat_" but accepts "cat.".
            const int32_t before = at > 0 ? characterStart(at - 1) : -1;
            if ((before >= 0 && at - before == 1 && textIsWordChar(bytes[before]))
                || (at + length < n && textCharLength(doubleByte, bytes, n, at + length) == 1
                    && textIsWordChar(bytes[at + length])))
                continue;
        }
        anchor = at;
        caret = at + length;
        lastEditTyping = false;
        showCaret();
        return true;
    }
    return false;
}

// -- editing

void UTextEditorView::pushUndo(bool typing)
{
    // Typing in a row is one step.
    if (!(typing && lastEditTyping)) {
        // Taken before the change, so it holds the old text with its selection. Typing "abc" after
        // a click pushes one snapshot, before the "a", and one undo removes all three letters.
        undoStack.push_back({ text, anchor, caret });
        // The 101st step pushes out the oldest.
        if (undoStack.size() > kTextUndoDepth)
            undoStack.erase(undoStack.begin());
    }
    // Undone steps do not follow from the text as it will now be, so they cannot be redone after a
    // new edit.
    redoStack.clear();
    lastEditTyping = typing;
}

void UTextEditorView::replaceSelection(const char* bytes, int32_t count, bool typing)
{
    if (!area)
        return;
    const int32_t a = std::min(anchor, caret);
    const int32_t b = std::max(anchor, caret);
    // Leaving before pushUndo avoids a step that changes nothing and keeps the redo steps.
    if (a == b && count <= 0)
        return;
    // Typing over a selection also removes text, so it counts as a step of its own and the next
    // letter starts another.
    pushUndo(typing && b == a);
    if (b > a)
        text.remove(a, b - a);
    if (count > 0)
        text.insert(a, bytes, count);
    // The selection closes behind the inserted bytes: 3 bytes at offset 4 put both ends at 7.
    anchor = caret = a + std::max(count, 0);
    textChanged();
}

void UTextEditorView::insertText(const char* bytes, int32_t count)
{
    replaceSelection(bytes, count, true);
}

void UTextEditorView::stepHistory(std::vector<Snapshot>& from, std::vector<Snapshot>& to)
{
    if (!area || from.empty())
        return;
    // The present state goes onto the other stack, so undo and redo are the same move with the
    // stacks exchanged.
    to.push_back({ text, anchor, caret });
    // Copied out, because pop_back destroys the entry.
    Snapshot s = from.back();
    from.pop_back();
    text = s.text;
    anchor = s.anchor;
    caret = s.caret;
    lastEditTyping = false;
    textChanged();
}

void UTextEditorView::undo() { stepHistory(undoStack, redoStack); }

void UTextEditorView::redo() { stepHistory(redoStack, undoStack); }

void UTextEditorView::copy()
{
    // With nothing selected the clipboard keeps what it has.
    if (!area || anchor == caret)
        return;
    const int32_t a = std::min(anchor, caret);
    const int32_t b = std::max(anchor, caret);
    FString part(text.text() + a, b - a);
    UTextEditServices::get().putClipboardText(part.text());
}

void UTextEditorView::cut()
{
    if (!area || anchor == caret)
        return;
    copy();
    replaceSelection(nullptr, 0, false);
}

void UTextEditorView::paste()
{
    FString clip;
    if (!area || !UTextEditServices::get().getClipboardText(clip))
        return;
    // Not marked as typing, so each paste can be undone by itself.
    replaceSelection(clip.text(), clip.length(), false);
}

void UTextEditorView::clear()
{
    replaceSelection(nullptr, 0, false);
}

void UTextEditorView::selectAll()
{
    if (!area)
        return;
    anchor = 0;
    caret = text.length();
    lastEditTyping = false;
    showCaret();
}

// -- layout

int32_t UTextEditorView::getLineHeight() const
{
    UTextMetrics m;
    font.getTextMetrics(m);
    const int32_t h = m.ascent + m.descent + m.leading;
    // At least 1, because getOffsetAt, the paging keys and the area's drawing divide by it. A font
    // without metrics falls back on its size.
    return std::max(h > 0 ? h : font.getSize(), 1);
}

int32_t UTextEditorView::getAscent() const
{
    UTextMetrics m;
    font.getTextMetrics(m);
    // Without metrics four fifths of the size are used: size 10 gives 8.
    return m.ascent > 0 ? m.ascent : font.getSize() * 4 / 5;
}

int32_t UTextEditorView::wrapWidth() const
{
    if (!(style & kWrap) || !scrollView)
        return 0;
    // The 0 above means no wrapping, so a wrapping view must never give it; the floor of 10 sees
    // to that. A clip width of 200 gives 200 - 2 * 3 = 194.
    return std::max(scrollView->getClipWidth() - 2 * texteditor::kTextLeftMargin, 10);
}

// Fills lines with byte ranges in ascending order, leaving out the break characters. There is
// always at least one line, {0, 0} for an empty text. "ab\ncd" gives {0, 2} and {3, 5}, and "ab\n"
// gives {0, 2} and {3, 3}, so the caret can stand behind a final break.
void UTextEditorView::layout()
{
    lines.clear();
    const char* bytes = text.text();
    const int32_t n = text.length();
    const int32_t limit = wrapWidth();
    const bool doubleByte = textDoubleByte();
    int32_t start = 0;
    while (true) {
        int32_t end = start;
        while (end < n && !textIsBreak(bytes[end]))
            ++end;
        // Wrapped lines break after the last blank that fits, else where the width ends.
        int32_t lineStart = start;
        // Each pass cuts one line off the front until the rest fits; the rest is added behind the
        // loop.
        while (limit > 0 && lineStart < end) {
            int32_t lastBlank = -1;
            int32_t x = 0;
            int32_t fit = lineStart;
            const int32_t space = font.getStringWidth(" ");
            while (fit < end) {
                const char c = bytes[fit];
                const int32_t width = textCharLength(doubleByte, bytes, end, fit);
                int32_t advance;
                if (c == '\t') {
                    const int32_t tab = std::max(4 * space, 1);
                    // A tab reaches to the next stop: with stops 32 apart and x 40 it is (40 / 32
                    // + 1) * 32 - 40 = 24 wide. getOffsetX uses the same rule, and both must
                    // change together or wrapping and drawing would disagree.
                    advance = (x / tab + 1) * tab - x;
                } else {
                    advance = font.getStringWidth(FString(bytes + fit, width).text());
                }
                // The second condition lets one character onto a line however narrow the width is;
                // without it lineStart would not advance and the loop would not end.
                if (x + advance > limit && fit > lineStart)
                    break;
                x += advance;
                if (c == ' ' || c == '\t')
                    lastBlank = fit;
                fit += width;
            }
            if (fit >= end)
                break;
            // The blank stays on the upper line: "one two" overflowing within "two" gives {0, 4}
            // and {4, 7}. Without a blank lastBlank is -1, and the cut falls before the character
            // that did not fit.
            const int32_t breakAt = lastBlank >= lineStart ? lastBlank + 1 : fit;
            lines.push_back({ lineStart, breakAt });
            lineStart = breakAt;
        }
        lines.push_back({ lineStart, end });
        if (end >= n)
            break;
        // CR LF is one break.
        start = end + ((bytes[end] == '\r' && end + 1 < n && bytes[end + 1] == '\n') ? 2 : 1);
        if (start >= n) {
            lines.push_back({ n, n });
            break;
        }
    }
}

// The distance from the line's first character, without the margin, which callers add. Offsets
// outside the line are taken as its nearer end, so a selection over several lines can be passed in
// as it is.
int32_t UTextEditorView::getOffsetX(int32_t line, int32_t offset) const
{
    if (line < 0 || line >= int32_t(lines.size()))
        return 0;
    const Line& l = lines[size_t(line)];
    const char* bytes = text.text();
    const int32_t space = font.getStringWidth(" ");
    const int32_t tab = std::max(4 * space, 1);
    int32_t x = 0;
    int32_t run = l.start;
    const int32_t to = std::clamp(offset, l.start, l.end);
    // Text between tabs is measured as one string, not summed by character, because the area draws
    // it as one string too.
    for (int32_t i = l.start; i <= to; ++i) {
        if (i == to || bytes[i] == '\t') {
            if (i > run)
                x += font.getStringWidth(FString(bytes + run, i - run).text());
            if (i == to)
                break;
            x = (x / tab + 1) * tab;
            run = i + 1;
        }
    }
    return x;
}

int32_t UTextEditorView::getLineOfOffset(int32_t offset) const
{
    int32_t found = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].start > offset)
            break;
        found = int32_t(i);
    }
    return found;
}

int32_t UTextEditorView::getOffsetAt(const FTypes::Point& p) const
{
    if (lines.empty())
        return 0;
    const int32_t h = getLineHeight();
    // Points above or below the text go to the first or last line, which lets a drag run out of
    // the area.
    const int32_t line = std::clamp((p.y - texteditor::kTextTopMargin) / h, 0, int32_t(lines.size()) - 1);
    const Line& l = lines[size_t(line)];
    const int32_t x = p.x - texteditor::kTextLeftMargin;
    const bool doubleByte = textDoubleByte();
    int32_t best = l.start;
    int32_t before = 0;
    for (int32_t i = l.start; i <= l.end;) {
        const int32_t here = getOffsetX(line, i);
        // The nearer side of a character wins: for one reaching from 20 to 28, x 23 stays before
        // it and x 24 goes behind it.
        if (i > l.start && x < (before + here) / 2)
            break;
        best = i;
        before = here;
        if (i == l.end)
            break;
        // Stepping by whole characters keeps the answer from falling inside a two-byte one.
        i = std::min(l.end, i + textCharLength(doubleByte, text.text(), l.end, i));
    }
    return best;
}

int32_t UTextEditorView::lineStartOf(int32_t offset) const
{
    return lines.empty() ? 0 : lines[size_t(getLineOfOffset(offset))].start;
}

int32_t UTextEditorView::lineEndOf(int32_t offset) const
{
    return lines.empty() ? 0 : lines[size_t(getLineOfOffset(offset))].end;
}

void UTextEditorView::textChanged()
{
    // The order counts: the area's size and the caret's place are both read from the lines, and
    // the area needs its new size before the caret is scrolled into view.
    layout();
    if (area) {
        area->updateSize();
        area->invalidate();
    }
    showCaret();
}

void UTextEditorView::showCaret()
{
    if (!area)
        return;
    const int32_t line = getLineOfOffset(caret);
    const int32_t h = getLineHeight();
    const int32_t x = texteditor::kTextLeftMargin + getOffsetX(line, caret);
    const int32_t y = texteditor::kTextTopMargin + line * h;
    // Two pixels on either side keep the caret off the very edge after scrolling.
    area->makeRectVisible(FTypes::Rect(std::max(0, x - 2), y, x + 2, y + h));
    // Repaints even when nothing scrolled, as the caret or the selection may have changed.
    area->invalidate();
}

void UTextEditorView::moveCaret(int32_t to, bool extend)
{
    // Any number may come in: it is clipped to the text and taken back to the start of its
    // character. Leaving the anchor where it is makes the selection grow or shrink.
    caret = characterStart(to);
    if (!extend)
        anchor = caret;
    // Moving the caret ends a run of typing, so the next letter starts a new undo step.
    lastEditTyping = false;
    showCaret();
}

void UTextEditorView::clickAt(const FTypes::Point& p, bool extend)
{
    if (!area)
        return;
    // The area shows caret and selection only for a focused editor, so a click takes the focus
    // before it moves the caret.
    if (UWindowServices::get().getFocusView() != this)
        UWindowServices::get().setFocus(this);
    moveCaret(getOffsetAt(p), extend);
}

// -- keys

bool UTextEditorView::runEditCommand(const char* name)
{
    if (!std::strcmp(name, "Undo"))
        undo();
    else if (!std::strcmp(name, "Redo"))
        redo();
    else if (!std::strcmp(name, "Cut"))
        cut();
    else if (!std::strcmp(name, "Copy"))
        copy();
    else if (!std::strcmp(name, "Paste"))
        paste();
    else if (!std::strcmp(name, "Select All"))
        selectAll();
    else
        return false;
    // A known command counts as handled even if it had nothing to do, such as an undo with an
    // empty history.
    return true;
}

bool UTextEditorView::handleCommandKeys(const UKeyCode& key)
{
    if (!gCommandManager)
        return false;
    auto bound = [&](const char* category, const char* name) {
        CmArray list;
        // The list only borrows the bindings, so they outlive it.
        list.ownership = CmContainer::kNotOwned;
        gCommandManager->getKeyCommands(category, name, list);
        for (int32_t i = 0; i < list.getCount(); ++i)
            if (auto* k = cmCast<GKeyCommand>(list.at(i)); k && k->getKey() == key)
                return true;
        return false;
    };
    // A key is used up here only if it is bound to the command and the manager also handles it;
    // otherwise it goes on to the editor.
    static const char* const handedOn[][2] = { { "Edit", "Find" }, { "Edit", "Find Next" }, { "File", "Save" } };
    for (const auto& c : handedOn)
        if (bound(c[0], c[1]) && gCommandManager->handleKey(key))
            return true;
    for (CmLinkedListIterator it(passThroughCommands()); !it.isDone();)
        if (auto* c = cmCast<GCommand>(it.next()))
            if (bound(c->getCategory(), c->getName()) && gCommandManager->handleKey(key))
                return true;
    return false;
}

bool UTextEditorView::onKeyDown(const UKeyCode& key)
{
    // The order sets who wins: commands handed to the manager, then edit commands by their
    // bindings, then the fixed keys of handleEditKey. A binding therefore overrides a built-in
    // key.
    if (handleCommandKeys(key))
        return true;
    // Sent before the key has changed anything, so the receiver still finds the old text. Keys
    // that only move the caret are announced too.
    if ((style & kTypingNotices) && value && value->getTarget()) {
        FMessage typing("TextEditTyping");
        typing.setObject("View", this, 0);
        value->getTarget()->receiveMessage(&typing);
    }
    if (gCommandManager) {
        static const char* const editCommands[] = { "Undo", "Redo", "Copy", "Paste", "Cut", "Select All" };
        for (const char* name : editCommands) {
            CmArray list;
            list.ownership = CmContainer::kNotOwned;
            gCommandManager->getKeyCommands("Edit", name, list);
            for (int32_t i = 0; i < list.getCount(); ++i)
                if (auto* k = cmCast<GKeyCommand>(list.at(i)); k && k->getKey() == key)
                    return runEditCommand(name);
        }
    }
    if (!area)
        return false;
    return handleEditKey(key);
}

bool UTextEditorView::handleEditKey(const UKeyCode& key)
{
    const bool command = key.modifiers & (UKeyCode::kCommand | UKeyCode::kControl);
    const bool shift = key.modifiers & UKeyCode::kShift;
    if (command) {
        // The usual keys when no binding names them.
        switch (key.character | 0x20) {
        // Setting bit 0x20 turns 'Z' (0x5A) into 'z' (0x7A), so capitals match as well, and Shift
        // is free to choose Redo.
        case 'z':
            return runEditCommand(shift ? "Redo" : "Undo");
        case 'y':
            return runEditCommand("Redo");
        case 'x':
            return runEditCommand("Cut");
        case 'c':
            return runEditCommand("Copy");
        case 'v':
            return runEditCommand("Paste");
        case 'a':
            return runEditCommand("Select All");
        default:
            break;
        }
        // Of the remaining keys only Home and End have a meaning with a command modifier. Refusing
        // the others keeps their characters from being typed.
        if (key.virtualKey != kTextKeyHome && key.virtualKey != kTextKeyEnd)
            return false;
    }
    const int32_t h = getLineHeight();
    // One line less than fits, so a line stays in sight as a guide: a clip height of 300 at line
    // height 15 moves by 19.
    const int32_t page = scrollView ? std::max(scrollView->getClipHeight() / h - 1, 1) : 10;
    auto vertical = [&](int32_t by) {
        const int32_t line = getLineOfOffset(caret);
        const int32_t x = getOffsetX(line, caret);
        const int32_t to = std::clamp(line + by, 0, int32_t(lines.size()) - 1);
        // On the first or last line there is nowhere further to go, so the caret runs to the start
        // or the end of the text.
        if (to == line)
            return moveCaret(by < 0 ? 0 : text.length(), shift);
        // Aims at the middle of the target line at the caret's present x, so columns are kept by
        // position and not by character count. The x is not remembered: after a short line the
        // caret goes on from that line's end.
        const FTypes::Point p(texteditor::kTextLeftMargin + x, texteditor::kTextTopMargin + to * h + h / 2);
        moveCaret(getOffsetAt(p), shift);
    };
    switch (key.virtualKey) {
    case kTextKeyBackspace:
        // Without a selection the character before the caret is made one and then deleted. At the
        // start of the text the selection stays empty, and replaceSelection returns without an
        // undo step.
        if (anchor == caret && caret > 0)
            anchor = previousCharacter(caret);
        replaceSelection(nullptr, 0, false);
        return true;
    case kTextKeyDelete:
        if (anchor == caret && caret < text.length())
            caret = nextCharacter(caret);
        replaceSelection(nullptr, 0, false);
        return true;
    case kTextKeyTab:
        insertText("\t", 1);
        return true;
    case kTextKeyReturn:
    case kTextKeyEnter:
        // Each line typed is an undo step of its own.
        lastEditTyping = false;
        insertText("\n", 1);
        // insertText has just set this to true; left so, the next letter would join the line
        // break's step.
        lastEditTyping = false;
        return true;
    case kTextKeySpace:
        insertText(" ", 1);
        return true;
    case kTextKeyLeft:
    case kTextKeyRight: {
        const int32_t lo = std::min(anchor, caret), hi = std::max(anchor, caret);
        // Without Shift an arrow first closes the selection at its own side: one from 3 to 8 goes
        // to 3 on Left and to 8 on Right.
        if (!shift && lo != hi)
            moveCaret(key.virtualKey == kTextKeyLeft ? lo : hi, false);
        else
            moveCaret(key.virtualKey == kTextKeyLeft ? previousCharacter(caret) : nextCharacter(caret), shift);
        return true;
    }
    case kTextKeyUp:
        vertical(-1);
        return true;
    case kTextKeyDown:
        vertical(1);
        return true;
    case kTextKeyPageUp:
        vertical(-page);
        return true;
    case kTextKeyPageDown:
        vertical(page);
        return true;
    case kTextKeyHome:
        moveCaret(command ? 0 : lineStartOf(caret), shift);
        return true;
    case kTextKeyEnd:
        moveCaret(command ? text.length() : lineEndOf(caret), shift);
        return true;
    default:
        break;
    }
    // A lead byte alone is no character.
    if (key.character >= 0x20 && key.character != 0x7F && !textIsLead(textDoubleByte(), char(key.character))) {
        const char c = char(key.character);
        insertText(&c, 1);
        return true;
    }
    return false;
}

// -- messages

void UTextEditorView::update(CmObject* sender, int32_t message)
{
    if (sender == value && message == kChanged) {
        // This replaces the whole text and so also empties the undo history.
        loadFromValue();
        return;
    }
    if (message == kDestroyed)
        UControl::update(sender, message);
}

int32_t UTextEditorView::receiveMessage(FMessage* message)
{
    if (!area || !message)
        return UControl::receiveMessage(message);
    if (message->isName("MenuCanSelect")) {
        const int64_t tag = message->getInt("Tag");
        // These are the tags that MenuSelect carries out below, so a new item must be added in
        // both places. The answer does not depend on whether there is anything to undo or copy.
        if (tag >= 8 && tag <= 15)
            return 1;
        return UControl::receiveMessage(message);
    }
    if (message->isName("MenuSelect")) {
        switch (message->getInt("Tag")) {
        case 8:
            undo();
            break;
        case 9:
            redo();
            break;
        case 10:
            cut();
            break;
        case 11:
            copy();
            break;
        case 12:
            paste();
            break;
        case 13:
            clear();
            break;
        case 14:
            selectAll();
            break;
        case 15:
            setCursor(0);
            break;
        default:
            break;
        }
        return 1;
    }
    // The wheel scrolls the text, not the value.
    if (message->isName("Wheel"))
        return scrollView ? scrollView->receiveMessage(message) : 1;
    return UControl::receiveMessage(message);
}

// -- view

bool UTextEditorView::draw(const FTypes::Rect&)
{
    if (!(style & kFrame))
        return true;
    UDrawPort port(this);
    UPen pen(UColor(0));
    // Fills the border that onAttach leaves free by insetting the scroll view by 2; the two
    // numbers belong together.
    pen.width = 2;
    port.setPen(pen);
    port.frameRect(URect(0, 0, getWidth(), getHeight()));
    return true;
}

bool UTextEditorView::onMouseMove(const FTypes::Point&)
{
    if (area)
        UWindowServices::get().setCursor(this, texteditor::kTextIBeamCursor);
    return false;
}

bool UTextEditorView::onMouseEnter(const FTypes::Point&)
{
    if (area)
        UWindowServices::get().setCursor(this, texteditor::kTextIBeamCursor);
    return false;
}

bool UTextEditorView::onMouseLeave(const FTypes::Point&)
{
    UWindowServices::get().setCursor(this, -1);
    return true;
}

void UTextEditorView::onFocus()
{
    focused = true;
    UWindowServices::get().setTextInputView(this);
    // Caret and selection are shown only with the focus, so the area is repainted both when it
    // comes and when it goes.
    if (area)
        area->invalidate();
}

void UTextEditorView::onBlur()
{
    if (style & kStoreOnBlur)
        storeToValue();
    focused = false;
    if (area)
        area->invalidate();
    UView::onBlur();
    // Given up only while it is still this view's, as another view may have claimed it by now.
    if (UWindowServices::get().getTextInputView() == this)
        UWindowServices::get().setTextInputView(nullptr);
}

bool UTextEditorView::syncNativeFrames()
{
    return UControl::syncNativeFrames();
}

bool UTextEditorView::onParentResized(const FTypes::Rect& oldBounds)
{
    const bool result = UControl::onParentResized(oldBounds);
    // Line breaks of wrapped text depend only on the width, so a change of height merely resizes
    // the area. The base call runs first so that the clip sizes read here are the new ones.
    if (area && (style & kWrap) && oldBounds.getWidth() != bounds.getWidth())
        textChanged();
    else if (area)
        area->updateSize();
    return result;
}

bool UTextEditorView::onAttach(UView* parent)
{
    const bool result = UControl::onAttach(parent);
    // The inner views are built once, and only under a parent that is already in a window; until
    // then the text stays in the value.
    if (area || !parent || !parent->getWindow())
        return result;
    URect r(0, 0, getWidth(), getHeight());
    if (style & kFrame)
        r.inset(2, 2);
    uint64_t bars = UScrollView::kVerticalBar;
    // Wrapped text is broken to the visible width and needs no horizontal bar.
    if (!(style & kWrap))
        bars |= UScrollView::kHorizontalBar;
    area = new UTextEditorArea(URect(0, 0, r.getWidth(), r.getHeight()), this);
    scrollView = new UScrollView(r, bars, area);
    scrollView->setSmallBars(!(style & kNormalBars));
    scrollView->setAttachment(0x100 | 0x200 | 0x400 | 0x800);
    addView(scrollView);
    // Comes last because setText needs the area, and wrapping needs the scroll view's clip width.
    loadFromValue();
    return result;
}

bool UTextEditorView::onDetach(UView* parent)
{
    // Must run while the area exists, since getText gives nothing without it.
    if (style & kStoreOnDetach)
        storeToValue();
    if (scrollView) {
        UScrollView* holder = scrollView;
        // Cleared before the removal, so that a call coming back meanwhile finds no scroll view.
        // The area is cut loose before the release, in case it outlives this view's use of it.
        scrollView = nullptr;
        removeView(holder);
        if (area)
            area->forgetEditor();
        area = nullptr;
        holder->release();
    }
    if (UWindowServices::get().getTextInputView() == this)
        UWindowServices::get().setTextInputView(nullptr);
    // The next onAttach reads the text from the value, so edits not stored by now end here.
    text = "";
    lines.clear();
    undoStack.clear();
    redoStack.clear();
    anchor = caret = 0;
    return UControl::onDetach(parent);
}
