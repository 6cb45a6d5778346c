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

// A setting held in a value and shown by one of eight kinds of view. Type 7
// (a password) never reaches the defaults pool or a preset: it persists in a
// 0600 file of its own in the preferences folder.
class GPreferenceValue : public GPreference
{
    CM_DECLARE_CLASS(GPreferenceValue, GPreference)
public:
    enum : int32_t {
        kCheckBox = 0,
        kTextEdit = 1,
        kOptionMenu = 2,
        kValueBox = 3,
        kSlider = 4,
        kFramedSlider = 5,
        kPushButton = 6,
        kPassword = 7,
    };
    enum : int32_t {
        kDefaultTag = 10000,
        kEditTag = 20000,
    };

    GPreferenceValue();
    // Takes over the creator's reference to the value; without one the value
    // is made from the type.
    GPreferenceValue(int32_t type, const char* title, UValue* value = nullptr);
    GPreferenceValue(int32_t type, const char* title, GPreferenceCallback callback, int32_t tag,
                     UValue* value = nullptr);
    // Shares the three values, with references of its own.
    GPreferenceValue(const GPreferenceValue& other);
    ~GPreferenceValue() override;

    void setCallback(GPreferenceCallback callback, int32_t tag);
    void setUnit(const char* text) { unit.assign(text ? text : ""); }
    const FString& getUnit() const { return unit; }
    void setCommandName(const char* text) { commandName.assign(text ? text : ""); }
    const FString& getCommandName() const { return commandName; }
    bool isButton() const { return type == kPushButton; }
    int32_t getType() const { return type; }
    UValue* getValue() const { return value; }
    UValue* getDefaultValue() const { return defaultValue; }
    UValue* getEditValue() const { return editValue; }
    // Performs the preference's command: -1 when it cannot.
    int32_t step();

    void resetToDefault() override;
    void applyEdit() override;
    UView* createView(const FTypes::Rect& rect) override;
    void closeEdit() override;
    bool isInline() const override { return true; }
    void setDefaultsKey(const char* group, const char* key) override;
    void storeDefaults() override;
    void loadDefaults() override;

    void update(CmObject* sender, int32_t message) override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    // The name of the 0600 file a password preference keeps its text in.
    FString getSecretName() const;

protected:
    void takeDefault();
    void makeEditValue();
    void fillFromProgram() const;

    UValue* defaultValue = nullptr;
    UValue* value = nullptr;
    UValue* editValue = nullptr;
    int32_t type = 0;
    GPreferenceCallback callback = nullptr;
    FString unit;
    FString commandName;
};

// A switch bound to a boolean the program owns and that outlives it.
class GPrefBoolValue : public GPreferenceValue
{
    CM_DECLARE_CLASS(GPrefBoolValue, GPreferenceValue)
public:
    GPrefBoolValue();
    GPrefBoolValue(const char* title, bool* flag);
    GPrefBoolValue(const GPrefBoolValue& other) = default;

    bool* getFlag() const { return flag; }

    UView* createView(const FTypes::Rect& rect) override;
    void setDefaultsKey(const char* group, const char* key) override;
    void storeDefaults() override;
    void loadDefaults() override;
    void update(CmObject* sender, int32_t message) override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

private:
    bool* flag = nullptr;
};

// A file or folder path of the program. Holds one reference to the path and
// owns a copy of it to return to.
class GPathPreference : public GPreference
{
    CM_DECLARE_CLASS(GPathPreference, GPreference)
public:
    GPathPreference();
    GPathPreference(const char* title, FPath* path);
    GPathPreference(const GPathPreference& other);
    ~GPathPreference() override;

    FPath* getPath() const { return path; }
    FNPath* getDefaultPath() const { return defaultPath; }
    // The path selector of the open page, or none.
    UPathSelectorView* getView() const { return view; }

    void resetToDefault() override;
    void applyEdit() override;
    UView* createView(const FTypes::Rect& rect) override;
    void closeEdit() override;
    bool isInline() const override { return true; }
    void setDefaultsKey(const char* group, const char* key) override;
    void storeDefaults() override;
    void loadDefaults() override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

private:
    FPath* path = nullptr;
    FNPath* defaultPath = nullptr;
    UPathSelectorView* view = nullptr; // not counted: the page holds it
};

// The label width of the preference views: 80, 120 for a double-byte script.
int32_t getPreferenceLabelWidth();
void setPreferenceLabelWidth(int32_t width);
