#pragma once
#include "framework/base/fstring.h"
#include "framework/core/funknown.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/values/uvalue.h"

#include <cstdint>
#include <vector>

class UBitmap;
class UMatrixValue;

// One column of a component's table: the name its source knows it by, the
// kind (low 16 bits) and flags, the justification and, for a bitmap
// column, the bitmap (held).
class UPlugColDef : public CmObject
{
public:
    enum : int32_t {
        kText = 1,
        kCounter = 2,
        kCheckBox = 4,
        kCheckMark = 8,
        kBitmap = 16,
        kEdit = 0x10000,
        kDoubleClick = 0x20000,
    };

    UPlugColDef() = default;
    UPlugColDef(const char* name, int32_t style, int32_t justification, UBitmap* bitmap);
    UPlugColDef(const UPlugColDef& other);
    UPlugColDef& operator=(const UPlugColDef&) = delete;
    ~UPlugColDef() override;

    const char* getName() const { return name.text(); }
    int32_t getStyle() const { return style; }
    int32_t getKind() const { return style & 0xFFFF; }
    int32_t getJustification() const { return justification; }
    UBitmap* getBitmap() const { return bitmap; }

    CM_DECLARE_CLASS(UPlugColDef, CmObject)

private:
    FTypes::String name;
    int32_t style = 0;
    int32_t justification = 0;
    UBitmap* bitmap = nullptr;
};
