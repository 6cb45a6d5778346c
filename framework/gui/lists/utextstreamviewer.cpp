/*
 * Shows a text stream by indexing where its lines start and reading back the lines that a redraw
 * or a search needs. setStream() wraps the stream in a buffered reader and scans it once; draw()
 * and find() then seek to an entry of that index and read up to the next break. The height follows
 * from the line count and the line height, while the width starts from a fixed minimum and grows
 * when draw() meets a longer line.
 */
#include "framework/gui/lists/utextstreamviewer.h"

#include "framework/core/fmessage.h"
#include "framework/files/fbufferedstream.h"
#include "framework/files/fstream.h"
#include "framework/gui/lists/utexteditor.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uscrollview.h"

#include <cctype>
#include <string>

CM_IMPLEMENT_CLASS(UTextStreamViewer, UView)

namespace {

constexpr int32_t kStreamViewerWidth = 2500;

} // namespace

UTextStreamViewer::UTextStreamViewer(const FTypes::Rect& r, FStream* s)
    : UView(r)
{
    setStream(s);
}

UTextStreamViewer::UTextStreamViewer() = default;

UTextStreamViewer::UTextStreamViewer(const UTextStreamViewer& other)
    : UView(other)
    , keywords(other.keywords)
    , stream(other.stream)
    , font(other.font)
    , margin(other.margin)
    , lineStarts(other.lineStarts)
{
    if (keywords)
        keywords->incRef();
    if (stream) {
        stream->incRef();
        // A reader of its own, since both destructors release theirs. The copied index still fits
        // because the stream is the same, so no new scan is needed.
        reader = new FBufferedStream(stream, kReadBlock, false);
    }
}

UTextStreamViewer::~UTextStreamViewer()
{
    if (keywords)
        keywords->release();
    // The reader works on the stream, so it is let go first.
    if (reader)
        reader->release();
    if (stream)
        stream->release();
}

void UTextStreamViewer::indexLines(FStream& s, std::vector<int64_t>& out)
{
    auto* buffered = new FBufferedStream(&s, kReadBlock, false);
    indexBuffered(*buffered, out);
    buffered->release();
}

// A start is recorded on the first byte after a break, which is why a break at the very end adds
// no line. State 0 is inside a line, 1 follows a CR, 2 an LF, 3 and 4 a complete pair. For a CR LF
// b the states run 0, 1, 3 and offset 3 is pushed, giving 0 and 3; for a LF LF b the second LF is
// itself a line start, giving 0, 2 and 3.
void UTextStreamViewer::indexBuffered(FStream& s, std::vector<int64_t>& out)
{
    out.clear();
    out.push_back(0);
    if (s.seek(0, kSeekSet) != 0)
        return;
    int32_t state = 0;
    char c = 0;
    for (int64_t p = 0; s.readRaw(&c, 1) == 1; ++p) {
        const int32_t kind = c == '\r' ? 1 : c == '\n' ? 2 : 0;
        switch (state) {
        case 0:
            state = kind;
            break;
        case 1:
            if (kind == 2) {
                state = 3;
            } else {
                out.push_back(p);
                state = kind;
            }
            break;
        case 2:
            if (kind == 1) {
                state = 4;
            } else {
                out.push_back(p);
                state = kind;
            }
            break;
        default:
            out.push_back(p);
            state = kind;
            break;
        }
    }
}

void UTextStreamViewer::setStream(FStream* s)
{
    // Setting the same stream again does not rescan it, even when its content has changed.
    if (s == stream)
        return;
    if (s)
        s->incRef();
    if (reader)
        reader->release();
    reader = nullptr;
    if (stream)
        stream->release();
    stream = s;
    if (stream) {
        reader = new FBufferedStream(stream, kReadBlock, false);
        indexBuffered(*reader, lineStarts);
    }
    // A view that is not attached yet skips this; onAttach() sizes it later.
    if (isAttached() && isVisible()) {
        updateSize();
        if (UView* holder = findScrollView()) {
            auto* scroll = static_cast<UScrollView*>(holder);
            scroll->setHScrollPosition(0);
            scroll->setVScrollPosition(0);
        }
        redraw();
    }
}

void UTextStreamViewer::setFont(const UFont& f)
{
    font = f;
    if (isAttached() && isVisible()) {
        updateSize();
        redraw();
    }
}

void UTextStreamViewer::setMargin(int32_t spaces)
{
    margin = spaces;
    if (isAttached() && isVisible())
        redraw();
}

void UTextStreamViewer::setKeywordList(UKeywordList* list)
{
    // Taken before the old list is released, so setting the same list again can't drop its last
    // reference in between.
    if (list)
        list->incRef();
    if (keywords)
        keywords->release();
    keywords = list;
}

bool UTextStreamViewer::readLine(int64_t start, std::vector<char>& out) const
{
    out.clear();
    if (!reader || reader->seek(start, kSeekSet) != start)
        return false;
    char c = 0;
    while (reader->readRaw(&c, 1) == 1) {
        if (c == '\r' || c == '\n')
            return true;
        out.push_back(c);
    }
    // The end of the stream lands here too, with the bytes read so far in out. A last line without
    // a break does so, which is why draw() ignores the result for that line.
    return false;
}

