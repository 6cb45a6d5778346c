// Scenes of progress bars: the indicator centred in its bar, its filled part,
// and an emptied (disabled) bar.
#include "framework/core/fdependencies.h"
#include "framework/gui/controls/uprogressbar.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverviews.h"

#include <string>
#include <vector>

namespace {

// Builds three progress bars from a table, draws them once through a root view, then logs the
// rectangle, size, value and maximum of each bar's indicator. Values are set first, deferred
// dependency work is flushed next and drawing follows, so the log describes the bars in the state
// in which they were drawn.
std::string driverProgressRect(const FTypes::Rect& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " "
           + std::to_string(r.bottom);
}

// A bar 20 high at half, a tall one at a quarter, a disabled one.
void driverProgressBarsScene(UDrawDevice& device, int32_t width, int32_t height, UDriverLog& log)
{
    auto* root = new UDriverRootView(&device, width, height);
    struct Bar
    {
        const char* name;
        FTypes::Rect frame;
        int32_t position; // of 100
        bool enabled;
    } bars[] = {
        { "half", FTypes::Rect(10, 10, 210, 30), 50, true },
        { "tall", FTypes::Rect(10, 40, 210, 70), 25, true },
        { "disabled", FTypes::Rect(10, 80, 210, 100), 50, false },
    };
    std::vector<UProgressBar*> made;
    for (const Bar& b : bars) {
        auto* bar = new UProgressBar(b.frame, 0x1);
        made.push_back(bar);
        bar->setName(b.name);
        root->addView(bar);
        // The maximum goes first, so the position is given against its final range: 25 of 100
        // makes the tall bar a quarter.
        bar->getValue()->setMax(100);
        bar->getValue()->setValue(b.position);
        if (!b.enabled)
            bar->setEnabled(false);
    }
    // Flushed before the draw, so that deferred changes from the setters are not left pending
    // while the bars paint.
    if (gDependencies)
        gDependencies->flushDeferred(nullptr);
    root->drawUpdate(FTypes::Rect(0, 0, width, height), log);
    for (UProgressBar* bar : made) {
        // A bar without an indicator gets no log line, so the output can hold fewer lines than the
        // table has rows.
        if (!bar->getIndicator())
            continue;
        const UNativeProgressBar::Indicator& ind = *bar->getIndicator();
        log.line(std::string("bar ") + bar->getName() + " indicator " + driverProgressRect(ind.rect) + " size "
                 + std::to_string(ind.size) + " value " + std::to_string(ind.value) + " max "
                 + std::to_string(ind.maximum));
    }
    // Released last, because the loop above still reads the bars through the plain pointers in
    // made.
    root->release();
}

const UDriverSceneRegistration driverProgressBarsRegistration("progress-bars", &driverProgressBarsScene);

} // namespace
