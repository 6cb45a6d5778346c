#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/urect.h"

#include <cstdint>
#include <vector>

class UView;

// Builds simple forms in code: a writing position inside a view's area, rows
// of labels, buttons, fields, frames, lists and separator lines, placed left,
// right, centred or spread with the view scheme's spacing and heights.
class UFormLayouter : public CmObject
{
    CM_DECLARE_CLASS(UFormLayouter, CmObject)
public:
    enum : int16_t {
        kCentred = 0,
        kLeft = 1,
        kRight = 2,
        kSpread = 3,
    };
    // The scheme metrics the layouter reads.
    enum : int32_t {
        kMetricSpacing = 0,
        kMetricButtonHeight = 1,
        kMetricButtonWidth = 2,
        kMetricRowHeight = 3,
    };

    UFormLayouter() = default;
    explicit UFormLayouter(UView* view);
    UFormLayouter(const UFormLayouter& other) = default;

    void reset();
    void setRowHeight(int32_t h) { rowHeight = h; }
    void setAlignment(int16_t mode);
    void nextRow();
    void previousRow();
    void halfRowDown();
    void halfRowUp();
    void moveDown(int32_t n);
    void moveUp(int32_t n);
    // h -1: the row height.
    void moveToBottom(int32_t h = -1);
    void moveToTop();

    FTypes::Rect placeRect(int32_t w);
    // Left or right alignment only; an empty rectangle otherwise.
    FTypes::Rect fillRestOfRow();
    FTypes::Rect getRemainingArea() const;
    FTypes::Rect placeFullWidth(int32_t h);
    void placeRects(int32_t w, FTypes::Rect* rects, int32_t n);

    // A width of 0 or less takes the default the scheme or the text gives.
    UView* addLabel(int32_t w, const char* text, int16_t attachment = 0);
    UView* addButton(int32_t w, const char* text, int16_t attachment = 0, int32_t style = 0);
    UView* addTextEdit(int32_t w, int32_t style, const char* text, const char* initial, int16_t attachment = 0);
    UView* addSeparator();
    UView* addFrame(int32_t w, int32_t h, int32_t style, const char* title);
    UView* addStringList(int32_t w, int32_t h);

    // Makes the views as wide as the widest (at least minimum), adds them to
    // the parent when given; the largest right edge.
    static int32_t equalizeWidths(const std::vector<UView*>& views, UView* parent, int32_t minimum);

    int32_t getX() const { return x; }
    int32_t getY() const { return y; }
    int32_t getRowHeight() const { return rowHeight; }
    int32_t getSpacing() const { return spacing; }
    int16_t getAlignment() const { return alignment; }
    const FTypes::Rect& getArea() const { return area; }

private:
    int32_t metric(int32_t index) const;
    void resetX();
    UView* finish(UView* control, int16_t attachment);

    FTypes::Rect area;
    int32_t x = 0;
    int32_t y = 0;
    int32_t rowHeight = 0;
    int32_t spacing = 0;
    int32_t savedY = -1;
    int16_t alignment = kLeft;
    UView* view = nullptr;
};
