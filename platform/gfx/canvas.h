#pragma once
#include <cstdint>
#include <cstddef>
#include <memory>

namespace platform::fonts {
class FontStyle;
}

// A drawing canvas over pixel memory that the caller owns and keeps alive:
// 32-bit words 0xAARRGGBB in host order, premultiplied, rows `stride` bytes
// apart. Coordinates start top-left with y growing downward. The canvas keeps
// a state stack (colour, line, clip, transform, operator). One thread at a time.
namespace platform::gfx {

enum class Operator
{
    over,   // blend onto what is there
    source, // replace what is there, alpha included
    clear,
};

enum class LineCap
{
    butt,
    round,
    square,
};

enum class LineJoin
{
    miter,
    round,
    bevel,
};

class Canvas
{
public:
    // None when the size is not positive, the stride is not a multiple of 4
    // or shorter than a row, or Cairo refuses the memory.
    static std::unique_ptr<Canvas> create(uint8_t* pixels, int32_t width, int32_t height, int32_t stride);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int32_t getWidth() const;
    int32_t getHeight() const;

    void save();
    void restore();
    void translate(double dx, double dy);
    void scale(double sx, double sy);

    // Components 0 to 1, not premultiplied.
    void setColor(double red, double green, double blue, double alpha);
    void setOperator(Operator op);
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    // Lengths of dashes and gaps in turn; none for a solid line.
    void setDash(const double* lengths, int32_t count, double offset);
    void setAntialias(bool on);

    void newPath();
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void rectangle(double x, double y, double width, double height);
    // An ellipse inscribed in the rectangle, as a closed sub-path.
    void ellipse(double x, double y, double width, double height);
    // A rectangle whose corners are quarter ellipses of the radii (each held
    // to half the side); a plain rectangle when either radius is 0.
    void roundedRectangle(double x, double y, double width, double height, double radiusX, double radiusY);
    void closePath();
    bool hasCurrentPoint() const;

    // Fill and stroke consume the path unless `keepPath`.
    void fill(bool keepPath = false);
    void stroke(bool keepPath = false);
    // Paints the whole clip area with the colour, times `alpha`.
    void paint(double alpha = 1);

    // Intersects the clip with the rectangle; resetClip opens it to the whole surface.
    void clipRect(double x, double y, double width, double height);
    void resetClip();
    // The clip's bounds in user coordinates (empty when nothing is drawable).
    void getClipExtents(double& x1, double& y1, double& x2, double& y2) const;

    // Draws the source rectangle of another pixel buffer (same format) onto the
    // destination rectangle, scaled as needed, times `alpha`. `smooth` picks
    // bilinear over nearest-pixel scaling. False when the buffer is unusable.
    bool drawImage(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, double sx, double sy,
                   double sw, double sh, double dx, double dy, double dw, double dh, double alpha, bool smooth);

    // The same with the image used as an alpha mask for the current colour,
    // blurred by a box of the radius (0: no blur); shadows are drawn so.
    bool maskImage(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, double dx, double dy,
                   int32_t blurRadius);

    // One line of UTF-8 text in the style's colour, its baseline starting at
    // (x, baseline). False when nothing could be drawn.
    bool drawText(const fonts::FontStyle& style, const char* utf8, size_t length, double x, double baseline);

    // Drawing between the two calls casts a shadow: what was drawn becomes a
    // mask, moved by the offset in device pixels, blurred by the radius and
    // painted in the colour under the drawing itself. Calls do not nest.
    void beginShadow();
    void endShadow(double dx, double dy, int32_t blurRadius, double red, double green, double blue, double alpha);

    // Pushes pending drawing into the memory; call before reading pixels.
    void flush();
    // Tells the canvas the caller wrote the memory directly.
    void markDirty();

private:
    struct Imp;
    explicit Canvas(Imp* imp);
    Imp* imp;
};

// Bytes per row for a width, rounded up to 64 so that a row starts on a
// cache line; what bitmaps of the toolkit use.
int32_t paddedStride(int32_t width);

} // namespace platform::gfx
