#include "sampler/editor/controllers/vsdbvalue.h"

#include "framework/core/ftypesstring.h"
#include "sampler/editor/controllers/vsdisplayvalues.h"
#include "sampler/files/platformutils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CM_IMPLEMENT_CLASS(VsDbValue, UFloatDefValue)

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
