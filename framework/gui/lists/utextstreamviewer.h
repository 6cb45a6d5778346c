#pragma once
#include "framework/gui/draw/ufont.h"
#include "framework/gui/views/uview.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class FBufferedStream;
class FStream;
class UKeywordList;

// A read-only view of a text stream of any length: it keeps only the offsets
// of the line starts and reads the lines it draws, in a monospaced font, with
// the words of a keyword list in the list's colour. Every read goes through
// one buffered block of the stream, so lines that lie in one block cost one
// read of the stream. Main thread.
class UTextStreamViewer : public UView
{
public:
    UTextStreamViewer(const FTypes::Rect& frame, FStream* stream);
    UTextStreamViewer();
    // Its own references on the stream and the keyword list.
    UTextStreamViewer(const UTextStreamViewer& other);
    ~UTextStreamViewer() override;

    // Rebuilds the line index of a new stream; null keeps the old index.
    void setStream(FStream* stream);
    FStream* getStream() const { return stream; }
    void setFont(const UFont& font);
    const UFont& getFont() const { return font; }
    // In widths of a blank.
    void setMargin(int32_t spaces);
    // Counted.
    void setKeywordList(UKeywordList* list);
    UKeywordList* getKeywordList() const { return keywords; }
    // The first line from that line on that holds the text goes to the top.
    bool find(const char* text, int32_t firstLine);
    void scrollToLine(int32_t line);
    void updateSize();

    int32_t getLineCount() const { return int32_t(lineStarts.size()); }
    const std::vector<int64_t>& getLineStarts() const { return lineStarts; }
    int32_t getLineHeight() const { return std::max(font.getSize(), 1); }

    // The offsets of the line starts of a stream read from its start: CR, LF,
    // CR LF and LF CR each end a line; a break at the very end starts none.
    static void indexLines(FStream& stream, std::vector<int64_t>& out);
    static constexpr int32_t kReadBlock = 10240;

    int32_t receiveMessage(FMessage* message) override;
    bool draw(const FTypes::Rect& update) override;
    bool onMouseDown(const FTypes::Point&) override { return true; }
    bool onAttach(UView* parent) override;

    CM_DECLARE_CLASS(UTextStreamViewer, UView)

private:
    // The bytes of the line that starts there, up to its break; false when a read failed.
    bool readLine(int64_t start, std::vector<char>& out) const;
    // The line starts read byte by byte from a buffered stream.
    static void indexBuffered(FStream& buffered, std::vector<int64_t>& out);

    UKeywordList* keywords = nullptr;
    FStream* stream = nullptr;
    // Over the stream, in blocks of kReadBlock bytes.
    FBufferedStream* reader = nullptr;
    UFont font { 3, 14, 0, 0 };
    int32_t margin = 1;
    std::vector<int64_t> lineStarts { 0 };
};
