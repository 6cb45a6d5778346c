#include "framework/gui/draw/utranslator.h"

const char* translateLiteral(const char* english)
{
    return english ? english : "";
}
