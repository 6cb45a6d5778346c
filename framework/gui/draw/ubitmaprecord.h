#pragma once
#include <cstdint>

class FStream;
class UDIBitmap;

// A bitmap in a binary stream: width, height, depth, the length of what
// follows the flag, a flag (1 compressed, 0 raw), the pixel memory (rows as
// the bitmap pads them, each pixel as the bytes A, R, G, B), and 4 trailing
// zero bytes that the length counts. Integers in the stream's byte order.

// A level above 0 compresses (deflate) when an engine is there. False when
// the stream did not take the record.
bool writeBitmapRecord(FStream* stream, UDIBitmap* bitmap, float compressionLevel);
// A new bitmap with a reference for the caller; none for a damaged record or
// one whose size does not fit what the stream holds.
UDIBitmap* readBitmapRecord(FStream* stream);
