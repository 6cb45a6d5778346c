#pragma once
#include "framework/gui/app/ualert.h"
#include "framework/gui/values/uvaluecontainer.h"

#include <cstdint>
#include <string>
#include <vector>

// The toolkit's alert with extra content below its message: a ready view,
// or a template of a skin description text built by a builder of its own,
// whose controls find the values added here by name. Main thread only.
class UCustomAlert : public UValueContainer
{
public:
    UCustomAlert(const char* description, const char* templateName);
    // Takes over the caller's reference to the view.
    explicit UCustomAlert(UView* contentView);
    UCustomAlert(const UCustomAlert&) = delete;
    UCustomAlert& operator=(const UCustomAlert&) = delete;
    ~UCustomAlert() override;

    void setWindowStyle(int32_t style) { windowStyle = style; }
    int32_t runAlert(const char* message, const char* button1 = nullptr, const char* button2 = nullptr,
                     const char* button3 = nullptr, bool* checkBoxAnswer = nullptr);
    // Fits the content below the alert's message and moves the buttons below it.
    static void insertContent(UAlert* alert, UView* content);

private:
    UAlert* alert = nullptr;
    UView* contentView = nullptr;
    const char* description = nullptr;
    const char* templateName = nullptr;
    int32_t windowStyle = 0;
};
