#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/fcontroller.h"
#include "framework/gui/values/uvaluecontainer.h"

#include <cstdint>

class FNPath;
class FPath;
class IList;
class UValue;

// One path offered to a skin description as two values: its text
// "pathString", which is applied to the path on every change, and the button
// "browse", which opens the file or folder dialog. The path hears change 1
// whenever it is applied or chosen anew. Main thread.
class UPathController : public UValueContainer, public CmObject
{
public:
    enum : int32_t { kPathStringTag = 100, kBrowseTag = 101 };

    // A new empty path of that kind.
    explicit UPathController(bool folder = true);
    // The given path (counted) and its kind; null gives a new empty folder path.
    explicit UPathController(FNPath* path);
    UPathController(const UPathController& other);
    UPathController& operator=(const UPathController&) = delete;
    ~UPathController() override;

    // With null the controller keeps no path.
    void setPath(FNPath* newPath);
    FNPath* getPath() const { return path; }
    bool isFolder() const { return folder; }
    // The text value takes the path's full text when it differs.
    void updateText();
    UValue* getTextValue() const { return textValue; }

    CmObject* getObject() override { return this; }
    void update(CmObject* sender, int32_t message) override;

    CM_DECLARE_CLASS_UNREGISTERED(UPathController, CmObject)

private:
    void applyText();
    void browse();

    FNPath* path = nullptr;
    bool folder = true;
    UValue* textValue = nullptr;
};

// Mirrors an outside list of paths in the list value "pathList" (one line
// per entry, the selected line its value); "addPath" adds a folder chosen in
// the folder dialog unless the list has it already, "removePath" removes the
// selected entry. The list's storage belongs to its owner. Main thread.
class UPathListController : public FController
{
    CM_DECLARE_IDENTITY(UPathListController, FController)
public:
    enum : int32_t { kAddPathTag = 0, kRemovePathTag = 1, kPathListTag = 2 };

    UPathListController();
    UPathListController(const UPathListController& other);
    UPathListController& operator=(const UPathListController&) = delete;
    ~UPathListController() override;

    // Counted; the lines are rebuilt from it. The same list changes nothing.
    void setList(IList* newList);
    IList* getList() const { return list; }
    // True when an entry is a path equal to this one.
    bool contains(FPath* candidate) const;

    CmObject* findValue(const char* name) override { return values.findValue(name); }
    UPathListController* clone() const override { return new UPathListController(*this); }
    void update(CmObject* sender, int32_t message) override;
    UValueContainer& getValues() { return values; }

private:
    void addPath();
    void removePath();

    UValueContainer values;
    IList* list = nullptr;
};
