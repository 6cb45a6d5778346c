#pragma once
#include "framework/base/urect.h"
#include "framework/editor/gmodel.h"

#include <cstdint>

class FNPath;
class FPath;
class UPathSelectorView;
class UValue;
class UView;

// One user setting: it sits in the preference manager's tree, is edited on a
// page of the preference editor through a working copy taken over only on
// OK or Apply, keeps its value in the defaults pool under a group and a key,
// and writes itself into presets of preferences. The model's name is the
// title. Main thread only.
class GPreference : public GModel
{
    CM_DECLARE_CLASS(GPreference, GModel)
public:
    explicit GPreference(const char* title = nullptr);
    GPreference(const GPreference& other) = default;

    virtual void resetToDefault() {}
    virtual void applyEdit() {}
    // The view of the editor page, or none.
    virtual UView* createView(const FTypes::Rect& /*rect*/) { return nullptr; }
    virtual void closeEdit() {}
    // Shown on its folder's page (true) or a page of its own.
    virtual bool isInline() const { return false; }
    virtual void setSortKey(const char* text) { sortKey.assign(text ? text : ""); }
    virtual const FString& getSortKey() const { return sortKey; }
    virtual void setDefaultsKey(const char* group, const char* key);
    // The group's text followed by the key's; false when the key is empty.
    virtual bool getAttributeName(FString& out) const;
    virtual void setAttributeName(const char* name);
    virtual void storeDefaults() {}
    virtual void loadDefaults() {}

    const FString& getGroup() const { return group; }
    const FString& getKey() const { return key; }
    bool isEditMarked() const { return editMark; }
    void setEditMark(bool on) { editMark = on; }

protected:
    bool hasDefaultsPlace() const { return !group.isEmpty() && !key.isEmpty(); }

    FString sortKey;
    FString group;
    FString key;
    bool editMark = false;
};

// Fills the value from the program (apply false) or carries it into the
// program (apply true); settings are told apart by the value's tag.
using GPreferenceCallback = void (*)(UValue* value, bool apply);

// The label width of the preference views: 80, 120 for a double-byte script.
int32_t getPreferenceLabelWidth();
void setPreferenceLabelWidth(int32_t width);

// The classes made on this one, for the callers of this header.
#include "framework/editor/gpathpreference.h"
#include "framework/editor/gpreferencevalue.h"
