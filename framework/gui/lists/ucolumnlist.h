#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/views/uview.h"

#include <cstdint>
#include <vector>

class CmBitSet;

// One column of a table: its identity is its number, never its place.
class UColumn : public CmObject
{
    CM_DECLARE_CLASS(UColumn, CmObject)
public:
    enum : uint32_t {
        kMovable = 0x1,
        kVisible = 0x2,
        kSortable = 0x4,
        kHideable = 0x8,
        kLiteralTitle = 0x10,
        kFixedWidth = 0x20,
    };

    UColumn();
    // minWidth -1: the width.
    UColumn(int32_t width, const char* name, int32_t minWidth = -1, bool translate = true, const char* tip = nullptr);
    UColumn(const UColumn& other) = default;

    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    bool isVisible() const { return flags & kVisible; }
    void setFlag(uint32_t bit, bool state) { flags = state ? (flags | bit) : (flags & ~bit); }
    // The shown title follows the name and the literal flag.
    void updateTitle();

    int32_t width = 0;
    int32_t minWidth = 0;
    FTypes::String name;
    FTypes::String title;
    FTypes::String tip;
    int32_t number = 0;
    uint32_t flags = 0x13;
};

// Answers the width that suits a column's content.
class IColumnWidthProvider
{
public:
    virtual ~IColumnWidthProvider() = default;
    virtual int32_t getColumnWidth(int32_t number) = 0;
};

// The ordered columns of a table, shared by the table and its header. A plain
// model: every structural change ends with its change notice (message 1),
// the passing flags 0x40, 0x80 and 0x100 set only while it is delivered.
class UColumnList : public CmObject
{
    CM_DECLARE_CLASS(UColumnList, CmObject)
public:
    enum : int32_t {
        kDefaultMovable = 0x1,
        kInteractive = 0x2,
        kDefaultTranslate = 0x4,
        kSorts = 0x8,
        kDefaultHideable = 0x10,
        kDescending = 0x20,
        kSortChanged = 0x40,
        kDirectionChanged = 0x80,
        kVisibilityChanged = 0x100,
    };
    // Call flags of the adding operations.
    enum : int32_t {
        kFixedPlace = 0x1,
        kFixedWidth = 0x2,
        kNoTranslate = 0x4,
        kNotSortable = 0x8,
        kAlwaysVisible = 0x10,
    };
    static constexpr const char* kSetupKey = "ColumnListSetup";

    explicit UColumnList(int32_t flags = 3);
    UColumnList(const UColumnList& other);
    UColumnList& operator=(const UColumnList& other);
    ~UColumnList() override;

    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    // Width -1 measures the name in the application scheme's font 11 plus 11.
    UColumn* addColumn(int32_t width, const char* name, int32_t minWidth = -1, int32_t callFlags = 0,
                       const char* tip = nullptr);
    UColumn* insertColumn(int32_t position, int32_t width, const char* name, int32_t minWidth = -1,
                          int32_t callFlags = 0, const char* tip = nullptr);
    UColumn* prependColumn(int32_t width, const char* name, int32_t minWidth = -1, int32_t callFlags = 0,
                           const char* tip = nullptr);
    void removeAllColumns();
    bool removeColumn(UColumn* column);
    bool removeVisibleColumn(int32_t visibleIndex);

    int32_t getCount() const { return int32_t(columns.size()); }
    int32_t getVisibleCount() const;
    int32_t getTotalWidth() const;
    UColumn* getColumnAt(int32_t position) const;
    int32_t getPosition(const UColumn* column) const;
    UColumn* findColumn(int32_t number) const;
    UColumn* findColumnByName(const char* name) const;
    UColumn* getVisibleColumn(int32_t visibleIndex) const;
    int32_t getVisibleColumnNumber(int32_t visibleIndex) const;
    int32_t getVisibleIndex(int32_t number) const;
    bool getColumnSpan(int32_t number, int32_t& start, int32_t& end) const;
    bool getSpanAt(int32_t position, int32_t& start, int32_t& end) const;
    int32_t getVisibleIndexAt(int32_t x) const;
    int32_t getColumnNumberAt(int32_t x) const;

    bool setColumnVisible(int32_t number, bool visible);
    bool setColumnWidth(int32_t number, int32_t width);
    bool setColumnMinWidth(int32_t number, int32_t minWidth);
    bool moveColumn(int32_t from, int32_t to);
    bool getVisibleSet(CmBitSet& set) const;
    bool applyVisibility(const CmBitSet& set);
    void setSortColumn(int32_t number) { sortColumn = int16_t(number); }
    int32_t getSortColumn() const { return sortColumn; }
    void setWidthProvider(IColumnWidthProvider* provider) { widthProvider = provider; }
    IColumnWidthProvider* getWidthProvider() const { return widthProvider; }
    int32_t getFlags() const { return flags; }
    void setFlags(int32_t f) { flags = int16_t(f); }

    // A sort click on the column: a new sort column ascends, the same one turns around.
    void sortBy(int32_t number);
    // Sends the change notice with the passing flags set for its delivery.
    void notify(int32_t passingFlags);

    // The stored layout of a header: restores order, widths and visibility
    // of the columns it names; the others follow in their order. No notice.
    void restoreLayout(const char* setupName);
    void storeLayout(const char* setupName) const;

private:
    void applyCallFlags(UColumn* column, int32_t callFlags, bool widthFlag) const;
    void hideColumn(UColumn* column);

    std::vector<UColumn*> columns;
    int16_t flags;
    int16_t sortColumn = 0;
    IColumnWidthProvider* widthProvider = nullptr;
};

// The header above a table's cells over the same column list: titles, the
// sort indicator, resizing by the right edges, moving and sorting by the
// titles, and the layout stored under its setup name when it goes away.
class UColumnView : public UView
{
    CM_DECLARE_CLASS(UColumnView, UView)
public:
    enum : uint32_t { kPressing = 0x1 };
    static constexpr int32_t kEdgeGrab = 3;

    UColumnView();
    UColumnView(const FTypes::Rect& frame, UColumnList* columnList, UView* contentView);
    UColumnView(const UColumnView& other);
    ~UColumnView() override;

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage*) override { return 0; }
    bool draw(const FTypes::Rect& update) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool onMouseMove(const FTypes::Point& p) override;
    bool onMouseEnter(const FTypes::Point& p) override
    {
        onMouseMove(p);
        return true;
    }
    bool onMouseLeave(const FTypes::Point& p) override;

    void setColumnList(UColumnList* list);
    UColumnList* getColumnList() const { return columnList; }
    void setContentView(UView* view);
    void setFont(const UFont& f) { font = f; }
    const UFont& getFont() const { return font; }
    void restoreSetup(const char* name);
    const char* getSetupName() const { return setupName.text(); }
    UColumn* getResizeColumn() const { return resizeColumn; }
    UColumn* getHotColumn() const { return hotColumn; }

private:
    void refresh();
    void resizeDrag();
    void clickColumn(const FTypes::Point& p);

    UView* contentView = nullptr;
    UColumn* resizeColumn = nullptr;
    UColumn* hotColumn = nullptr;
    UColumnList* columnList = nullptr;
    UFont font;
    FTypes::String setupName;
    uint32_t state = 0;
};
