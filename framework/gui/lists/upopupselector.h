#pragma once
#include "framework/gui/views/upopupwindow.h"

#include <cstdint>
#include <functional>

class IWindowShape;
class UMatrixView;
class UScrollView;

// How a pop-up selector hit-tests, highlights and reads the choice of one
// kind of content view. The content is the caller's; it stays alive while
// the pop-up runs.
class UPopupSelector
{
public:
    explicit UPopupSelector(UView* content)
        : content(content)
    {
    }
    virtual ~UPopupSelector() = default;

    virtual bool hitTest(const FTypes::Point& p, int32_t& row, int32_t& column) = 0;
    virtual bool setHighlight(int32_t row, int32_t column, bool on) = 0;
    virtual bool getSelection(int32_t& row, int32_t& column) = 0;
    virtual bool handleClick(const FTypes::Point&) { return false; }
    virtual IWindowShape* getWindowShape() { return nullptr; }

    UView* getContent() const { return content; }

    // Shows the content in a pop-up at the global point, runs it until it
    // closes and answers whether a row was chosen. Not re-entrant: while one
    // runs another answers false at once.
    static bool popup(UPopupSelector* selector, const FTypes::Point& global, int32_t& row, int32_t& column,
                      uint32_t windowStyle);
    // One step of the pop-up's own loop instead of a main-loop step
    // (scripts, tests); false ends the loop. Null takes the main loop again.
    using StepRunner = std::function<bool()>;
    static void setStepRunner(StepRunner runner);

protected:
    UView* content;
};

// Rows of a table view.
class UMatrixPopupSelector : public UPopupSelector
{
public:
    explicit UMatrixPopupSelector(UMatrixView* matrix);
    bool hitTest(const FTypes::Point& p, int32_t& row, int32_t& column) override;
    bool setHighlight(int32_t row, int32_t column, bool on) override;
    bool getSelection(int32_t& row, int32_t& column) override;

private:
    UMatrixView* matrix;
};

// The pop-up window of a selector: the highlight follows the mouse, a click
// or Return chooses, Esc, a click elsewhere or a deactivation cancel.
class UPopupSelectorWindow : public UPopupWindow
{
    CM_DECLARE_IDENTITY(UPopupSelectorWindow, UPopupWindow)
public:
    UPopupSelectorWindow(UPopupSelector* selector, uint32_t windowStyle, UView* content, const FTypes::Rect& frame,
                         int32_t* row, int32_t* column, bool* result);
    UPopupSelectorWindow* clone() const override { return nullptr; }

    void finish(bool accepted);
    bool onMouseDown(const FTypes::Point& p) override;
    bool onMouseMove(const FTypes::Point& p) override;
    bool onMouseEnter(const FTypes::Point& p) override { return onMouseMove(p); }
    bool onMouseUp(const FTypes::Point&) override { return true; }
    bool onMouseLeave(const FTypes::Point&) override { return true; }
    bool onKeyUp(const UKeyCode&) override { return true; }
    bool onKeyDown(const UKeyCode& key) override;
    bool deactivateWindow() override;

    // Milliseconds between scroll steps while the mouse is held that far
    // outside the list.
    static int32_t scrollInterval(int32_t distance);
    // One pass of the drag beyond the list's edge at the time: scrolls when due.
    bool autoScroll(const FTypes::Point& contentPoint, uint32_t now);
    static UPopupSelectorWindow* getRunning();

private:
    void closeSelector();
    bool offerKey(UView* view, const UKeyCode& key);

    UScrollView* scrollView = nullptr;
    UPopupSelector* selector;
    UView* content;
    int32_t* row;
    int32_t* column;
    bool* result;
    uint32_t lastScroll = 0;
    bool scrolledOnce = false;
};
