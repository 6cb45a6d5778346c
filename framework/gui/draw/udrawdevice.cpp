/*
 * Gathers line segments, four values each, so that a device gets them in one call. addLine merges
 * or appends, and flush sends what is pending, also on destruction, so the device must outlive the
 * batch.
 */
#include "framework/gui/draw/udrawdevice.h"

#include <algorithm>

ULineBatch::ULineBatch(UDrawDevice* device, int32_t segments)
    : device(device)
    , pen(device ? device->getPen() : UPen())
    , values(new int32_t[size_t(std::max(segments, 1)) * 4])
    , capacity(std::max(segments, 1) * 4)
{
    pen.antialias = true;
}

ULineBatch::~ULineBatch()
{
    flush();
    delete[] values;
}

// The pen is applied at flush, so pending segments get the new one too unless flush is called
// first.
void ULineBatch::setPen(const UPen& other)
{
    pen.mode = other.mode;
    pen.style = other.style;
    pen.width = other.width;
    pen.color = other.color;
    pen.alpha = other.alpha;
}

void ULineBatch::addLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (y1 == y2 && x1 > x2)
        std::swap(x1, x2);
    else if (x1 == x2 && y1 > y2)
        std::swap(y1, y2);
    if (count >= 4) {
        int32_t* last = values + count - 4;
        // A segment on the same vertical (or horizontal) line that touches or
        // overlaps the last one grows it instead.
        if (x1 == x2 && last[0] == x1 && last[2] == x1) {
            int32_t a = last[1], b = last[3];
            // (5,0)-(5,10) followed by (5,10)-(5,20) becomes (5,0)-(5,20). A segment reaching
            // beyond the last one at both ends is appended instead.
            if (y1 >= a && y1 <= b) {
                last[3] = std::max(b, y2);
                return;
            }
            if (y2 >= a && y2 <= b) {
                last[1] = y1;
                return;
            }
        } else if (y1 == y2 && last[1] == y1 && last[3] == y1) {
            int32_t a = last[0], b = last[2];
            if (x1 >= a && x1 <= b) {
                last[2] = std::max(b, x2);
                return;
            }
            if (x2 >= a && x2 <= b) {
                last[0] = x1;
                return;
            }
        }
    }
    values[count++] = x1;
    values[count++] = y1;
    values[count++] = x2;
    values[count++] = y2;
    // Sending at once when full leaves room for the next four values.
    if (count >= capacity)
        flush();
}

void ULineBatch::flush()
{
    if (count > 0 && device) {
        device->setPen(pen);
        device->drawLines(values, count);
    }
    count = 0;
}
