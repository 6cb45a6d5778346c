/*
 * Draws the zone's waveform behind the envelopes, from time 0 to the sustain point, on the
 * envelope editor's own time scale. The peaks come from the source given to setWaveSource, and the
 * scroll, margins and pixels per unit come from the base class, so the wave moves and zooms with
 * the envelopes. drawWave also records the rectangle it covered, which getWaveRect hands out.
 */
#include "sampler/editor/views/wavemultimpeeditor.h"

#include "framework/gui/draw/udrawdevice.h"
#include "sampler/editor/views/editorviewsupport.h"
#include "sampler/editor/views/multimpeeditor.h"
#include "sampler/voicedata/multipointenvelope.h"

#include <algorithm>
#include <cmath>

WaveMultiMPEEditor::WaveMultiMPEEditor(const URect& size, CControlListener* listener, int32_t tag,
                                       int32_t envelopeCount, CBitmap* background, int32_t options)
    : MultiMPEEditor(size, listener, tag, envelopeCount, background, options)
{
}

// The pointer is kept without being released here, so the source must outlive its use or be
// replaced first. Null is allowed and draws no wave.
void WaveMultiMPEEditor::setWaveSource(IWavePeakSource* source)
{
    wave = source;
    editorviews::markDirty(this);
}

void WaveMultiMPEEditor::drawWave(CDrawContext* c)
{
    // Reset first, so that the early returns leave an empty rectangle and not the one from the
    // previous draw.
    waveRect = CRect();
    if (!envelope || !wave || !wave->isValid() || wave->getPeakCount() <= 0 || !c->device)
        return;
    const int32_t L = getLeftMargin();
    const double P = getPixelsPerUnit();
    if (P <= 0)
        return;
    const int32_t x0 = L - int32_t(scroll * P + 0.5);
    const double Ts = pointTime(envelope->getSustainPoint());
    int32_t right = std::min(x0 + int32_t(P * Ts + 0.5), size.getWidth());
    const int32_t top = margin;
    const int32_t bottom = size.getHeight() - getBottomMargin();
    int32_t left = x0;
    int32_t skipped = 0;
    // Scrolled past time 0: with x0 = -50 the drawing starts at pixel 0 but reads from wave column
    // 50.
    if (x0 < 0) {
        left = 0;
        skipped = -x0;
    }
    if (right <= left || bottom <= top)
        return;
    waveRect = CRect(left, top, right, bottom);
    // Frames per pixel column: one time unit is 10 seconds.
    const double framesPerPixel = wave->getSampleRate() * 10.0 / P;
    // With 100 pixels per unit at 44100 Hz a pixel spans 4410 frames; at 16 frames per peak that
    // is 275.625 peaks.
    const double peaksPerPixel = framesPerPixel / wave->getFramesPerPeak();
    const int32_t middle = (top + bottom) / 2;
    const double half = (bottom - top) / 2.0;
    const uint8_t* mins = wave->getMinPeaks();
    const uint8_t* maxs = wave->getMaxPeaks();
    const int32_t peaks = wave->getPeakCount();
    UDrawDevice* device = c->device;
    const UPen saved = device->getPen();
    c->setFrameColor(CColor { 63, 63, 63, 255 });
    c->setLineWidth(1);
    ULineBatch batch(device, 512);
    batch.setPen(device->getPen());
    for (int32_t x = left; x < right; ++x) {
        const int32_t column = x - left + skipped;
        const int32_t first = int32_t(column * peaksPerPixel);
        if (first >= peaks)
            break;
        // Zoomed in, a pixel can span less than one peak; first + 1 makes it still read one. The
        // range ends before last, so at 275.625 peaks per pixel column 0 reads 0 to 274 and column
        // 1 starts at 275.
        const int32_t last = std::min(peaks, std::max(first + 1, int32_t((column + 1) * peaksPerPixel)));
        uint8_t lo = 0, hi = 0;
        for (int32_t k = first; k < last; ++k) {
            lo = std::max(lo, mins[k]);
            hi = std::max(hi, maxs[k]);
        }
        const int32_t yTop = middle - int32_t(hi / 255.0 * half);
        const int32_t yBottom = middle + int32_t(lo / 255.0 * half);
        // Silence gives yTop equal to yBottom; the extra pixel keeps a thin line visible.
        batch.addLine(x, yTop, x, std::max(yBottom, yTop + 1));
    }
    // Flushed before the device gets its saved pen back.
    batch.flush();
    device->setPen(saved);
}
