#pragma once
#include <string>

class UsfBank;

// The imported model as text, in the log dump's form with each node's ranges
// and tunes and each sample's values: what usfdump prints and tests compare.
std::string usfFormatBank(UsfBank& bank);
