/*
 * Finds each chunk from the previous header's position and size, so callers may move the stream
 * between steps.
 */
#include "sampler/files/formchunkwalk.h"

#include "sampler/files/vstfilestream.h"

FormChunkWalk::FormChunkWalk(VstFileStream& s, int32_t tag)
    : stream(s)
    , formTag(tag)
    , fileSize(s.getSize())
{
}

bool FormChunkWalk::readForm(int32_t& formType)
{
    position = 0;
    inChunks = false;
    return fileSize >= 8 && stream.seek(0, 0) == 0 && stream.readInt32(id) && stream.readUInt32(size) && id == formTag
        && stream.readInt32(formType);
}

// A chunk at 12 with size 5 puts the next header at 12 + 8 + 5 + 1 = 26.
bool FormChunkWalk::next()
{
    // The chunks start after the form type.
    position = inChunks ? position + 8 + int64_t(size) + (size & 1) : 12;
    inChunks = true;
    return position + 8 <= fileSize && stream.seek(position, 0) == position && stream.readInt32(id)
        && stream.readUInt32(size) && id != formTag;
}
