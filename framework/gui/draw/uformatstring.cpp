#include "framework/gui/draw/uformatstring.h"

#include "framework/core/ftypesstring.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/core/ulanguage.h"

#include <algorithm>

namespace {

bool formatIsBreak(char c) { return c == '\r' || c == '\n'; }

// Tabs count as five spaces when a line is measured.
std::string formatMeasuredForm(const char* start, size_t length)
{
    std::string s;
    for (size_t i = 0; i < length; i++) {
        if (start[i] == '\t')
            s.append(5, ' ');
        else
            s.push_back(start[i]);
    }
    return s;
}

// One break at p (CR LF and LF CR together count as one); answers the length, 0 when none.
size_t formatBreakLength(const char* p, bool doubleByte)
{
    if (formatIsBreak(p[0]))
        return formatIsBreak(p[1]) && p[1] != p[0] ? 2 : 1;
    if (doubleByte && p[0] == '\\' && (p[1] == 'n' || p[1] == 'r'))
        return 2;
    return 0;
}

} // namespace

UFormatString::UFormatString(const char* text, const FTypes::Rect& r, const UFont& f)
    : font(f)
    , rect(r)
{
    setText(text);
}

int32_t UFormatString::getStringWidth(const char* text)
{
    return font.getStringWidth(text);
}

void UFormatString::getStringExtent(const char* text, FTypes::Rect& out)
{
    font.getStringExtent(text, out);
}

void UFormatString::drawLine(UDrawDevice* port, const char* text, const FTypes::Rect& r, int32_t alignment,
                             int32_t option)
{
    if (port)
        port->drawStringInRect(text, r, alignment, option);
}

void UFormatString::addLine(const char* start, size_t length, bool doubleByte)
{
    if (length == 0)
        return;
    std::string line;
    size_t i = 0;
    for (; i < length && start[i] == '\t'; i++)
        line.append(5, ' ');
    line.append(start + i, length - i);
    if (lines.empty() || lineHeight == 0) {
        FTypes::Rect extent;
        getStringExtent(line.c_str(), extent);
        lineHeight = extent.getHeight() + (doubleByte ? 2 : 1);
    }
    lines.push_back(line);
}

void UFormatString::setText(const char* text)
{
    lines.clear();
    lineHeight = 0;
    if (!text)
        return;
    const int32_t available = rect.right - rect.left;
    const int32_t kind = LanguageSupport::getSystemLanguage();
    const bool doubleByte = LanguageSupport::isDoubleByteScript(kind);
    const char* p = text;
    while (*p) {
        const char* lineStart = p;
        const char* end = nullptr; // where the line breaks
        bool atBreak = false;
        if (!doubleByte) {
            const char* lastWordEnd = nullptr;
            const char* q = p;
            for (;;) {
                char c = *q;
                if (c == ' ' || c == '\t' || formatIsBreak(c) || c == 0) {
                    std::string measured = formatMeasuredForm(lineStart, size_t(q - lineStart));
                    if (getStringWidth(measured.c_str()) > available) {
                        end = lastWordEnd ? lastWordEnd : q;
                        break;
                    }
                    if (formatIsBreak(c)) {
                        end = q;
                        atBreak = true;
                        break;
                    }
                    if (c == 0) {
                        end = q;
                        break;
                    }
                    lastWordEnd = q;
                }
                q++;
            }
            addLine(lineStart, size_t(end - lineStart), false);
            p = end;
            if (!atBreak) {
                // A rectangle too narrow for anything still moves on.
                if (p == lineStart && *p)
                    p++;
                // The spaces and breaks after a wrapped line are skipped.
                while (*p == ' ' || formatIsBreak(*p))
                    p++;
                continue;
            }
        } else {
            const char* q = p;
            for (;;) {
                if (*q == 0) {
                    end = q;
                    break;
                }
                if (formatBreakLength(q, true)) {
                    end = q;
                    atBreak = true;
                    break;
                }
                size_t step = LanguageSupport::isLeadByte(kind, uint8_t(*q)) && q[1] ? 2 : 1;
                std::string measured(lineStart, size_t(q - lineStart) + step);
                if (getStringWidth(measured.c_str()) > available && q != lineStart) {
                    end = q;
                    break;
                }
                q += step;
            }
            addLine(lineStart, size_t(end - lineStart), true);
            p = end;
            if (!atBreak)
                continue;
        }
        // The line's own break, then one empty line for every further break before more text.
        p += formatBreakLength(p, doubleByte);
        while (size_t n = formatBreakLength(p, doubleByte)) {
            p += n;
            if (*p)
                lines.emplace_back();
        }
    }
}

