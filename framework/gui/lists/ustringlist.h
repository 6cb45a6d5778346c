#pragma once
#include "framework/core/ftypesstring.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/lists/umatrixview.h"

#include <cstdint>
#include <vector>

class UIntValue;
class UStringList;

// Draws and edits the rows of a string list; walks them while the view draws.
class UStringListDef : public UMatrixDef
{
    CM_DECLARE_IDENTITY(UStringListDef, UMatrixDef)
public:
    UStringListDef(UStringList* list, bool translate);
    UStringListDef* clone() const override { return new UStringListDef(*this); }

    void update(CmObject* sender, int32_t message) override;
    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    bool onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey) override;
    const char* getRowText(int32_t row) override;
    void beginRows() override { iterator = 0; }
    void nextRow() override
    {
        if (iterator >= 0)
            ++iterator;
    }
    void endRows() override { iterator = -1; }

private:
    UStringList* list;
    int32_t iterator = -1;
    bool translate;
};

// A table view of texts with one column, whose integer value mirrors the
// selected row (-1: none). Style bits of definition-kept selection and drops
// are cleared.
class UStringList : public UMatrixView
{
    CM_DECLARE_IDENTITY(UStringList, UMatrixView)
public:
    enum : uint32_t {
        kEditOnDoubleClick = 0x1,
        kEditOnClick = 0x2,
        kTranslate = 0x4,
    };
    static constexpr const char* kSeparator = "~-~";

    UStringList(const FTypes::Rect& frame, uint64_t style, uint32_t listFlags = 0, const char* title = nullptr);
    ~UStringList() override;
    // A list of the same look with copies of the rows, the marked row and the
    // selection; the value's target is not copied.
    UStringList* clone() const override;

    void addString(const char* text);
    void insertString(int32_t position, const char* text);
    void addStringSorted(const char* text);
    void setStrings(const std::vector<FTypes::String>& texts);
    void setString(int32_t row, const char* text);
    const char* getString(int32_t row) const;
    int32_t getCount() const { return int32_t(rows.size()); }
    void removeString(int32_t row);
    bool removeAllStrings();
    int32_t getSelectedIndex() const;
    void setSelectedIndex(int32_t row);
    void setTarget(CmObject* target, int32_t tag);
    void setFont(const UFont& font) { setListFont(font); }
    UIntValue* getSelectionValue() const { return selectionValue; }
    uint32_t getListFlags() const { return listFlags; }
    void setBoldRow(int32_t row) { boldRow = row; }
    int32_t getBoldRow() const { return boldRow; }

    void select(int32_t row) override;
    void deselect(int32_t row) override;
    void deselectAll() override;

    struct Row
    {
        FTypes::String text;
        int32_t id = 0;
    };
    const std::vector<Row>& getRows() const { return rows; }

protected:
    void insertRow(int32_t position, const char* stored, int32_t id);
    int32_t sortedPosition(const char* shown) const;
    void widenFor(const char* text);
    void followCount();
    void tellSelection(int32_t row, bool always);
    // The header's title, or null without a header.
    const char* headerTitle() const;
    uint64_t cloneStyle() const;
    void copyRowsTo(UStringList& copy) const;

    std::vector<Row> rows;
    uint32_t listFlags;
    int32_t boldRow = -1;
    UIntValue* selectionValue;
};

// Rows sorted by the shown text, each with a key of its own.
class UStringListWithTranslation : public UStringList
{
    CM_DECLARE_IDENTITY(UStringListWithTranslation, UStringList)
public:
    UStringListWithTranslation(const FTypes::Rect& frame, int32_t style, const char* title = nullptr);
    UStringListWithTranslation* clone() const override;

    void addStringWithKey(const char* text, bool translate, const char* key);
    // The shown text, or the row's key; null for a missing row.
    const char* getText(int32_t row, bool shown) const;
    void removeAll();

private:
    std::vector<FTypes::String> keys;
};

class UListBox;

// The rows of a list box: the texts of its value's states.
class UListBoxDef : public UMatrixDef
{
public:
    explicit UListBoxDef(UListBox* box)
        : box(box)
    {
    }
    UListBoxDef* clone() const override { return new UListBoxDef(*this); }
    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    bool selectRow(int32_t row) override;
    const char* getRowText(int32_t row) override;

private:
    UListBox* box;
    FTypes::String text;
};

// A control showing the states of its value as the rows of a table; a click
// on a row sets the value.
class UListBox : public UControl
{
    CM_DECLARE_IDENTITY(UListBox, UControl)
public:
    UListBox(const FTypes::Rect& frame, uint64_t style, const char* title, UValue* value);
    // Shares the value.
    UListBox* clone() const override;

    void update(CmObject* sender, int32_t message) override;
    void synchronize();
    UMatrixView* getMatrix() const { return matrix; }

private:
    friend class UListBoxDef;
    UMatrixView* matrix = nullptr;
    bool selecting = false;
};

// The string-list panel as other modules ask for it through the host classes.
class IStringListPanel : public FUnknown
{
public:
    virtual int32_t open(const char* title) = 0;
    virtual int32_t show(bool visible) = 0;
    virtual int32_t addString(const char* text) = 0;
    virtual int32_t removeAll() = 0;
    virtual int32_t getCount() const = 0;

    static constexpr FUID iid { 0xB7FB7C20, 0x9E0311D5, 0xBECC00A0, 0xC9A636BC };

protected:
    ~IStringListPanel() = default;
};

// A window holding a string list that any part of the program appends to.
// The host classes make one by the interface's id.
class UStringListPanel : public CmObject, public IStringListPanel
{
public:
    enum : int32_t { kNotOpen = 5 };
    UStringListPanel() = default;
    ~UStringListPanel() override;
    UStringListPanel* clone() const override { return nullptr; }

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    int32_t open(const char* title) override;
    int32_t show(bool visible) override;
    int32_t addString(const char* text) override;
    int32_t removeAll() override;
    int32_t getCount() const override;
    UStringList* getList() const { return list; }
    UWindow* getWindow() const { return window; }

private:
    UStringList* list = nullptr;
    UWindow* window = nullptr;
};
