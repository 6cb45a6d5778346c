// The scroll displays of the controls layer show their text in the text
// displays of this layer.
#include "framework/gui/controls/uscrolldisplay.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/lists/ubitmaptextdisplay.h"
#include "framework/gui/lists/utextdisplay.h"

namespace {

class UListsScrollTextDisplays : public IScrollTextDisplays
{
public:
    UView* createFullTextDisplay(const FTypes::Rect& r, UValue* text) override
    {
        return new UFullTextDisplay(r, UTextDisplay::kTransparent, text, nullptr, -1);
    }
    UView* createBitmapTextDisplay(const FTypes::Rect& r, UValue* text, UBitmapFont* font) override
    {
        return new UBitmapTextDisplay(r, 0, text, font, nullptr, nullptr);
    }
    bool getDisplayText(UView* view, FTypes::String& text, const UFont*& font) override
    {
        auto* display = dynamic_cast<UTextDisplay*>(view);
        if (!display)
            return false;
        display->getText(text);
        font = display->getFont();
        return true;
    }
    void setDisplayFont(UView* view, const UFont& font) override
    {
        if (auto* display = dynamic_cast<UTextDisplay*>(view))
            display->setFont(font);
    }
    void setDisplayBrush(UView* view, const UBrush& brush) override
    {
        if (auto* display = dynamic_cast<UTextDisplay*>(view))
            display->setBrush(brush);
    }
};

UListsScrollTextDisplays gListsScrollTextDisplays;

[[maybe_unused]] const bool listsScrollTextDisplaysInstalled
    = (IScrollTextDisplays::set(&gListsScrollTextDisplays), true);

} // namespace
