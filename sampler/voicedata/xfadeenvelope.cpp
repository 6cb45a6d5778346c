/*
 * Turns a few breakpoints and two bends into level tables, and maps single levels forward and back
 * through the same formula. evaluate computes one leg with xfadeShape, and fillTable lays both
 * legs and the flat stretches over 128 positions. Points come from presets, edits, preset elements
 * or a binary stream. fillTable relies on positions in ascending order, which setPoint keeps when
 * asked. VsParamCurve works on the rising leg alone.
 */
#include "sampler/voicedata/xfadeenvelope.h"

#include "sampler/files/vstfilestream.h"

#include <algorithm>
#include <cmath>

namespace {

float xfadeSafeCurve(double c)
{
    // A NaN or infinite bend becomes 0, a straight line, instead of passing through pow into the
    // integer cast in evaluate.
    return std::isfinite(c) ? float(c) : 0.0f;
}

// Bends a line that still starts at 0 and ends at 1. A bend of 0 takes the second branch with
// exponent 1, which is straight. At t 0.5 a bend of 0.1 gives 0.5^1.4, about 0.38, and -0.1 gives
// about 0.62.
double xfadeShape(float c, double t)
{
    return c > 0.0f ? std::pow(t, 4.0 * c + 1.0) : 1.0 - std::pow(1.0 - t, 1.0 - 4.0 * c);
}

} // namespace

XFadeEnvelope::XFadeEnvelope(uint32_t n)
    : count(std::clamp<uint32_t>(n, 1, 4))
{
    setPreset(0);
}

void XFadeEnvelope::setCurves(float in, float out)
{
    curveIn = xfadeSafeCurve(in);
    curveOut = xfadeSafeCurve(out);
}

void XFadeEnvelope::setPreset(int32_t kind)
{
    struct Row
    {
        uint8_t x[4];
        uint16_t y[4];
        float in, out;
    };
    // In the first two rows points 0 to 2 sit at position 0, so the whole ramp lies in the falling
    // leg, which climbs in the first row because its end level is the higher one.
    static const Row rows[] = {
        { { 0, 0, 0, 127 }, { 0, 0, 0, 65535 }, 0, 0 },
        { { 0, 0, 0, 127 }, { 65535, 65535, 65535, 0 }, 0, 0 },
        { { 0, 30, 30, 110 }, { 32767, 32767, 32767, 0 }, 0, 0.1f },
        { { 30, 110, 110, 127 }, { 0, 32767, 32767, 32767 }, -0.1f, 0 },
        { { 0, 30, 30, 70 }, { 32767, 32767, 32767, 0 }, 0, 0.1f },
        { { 20, 70, 74, 118 }, { 0, 32767, 32767, 0 }, -0.1f, 0.1f },
        { { 60, 118, 118, 127 }, { 0, 32767, 32767, 32767 }, -0.1f, 0 },
        { { 0, 20, 20, 60 }, { 32767, 32767, 32767, 0 }, 0, 0.1f },
        { { 20, 50, 58, 90 }, { 0, 32767, 32767, 0 }, -0.1f, 0.1f },
        { { 50, 88, 88, 123 }, { 0, 32767, 32767, 0 }, -0.1f, 0.1f },
        { { 80, 118, 118, 127 }, { 0, 32767, 32767, 32767 }, -0.1f, 0 },
        { { 0, 0, 0, 127 }, { 0, 0, 0, 65535 }, 0, 0.4f },
    };
    // Kind 11 and values out of range share the last row.
    const Row& r = rows[(kind >= 0 && kind <= 10) ? kind : 11];
    std::copy(std::begin(r.x), std::end(r.x), std::begin(x));
    std::copy(std::begin(r.y), std::end(r.y), std::begin(y));
    curveIn = r.in;
    curveOut = r.out;
}

void XFadeEnvelope::assign(const XFadeEnvelope& other)
{
    // Copies the points both curves have; count itself stays as it is.
    for (uint32_t i = 0; i < count && i < other.count; ++i) {
        x[i] = other.x[i];
        y[i] = other.y[i];
    }
    curveIn = other.curveIn;
    curveOut = other.curveOut;
}

