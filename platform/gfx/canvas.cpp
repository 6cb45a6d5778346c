/*
 * Draws shapes, images, masks, text and shadows with Cairo straight into pixel memory that the
 * caller provides. Creation checks the buffer and wraps it without copying, and the canvas then
 * owns the Cairo surface and context but not the pixels. Most methods pass straight to that one
 * context, so colour, transform, clip and current path are shared by all of them. Images and masks
 * go through the same buffer check as the canvas itself. A shadow is built by recording the
 * drawing in a group, rendering it to a temporary surface and sending its alpha through the mask
 * routine.
 */
#include "platform/gfx/canvas.h"

#include "platform/fonts/fonts.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace platform::gfx {

// The canvas holds one reference to each Cairo object and gives both up in its destructor. The
// size is kept for the getters and for the temporary surface of a shadow.
struct Canvas::Imp
{
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

namespace {

bool canvasBufferUsable(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride)
{
    // The order matters: once stride / 4 >= width holds with a positive width, the stride is at
    // least 4, so the last division cannot be by zero. That division keeps height * stride within
    // 32 bits.
    return pixels && width > 0 && height > 0 && stride % 4 == 0 && stride / 4 >= width
           && height <= INT32_MAX / stride;
}

// Cairo wants a non-const pointer; images it only reads are never written.
cairo_surface_t* canvasWrapImage(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride)
{
    // The surface refers to the caller's pixels without copying them, so they must outlive it. The
    // caller destroys the returned surface.
    if (!canvasBufferUsable(pixels, width, height, stride))
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create_for_data(const_cast<uint8_t*>(pixels), CAIRO_FORMAT_ARGB32,
                                                             width, height, stride);
    // Cairo reports failure through an error surface and not through a null pointer, so the status
    // has to be asked.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

// One horizontal and one vertical box pass over an 8-bit plane.
void canvasBoxBlur(std::vector<uint8_t>& plane, int32_t width, int32_t height, int32_t radius)
{
    // The vertical pass reads the finished horizontal result from here. Writing the first pass
    // back in place would feed blurred values into later sums.
    std::vector<uint8_t> tmp(plane.size());
    int32_t span = 2 * radius + 1;
    for (int32_t y = 0; y < height; y++) {
        for (int32_t x = 0; x < width; x++) {
            int32_t sum = 0;
            for (int32_t k = x - radius; k <= x + radius; k++)
                if (k >= 0 && k < width)
                    sum += plane[size_t(y) * width + k];
            // The divisor stays the full span at the borders too, so pixels outside count as 0 and
            // the shape fades towards the edge. With radius 1 a lone 255 becomes 255 / 3 = 85 here
            // and 85 / 3 = 28 after the second pass.
            tmp[size_t(y) * width + x] = uint8_t(sum / span);
        }
    }
    for (int32_t y = 0; y < height; y++) {
        for (int32_t x = 0; x < width; x++) {
            int32_t sum = 0;
            for (int32_t k = y - radius; k <= y + radius; k++)
                if (k >= 0 && k < height)
                    sum += tmp[size_t(k) * width + x];
            plane[size_t(y) * width + x] = uint8_t(sum / span);
        }
    }
}

} // namespace

int32_t paddedStride(int32_t width)
{
    if (width <= 0)
        return 0;
    // A width of 17 needs 68 bytes; (68 + 63) / 64 is 2, which gives 128. A width of 16 needs
    // exactly 64 and stays there.
    return ((width * 4 + 63) / 64) * 64;
}

std::unique_ptr<Canvas> Canvas::create(uint8_t* pixels, int32_t width, int32_t height, int32_t stride)
{
    cairo_surface_t* s = canvasWrapImage(pixels, width, height, stride);
    if (!s)
        return nullptr;
    cairo_t* cr = cairo_create(s);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        // A failed context is still an object that must be released, along with the surface made
        // before it.
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        return nullptr;
    }
    auto* imp = new Imp;
    imp->surface = s;
    imp->cr = cr;
    imp->width = width;
    imp->height = height;
    return std::unique_ptr<Canvas>(new Canvas(imp));
}

Canvas::Canvas(Imp* imp)
    : imp(imp)
{
}

Canvas::~Canvas()
{
    // The context goes first because it draws on the surface. The flush then brings pending
    // drawing into the caller's memory, which outlives the canvas.
    cairo_destroy(imp->cr);
    cairo_surface_flush(imp->surface);
    cairo_surface_destroy(imp->surface);
    delete imp;
}

int32_t Canvas::getWidth() const { return imp->width; }
int32_t Canvas::getHeight() const { return imp->height; }
void Canvas::save() { cairo_save(imp->cr); }
// Each restore needs an earlier save. An unmatched one puts the Cairo context into an error state,
// and later drawing has no effect.
void Canvas::restore() { cairo_restore(imp->cr); }
void Canvas::translate(double dx, double dy) { cairo_translate(imp->cr, dx, dy); }
void Canvas::scale(double sx, double sy) { cairo_scale(imp->cr, sx, sy); }

void Canvas::setColor(double red, double green, double blue, double alpha)
{
    cairo_set_source_rgba(imp->cr, red, green, blue, alpha);
}

void Canvas::setOperator(Operator op)
{
    cairo_operator_t o = CAIRO_OPERATOR_OVER;
    if (op == Operator::source)
        o = CAIRO_OPERATOR_SOURCE;
    else if (op == Operator::clear)
        o = CAIRO_OPERATOR_CLEAR;
    cairo_set_operator(imp->cr, o);
}

void Canvas::setLineWidth(double width) { cairo_set_line_width(imp->cr, width); }

void Canvas::setLineCap(LineCap cap)
{
    cairo_set_line_cap(imp->cr, cap == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                                : cap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                         : CAIRO_LINE_CAP_BUTT);
}

void Canvas::setLineJoin(LineJoin join)
{
    cairo_set_line_join(imp->cr, join == LineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                                 : join == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                           : CAIRO_LINE_JOIN_MITER);
}

void Canvas::setDash(const double* lengths, int32_t count, double offset)
{
    // Null lengths or a negative count end up as a count of 0, which Cairo takes as a solid line.
    cairo_set_dash(imp->cr, lengths, lengths ? std::max(count, 0) : 0, offset);
}

void Canvas::setAntialias(bool on)
{
    cairo_set_antialias(imp->cr, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void Canvas::newPath() { cairo_new_path(imp->cr); }
void Canvas::moveTo(double x, double y) { cairo_move_to(imp->cr, x, y); }
void Canvas::lineTo(double x, double y) { cairo_line_to(imp->cr, x, y); }

void Canvas::curveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    cairo_curve_to(imp->cr, x1, y1, x2, y2, x3, y3);
}

void Canvas::rectangle(double x, double y, double width, double height)
{
    cairo_rectangle(imp->cr, x, y, width, height);
}

void Canvas::ellipse(double x, double y, double width, double height)
{
    // Nothing is added to the path for an empty size. A scale of 0 would also make the matrix
    // impossible to invert, which Cairo treats as an error.
    if (width <= 0 || height <= 0)
        return;
    // A unit circle is drawn under a stretched matrix. The path is not part of the saved state, so
    // it survives the restore, and a later stroke uses the caller's matrix and keeps an even line
    // width.
    cairo_save(imp->cr);
    cairo_translate(imp->cr, x + width / 2, y + height / 2);
    cairo_scale(imp->cr, width / 2, height / 2);
    // Without a new sub-path Cairo would join the current point to the start of the arc with a
    // line.
    cairo_new_sub_path(imp->cr);
    cairo_arc(imp->cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(imp->cr);
    cairo_restore(imp->cr);
}

void Canvas::roundedRectangle(double x, double y, double width, double height, double radiusX, double radiusY)
{
    if (radiusX <= 0 || radiusY <= 0 || width <= 0 || height <= 0) {
        cairo_rectangle(imp->cr, x, y, width, height);
        return;
    }
    // Radii beyond half a side are cut back so that opposite corners meet but do not overlap. With
    // width 20 and radius 30, a is 10 and the two arc centres coincide.
    double a = std::min(radiusX, width / 2), b = std::min(radiusY, height / 2);
    cairo_t* cr = imp->cr;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, a, b);
    // After the scale one unit is one radius, so each corner is a unit circle. Width 20 with
    // radius 6 gives fw = 3.33, and the right centre at 2.33 units lies at 14.
    double fw = width / a, fh = height / b;
    cairo_new_sub_path(cr);
    // Cairo joins each arc to the previous one with a line, which forms the straight sides. With y
    // growing downward, the angles from 0 to a quarter turn are the bottom right corner.
    cairo_arc(cr, fw - 1, fh - 1, 1, 0, M_PI / 2);
    cairo_arc(cr, 1, fh - 1, 1, M_PI / 2, M_PI);
    cairo_arc(cr, 1, 1, 1, M_PI, 1.5 * M_PI);
    cairo_arc(cr, fw - 1, 1, 1, 1.5 * M_PI, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void Canvas::closePath() { cairo_close_path(imp->cr); }
bool Canvas::hasCurrentPoint() const { return cairo_has_current_point(imp->cr); }

void Canvas::fill(bool keepPath)
{
    if (keepPath)
        cairo_fill_preserve(imp->cr);
    else
        cairo_fill(imp->cr);
}

void Canvas::stroke(bool keepPath)
{
    if (keepPath)
        cairo_stroke_preserve(imp->cr);
    else
        cairo_stroke(imp->cr);
}

void Canvas::paint(double alpha)
{
    if (alpha >= 1)
        cairo_paint(imp->cr);
    else
        cairo_paint_with_alpha(imp->cr, std::max(alpha, 0.0));
}

void Canvas::clipRect(double x, double y, double width, double height)
{
    // Cairo clips to the whole current path, so leftovers must be dropped first. A path the caller
    // had begun is lost.
    cairo_new_path(imp->cr);
    cairo_rectangle(imp->cr, x, y, std::max(width, 0.0), std::max(height, 0.0));
    cairo_clip(imp->cr);
}

void Canvas::resetClip() { cairo_reset_clip(imp->cr); }

void Canvas::getClipExtents(double& x1, double& y1, double& x2, double& y2) const
{
    cairo_clip_extents(imp->cr, &x1, &y1, &x2, &y2);
}

bool Canvas::drawImage(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, double sx, double sy,
                       double sw, double sh, double dx, double dy, double dw, double dh, double alpha, bool smooth)
{
    if (sw <= 0 || sh <= 0)
        return false;
    cairo_surface_t* img = canvasWrapImage(pixels, width, height, stride);
    if (!img)
        return false;
    // A sub-surface of the source rectangle, so that padding and filtering see
    // nothing outside it.
    cairo_surface_t* part = cairo_surface_create_for_rectangle(img, sx, sy, sw, sh);
    cairo_t* cr = imp->cr;
    cairo_save(cr);
    // The caller's unfinished path would otherwise become part of the clip. It does not come back
    // with the restore below.
    cairo_new_path(cr);
    cairo_rectangle(cr, dx, dy, dw, dh);
    cairo_clip(cr);
    cairo_translate(cr, dx, dy);
    // The source is set after this, so it is stretched with the matrix: a source 1 wide drawn 4
    // wide is scaled by 4.
    cairo_scale(cr, dw / sw, dh / sh);
    cairo_set_source_surface(cr, part, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    // Bilinear filtering samples beyond the edge. Repeating the border pixels there keeps the
    // image's rim from fading into transparency.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    if (alpha >= 1)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, std::max(alpha, 0.0));
    cairo_restore(cr);
    cairo_surface_destroy(part);
    cairo_surface_destroy(img);
    return true;
}

bool Canvas::maskImage(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, double dx, double dy,
                       int32_t blurRadius)
{
    if (!canvasBufferUsable(pixels, width, height, stride))
        return false;
    // The blur's cost grows with the radius, so it is held to 64.
    int32_t radius = std::clamp(blurRadius, 0, 64);
    // Only the alpha byte of each pixel counts; its colour is ignored. The plane is no larger than
    // the image, so blur that would spread past the image's edges is cut off.
    std::vector<uint8_t> plane(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; y++) {
        const auto* row = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * stride);
        for (int32_t x = 0; x < width; x++)
            plane[size_t(y) * width + x] = uint8_t(row[x] >> 24);
    }
    if (radius > 0)
        canvasBoxBlur(plane, width, height, radius);
    int32_t maskStride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS || maskStride <= 0) {
        cairo_surface_destroy(mask);
        return false;
    }
    // Cairo requires a flush before its pixels are written directly and a dirty mark afterwards.
    // Rows are copied one by one because Cairo's row length may exceed the width.
    cairo_surface_flush(mask);
    uint8_t* data = cairo_image_surface_get_data(mask);
    for (int32_t y = 0; y < height; y++)
        std::copy_n(plane.data() + size_t(y) * width, width, data + size_t(y) * maskStride);
    cairo_surface_mark_dirty(mask);
    cairo_mask_surface(imp->cr, mask, dx, dy);
    cairo_surface_destroy(mask);
    return true;
}

bool Canvas::drawText(const fonts::FontStyle& style, const char* utf8, size_t length, double x, double baseline)
{
    return fonts::drawLine(imp->cr, style, utf8, length, x, baseline);
}

// Drawing goes to a temporary group until endShadow. The group also saves the state, so colour,
// clip or transform set in between are undone when it ends.
void Canvas::beginShadow() { cairo_push_group(imp->cr); }

void Canvas::endShadow(double dx, double dy, int32_t blurRadius, double red, double green, double blue, double alpha)
{
    cairo_t* cr = imp->cr;
    cairo_pattern_t* drawing = cairo_pop_group(cr);
    // The drawing in device pixels, as the mask's source.
    cairo_surface_t* plane = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, imp->width, imp->height);
    if (cairo_surface_status(plane) == CAIRO_STATUS_SUCCESS) {
        cairo_t* p = cairo_create(plane);
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        // The recorded drawing is placed in user coordinates. With the canvas's matrix on the
        // temporary surface, it lands on the same device pixels as on the canvas.
        cairo_set_matrix(p, &m);
        cairo_set_source(p, drawing);
        cairo_paint(p);
        cairo_destroy(p);
        cairo_surface_flush(plane);
        cairo_save(cr);
        // With the identity matrix the mask lies pixel on pixel, and dx and dy count device pixels
        // whatever scale the caller has set.
        cairo_identity_matrix(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_rgba(cr, red, green, blue, alpha);
        maskImage(cairo_image_surface_get_data(plane), imp->width, imp->height,
                  cairo_image_surface_get_stride(plane), dx, dy, blurRadius);
        cairo_restore(cr);
    }
    cairo_surface_destroy(plane);
    cairo_save(cr);
    // The drawing is painted after its shadow so that it covers it. This happens even when the
    // temporary surface could not be made; then only the shadow is absent.
    cairo_set_source(cr, drawing);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(drawing);
}

void Canvas::flush() { cairo_surface_flush(imp->surface); }
void Canvas::markDirty() { cairo_surface_mark_dirty(imp->surface); }

} // namespace platform::gfx
