/*
 * Keeps a value and an atomic peak per plug-in output and shows them as bars. setOutputNames()
 * sizes both lists, process() stores peaks on the audio thread, and updateMeters() brings them
 * into the values on the main thread. makeMeterView() ties each bar to its output's value, so the
 * outputs have to be set before the view is made.
 */
#include "player/app/quendrixconsole.h"

#include "framework/core/utranslator.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "player/devicesui/ubarscale.h"

namespace {
QuendrixConsole* gCurrentConsole = nullptr;
} // namespace

QuendrixConsole::QuendrixConsole()
{
    gCurrentConsole = this;
}

QuendrixConsole::~QuendrixConsole()
{
    clearMeters();
    // A console made later has taken over the pointer by then, and its registration must survive
    // this one's end.
    if (gCurrentConsole == this)
        gCurrentConsole = nullptr;
}

QuendrixConsole* QuendrixConsole::getCurrent()
{
    return gCurrentConsole;
}

void QuendrixConsole::clearMeters()
{
    for (UFloatValue* v : meters)
        v->release();
    meters.clear();
}

void QuendrixConsole::setOutputNames(const FString* list, int32_t count)
{
    if (count < 0)
        count = 0;
    for (int32_t i = 0; list && i < count; i++)
        names.push_back(list[i]);
    clearMeters();
    // The values run from 0 to 100, but the meters read and write them normalized, so a peak of
    // 0.5 stands at 50.
    for (int32_t i = 0; i < count; i++)
        meters.push_back(new UFloatValue(0.f, 100.f));
    // The first entries keep their peaks.
    std::unique_ptr<std::atomic<float>[]> resized(count > 0 ? new std::atomic<float>[size_t(count)] : nullptr);
    // Atomics cannot be copied as a block, so the values go over one by one: from 2 outputs to 4,
    // entries 0 and 1 keep theirs and 2 and 3 start at 0.
    for (int32_t i = 0; i < count; i++)
        resized[size_t(i)].store(i < peakCount ? peaks[size_t(i)].load(std::memory_order_relaxed) : 0.f,
                                 std::memory_order_relaxed);
    peaks = std::move(resized);
    peakCount = count;
}

void QuendrixConsole::setBufferDuration(double seconds)
{
    // Adding 0.5 before the cut rounds to the nearest millisecond: 0.0116 s gives 12.1 and so 12.
    bufferMilliseconds = int32_t(1000.0 * seconds + 0.5);
}

void QuendrixConsole::process(double, float* const* outputs, int32_t frames, int32_t count)
{
    // Bounded by peakCount as well, since the caller's count may exceed the entries allocated.
    for (int32_t i = 0; i < count && i < peakCount; i++) {
        float peak = 0.f;
        const float* samples = outputs ? outputs[i] : nullptr;
        // Without a buffer for this output the loop is skipped and a peak of 0 is stored, so its
        // bar falls.
        for (int32_t f = 0; samples && f < frames; f++)
            if (samples[f] > peak)
                peak = samples[f];
        if (peak > 1.f)
            peak = 1.f;
        // Relaxed order is enough: each peak stands alone and no other data is published through
        // it.
        peaks[size_t(i)].store(peak, std::memory_order_relaxed);
    }
}

void QuendrixConsole::updateMeters()
{
    for (int32_t i = 0; i < int32_t(meters.size()); i++) {
        float level = meters[size_t(i)]->getNormalized();
        float peak = getPeak(i);
        if (peak < kSilence)
            peak = 0.f;
        // With a level of 0.50 and a peak of 0.10 the passes give 0.48, 0.46 and so on; from full
        // scale to silence takes about 50 passes.
        float next = level <= peak ? peak : level - kFallPerUpdate;
        // The last step must not undershoot: 0.11 less 0.02 is 0.09, which is raised to the peak
        // of 0.10.
        if (next < peak)
            next = peak;
        meters[size_t(i)]->setNormalized(next);
    }
}

float QuendrixConsole::getLevel(int32_t index) const
{
    return index >= 0 && index < countMeters() ? meters[size_t(index)]->getNormalized() : 0.f;
}

float QuendrixConsole::getPeak(int32_t index) const
{
    return index >= 0 && index < peakCount ? peaks[size_t(index)].load(std::memory_order_relaxed) : 0.f;
}

int32_t QuendrixConsole::drawBar(int32_t part, UBarScale*, UDrawPort* port, const FTypes::Rect& r)
{
    if (part == UBarScale::kPartBackground)
        return 1;
    if (part != UBarScale::kPartFilled && part != UBarScale::kPartEmpty)
        return part - 1;
    if (port) {
        port->setBrushColor(part == UBarScale::kPartFilled ? 15 : 0);
        port->fillRect(r);
    }
    return 1;
}

UView* QuendrixConsole::makeMeterView()
{
    auto* view = new UBaseView(FTypes::Rect(0, 0, 100, 100), 210, translateLiteral("VU Meters"));
    UScheme* scheme = UScheme::getCurrent();
    int32_t s = scheme ? scheme->getMetric(0) : 0;
    for (int32_t i = 0; i < countMeters(); i++) {
        // With a spacing of 8 the bars start at 8, 32 and 56; without a scheme the spacing is 0
        // and they touch.
        int32_t left = s + i * (s + kBarWidth);
        auto* bar = new UBarScale(FTypes::Rect(left, s, left + kBarWidth, s + kBarHeight), UBarScale::kVertical,
                                  &QuendrixConsole::drawBar, meters[size_t(i)]);
        if (i < int32_t(names.size()))
            bar->setName(names[size_t(i)].text());
        view->addView(bar);
    }
    view->sizeToFit(s, s);
    return view;
}

UWindow* QuendrixConsole::openWindow()
{
    // The cast holds because makeMeterView() creates a UBaseView in every case.
    auto* view = static_cast<UBaseView*>(makeMeterView());
    UWindow* window = view->setWindowMode(UBaseView::kDocument, true, true);
    if (!window) {
        // No window came of it, so the view is released here.
        view->release();
        return nullptr;
    }
    window->setAlertOption(true);
    return window;
}
