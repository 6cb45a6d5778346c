/*
 * Returns the given text unchanged, or an empty string for null.
 */
#include "framework/gui/app/utranslator.h"

const char* translateLiteral(const char* english)
{
    return english ? english : "";
}
