#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/urect.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/values/uvaluecontainer.h"

class FViewNode;
class UColumnList;
class UMatrixView;
class UValue;

// The controller of the "Choose Columns" dialog: one row per column of a
// column list with a check box and the title; columns are shown, hidden,
// moved and sized. It edits the list itself (a backup restores it on
// Cancel) or a copy (the list takes it on OK). Main thread.
class UColumnsController : public UValueContainer, public CmObject
{
public:
    enum : int32_t { kUp = 100, kDown = 101, kShow = 102, kHide = 103, kWidth = 104, kOk = 1, kCancel = -1 };

    UColumnsController(UColumnList* list, bool editsInPlace);
    UColumnsController(const UColumnsController&) = delete;
    UColumnsController& operator=(const UColumnsController&) = delete;
    ~UColumnsController() override;

    // Runs the dialog modally for the controller.
    static void runDialog(UColumnsController* controller);

    CmObject* getObject() override { return this; }
    // The list of columns for the node named "columns", once.
    UView* createControl(FViewNode* node, CmObject* description) override;
    // The dialog's list of columns over the frame (the view tree owns it).
    UMatrixView* createListView(const FTypes::Rect& frame);
    // The lowest selected row: -2 without one, -1 without a list view.
    int32_t getSelectedRow() const;
    void update(CmObject* sender, int32_t message) override;

    // Shows or hides the column at that row when it may be hidden.
    void toggleRow(int32_t row);
    // The values follow the column at that row.
    void selectRow(int32_t row);

    UColumnList* getEdited() const { return edited; }
    UMatrixView* getListView() const { return listView; }

    // What the skin description supplies from above: a node's name and
    // rectangle, and the run of a dialog from a description text.
    using NodeName = const char* (*)(FViewNode* node);
    using NodeRect = URect (*)(FViewNode* node);
    using DialogRunner = void (*)(const char* descriptionText, const char* templateName, IController* controller);
    static void setDescriptionAccess(NodeName name, NodeRect rect, DialogRunner runner);
    static const char* const kDescription;

private:
    void closeWindow();

    bool editsInPlace;
    UColumnList* edited = nullptr;
    UColumnList* other = nullptr;
    UMatrixView* listView = nullptr;
};

// The classes made on this one, for the callers of this header.
#include "framework/gui/lists/ucolumnsdef.h"
