#pragma once
#include "framework/base/urect.h"
#include "framework/editor/gpreference.h"

#include <cstdint>

class UValue;
class UView;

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

// The classes made on this one, for the callers of this header.
#include "framework/editor/gprefboolvalue.h"
