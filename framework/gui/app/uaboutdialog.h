#pragma once
#include "framework/gui/app/umodaldialog.h"

#include <cstdint>

class UBitmap;
class UFont;
class ULabel;

// The generic about box, which doubles as the splash screen while the
// application starts: a picture, or the application's name without one, and
// optionally a status label for the start-up steps. A click closes it, a
// drag moves it.
class UAboutDialog : public UModalDialog
{
public:
    UAboutDialog() = default;
    UAboutDialog(bool splash, const char* title, UBitmap* bitmap, bool framed);
    UAboutDialog(bool splash, const char* title, int32_t bitmapResource, bool framed);
    UAboutDialog(const UAboutDialog& other) = default;

    // A splash box is shown and drawn at once; any other runs modally and is
    // released when the run ends.
    void present();
    void setStatusText(const char* text);
    void setStatusLabel(ULabel* label) { statusLabel = label; }
    ULabel* getStatusLabel() const { return statusLabel; }
    // A splash box's status line tells the start-up steps as such.
    bool hasStatusLine() const { return splash; }
    bool isSplash() const { return splash; }
    bool onMouseDown(const FTypes::Point& p) override;

    // A label with the text, font and justification, sized to its text, added to the parent.
    static ULabel* addLabel(UView* parent, const FTypes::Rect& frame, const char* text, const UFont& font,
                            int32_t justification);
    // The frame is the parent's area moved in from the edges the justification names.
    static ULabel* addLabelInside(UView* parent, const char* text, const UFont& font, int32_t justification,
                                  int32_t dx, int32_t dy);

    CM_DECLARE_CLASS(UAboutDialog, UModalDialog)

private:
    void layout(UBitmap* bitmap);

    bool splash = false;
    ULabel* statusLabel = nullptr;
};
