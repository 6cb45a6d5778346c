/*
 * Asks the user a question with up to three buttons and an optional check box, and answers with
 * the number of the pressed button. The static ask and show hand calls from other threads to
 * UThreadUI and pass the rest to the platform dialogs layer. When the toolkit backend is
 * installed, that layer comes back here: the backend builds a UAlert window, runs it modally and
 * turns its button number into an index. The window lays itself out completely in its constructor,
 * and update or requestClose writes the answer through the caller's pointer.
 */
#include "framework/gui/app/ualert.h"

#include "framework/core/utranslator.h"
#include "framework/gui/app/ualertshared.h"
#include "framework/gui/app/ucommondialog.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/ushellhelpers.h"
#include "framework/gui/app/uthreadui.h"
#include "framework/gui/controls/ucheckbox.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/lists/utextview.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uscheme.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <string>
#include <vector>

CM_IMPLEMENT_CLASS(UAlert, UModalDialog)

namespace {

constexpr const char* kUAlertCheckText = "Do not show this message again";
constexpr int32_t kUAlertIcon = 64;
constexpr int32_t kUAlertTextFlags = 0x51;
// The buttons use their numbers 1 to 3 as tags, so the check box takes the next one and update can
// tell them apart.
constexpr int32_t kUAlertCheckTag = 4;
constexpr size_t kUAlertMaxMessage = 1023;
constexpr int32_t kUAlertLabelColor = 20; // "labelcolor"

bool gUAlertWindowOption = false;

// A std::string must not be made from a null pointer, so null becomes an empty text.
std::string uAlertText(const char* text)
{
    return text ? text : "";
}

bool uAlertOffMainThread()
{
    // Without a controller there is no thread to compare with, and the call counts as one from the
    // main thread.
    return gController && !gController->isMainThread();
}

// Runs one toolkit alert and answers the pressed button's number.
int32_t runToolkitAlert(const char* message, const char* b1, const char* b2, const char* b3, bool* check,
                        int32_t cancelNumber)
{
    int32_t result = 0;
    // The earlier state is kept and put back afterwards, so an alert raised while idling was
    // already suspended does not switch it on again.
    bool idle = gController ? gController->setIdleSuspended(true) : false;
    auto* alert = new UAlert(&result, message, b1, b2, b3, check, 0);
    // Set before the run, as requestClose reads it when the window is closed without a button.
    alert->setCancelNumber(cancelNumber);
    alert->setAlertOption(UAlert::getAlertWindowOption());
    alert->runModal();
    alert->release();
    if (gController)
        gController->setIdleSuspended(idle);
    return result;
}

// The dialogs layer's backend that shows alerts and the login prompt as
// toolkit windows; file dialogs stay with the previous backend until the
// toolkit draws them.
class UAlertBackend : public platform::dialogs::Backend
{
public:
    std::vector<std::string> runFileDialog(const platform::dialogs::FileDialogRequest& request) override
    {
        // Without an earlier backend there is nobody to ask, and the empty list stands for no file
        // chosen.
        return previous ? previous->runFileDialog(request) : std::vector<std::string> {};
    }
    int32_t runAlert(const platform::dialogs::AlertRequest& request) override
    {
        bool unused = false;
        return run(request, nullptr, unused);
    }
    int32_t runAlertWithOption(const platform::dialogs::AlertRequest& request, bool& ticked) override
    {
        return run(request, &ticked, ticked);
    }
    bool runLogin(const platform::dialogs::LoginRequest& request, std::string& name, std::string& password) override
    {
        return UCommonDialog::askLogin(request.title.c_str(), request.message.c_str(), request.initialName.c_str(),
                                       request.initialPassword.c_str(), name, password);
    }

    platform::dialogs::Backend* previous = nullptr;

private:
    // Joins message and explanation into one text with an empty line between them. The strings
    // live in this frame and in the request until the run ends, which the alert needs because it
    // keeps the bare title pointers.
    int32_t run(const platform::dialogs::AlertRequest& request, bool* check, bool& ticked)
    {
        std::string text = request.message;
        if (!request.explanation.empty())
            text += "\n\n" + request.explanation;
        const std::vector<std::string>& b = request.buttons;
        const char* t1 = b.size() > 0 ? b[0].c_str() : nullptr;
        const char* t2 = b.size() > 1 ? b[1].c_str() : nullptr;
        const char* t3 = b.size() > 2 ? b[2].c_str() : nullptr;
        // The cancel role: the second button, or the third when it is "Cancel".
        int32_t cancel = 0;
        // The title is compared in its translated form. Yes, No, Cancel gives 3 and OK, Cancel
        // gives 2; a lone button leaves 0.
        if (t3 && std::string(t3) == translateLiteral("Cancel"))
            cancel = 3;
        else if (t2)
            cancel = 2;
        if (check)
            ticked = false;
        int32_t n = runToolkitAlert(text.c_str(), t1, t2, t3, check, cancel);
        // The toolkit counts buttons from 1, this layer from 0. A window closed without an answer
        // gives 0 and so counts as the first button.
        return n > 0 ? n - 1 : 0;
    }
};

UAlertBackend& alertBackend()
{
    static UAlertBackend backend;
    return backend;
}

bool gUAlertBackendInstalled = false;

// The window that stands for the program: the last active one, else the first shown.
uint64_t uAlertAttentionWindow()
{
    if (UWindow* w = gController->getLastActiveWindow(); w && w->getPlatformWindow())
        return w->getPlatformWindow();
    if (gDesktop)
        for (UWindow* w : gDesktop->getAllWindows())
            if (w->isVisible() && w->getPlatformWindow())
                return w->getPlatformWindow();
    return 0;
}

} // namespace

