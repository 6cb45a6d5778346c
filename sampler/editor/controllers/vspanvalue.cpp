/*
 * Converts a pan position between its normalized 0..1 number and text, counting steps of 1/128
 * from the centre; parsed text is clamped, stored and then announced to the target.
 */
#include "sampler/editor/controllers/vspanvalue.h"

#include "framework/core/ftypesstring.h"
#include "sampler/editor/controllers/vsdisplayvalues.h"
#include "sampler/files/platformutils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CM_IMPLEMENT_CLASS(VsPanValue, UFloatDefValue)

VsPanValue::VsPanValue()
    : UFloatDefValue(0.0f, 100.0f, 50.0f)
{
    setDecimals(4);
}

void VsPanValue::toString(FTypes::String& text) const
{
    // The centre band hides the first two steps on either side: R2 is 0.515625 and reads "<C>",
    // while R3 is 0.5234 and reads "R 3".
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
    // Starts from the present position, so text without a number leaves it as it was.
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
    // "L200" gives 0.5 - 1.5625, which is clamped to 0.
    setNormalized(float(std::clamp(x, 0.0, 1.0)));
    notifyTarget();
}
