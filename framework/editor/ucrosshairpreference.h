#pragma once
#include "framework/core/fcontroller.h"
#include "framework/editor/gpreference.h"

#include <cstdint>

class CCursorWidthValue;
class UColorValue;
class UIntValue;
class UValue;

// The cross-hair cursor's settings as a preference with a page of its own:
// five values the page edits, taken over on OK or Apply, kept in the defaults
// group "UCrossHairCursor" and in presets, and the command
// "Tools - Use Cross Hair Cursor" of category "Preferences" that toggles the
// cursor. The values are made on first request and target the preference.
class UCrossHairPreference : public GPreference, public IController
{
    CM_DECLARE_IDENTITY(UCrossHairPreference, GPreference)
public:
    static constexpr const char* kCommandCategory = "Preferences";
    static constexpr const char* kCommandName = "Tools - Use Cross Hair Cursor";
    static constexpr const char* kDefaultsGroup = "UCrossHairCursor";

    // Registers itself as a command handler when there is a command manager.
    UCrossHairPreference();
    UCrossHairPreference(const UCrossHairPreference&) = delete;
    UCrossHairPreference& operator=(const UCrossHairPreference&) = delete;
    ~UCrossHairPreference() override;
    UCrossHairPreference* clone() const override { return nullptr; }

    // "enabled", "maskWidth", "maskColor", "lineColor", "lineStyle"; null for other names.
    CmObject* findValue(const char* name) override;
    void updateValues();
    virtual void resetToDefaults();
    virtual void apply();
    virtual bool getDisplayName(FTypes::String& text) const;

    // As a preference: a page of its own; the page edits the values and OK or
    // Apply hands them to the cursor.
    void resetToDefault() override { resetToDefaults(); }
    void applyEdit() override { apply(); }
    UView* createView(const FTypes::Rect& rect) override;
    bool isInline() const override { return false; }
    void storeDefaults() override;
    void loadDefaults() override;
    bool getAttributeName(FString& out) const override;

    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;
    // "Interpret" and "CanInterpret" of the toggle command; "ColorCell
    // Selected" of the page's colour cells lets the user choose the cell's
    // colour, which a confirmed choice sets.
    int32_t receiveMessage(FMessage* message) override;

    // Registers the toggle command, makes the program's preference and adds it
    // to the preference manager under the folder path (a null-ended list of
    // names; none: "Tools"). The manager owns it; null without a manager.
    static UCrossHairPreference* install(const char* const* path);

private:
    void chooseColor(UColorValue& value);

    UValue* enabled = nullptr;
    CCursorWidthValue* maskWidthValue = nullptr;
    UColorValue* maskColor = nullptr;
    UColorValue* lineColor = nullptr;
    UIntValue* lineStyle = nullptr;
};