int32_t UAlert::ask(const char* message, const char* button1, const char* button2, const char* button3,
                    bool* checkBoxAnswer)
{
    // Windows belong to the main thread, so a call from another one goes through UThreadUI, which
    // takes the same arguments.
    if (uAlertOffMainThread())
        return UThreadUI::ask(message, button1, button2, button3, checkBoxAnswer);
    alert::UAlertRunScope scope;
    notifyUser();
    std::string first = button1 ? button1 : translateLiteral("OK");
    if (checkBoxAnswer) {
        // The answer is collected in a local and stored after the run. The caller's variable reads
        // false while the question is still open.
        bool ticked = false;
        *checkBoxAnswer = false;
        int32_t answer = platform::dialogs::askWithOption(uAlertText(message), {}, translateLiteral(kUAlertCheckText),
                                                          ticked, first, uAlertText(button2), uAlertText(button3));
        *checkBoxAnswer = ticked;
        return answer;
    }
    return platform::dialogs::ask(uAlertText(message), {}, first, uAlertText(button2), uAlertText(button3));
}

int32_t UAlert::show(const char* message, const char* button1, const char* button2, const char* button3,
                     bool* checkBoxAnswer)
{
    if (uAlertOffMainThread())
        return UThreadUI::show(message, button1, button2, button3, checkBoxAnswer);
    alert::UAlertRunScope scope;
    notifyUser();
    if (checkBoxAnswer) {
        bool ticked = false;
        *checkBoxAnswer = false;
        int32_t answer = platform::dialogs::askWithOption(uAlertText(message), {}, translateLiteral(kUAlertCheckText),
                                                          ticked, button1 ? button1 : translateLiteral("OK"),
                                                          uAlertText(button2), uAlertText(button3));
        *checkBoxAnswer = ticked;
        return answer;
    }
    std::vector<std::string> buttons;
    for (const char* b : { button1, button2, button3 })
        if (b)
            buttons.push_back(b);
    // The dialogs layer answers with an index from 0, callers expect a button number from 1.
    return platform::dialogs::showAlert(uAlertText(message), {}, buttons) + 1;
}

void UAlert::notifyUser()
{
    // Nothing is signalled while the application is active, as the user then sees the alert
    // anyway. The controller test also guards the window search below.
    if (!gController || gController->isApplicationActive())
        return;
    if (uint64_t window = uAlertAttentionWindow())
        StopNotification::get().start(window);
}

void UAlert::setAlertWindowOption(bool state)
{
    gUAlertWindowOption = state;
}

bool UAlert::getAlertWindowOption()
{
    return gUAlertWindowOption;
}

void UAlert::setToolkitBackend(bool state)
{
    // Installing twice would make the backend its own predecessor, and a file dialog would then
    // call itself without end.
    if (state == gUAlertBackendInstalled)
        return;
    gUAlertBackendInstalled = state;
    // The replaced backend is kept, both to serve file dialogs meanwhile and to be put back on
    // removal.
    if (state)
        alertBackend().previous = platform::dialogs::setBackend(&alertBackend());
    else
        platform::dialogs::setBackend(alertBackend().previous);
}

bool UAlert::hasToolkitBackend()
{
    return gUAlertBackendInstalled;
}

// With m = 10 a widest line of 300 gives 330 and stays on one row, while 470 gives 500 and is
// drawn in to 450, so that the text wraps. The button row is applied last and can widen the result
// again, even past 450.
int32_t UAlert::getTextWidth(int32_t widestLine, int32_t m, int32_t buttonRowWidth, bool doubleByte)
{
    int32_t w = 3 * m + widestLine;
    if (w > 450 && w < 600)
        w = 450;
    if (doubleByte)
        w = std::min(w, 450);
    return std::max(w, buttonRowWidth);
}

