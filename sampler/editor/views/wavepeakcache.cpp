/*
 * Holds the peak bytes of one channel in two arrays of equal length and draws them around a centre
 * line. loadFile opens a file and passes it to load, which picks the column count and fills both
 * arrays; draw then turns pixels into columns and takes their levels from averagePeak. The
 * pointers from getMinPeaks and getMaxPeaks go stale with the next load or clear.
 */
#include "sampler/editor/views/wavepeakcache.h"

#include "sampler/files/audiofile.h"
#include "sampler/files/vstpath.h"
#include "sampler/pluginui/cdrawcontext.h"

#include <algorithm>

bool WavePeakCache::load(AudioFile* audio, int32_t channel, int32_t columnFrames)
{
    clear();
    if (!audio || columnFrames <= 0)
        return false;
    framesPerColumn = columnFrames;
    sampleRate = audio->getSampleRate();
    const int64_t frames = audio->getFrames();
    // A tail shorter than one column is dropped, and a sample shorter than one column fails to
    // load. For 1000000 frames at 16 per column, 62500 columns are cut to 16383 and
    // framesPerColumn becomes 61.
    int64_t columns = frames / columnFrames;
    if (columns > kMaxColumns) {
        columns = kMaxColumns;
        framesPerColumn = int32_t(std::min<int64_t>(frames / kMaxColumns, INT32_MAX));
    }
    if (columns <= 0)
        return false;
    up.assign(size_t(columns), 0);
    down.assign(size_t(columns), 0);
    // The downward bytes go first; swapping the two would turn the wave upside down.
    valid = audio->getPeaks(down.data(), up.data(), int32_t(columns), channel);
    if (!valid) {
        up.clear();
        down.clear();
    }
    return valid;
}

bool WavePeakCache::loadFile(const VstPath* path, int32_t channel, int32_t columnFrames)
{
    // Cleared here too, so a missing path or a file that won't open leaves no peaks of an earlier
    // sample.
    clear();
    if (!path || path->isEmpty())
        return false;
    AudioFile* file = new AudioFile(path, 1);
    bool ok = false;
    if (file->getHandler()) {
        ok = load(file, channel, columnFrames);
        file->close();
    }
    file->release();
    return ok;
}

// The frames per column and the sample rate keep their last values; valid and the peak count show
// that nothing is loaded.
void WavePeakCache::clear()
{
    up = {};
    down = {};
    valid = false;
}

float WavePeakCache::averagePeak(const uint8_t* peaks, int32_t column, double columnsPerPixel) const
{
    const int32_t count = getPeakCount();
    if (!peaks || column < 0 || column >= count)
        return 0.0f;
    // Below 1.5 columns per pixel the single byte is used as it is.
    const int32_t n = int32_t(columnsPerPixel + 0.5);
    if (n < 2)
        return float(peaks[column]) / 255.0f;
    float sum = 0.0f;
    const int32_t last = std::min(column + n, count - 1);
    for (int32_t i = column; i <= last; ++i)
        sum += float(peaks[i]) / 255.0f;
    return sum / float(n);
}

void WavePeakCache::draw(CDrawContext* c, const URect& rect, int32_t firstPixel, double framesPerPixel) const
{
    if (!valid || !c || framesPerColumn <= 0)
        return;
    const double columnsPerPixel = framesPerPixel / double(framesPerColumn);
    const int32_t half = (rect.bottom - rect.top) / 2;
    const int32_t centre = rect.top + half;
    const int32_t style = c->getLineStyle();
    c->setLineStyle(1);
    c->moveTo(UPoint(rect.left, centre));
    c->lineTo(UPoint(rect.right, centre));
    c->setLineStyle(style);
    for (int32_t x = rect.left; x < rect.right; ++x) {
        // With 64 frames per pixel and 16 per column a pixel spans 4 columns, so firstPixel = 10
        // starts at column 40. The lines use the colour the caller has set.
        const int32_t column = int32_t((x + firstPixel - rect.left) * columnsPerPixel + 0.5);
        if (column >= getPeakCount())
            break;
        const float u = averagePeak(up.data(), column, columnsPerPixel);
        const float d = averagePeak(down.data(), column, columnsPerPixel);
        c->moveTo(UPoint(x, centre - int32_t(half * u)));
        c->lineTo(UPoint(x, centre + int32_t(d * half)));
    }
}
