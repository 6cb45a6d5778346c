#pragma once
#include "framework/base/cmbitset.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/lists/ukeyselector.h"
#include "framework/gui/views/uscrollview.h"

#include <cstdint>

class UBitmap;
class UColumnList;
class UColumnView;
class UDrawDevice;
class UMatrixDef;
class UMatrixView;
class UScale;

// The cell area of a table view: draws the cells, hit-tests and turns mouse,
// keys and drops into selection, focus-cell moves and definition calls. Its
// nine colours come from the scheme and may be changed by the definition.
class UMatrixClient : public UView, public IKeySelector
{
    CM_DECLARE_IDENTITY(UMatrixClient, UView)
public:
    UMatrixClient(const FTypes::Rect& frame, UMatrixView* view, bool typeAhead);
    UMatrixClient(const UMatrixClient&) = delete;
    UMatrixClient& operator=(const UMatrixClient&) = delete;
    ~UMatrixClient() override;
    UMatrixClient* clone() const override { return nullptr; }

    bool draw(const FTypes::Rect& update) override;
    bool redrawRect(const FTypes::Rect& r) override;
    int32_t receiveMessage(FMessage* message) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool onMouseMove(const FTypes::Point& p) override;
    bool onMouseEnter(const FTypes::Point&) override { return true; }
    bool onKeyDown(const UKeyCode& key) override;
    bool onKeyUp(const UKeyCode& key) override;
    void onFocus() override;
    void drawFocusFrame(bool hasFocus) override;
    bool onDragOver(const FTypes::Point& p, CmObject* drag) override;
    bool onDragLeave(const FTypes::Point& p, CmObject* drag) override;
    bool acceptsDrop(const FTypes::Point& p, CmObject* drag) override;
    int32_t onDrop(const FTypes::Point& p, CmObject* drag) override;
    bool onAttach(UView* parent) override;
    void update(CmObject* sender, int32_t message) override;

    // Row and column id under the point with the cell's rectangle; false outside.
    virtual bool cellAt(const FTypes::Point& p, int32_t& column, int32_t& row, FTypes::Rect& rect);
    virtual void redrawRow(int32_t row);
    bool getCellRect(int32_t position, int32_t row, FTypes::Rect& rect);
    void makeCellVisible(int32_t position, int32_t row);

    // Type-ahead.
    const char* first(int32_t& index, void*& context) override;
    const char* next(int32_t& index, void*& context) override;
    void select(int32_t index, void*& context) override;

    // The in-place editor: one at a time, a subview held with one reference.
    void setEditor(UView* editor, bool focusEditor, bool pumpEvents);
    UView* getEditor() const { return editor; }
    bool isEditing() const { return editing; }

    const UColor& getColor(int32_t index) const { return colors[index]; }
    void setColor(int32_t index, const UColor& color) { colors[index] = color; }
    UKeySelector* getKeySelector() const { return keySelector; }

    int32_t focusColumn = -1;
    int32_t focusRow = -1;
    int32_t anchorRow = -1;

private:
    friend class UMatrixView;
    void drawRowCells(UDrawDevice& port, int32_t row, const FTypes::Rect& rowRect, const FTypes::Rect& update,
                      UFont& font);
    bool moveFocusCell(const UKeyCode& key, bool selectRows);
    bool closeWithAnswer(int32_t tag);
    int32_t pageRows() const;
    int32_t topVisibleRow() const;

    UMatrixView* view;
    UView* editor = nullptr;
    UKeySelector* keySelector = nullptr;
    bool dropAccepted = false;
    bool editing = false;
    UColor colors[9];
};

// The table view: a scroll view over a grid of counted rows and the columns
// of a column list, whose content comes from a definition. The row selection
// is a bit set (or the definition's); an optional header over the same
// column list sits above the cells. Main thread.
class UMatrixView : public UScrollView
{
    CM_DECLARE_IDENTITY(UMatrixView, UScrollView)
public:
    enum : uint64_t {
        kHeaderStyle = 0x8,
        kHeaderMade = 0x40,
        kRedrawByInvalidate = 0x80,
        kKeepEditor = 0x4000,
        kVerticalGrid = 0x20000,
        kHorizontalGrid = 0x40000,
        kRowSelection = 0x80000,
        kSingleSelection = 0x100000,
        kSelectionRequired = 0x200000,
        kDefinitionSelects = 0x400000,
        kPlainClickSelectsOne = 0x800000,
        kCellFocus = 0x1000000,
        kAcceptsDrops = 0x2000000,
        kClosesWindow = 0x4000000,
        kTypeAhead = 0x8000000,
        kKeepSelectionOnClick = 0x10000000,
        kDoubleGrid = 0x20000000,
        kAlwaysFocusFrame = 0x40000000,
        kGridToBottom = 0x80000000ull,
        kLastColumnFills = 0x100000000ull,
    };
    enum : uint32_t {
        kFillFocusCell = 0x1,
        kShadeOddRows = 0x2,
        kDimUnsorted = 0x4,
        kBoldFirstColumn = 0x8,
    };
    static constexpr int32_t kDragImageRows = 20;