bool UTextStreamViewer::find(const char* text, int32_t firstLine)
{
    if (!stream || !text || !*text)
        return false;
    const std::string wanted(text);
    std::vector<char> line;
    // Lines are searched one at a time and byte for byte, so a text that contains a break is not
    // found.
    for (int32_t i = std::max(firstLine, 0); i < getLineCount(); ++i) {
        readLine(lineStarts[size_t(i)], line);
        if (std::string(line.begin(), line.end()).find(wanted) != std::string::npos) {
            scrollToLine(i);
            return true;
        }
    }
    return false;
}

void UTextStreamViewer::scrollToLine(int32_t line)
{
    if (UView* holder = findScrollView()) {
        auto* scroll = static_cast<UScrollView*>(holder);
        scroll->setHScrollPosition(0);
        scroll->setVScrollPosition(std::max(line, 0) * getLineHeight());
    }
}

void UTextStreamViewer::updateSize()
{
    int32_t wantedWidth = kStreamViewerWidth;
    // One line more than the count, because draw() puts line i at y = (i + 1) * h. The product is
    // taken in 64 bits and capped, so a very long stream can't overflow the height.
    const int64_t tall = int64_t(getLineCount() + 1) * getLineHeight();
    int32_t wantedHeight = int32_t(std::min<int64_t>(tall, INT32_MAX / 2));
    if (UView* p = getParent()) {
        wantedWidth = std::max(wantedWidth, p->getWidth());
        wantedHeight = std::max(wantedHeight, p->getHeight());
    }
    URect r = frame;
    r.bottom = r.top + wantedHeight;
    // The width only grows here: a view that draw() widened for a long line keeps that width.
    if (r.getWidth() < wantedWidth)
        r.right = r.left + wantedWidth;
    if (r != frame) {
        if (UView* p = getParent())
            p->setSubviewFrame(this, r, false);
        else
            setFrame(r, false);
    }
    if (UView* holder = findScrollView())
        static_cast<UScrollView*>(holder)->updateScrollRanges();
}

int32_t UTextStreamViewer::receiveMessage(FMessage* message)
{
    if (message && message->isName("UpdateSize")) {
        if (isAttached() && isVisible())
            updateSize();
        return 1;
    }
    return UView::receiveMessage(message);
}

bool UTextStreamViewer::onAttach(UView* parent)
{
    const bool result = UView::onAttach(parent);
    updateSize();
    return result;
}

bool UTextStreamViewer::draw(const FTypes::Rect& update)
{
    UDrawPort port(this);
    UScheme* scheme = UScheme::getApplicationScheme();
    port.setBrush((scheme ? scheme : getScheme())->getBrush(22));
    port.fillRect(update);
    if (!stream)
        return true;
    const int32_t h = getLineHeight();
    UFont keywordFont(font);
    if (keywords)
        keywordFont.setColor(keywords->getColor());
    port.setFont(font);
    const int32_t space = std::max(font.getStringWidth(" "), 1);
    int32_t widest = getWidth();
    std::vector<char> line;
    std::string word;
    for (int32_t i = std::max(0, update.top / h - 1); i < getLineCount(); ++i) {
        const int32_t y = (i + 1) * h;
        const bool whole = readLine(lineStarts[size_t(i)], line);
        int32_t x = space * margin;
        int32_t wordClass = 0;
        // Draws the collected run in one call and moves x on by its width in the font it was drawn
        // with.
        auto flush = [&] {
            if (word.empty())
                return;
            const bool isKey = keywords && keywords->isKeyword(word.c_str());
            port.setFont(isKey ? keywordFont : font);
            port.drawString(word.c_str(), FTypes::Point(x, y));
            x += (isKey ? keywordFont : font).getStringWidth(word.c_str());
            word.clear();
        };
        for (char c : line) {
            const auto u = static_cast<unsigned char>(c);
            // Letters and other printable characters form separate runs, so a keyword is looked up
            // without the punctuation beside it: if(x1) splits into if, (, x and 1).
            const int32_t kind = std::isalpha(u) ? 1 : (std::isprint(u) && c != ' ') ? 2 : 0;
            if (kind != wordClass)
                flush();
            wordClass = kind;
            if (kind) {
                word.push_back(c);
                continue;
            }
            // A tab moves on by four blanks rather than to a tab stop, and other unprintable
            // characters take no room.
            if (c == ' ')
                x += space;
            else if (c == '\t')
                x += 4 * space;
        }
        // The last run has no following character to push it out.
        flush();
        widest = std::max(widest, x);
        if (!whole && i + 1 < getLineCount()) {
            // A failed read ends the drawing after this line.
            break;
        }
        if (y > update.bottom + 2 * h)
            break;
    }
    // A line's width is known only after it has been read, so the view is widened here and not in
    // updateSize().
    if (widest > getWidth()) {
        URect r = frame;
        r.right = r.left + widest;
        if (UView* p = getParent())
            p->setSubviewFrame(this, r, true);
        else
            setFrame(r, true);
    }
    return true;
}
