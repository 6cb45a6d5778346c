/*
 * Builds separators, tickers and rubber band views in a window the caller has looked up, and logs
 * their state on request. The first argument picks the branch: some branches add views to the
 * window, others find those views again by type among its subviews, so nothing is remembered here
 * between calls. A query therefore needs an earlier call that built the view in the same window.
 * The band view logs by itself when a drag ends.
 */
#include "framework/gui/driver/udriverfeedback.h"

#include "framework/gui/controls/uscrolldisplay.h"
#include "framework/gui/draw/ubitmapfont.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/urubberband.h"
#include "framework/gui/views/useparatorview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// Accepts the whole text as a number from 0 to 0xFFFFF (1048575). Base 0 lets a script write a
// style as "0x10" (16), but also reads a leading zero as octal, so "010" is 8.
bool udriverFeedbackNumber(const std::string& text, long& value)
{
    char* end = nullptr;
    // strtol sets errno on overflow and never clears it, so an old error would make a good number
    // fail.
    errno = 0;
    value = std::strtol(text.c_str(), &end, 0);
    return !errno && end != text.c_str() && !*end && value >= 0 && value <= 0xFFFFF;
}

// The tickers' definition: bitmap-font text displays over a font of solid
// 10 x 12 glyphs, so a text is 10 pixels per character wide.
UScrollDisplayDef* udriverFeedbackTickerDef()
{
    // 190 x 60 pixels hold 19 columns and 5 rows of 10 x 12 glyphs, 95 in all.
    auto* glyphs = new UDIBitmap(UPoint(190, 60), 32);
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 190; ++x)
            glyphs->setPixel(x, y, 0xFF000000);
    UBitmapFont* font = UBitmapFont::create(glyphs, "standard", 19, 0);
    auto* def = new UBitmapScrollDisplayDef(font);
    if (font)
        font->release();
    glyphs->release();
    return def;
}

// Drags a rubber band from each press while the button is held.
class UDriverBandView : public UView
{
public:
    UDriverBandView(const FTypes::Rect& r, int16_t mode, UDriverLog& log)
        : UView(r, "band view")
        , mode(mode)
        , log(log)
    {
    }
    // Stays in this call for the whole drag. Each trackIdle lets the script go on, so the lines
    // that move and release the mouse run inside the loop; it ends when no button is held or
    // trackIdle returns false.
    bool onMouseDown(const FTypes::Point& p) override
    {
        auto* band = new URubberBand(this, FTypes::Rect(p.x, p.y, p.x, p.y), p, mode);
        UWindowServices& services = UWindowServices::get();
        while (getMouseButtons() && services.trackIdle()) {
            FTypes::Point m;
            getMousePosition(m);
            band->track(m);
        }
        band->hide();
        FTypes::Rect r;
        band->getRect(r);
        log.line("band " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " "
                 + std::to_string(r.bottom));
        band->release();
        return true;
    }

private:
    int16_t mode;
    UDriverLog& log;
};

// Finds the first direct subview of type T, or null. Views nested deeper are not searched, and a
// second separator or ticker in the window is not reported.
template <class T>
T* udriverFeedbackFind(UWindow* window)
{
    if (const std::vector<UView*>* list = window->getSubviews())
        for (UView* v : *list)
            if (auto* found = dynamic_cast<T*>(v))
                return found;
    return nullptr;
}

} // namespace

bool UDriverFeedback::run(const std::vector<std::string>& arguments, UWindow* window, UDriverLog& log,
                          std::string& error)
{
    if (arguments.size() < 2) {
        error = "feedback needs a kind and a window";
        return false;
    }
    if (!window) {
        error = "no window " + arguments[1];
        return false;
    }
    const std::string& kind = arguments[0];
    const std::string& name = arguments[1];
    long number = 0;
    // Puts argument i, or the fallback when it is absent, into the shared number. For a bad one it
    // sets the error, so callers just return false.
    auto numberAt = [&](size_t i, long fallback) {
        if (i >= arguments.size()) {
            number = fallback;
            return true;
        }
        if (!udriverFeedbackNumber(arguments[i], number)) {
            error = "bad number " + arguments[i];
            return false;
        }
        return true;
    };
    const int32_t width = window->getWidth(), height = window->getHeight();
    if (kind == "separator") {
        if (!numberAt(2, 0))
            return false;
        // A window 240 pixels high gets panes from 0 to 120 and from 122 to 240, which leaves 2
        // pixels between them for the separator.
        auto* first = new UView(FTypes::Rect(0, 0, width, height / 2), "first pane");
        auto* second = new UView(FTypes::Rect(0, height / 2 + 2, width, height), "second pane");
        window->addView(first);
        window->addView(second);
        // The horizontal bit is forced on whatever the style, since the panes lie one above the
        // other.
        window->addView(new USeparatorView(first, second, int32_t(number) | USeparatorView::kHorizontal));
    } else if (kind == "panes") {
        auto* s = udriverFeedbackFind<USeparatorView>(window);
        if (!s) {
            error = "no separator in " + name;
            return false;
        }
        log.line("panes " + name + " " + std::to_string(s->getFirstView(0)->getFrame().bottom) + " "
                 + std::to_string(s->getFrame().top) + " " + std::to_string(s->getFrame().bottom) + " "
                 + std::to_string(s->getSecondView(0)->getFrame().top));
    } else if (kind == "ticker") {
        long mode = 0;
        if (!numberAt(2, 0))
            return false;
        // Copied out because the next numberAt overwrites number.
        long characters = number;
        if (!numberAt(3, 0))
            return false;
        mode = number;
        // Capped at 1000 characters, which is 10000 pixels of text.
        auto* text = new UStringValue(std::string(size_t(std::min(characters, 1000L)), 'x').c_str());
        auto* modeValue = new UIntValue(0, 1);
        modeValue->setValue(int32_t(mode));
        UScrollDisplayDef* def = udriverFeedbackTickerDef();
        window->addView(new UScrollDisplay(FTypes::Rect(0, 0, 150, 20), text, 0, def, modeValue, "ticker"));
        def->release();
        modeValue->release();
        text->release();
    } else if (kind == "tickerpos") {
        auto* t = udriverFeedbackFind<UScrollDisplay>(window);
        if (!t) {
            error = "no ticker in " + name;
            return false;
        }
        log.line("ticker " + name + " " + std::to_string(t->getPosition()) + " "
                 + (t->isRunning() ? "running" : "stopped"));
    } else if (kind == "band") {
        if (!numberAt(2, URubberBand::kSelection & 0xFFFF))
            return false;
        window->addView(new UDriverBandView(FTypes::Rect(0, 0, width, height), int16_t(number), log));
    } else {
        error = "unknown feedback " + kind;
        return false;
    }
    return true;
}
