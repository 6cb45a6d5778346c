#include "sampler/editor/controllers/vseditorviews.h"

#include "framework/gui/draw/ucolor.h"
#include "sampler/editor/controllers/briselschemes.h"
#include "sampler/files/audiofile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace {

std::map<std::string, EditorViewMaker>& editorViewMakers()
{
    static std::map<std::string, EditorViewMaker> makers;
    return makers;
}

} // namespace

void registerEditorView(const char* name, EditorViewMaker maker)
{
    if (!name)
        return;
    if (maker)
        editorViewMakers()[name] = maker;
    else
        editorViewMakers().erase(name);
}

CControl* makeEditorView(const char* name, const EditorViewRequest& request)
{
    if (!name)
        return nullptr;
    auto found = editorViewMakers().find(name);
    return found == editorViewMakers().end() ? nullptr : found->second(request);
}

CColor editorSchemeColor(const char* name, const CColor& fallback)
{
    UColor color;
    BriselScheme* scheme = BriselScheme::getInstance();
    if (!scheme || !scheme->findColor(name, color))
        return fallback;
    const uint32_t rgb = color.getRGB();
    return CColor { uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255 };
}

bool VsWaveOverview::compute(const VstPath* path)
{
    clear();
    if (!path)
        return false;
    AudioFile file(path, 1);
    if (!file.getHandler() || file.getFrames() <= 0 || file.getChannels() <= 0)
        return false;
    const int64_t frames = file.getFrames();
    const int32_t count = int32_t(std::max<int64_t>(1, std::min<int64_t>(kMaxPeaks, frames / kFramesPerPeak)));
    minPeaks.assign(size_t(count), 0);
    maxPeaks.assign(size_t(count), 0);
    if (!file.getPeaks(minPeaks.data(), maxPeaks.data(), count, 0)) {
        clear();
        return false;
    }
    // The peak reader takes whole runs of frames / count frames (one frame
    // each when the file is shorter than the count).
    framesPerPeak = count > frames ? 1.0 : double(frames / count);
    sampleRate = file.getSampleRate() > 0 ? file.getSampleRate() : 44100.0f;
    valid = true;
    return true;
}

void VsWaveOverview::clear()
{
    minPeaks.clear();
    maxPeaks.clear();
    framesPerPeak = kFramesPerPeak;
    sampleRate = 44100.0f;
    valid = false;
}
