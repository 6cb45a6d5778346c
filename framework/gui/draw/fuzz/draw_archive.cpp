// Drawing values read from a binary object archive of any bytes: points,
// rectangles, polygons, colours, pens, brushes, shadows and font descriptions.
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/gui/draw/ufonttable.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/draw/upolygon.h"
#include "framework/gui/draw/ushadow.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Filter for the archive: only the eight classes named here pass. A null wrapper, a class without
// a name or any other class is refused.
bool drawFuzzAllowed(const FClassRegistry::FClassWrapper* c)
{
    static const char* const names[] = { "UPoint", "URect", "UPolygon", "UColor", "UPen", "UBrush", "UShadow",
                                         "UFontDesc" };
    for (const char* n : names)
        if (c && c->getName() && strcmp(c->getName(), n) == 0)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    std::vector<uint8_t> copy(data, data + size);
    FMemoryStream stream(copy.empty() ? nullptr : copy.data(), int32_t(copy.size()));
    FNewArchive archive(&stream, false);
    archive.setClassFilter(drawFuzzAllowed);
    // Reads at most eight objects from one input and stops at the first that does not read.
    for (int32_t i = 0; i < 8; ++i) {
        CmObject* o = archive.readObject(nullptr, false);
        if (!o)
            break;
        if (auto* poly = cmCast<UPolygon>(o)) {
            // The count is of coordinates, not points, so it must be even (three points count 6)
            // and fit the capacity.
            if (poly->getCount() < 0 || poly->getCount() > poly->getCapacity() || (poly->getCount() & 1))
                abort();
            // Touches each coordinate, so that a count larger than the real memory shows under a
            // memory checker.
            for (int32_t k = 0; k < poly->getCount(); ++k)
                (void)poly->getCoordinates()[k];
        }
        // Walks the name to its closing zero for the same reason.
        if (auto* font = cmCast<UFontDesc>(o))
            (void)strlen(font->getName());
        o->release();
    }
    return 0;
}
