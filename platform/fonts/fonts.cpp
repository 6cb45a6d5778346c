#include "platform/fonts/fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <pango/pangoft2.h>

#include <climits>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLATFORM_FONTS_LEAK_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PLATFORM_FONTS_LEAK_CHECKER 1
#endif
#if defined(PLATFORM_FONTS_LEAK_CHECKER)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform::fonts {

namespace {

// Metrics are asked for at this many pixels and scaled back to one em, so
// that hinting at small sizes does not round them.
constexpr double kMetricsPixels = 1000.0;

// Matches asked for again answer as before until the configuration changes:
// every scheme asks for its faces at start-up.
std::mutex gMatchLock;
std::map<std::string, std::string> gMatches;

// Reads fontconfig's configuration the first time, before Pango can. The
// configuration lives to the process's end and points into some of its
// blocks by offsets, which the leak checker cannot follow: read while the
// checker looks away (everything fontconfig allocates is a suppressed leak
// anyway), they are not matched against the suppressions at exit, a match
// that symbolizes every loaded object and costs a fifth of a second.
bool fontsInit()
{
#if defined(PLATFORM_FONTS_LEAK_CHECKER)
    __lsan_disable();
    const bool ok = FcInit();
    __lsan_enable();
    return ok;
#else
    return FcInit();
#endif
}

PangoFontMap* gFontMap = nullptr;
PangoContext* gFontContext = nullptr;

PangoContext* fontsContext()
{
    if (!gFontMap) {
        fontsInit();
        gFontMap = pango_ft2_font_map_new();
        pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(gFontMap), 72, 72);
        gFontContext = pango_font_map_create_context(gFontMap);
    }
    return gFontContext;
}

// Text is laid out once, for measuring and drawing alike, at 72 pixels per
// inch so that points are pixels, with metrics unhinted so that a width does
// not depend on where the text lands.
PangoFontMap* gLineFontMap = nullptr;
PangoContext* gLineContext = nullptr;

PangoContext* fontsLineContext()
{
    if (!gLineFontMap) {
        fontsInit();
        gLineFontMap = pango_cairo_font_map_new();
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(gLineFontMap), 72);
        gLineContext = pango_font_map_create_context(gLineFontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(gLineContext, options);
        cairo_font_options_destroy(options);
    }
    return gLineContext;
}

// Sets the text on the style's layout; false for text Pango cannot take.
PangoLayoutLine* fontsSetLine(const FontStyle& style, const char* utf8, size_t length)
{
    if (!utf8 || length == 0 || length > size_t(INT32_MAX) || !g_utf8_validate(utf8, gssize(length), nullptr))
        return nullptr;
    auto* layout = static_cast<PangoLayout*>(style.getLayout());
    if (!layout)
        return nullptr;
    pango_layout_set_text(layout, utf8, int(length));
    return pango_layout_get_line_readonly(layout, 0);
}

std::string fontsFirstFamily(FcPattern* pattern)
{
    FcChar8* family = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) != FcResultMatch || !family)
        return {};
    return reinterpret_cast<const char*>(family);
}

} // namespace

void keepLibrariesLoaded()
{
    // The Pango-Cairo library depends on all the others, so pinning it keeps
    // them too. Not loaded yet, it is pinned when our first call opens it.
    dlopen("libpangocairo-1.0.so.0", RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

void releaseFontMaps()
{
    for (PangoContext** context : { &gFontContext, &gLineContext })
        if (*context) {
            g_object_unref(*context);
            *context = nullptr;
        }
    for (PangoFontMap** map : { &gFontMap, &gLineFontMap })
        if (*map) {
            g_object_unref(*map);
            *map = nullptr;
        }
}

bool addFontFolder(const std::string& path)
{
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !fontsInit())
        return false;
    if (!FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())))
        return false;
    {
        std::lock_guard<std::mutex> hold(gMatchLock);
        gMatches.clear();
    }
    // Pango keeps what it read of the configuration: let it read again.
    if (gFontMap)
        pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(gFontMap));
    return true;
}

