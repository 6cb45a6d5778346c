/*
 * Looks up view makers by name in a table filled at run time, holds one maker for peak caches, and
 * reads colours from the scheme. A miss gives null for a view or a cache and the caller's fallback
 * for a colour.
 */
#include "sampler/editor/controllers/vseditorviews.h"

#include "framework/gui/draw/ucolor.h"
#include "sampler/editor/controllers/briselschemes.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace {

std::map<std::string, EditorViewMaker>& editorViewMakers()
{
    // Built on the first call, so a registration made during another file's static initialisation
    // finds the map constructed.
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

namespace {
WavePeakCacheMaker gWavePeakCacheMaker = nullptr;
}

void registerWavePeakCache(WavePeakCacheMaker maker) { gWavePeakCacheMaker = maker; }

IWavePeakCache* makeWavePeakCache() { return gWavePeakCacheMaker ? gWavePeakCacheMaker() : nullptr; }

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
    // Red is the high byte: 0x336699 gives 51, 102, 153. Alpha is fixed at 255.
    const uint32_t rgb = color.getRGB();
    return CColor { uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255 };
}