int32_t UFormatString::getMaxLineWidth()
{
    int32_t widest = 0;
    for (const std::string& line : lines)
        if (!line.empty())
            widest = std::max(widest, getStringWidth(line.c_str()));
    return widest;
}

void UFormatString::draw(UDrawDevice* port, int32_t flags)
{
    FTypes::Rect r = rect;
    int32_t alignment = flags & 3;
    if (flags & kFromBottom) {
        r.top = r.bottom - lineHeight;
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (!it->empty())
                drawLine(port, it->c_str(), r, alignment, 1);
            r.offset(0, -lineHeight);
        }
        return;
    }
    r.bottom = r.top + lineHeight;
    int32_t total = getHeight();
    if (!(flags & 0xFFFC) && total < rect.getHeight())
        r.offset(0, (rect.getHeight() - total) / 2);
    for (const std::string& line : lines) {
        if (!line.empty())
            drawLine(port, line.c_str(), r, alignment, 1);
        r.offset(0, lineHeight);
    }
}

bool UFormatString::measureText(const char* text, const UFont& font, FTypes::Point& out)
{
    UFormatString s(text, FTypes::Rect(0, 0, 100000, 10), font);
    out.x = s.getMaxLineWidth();
    out.y = s.getHeight();
    return out.x != 0 && out.y != 0;
}

int32_t UFormatString::getTextHeight(const char* text, int32_t width, const UFont& font)
{
    UFormatString s(text, FTypes::Rect(0, 0, width, 10), font);
    return s.getHeight();
}

int32_t UFormatString::drawText(UDrawDevice* port, const char* text, const FTypes::Rect& r, const UFont& font,
                                int32_t flags)
{
    UFormatString s(text, r, font);
    s.draw(port, flags);
    return s.getHeight();
}

bool UFormatString::shortenText(UDrawDevice* port, FTypes::String& text, const FTypes::Rect& r, int32_t mode)
{
    const int32_t kind = LanguageSupport::getSystemLanguage();
    const int32_t n = LanguageSupport::countCharacters(kind, text.text());
    if (n < 8)
        return false;
    if (!port)
        return true;
    const int32_t width = r.getWidth();
    if (port->getStringWidth(text.text()) <= width)
        return true;
    FTypes::String candidate, head, tail;
    auto tryCandidate = [&]() {
        candidate.assign(head);
        candidate.append("...");
        candidate.append(tail);
        if (port->getStringWidth(candidate.text()) < width) {
            text.assign(candidate);
            return true;
        }
        return false;
    };
    if (mode == 0) {
        LanguageSupport::copyCharacters(kind, text.text(), n - 2, 2, tail);
        for (int32_t k = n - 5; k >= 3; k--) {
            LanguageSupport::copyCharacters(kind, text.text(), 0, k, head);
            if (tryCandidate())
                break;
        }
    } else if (mode == 1) {
        const int32_t h = n / 2;
        const FTypes::String original(text);
        for (int32_t i = 2; i <= n - 1; i++) {
            head.assign("");
            if (h - i > 0 || h - i == -1)
                LanguageSupport::copyCharacters(kind, original.text(), 0, h - i, head);
            tail.assign("");
            LanguageSupport::copyCharacters(kind, original.text(), h + i, -1, tail);
            if (tryCandidate())
                break;
        }
    }
    return true;
}
