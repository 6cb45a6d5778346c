#include "framework/gui/draw/uresource.h"

#include "framework/files/fmemorystream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uresourceshared.h"
#include "platform/image/imagefile.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kResourceKindTypes[4] = { "PICT", "CURS", "DATA", "TEXT" };

} // namespace

namespace resource {

std::string resourceFilePath(const FPath* module, const std::string& relative)
{
    FPath* folder = UResource::newResourcesFolder(module);
    if (!folder)
        return {};
    FTypes::String text;
    folder->getFullPath(text);
    folder->release();
    std::string path = text.text();
    if (path.empty())
        return {};
    if (path.back() != '/')
        path += '/';
    return path + relative;
}

bool resourceIsFile(const std::string& path)
{
    if (path.empty())
        return false;
    FNPath p(path.c_str(), FPath::kFile);
    return gFileSystem->fileExists(&p);
}

} // namespace resource

UResource::UResource(int16_t kind, int32_t number, const FPath* module)
    : kind(kind)
    , number(number)
    , name(nullptr)
    , module(module)
{
}

UResource::UResource(int16_t kind, const char* name, const FPath* module)
    : kind(kind)
    , number(-1)
    , name(name ? name : "")
    , module(module)
{
}

const char* UResource::getKindType(int16_t kind)
{
    return kind >= 0 && kind <= 3 ? kResourceKindTypes[kind] : nullptr;
}

FPath* UResource::newResourcesFolder(const FPath* module)
{
    if (module)
        return module->clone();
    auto* folder = new FNPath(FPath::kFolder);
    if (!FNPath::getWellKnownPath(FNPath::kContentsFolder, *folder) || folder->getNativePath().isEmpty()) {
        folder->release();
        return nullptr;
    }
    folder->descend("Resources", FPath::kFolder);
    return folder;
}

UResourceData* UResource::getHandle()
{
    const char* type = getKindType(kind);
    if (!isNumbered() || !type)
        return nullptr;
    // The map's numbers are 16-bit.
    std::string path = resource::resourceFilePath(module, std::string(type) + "/" + std::to_string(int16_t(number)));
    std::vector<uint8_t> bytes;
    std::string error;
    if (path.empty() || !platform::image::readImageFileBytes(path, bytes, error))
        return nullptr;
    auto* data = new UResourceData;
    data->bytes = std::move(bytes);
    return data;
}

void UResource::releaseHandle(UResourceData* handle)
{
    if (handle)
        handle->release();
}

FPath* UResource::getPath()
{
    if (isNumbered())
        return nullptr;
    std::string path = resource::resourceFilePath(module, name);
    if (!resource::resourceIsFile(path))
        return nullptr;
    return new FNPath(path.c_str(), FPath::kFile);
}

FStream* UResource::openStream()
{
    if (!isNumbered()) {
        FPath* path = getPath();
        if (!path)
            return nullptr;
        FStream* stream = gFileSystem->openRead(path, kFileOpenRead);
        path->release();
        return stream;
    }
    UResourceData* data = getHandle();
    if (!data)
        return nullptr;
    if (dataSize == 0)
        dataSize = int32_t(data->bytes.size());
    FMemoryStream* stream = nullptr;
    if (!data->bytes.empty()) {
        stream = new FMemoryStream;
        stream->writeRaw(data->bytes.data(), int64_t(data->bytes.size()));
        stream->rewind();
    }
    releaseHandle(data);
    return stream;
}

int32_t UResource::getSize()
{
    if (dataSize > 0)
        return dataSize;
    if (!isNumbered()) {
        if (FPath* path = getPath()) {
            dataSize = int32_t(gFileSystem->getSize(path));
            path->release();
        }
    } else if (UResourceData* data = getHandle()) {
        dataSize = int32_t(data->bytes.size());
        releaseHandle(data);
    }
    return dataSize < 0 ? (dataSize = 0) : dataSize;
}