std::vector<std::string> listFamilies()
{
    std::vector<std::string> result;
    if (!fontsInit())
        return result;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    if (set) {
        std::set<std::string> seen;
        for (int i = 0; i < set->nfont; ++i) {
            std::string family = fontsFirstFamily(set->fonts[i]);
            if (!family.empty() && seen.insert(family).second)
                result.push_back(family);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return result;
}

std::string bestMatch(const std::string& name)
{
    if (!fontsInit())
        return {};
    std::lock_guard<std::mutex> hold(gMatchLock);
    if (auto known = gMatches.find(name); known != gMatches.end())
        return known->second;
    FcPattern* pattern = FcPatternCreate();
    if (!name.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string family;
    if (match) {
        family = fontsFirstFamily(match);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    gMatches.emplace(name, family);
    return family;
}

std::string uiFontFamily()
{
    return bestMatch("sans-serif");
}

bool getMetrics(const std::string& family, Metrics& out)
{
    out = Metrics {};
    PangoContext* context = fontsContext();
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, family.c_str());
    pango_font_description_set_absolute_size(description, kMetricsPixels * PANGO_SCALE);
    PangoFont* font = pango_font_map_load_font(gFontMap, context, description);
    pango_font_description_free(description);
    if (!font)
        return false;
    PangoFontMetrics* metrics = pango_font_get_metrics(font, nullptr);
    g_object_unref(font);
    if (!metrics)
        return false;
    const double scale = 1.0 / (PANGO_SCALE * kMetricsPixels);
    out.ascent = float(pango_font_metrics_get_ascent(metrics) * scale);
    out.descent = float(pango_font_metrics_get_descent(metrics) * scale);
    int height = pango_font_metrics_get_height(metrics);
    if (height > 0) {
        double leading = (height - pango_font_metrics_get_ascent(metrics) - pango_font_metrics_get_descent(metrics))
            * scale;
        out.leading = leading > 0 ? float(leading) : 0.0f;
    }
    out.averageAdvance = float(pango_font_metrics_get_approximate_char_width(metrics) * scale);
    out.underlinePosition = float(pango_font_metrics_get_underline_position(metrics) * scale);
    out.underlineThickness = float(pango_font_metrics_get_underline_thickness(metrics) * scale);
    pango_font_metrics_unref(metrics);
    return true;
}

std::unique_ptr<FontStyle> FontStyle::create(const Options& options)
{
    if (options.family.empty() || !(options.size > 0) || options.size > 10000)
        return nullptr;
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, options.family.c_str());
    pango_font_description_set_size(description, int(options.size * PANGO_SCALE));
    pango_font_description_set_weight(description, options.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, options.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_stretch(description, options.condensed  ? PANGO_STRETCH_CONDENSED
                                                        : options.extended ? PANGO_STRETCH_EXPANDED
                                                                           : PANGO_STRETCH_NORMAL);
    return std::unique_ptr<FontStyle>(new FontStyle(options, description));
}

FontStyle::FontStyle(const Options& options, void* description)
    : options(options)
    , description(description)
{
}

void* FontStyle::getLayout() const
{
    if (!layout) {
        PangoLayout* l = pango_layout_new(fontsLineContext());
        pango_layout_set_font_description(l, static_cast<PangoFontDescription*>(description));
        pango_layout_set_single_paragraph_mode(l, TRUE);
        if (options.underline) {
            PangoAttrList* attributes = pango_attr_list_new();
            pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            pango_layout_set_attributes(l, attributes);
            pango_attr_list_unref(attributes);
        }
        layout = l;
    }
    return layout;
}

LineExtent measureLine(const FontStyle& style, const char* utf8, size_t length)
{
    LineExtent extent;
    PangoLayoutLine* line = fontsSetLine(style, utf8, length);
    if (!line)
        return extent;
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    extent.width = PANGO_PIXELS(logical.width);
    extent.ascent = PANGO_PIXELS(-logical.y);
    extent.descent = PANGO_PIXELS(logical.y + logical.height);
    pango_layout_set_text(static_cast<PangoLayout*>(style.getLayout()), "", 0);
    return extent;
}

bool drawLine(cairo_t* context, const FontStyle& style, const char* utf8, size_t length, double x, double baseline)
{
    if (!context)
        return false;
    PangoLayoutLine* line = fontsSetLine(style, utf8, length);
    if (!line)
        return false;
    const FontStyle::Options& o = style.getOptions();
    cairo_save(context);
    cairo_set_source_rgb(context, o.red / 65535.0, o.green / 65535.0, o.blue / 65535.0);
    cairo_move_to(context, x, baseline);
    pango_cairo_show_layout_line(context, line);
    cairo_restore(context);
    pango_layout_set_text(static_cast<PangoLayout*>(style.getLayout()), "", 0);
    return true;
}

FontStyle::~FontStyle()
{
    if (layout)
        g_object_unref(static_cast<PangoLayout*>(layout));
    pango_font_description_free(static_cast<PangoFontDescription*>(description));
}

} // namespace platform::fonts
