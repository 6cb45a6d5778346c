#pragma once
#include "framework/core/ftypesstring.h"

// Restores the global case flag of text comparisons when the test ends.
struct CaseFlag
{
    bool saved = FTypes::getCaseSensitiveCompare();
    ~CaseFlag() { FTypes::setCaseSensitiveCompare(saved); }
};
