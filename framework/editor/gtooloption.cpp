/*
 * Builds a tool option, storing a null name as empty text.
 */
#include "framework/editor/gtooloption.h"

GToolOption::GToolOption(const char* n, int32_t t, UBitmap* i, UCursor* c)
    : name(n ? n : "")
    , tag(t)
    , icon(i)
    , cursor(c)
{
}
