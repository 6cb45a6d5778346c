#pragma once
#include "framework/core/funknown.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/values/uvaluecontainer.h"

#include <cstdint>
#include <string>
#include <vector>

// How the program asks short questions and reports problems: a message, up
// to three buttons and optionally a "do not show again" box; the answer is
// the pressed button's number (1 to 3, 0 when nothing was shown). The static
// calls work from any thread: a worker's call waits for the main thread.
// On the main thread the dialogs layer's backend answers: the scripted
// queue, or the toolkit's own alert window once installed.
//
// The object itself is that alert window: icon, text block, optional check
// box and the buttons, built from the dialog scheme's metrics.
class UFont;

class UAlert : public UModalDialog
{
public:
    static int32_t ask(const char* message, const char* button1 = nullptr, const char* button2 = nullptr,
                       const char* button3 = nullptr, bool* checkBoxAnswer = nullptr);
    static int32_t show(const char* message, const char* button1 = nullptr, const char* button2 = nullptr,
                        const char* button3 = nullptr, bool* checkBoxAnswer = nullptr);
    // Draws the user's attention while the program is in the background.
    static void notifyUser();
    static void setAlertWindowOption(bool state);
    static bool getAlertWindowOption();
    // Installs (or removes) the toolkit's alert windows as the dialogs
    // layer's backend.
    static void setToolkitBackend(bool state);
    static bool hasToolkitBackend();

    UAlert() = default;
    UAlert(int32_t* result, const char* message, const char* button1, const char* button2, const char* button3,
           bool* checkBoxAnswer, int32_t style);
    UAlert(const UAlert& other) = default;

    // The number a close request other than a button answers (Esc).
    void setCancelNumber(int32_t number) { cancelNumber = number; }
    const char* getMessage() const { return message; }
    bool requestClose() override;
    void update(CmObject* sender, int32_t message) override;

    // The width of the text block for the widest line.
    static int32_t getTextWidth(int32_t widestLine, int32_t margin, int32_t buttonRowWidth, bool doubleByte);
    // A button's width for its title's width.
    static int32_t getButtonWidth(int32_t titleWidth, int32_t margin, int32_t minimum);
    // The message's lines as drawn: broken at each line feed, then wrapped
    // between words (inside a word only where it alone is too wide).
    static std::vector<std::string> layOutLines(const std::string& text, const UFont& font, int32_t width);
    const std::vector<std::string>& getLines() const { return lines; }

    CM_DECLARE_CLASS(UAlert, UModalDialog)

private:
    int32_t* result = nullptr;
    const char* message = nullptr;
    const char* titles[3] = {};
    int32_t widths[3] = {};
    bool* checkBoxAnswer = nullptr;
    int32_t cancelNumber = 0;
    std::vector<std::string> lines;
};

// The alerts as a host service of plug-in components.
class IAlert : public FUnknown
{
public:
    virtual int32_t show(const char* message, const char* button1, const char* button2, const char* button3) = 0;
    virtual int32_t ask(const char* message, const char* button1, const char* button2, const char* button3,
                        bool* checkBoxAnswer) = 0;

    static constexpr FUID iid { 0xc0fd6f81, 0x9ca111d5, 0xbecc00a0, 0xc9a636bc };

protected:
    ~IAlert() = default;
};

// The classes made on this one, for the callers of this header.
#include "framework/gui/app/ualertimp.h"
#include "framework/gui/app/ucustomalert.h"