bool XFadeEnvelope::equals(const XFadeEnvelope& other) const
{
    if (count != other.count || curveIn != other.curveIn || curveOut != other.curveOut) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (x[i] != other.x[i] || y[i] != other.y[i]) return false;
    return true;
}

void XFadeEnvelope::setPoint(uint32_t index, int32_t px, int32_t py, bool keepOrder)
{
    if (index >= count) return;
    px = std::clamp(px, 0, 127);
    if (keepOrder) {
        // Pushes a neighbour that would be overtaken to the same position. With positions 0, 30,
        // 30, 110, moving point 1 to 50 gives 0, 50, 50, 110. The -1 leaves the neighbour's level
        // alone.
        if (index + 1 < count && px > x[index + 1]) {
            // Stored before the recursion so that the neighbour's own order check sees the new
            // position.
            x[index] = uint8_t(px);
            setPoint(index + 1, px, -1, true);
        }
        if (py >= 0) {
            // Points 1 and 2 bound the hold, so a level set on one carries to the other and keeps
            // it flat.
            if (index == 1) y[2] = uint16_t(std::min(py, 65535));
            if (index == 2) y[1] = uint16_t(std::min(py, 65535));
        }
        if (index > 0 && px < x[index - 1]) {
            x[index] = uint8_t(px);
            setPoint(index - 1, px, -1, true);
        }
    }
    x[index] = uint8_t(px);
    if (py >= 0) y[index] = uint16_t(std::min(py, 65535));
}

int32_t XFadeEnvelope::evaluate(bool rising, float t) const
{
    double start = rising ? y[0] : y[2];
    double end = rising ? y[1] : y[3];
    double tt = std::clamp(double(t), 0.0, 1.0);
    // clamp lets NaN through; an infinite t also ends up at 0 here.
    if (!std::isfinite(double(t))) tt = 0.0;
    double shape = xfadeShape(rising ? curveIn : curveOut, tt);
    return int32_t(start + (end - start) * shape + 0.5);
}

void XFadeEnvelope::fillTable(uint16_t table[128]) const
{
    for (int32_t p = 0; p <= x[0]; ++p) table[p] = y[0];
    // Dividing by n - 1 brings the leg to its end level one position before the next point. From 0
    // to 4, entries 0 to 3 get t 0, 1/3, 2/3 and 1. A leg one position wide would divide by 0, so
    // it takes the end level directly.
    int32_t n = int32_t(x[1]) - x[0];
    if (n == 1)
        table[x[1]] = y[1];
    else if (n > 1)
        for (int32_t i = 0; i < n; ++i) table[x[0] + i] = uint16_t(evaluate(true, float(i) / float(n - 1)));
    for (int32_t p = x[1]; p <= x[2]; ++p) table[p] = y[1];
    n = int32_t(x[3]) - x[2];
    if (n == 1)
        table[x[3]] = y[3];
    else if (n > 1)
        for (int32_t i = 0; i < n; ++i) table[x[2] + i] = uint16_t(evaluate(false, float(i) / float(n - 1)));
    for (int32_t p = x[3]; p < 128; ++p) table[p] = y[3];
}

void XFadeEnvelope::fillTable7(uint8_t table[128]) const
{
    uint16_t levels[128] = {};
    fillTable(levels);
    // Reduces 16-bit levels to 7 bits: 65535 becomes 127 and 32767 becomes 63.
    for (int32_t i = 0; i < 128; ++i) table[i] = uint8_t(levels[i] >> 9);
}

bool XFadeEnvelope::writeElement(IPresetStoreCallback& writer, const char* name, int32_t index) const
{
    static const char* const xs[4] = { "x0", "x1", "x2", "x3" };
    static const char* const ys[4] = { "y0", "y1", "y2", "y3" };
    PresetElementBuilder b;
    b.addInt("idx", index);
    for (int32_t i = 0; i < 4; ++i) {
        b.addInt(xs[i], x[i]);
        b.addInt(ys[i], y[i]);
    }
    b.addDouble("curveIn", curveIn);
    b.addDouble("curveOut", curveOut);
    return b.write(writer, name);
}

