#pragma once
#include "framework/base/urect.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/views/uview.h"

#include <cstdint>

class UValue;

// A plain view showing a text, possibly over several lines, in a font of its
// own. The text is the view's name; a bound value can supply it. Main thread.
class UTextView : public UView
{
public:
    enum : int32_t {
        kEditable = 0x1000,
        kShortenMiddle = 0x2000,
    };

    // Takes a reference on the value and follows it.
    UTextView(const FTypes::Rect& frame, const char* text, int32_t flags, UValue* value);
    UTextView();
    UTextView(const UTextView& other);
    ~UTextView() override;

    void update(CmObject* sender, int32_t message) override;
    // "ContextMenu" offers "Copy" on an editable view; "MenuSelect" tag 1 copies.
    int32_t receiveMessage(FMessage* message) override;
    bool draw(const FTypes::Rect& update) override;
    bool redrawRect(const FTypes::Rect& r) override;
    // An editable view edits its text in a modal editor; the click is taken.
    bool onMouseDown(const FTypes::Point& p) override;
    void setName(const char* text) override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;
    virtual void setFont(const UFont& f) { font = f; }

    // The text as drawn into a rectangle of that width.
    void getShownText(FTypes::String& out, int32_t width) const;
    int32_t getTextFlags() const { return textFlags; }
    const UFont& getFont() const { return font; }
    void setEditTarget(CmObject* target) { editTarget = target; }
    void setDialogRect(const FTypes::Rect& r) { dialogRect = r; }
    // Counts redraws for callers that watch them.
    int32_t getRedrawCount() const { return redraws; }

    CM_DECLARE_CLASS(UTextView, UView)

private:
    URect dialogRect;
    UFont font;
    int32_t textFlags = 0x1;
    CmObject* editTarget = nullptr;
    UValue* value = nullptr;
    int32_t redraws = 0;
};