// Breaks the text at newlines first and then fills each paragraph word by word up to the width. An
// empty paragraph still yields a line, so blank lines survive, and even an empty text gives one
// line.
std::vector<std::string> UAlert::layOutLines(const std::string& text, const UFont& font, int32_t width)
{
    std::vector<std::string> out;
    auto fits = [&](const std::string& t) { return font.getStringWidth(t.c_str()) <= width; };
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A text with CR LF line ends leaves the CR at the end of each paragraph; it must not be
        // measured or drawn.
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();
        std::string line;
        size_t at = 0;
        while (at < paragraph.size()) {
            const size_t space = paragraph.find(' ', at);
            const std::string word = paragraph.substr(at, space == std::string::npos ? std::string::npos : space - at);
            // Stepping past the space is what moves the loop on. A doubled space inside a line
            // yields an empty word, which adds its space back when joined; at the start of a line
            // it vanishes.
            at = space == std::string::npos ? paragraph.size() : space + 1;
            const std::string joined = line.empty() ? word : line + " " + word;
            if (fits(joined)) {
                line = joined;
                continue;
            }
            if (!line.empty())
                out.push_back(line);
            line.clear();
            // A word wider than the block is cut where it must be, whole characters of UTF-8 at a time.
            std::string rest = word;
            while (!rest.empty() && !fits(rest)) {
                size_t cut = 0;
                for (size_t next = 1; next <= rest.size(); ++next) {
                    // Bytes of the form 10xxxxxx continue a UTF-8 character, so no cut may fall in
                    // front of one. For a two-byte character, next = 1 is skipped and next = 2 is
                    // tried.
                    if (next < rest.size() && (uint8_t(rest[next]) & 0xC0) == 0x80)
                        continue;
                    if (!fits(rest.substr(0, next)))
                        break;
                    cut = next;
                }
                // Not even the first piece fits. Something must be taken all the same, or rest
                // would never shrink and the loop would not end.
                if (cut == 0)
                    cut = std::min(rest.size(), size_t(1));
                out.push_back(rest.substr(0, cut));
                rest.erase(0, cut);
            }
            // The remainder stays open, so the next word can still join it on the same line.
            line = rest;
        }
        out.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

// Adds 20 for the space around the title, rounds up to a multiple of m and then applies the
// minimum. With m = 10 and a title of 45, 65 becomes 70, and a minimum of 80 makes it 80. The test
// of m also avoids a division by zero.
int32_t UAlert::getButtonWidth(int32_t titleWidth, int32_t m, int32_t minimum)
{
    int32_t w = titleWidth + 20;
    if (m > 0)
        w = (w + m - 1) / m * m;
    return std::max(w, minimum);
}

namespace {

// A question is titled by the program that asks it: untitled, a window
// manager would show the title of whatever window it stands over.
const char* uAlertTitle()
{
    const char* name = gController ? gController->getApplicationName() : nullptr;
    return name ? name : "";
}

} // namespace

// Measures first and builds afterwards: the text width decides the line breaks, these the height,
// and both the frame. The rectangle given to the base class is only a placeholder that setFrame
// replaces.
UAlert::UAlert(int32_t* resultOut, const char* text, const char* button1, const char* button2, const char* button3,
               bool* check, int32_t windowStyle)
    : UModalDialog(FTypes::Rect(150, 150, 450, 300), windowStyle | 0x20f2, uAlertTitle())
    , result(resultOut)
    , message(text)
    , checkBoxAnswer(check)
{
    // The first button is never missing, so an alert can always be answered.
    titles[0] = button1 ? button1 : translateLiteral("OK");
    titles[1] = button2;
    titles[2] = button3;
    UScheme* scheme = getScheme();
    int32_t m = scheme->getMetric(0);
    int32_t bh = scheme->getMetric(1);
    int32_t bw = scheme->getMetric(2);
    int32_t ch = scheme->getMetric(9);
    UFont& font = scheme->getFont(0);

    auto* icon = new UView(FTypes::Rect(2 * m, 2 * m, 2 * m + kUAlertIcon, 2 * m + kUAlertIcon), "icon");
    addView(icon);

    std::string msg = uAlertText(text).substr(0, kUAlertMaxMessage);
    int32_t widest = 0;
    // The huge width makes only newlines break the text, which gives the natural width of the
    // longest line. The lines that are drawn are laid out again below with the width chosen from
    // it.
    for (const std::string& l : layOutLines(msg, font, 1 << 30))
        widest = std::max(widest, font.getStringWidth(l.c_str()));
    int32_t rowWidth = 0;
    for (int32_t i = 0; i < 3; i++) {
        widths[i] = titles[i] ? getButtonWidth(font.getStringWidth(titles[i]), m, bw) : 0;
        rowWidth += widths[i];
    }
    rowWidth = std::max(rowWidth, 350);
    int32_t w = getTextWidth(widest, m, rowWidth, false);
    UTextMetrics metrics;
    font.getTextMetrics(metrics);
    int32_t lineHeight = std::max(metrics.height, 1);
    lines = layOutLines(msg, font, w);
    const int32_t rows = std::max(int32_t(lines.size()), 1);
    int32_t h = rows * lineHeight;
    // The text block is at least as high as the icon beside it, so a one-line message does not let
    // the icon run into the buttons.
    int32_t bigH = std::max(h + 3 * m, kUAlertIcon);

    // Three buttons, the two gaps of 2 * m between them and the right margin need rowWidth + 6 *
    // m. That fits, since w is at least rowWidth and 8 * m are added here.
    int32_t width = 8 * m + w + kUAlertIcon;
    int32_t height = 10 * m + bigH + bh + (check ? m + ch : 0);
    URect f = getFrame();
    setFrame(URect(f.left, f.top, f.left + width, f.top + height), false);
    moveOnScreen();

    auto* container = new UView(FTypes::Rect(4 * m + kUAlertIcon, 3 * m, 4 * m + kUAlertIcon + w + 2 * m,
                                             3 * m + bigH + 4 * m),
                                "message");
    container->setAttachment(int16_t(kAttachLeft | kAttachRight));
    // The lines stand on the window's ground: a skin's dialog ground comes
    // with the skin's label colour, the theme's ground with the font's own.
    UFont lineFont = font;
    // The colour goes on a copy, because font refers to the scheme's own font, which others draw
    // with too.
    if (!((getStyle() & kThemeBackground) && scheme->usesThemeGround()))
        lineFont.setColor(scheme->getColor(kUAlertLabelColor));
    // One left and top aligned view a line: a text view draws a single line.
    for (size_t i = 0; i < lines.size(); ++i) {
        const int32_t top = int32_t(i) * lineHeight;
        auto* lineView
            = new UTextView(FTypes::Rect(0, top, w, top + lineHeight), lines[i].c_str(), kUAlertTextFlags, nullptr);
        lineView->setFont(lineFont);
        lineView->setAttachment(int16_t(kAttachLeft | kAttachRight | kAttachTop));
        container->addView(lineView);
    }
    addView(container);

    if (check) {
        URect cf = container->getFrame();
        auto* value = new UIntValue(0, 1);
        // The target is this window, so a tick arrives in update under the check box's tag and is
        // stored without closing the alert.
        value->setTarget(this, kUAlertCheckTag);
        auto* box = new UCheckBox(FTypes::Rect(cf.left, cf.bottom + m, width - 2 * m, cf.bottom + m + ch), value,
                                  translateLiteral(kUAlertCheckText));
        value->release();
        box->setAttachment(int16_t(kAttachBottom));
        addView(box);
    }

    int32_t right = width - 2 * m;
    int32_t bottom = height - 2 * m;
    // Buttons are placed from right to left, so the first one stands rightmost. Each moves the
    // edge by its width and a gap of 2 * m; a missing title takes no room.
    for (int32_t i = 0; i < 3; i++) {
        if (!titles[i])
            continue;
        UView* b = scheme->createControl(0, FTypes::Rect(right - widths[i], bottom - bh, right, bottom), 0, nullptr,
                                         titles[i]);
        if (!b)
            continue;
        auto* c = static_cast<UControl*>(b);
        // The tag is the button's number and becomes the answer as it stands in update.
        c->setTarget(this, i + 1);
        b->setAttachment(int16_t(kAttachRight | kAttachBottom));
        addView(b);
        right -= widths[i] + 2 * m;
        // The first button takes both the default role and the focus, so it is the one the
        // keyboard reaches first.
        if (i == 0) {
            setDefaultControl(c);
            setFocusView(b);
        }
    }
}

bool UAlert::requestClose()
{
    // Only a result that is still 0 is replaced, so an answer already given by a button is kept.
    if (result && *result == 0)
        *result = cancelNumber;
    close();
    return true;
}

void UAlert::update(CmObject* sender, int32_t message)
{
    // The cast below holds only for values; notices from other senders go to the base class.
    if (!sender || !sender->isKindOf("UValue")) {
        UModalDialog::update(sender, message);
        return;
    }
    auto* v = static_cast<UValue*>(sender);
    // Handled before the test for 0, because clearing the tick must reach the caller too.
    if (v->getTag() == kUAlertCheckTag) {
        if (checkBoxAnswer)
            *checkBoxAnswer = v->getValue() != 0;
        return;
    }
    // A button also reports when its value falls back to 0. Only the change to a set value counts
    // as a press.
    if (v->getValue() == 0)
        return;
    if (result)
        *result = v->getTag();
    close();
}
