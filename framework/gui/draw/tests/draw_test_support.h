#pragma once
#include "framework/base/cmobject.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"

#include <cstdint>
#include <cstring>
#include <vector>

using DrawBytes = std::vector<uint8_t>;

// The bytes of objects written one after another to a binary archive.
inline DrawBytes drawArchiveBytes(std::initializer_list<const CmObject*> objects)
{
    FMemoryStream stream;
    {
        FNewArchive archive(&stream, true);
        for (const CmObject* o : objects)
            archive.writeObject(o, false);
    }
    return DrawBytes(stream.getData(), stream.getData() + stream.getSize());
}

// Reads the objects back; each answer carries one reference (null on failure).
inline std::vector<CmObject*> drawReadObjects(const DrawBytes& bytes, int32_t count, int32_t* error = nullptr)
{
    DrawBytes copy(bytes);
    FMemoryStream stream(copy.empty() ? nullptr : copy.data(), int32_t(copy.size()));
    std::vector<CmObject*> result;
    FNewArchive archive(&stream, false);
    for (int32_t i = 0; i < count; ++i)
        result.push_back(archive.readObject(nullptr, false));
    if (error)
        *error = archive.getError();
    return result;
}

// The object's own stored fields, without the archive's class records.
inline DrawBytes drawFieldBytes(const CmObject& object)
{
    FMemoryStream stream;
    FNewArchive archive(&stream, true);
    object.store(archive);
    return DrawBytes(stream.getData(), stream.getData() + stream.getSize());
}

// Offset of a text (with its zero) in the bytes, or -1.
inline int64_t drawFind(const DrawBytes& bytes, const char* text)
{
    size_t n = strlen(text) + 1;
    for (size_t i = 0; i + n <= bytes.size(); ++i)
        if (memcmp(bytes.data() + i, text, n) == 0)
            return int64_t(i);
    return -1;
}

template <class T>
T* drawAs(CmObject* o)
{
    return cmCast<T>(o);
}

inline void drawRelease(std::vector<CmObject*>& objects)
{
    for (CmObject* o : objects)
        if (o)
            o->release();
    objects.clear();
}
