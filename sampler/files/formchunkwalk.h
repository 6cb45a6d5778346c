#pragma once
#include <cstdint>

class VstFileStream;

// Walks the chunks of a RIFF or IFF sample file in the stream's byte order:
// the 12-byte form header first, then one chunk a step, each padded to an
// even size. A step leaves the stream just past the chunk's size field. The
// walk ends at the end of the file, at a short read and at a second form
// header. One walk at a time per stream.
class FormChunkWalk
{
public:
    FormChunkWalk(VstFileStream& stream, int32_t formTag);

    // The form header at the start; false unless it is formTag and holds a type.
    bool readForm(int32_t& formType);
    // Moves to the chunk after the current one; false when there is none.
    bool next();

    int32_t id = 0;
    // What the next step steps over: a step that rewrites the chunk's size sets it.
    uint32_t size = 0;
    // Where the chunk's header starts.
    int64_t position = 0;

private:
    VstFileStream& stream;
    const int32_t formTag;
    const int64_t fileSize;
    bool inChunks = false;
};
