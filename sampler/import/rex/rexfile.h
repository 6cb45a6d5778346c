#pragma once
#include <cstdint>

class VstPath;
class VstSamplerPatch;
class VstSamplesPool;
struct VstZoneRanges;

// Renders a sliced loop through the slice decoder into an AIFF file of 16-bit
// frames at 44100 Hz that carries the slice list. The file is written under a
// temporary name in the destination's folder and renamed when complete; a
// failure leaves no file. True when every slice was written.
bool renderRexFile(const VstPath& source, const VstPath& destination);

// Makes one zone per slice of a sliced loop in the program, each on its own
// key from keyRange.keyLow (-1: key 36, written back into keyLow and
// keyHigh); beyond 128 slices the keys wrap and the velocities are split into
// layers. A file that is already an AIFF file with slices is read directly;
// anything else is rendered first, beside the source when that replaces no
// file but an earlier rendering, else in the user's cache folder. Zones come
// from the pool. Without append the program is cleared first. Answers the
// zones made.
int32_t importRexFile(const VstPath& path, VstSamplerPatch* program, VstSamplesPool* pool, VstZoneRanges& keyRange,
                      bool append);

// The file a rendering of source is written to, beside it: the first ".rx2"
// or ".RX2" of the name becomes ".rex" and ends it; a name without ".rex"
// gets it appended.
void rexRenderedName(const char* sourceName, char* out, int32_t capacity);