    // Takes over the caller's references to the definition and the column
    // list (either may be null). Header height -1: the scheme's.
    UMatrixView(const FTypes::Rect& frame, uint64_t style, UMatrixDef* definition = nullptr,
                UColumnList* columnList = nullptr, int32_t headerHeight = -1, uint32_t options = 0);
    // A copy with its own cell area, header, row scale and selection, a copy
    // of the definition, and a hold of its own on the same column list.
    UMatrixView(const UMatrixView& other);
    UMatrixView& operator=(const UMatrixView&) = delete;
    ~UMatrixView() override;
    UMatrixView* clone() const override { return new UMatrixView(*this); }

    void update(CmObject* sender, int32_t message) override;
    void setName(const char* text) override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;

    virtual int32_t getColumnCount() const;
    virtual void setRowCount(int32_t count);
    virtual int32_t getRowCount() const { return rowCount; }
    virtual void setRowHeight(int32_t height);
    virtual int32_t getRowHeight() const;
    virtual bool isSelected(int32_t row) const;
    virtual void select(int32_t row);
    virtual void deselect(int32_t row);
    virtual void selectAll();
    virtual void deselectAll();
    virtual void makeCellVisible(int32_t position, int32_t row);
    virtual void redrawRow(int32_t row);
    // A bitmap of the first selected rows stacked from the top; the caller owns it.
    virtual UBitmap* createDragImage();
    virtual UScale* getRowScale() const { return rowScale; }
    virtual void setRowScale(UScale* scale);
    virtual void setDefinition(UMatrixDef* definition);
    virtual void computeClientFrame(FTypes::Rect& out) const;

    void setColumnList(UColumnList* list);
    UColumnList* getColumnList() const { return columnList; }
    UMatrixDef* getDefinition() const { return definition; }
    UMatrixClient* getClient() const { return client; }
    UColumnView* getHeader() const { return header; }
    CmBitSet& getSelection() { return selection; }
    int32_t getFirstSelected() const;
    int32_t getFocusRow() const { return client->focusRow; }
    int32_t getFocusColumn() const { return client->focusColumn; }
    void setFocusRow(int32_t row) { client->focusRow = client->anchorRow = row; }
    void setFocusColumn(int32_t id) { client->focusColumn = id; }
    int32_t getAnchorRow() const { return client->anchorRow; }
    void setSelectColumn(int32_t id) { selectColumn = id; }
    int32_t getSelectColumn() const { return selectColumn; }
    bool lastColumnFills() const;
    // The row at a height of the cell area; -1 above, the row count below the scale's end.
    int32_t rowAt(int32_t y) const;
    int32_t getVisibleWidth() const;
    bool cellAtPoint(const FTypes::Point& p, int32_t& column, int32_t& row);
    bool getCellRect(int32_t position, int32_t row, FTypes::Rect& rect) { return client->getCellRect(position, row, rect); }
    void updateClientFrame();
    uint64_t getMatrixStyle() const { return style; }
    uint32_t getOptions() const { return options; }
    const UFont& getListFont() const { return listFont; }
    void setListFont(const UFont& font) { listFont = font; }
    void setCellEditor(UView* editor, bool focus) { client->setEditor(editor, focus, true); }
    UView* getCellEditor() const { return client->getEditor(); }
    // A single-line edit field over a rectangle of the cell area, in the list
    // font on the first colour, whose value tells the target under the tag;
    // installed as the cell editor with the focus. The option is the field's
    // style word.
    UView* editText(const FTypes::Rect& rect, const char* text, CmObject* target, int32_t tag, int32_t option = 0);
    bool isTracking() const { return tracking; }

    // Key handling of the plain view for keys the cell area leaves alone.
    bool viewKeyDown(const UKeyCode& key) { return UView::onKeyDown(key); }

protected:
    uint64_t style;
    UScale* rowScale = nullptr;
    int32_t rowCount = 0;
    bool tracking = false;
    int32_t selectColumn = -1;
    UMatrixDef* definition = nullptr;
    UColumnList* columnList = nullptr;
    CmBitSet selection;
    uint32_t options;
    UMatrixClient* client = nullptr;
    UColumnView* header = nullptr;
    UFont listFont;

private:
    friend class UMatrixClient;
    void build(UMatrixDef* def, const UMatrixView* source, int32_t headerHeight);
    void applyClientFrame();
    void deferWindow(bool& wasDeferred);
    void restoreWindow(bool wasDeferred);
};

// A table view with the press and key handling of the action history.
class UStackView : public UMatrixView
{
    CM_DECLARE_IDENTITY(UStackView, UMatrixView)
public:
    using UMatrixView::UMatrixView;
    UStackView(const UStackView& other) = default;
    UStackView* clone() const override { return new UStackView(*this); }
};
