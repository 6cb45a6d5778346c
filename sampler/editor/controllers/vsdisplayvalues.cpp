#include "sampler/editor/controllers/vsdisplayvalues.h"

#include "framework/core/ftypesstring.h"
#include "sampler/files/platformutils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CM_IMPLEMENT_CLASS(VsPanValue, UFloatDefValue)
CM_IMPLEMENT_CLASS(VsDbValue, UFloatDefValue)
CM_IMPLEMENT_CLASS(VsKeyValue, UIntDefValue)

// ---- VsPanValue ----

VsPanValue::VsPanValue()
    : UFloatDefValue(0.0f, 100.0f, 50.0f)
{
    setDecimals(4);
}

void VsPanValue::toString(FTypes::String& text) const
{
    const double x = getNormalized();
    // The value keeps a float: 0.48 must still read as the centre.
    if (x >= 0.48 - 1e-6 && x <= 0.52 + 1e-6)
        text = "<C>";
    else if (x < 0.5)
        text.printf("L%2d", int32_t((0.5 - x) * 128.0 + 0.5));
    else
        text.printf("R%2d", int32_t((x - 0.5) * 128.0 + 0.5));
}

void VsPanValue::fromString(const char* text)
{
    if (!text || !*text)
        return;
    double x = getNormalized();
    if (std::strpbrk(text, "Cc")) {
        x = 0.5;
    } else {
        bool right = true;
        const char* number = text;
        if (const char* r = std::strpbrk(text, "Rr")) {
            number = r + 1;
        } else if (const char* l = std::strpbrk(text, "Ll")) {
            number = l + 1;
            right = false;
        }
        int n = 0;
        if (std::sscanf(number, "%d", &n) == 1)
            x = right ? 0.5 + n / 128.0 : 0.5 - n / 128.0;
    }
    setNormalized(float(std::clamp(x, 0.0, 1.0)));
    notifyTarget();
}

// ---- VsDbValue ----

namespace {

double gainStepped(double gain, double stepDb)
{
    return std::pow(10.0, (20.0 * std::log10(gain) + stepDb) * 0.05);
}

} // namespace

VsDbValue::VsDbValue(float maximumGain)
    : UFloatDefValue(0.0f, 100.0f, 50.0f)
    , maximumGain(maximumGain)
{
    setDecimals(4);
}

void VsDbValue::toString(FTypes::String& text) const
{
    const double g = double(getNormalized()) * maximumGain;
    if (g < 1e-7)
        text = "-\xB0"; // minus, infinity sign (Mac Roman)
    else if (g == 1.0)
        text = "0";
    else
        text.printf("%+2.1f", 20.0 * std::log10(g));
}

void VsDbValue::setGainNotify(double gain)
{
    gain = std::clamp(gain, 0.0, double(maximumGain));
    setNormalized(maximumGain > 0 ? float(gain / maximumGain) : 0.0f);
    notifyTarget();
}

void VsDbValue::fromString(const char* text)
{
    double db = 0;
    if (!text || std::sscanf(text, "%lf", &db) != 1)
        return;
    setGainNotify(std::pow(10.0, 0.05 * db));
}

void VsDbValue::increment()
{
    double g = std::max(double(getNormalized()) * maximumGain, 1e-5);
    const double step = g < 0.05 ? 10.0 : g < 0.1 ? 1.0 : 0.1;
    setGainNotify(gainStepped(g, step));
}

void VsDbValue::decrement()
{
    const double g = double(getNormalized()) * maximumGain;
    if (g < 1e-4) {
        setGainNotify(0.0);
        return;
    }
    const double step = g < 0.05 ? 10.0 : g <= 0.101 ? 1.0 : 0.1;
    setGainNotify(gainStepped(g, -step));
}

// ---- VsKeyValue ----

VsKeyValue::VsKeyValue(int32_t defaultKey)
    : UIntDefValue(0, 127, defaultKey)
{
    setFlag(kEditMessages, true);
}

void VsKeyValue::toString(FTypes::String& text) const
{
    if (numericMode) {
        text.printf("%d", int(getValue()));
        return;
    }
    char name[16];
    getNoteName(getValue(), name, sizeof name);
    text = name;
}

void VsKeyValue::fromString(const char* text)
{
    int32_t key = 0;
    if (numericMode == 1) {
        int n = 0;
        if (text && std::sscanf(text, "%d", &n) == 1)
            key = n;
    } else {
        key = parseNoteName(text ? text : "", false);
    }
    setValue(bound(key));
    notifyTarget();
}