void XFadeEnvelope::store(IPresetStoreCallback& writer) const
{
    writeElement(writer, getTypeName(), 0);
}

bool XFadeEnvelope::restore(IPresetRestoreCallback& element)
{
    static const char* const xs[4] = { "x0", "x1", "x2", "x3" };
    static const char* const ys[4] = { "y0", "y1", "y2", "y3" };
    for (int32_t i = 0; i < 4; ++i) {
        // An absent attribute leaves the current value in place.
        if (findAttribute(element, xs[i])) x[i] = uint8_t(intAttribute(element, xs[i], 0, 127));
        if (findAttribute(element, ys[i])) y[i] = uint16_t(intAttribute(element, ys[i], 0, 65535));
    }
    double c = 0.0;
    if (doubleAttribute(element, "curveIn", c)) curveIn = xfadeSafeCurve(c);
    if (doubleAttribute(element, "curveOut", c)) curveOut = xfadeSafeCurve(c);
    return true;
}

bool XFadeEnvelope::write(VstFileStream& stream) const
{
    bool ok = stream.writeInt32(1);
    for (uint32_t i = 0; ok && i < count; ++i) ok = stream.writeInt8(int8_t(x[i])) && stream.writeUInt16(y[i]);
    return ok && stream.writeFloat(curveIn) && stream.writeFloat(curveOut);
}

bool XFadeEnvelope::read(VstFileStream& stream)
{
    int32_t version = 0;
    if (!stream.readInt32(version)) return false;
    // Parsed into copies first, so a stream that ends early leaves the curve as it was. The copies
    // start from the current points because just count of them are read.
    uint8_t nx[4];
    uint16_t ny[4];
    std::copy(std::begin(x), std::end(x), nx);
    std::copy(std::begin(y), std::end(y), ny);
    for (uint32_t i = 0; i < count; ++i) {
        int8_t px = 0;
        uint16_t py = 0;
        if (!stream.readInt8(px) || !stream.readUInt16(py)) return false;
        nx[i] = uint8_t(std::clamp<int32_t>(px, 0, 127));
        ny[i] = py;
    }
    float in = 0, out = 0;
    if (!stream.readFloat(in) || !stream.readFloat(out)) return false;
    std::copy(nx, nx + 4, x);
    std::copy(ny, ny + 4, y);
    setCurves(in, out);
    return true;
}

VsParamCurve::VsParamCurve()
    : XFadeEnvelope(2)
{
    // Replaces the base constructor's preset 0, whose ramp lies in the falling leg, while value
    // and inverse read points 0 and 1.
    x[0] = 0;
    x[1] = 127;
    y[0] = 0;
    y[1] = 65535;
    curveIn = curveOut = 0.0f;
}

float VsParamCurve::inverse(float v) const
{
    double a = y[0] / 65535.0, b = y[1] / 65535.0;
    // A flat curve has no inverse, so t and the result become 0.
    double t = b != a ? (double(v) - a) / (b - a) : 0.0;
    t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
    double c = curveIn;
    // Undoes xfadeShape with the reciprocal exponent: a bend of 0.1 turns about 0.38 back into
    // 0.5.
    if (c > 0.0) return float(std::pow(t, 1.0 / (4.0 * c + 1.0)));
    return float(1.0 - std::pow(1.0 - t, 1.0 / (1.0 - 4.0 * c)));
}

XFadePresetBank::XFadePresetBank()
{
    for (int32_t i = 0; i < kCount; ++i) curves[i].setPreset(i);
}

void XFadePresetBank::setBankCurve(int32_t index, const XFadeEnvelope& curve)
{
    if (index >= 0 && index < kCount) curves[index].assign(curve);
}
