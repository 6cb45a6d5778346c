#pragma once
#include "framework/files/ffilearchive.h"

#include <cstdint>

class FCompressionEngine;
class FFileType;
class FResourceArchive;
class FResourceEntry;

// One directory entry of a resource archive.
class FResourceEntry : public FFileArchiveNode
{
public:
    enum : int32_t {
        kFolder = 1,
        kFile = 2,
        kCompressed = 4,
    };

    explicit FResourceEntry(int32_t entryFlags = kFile);

    bool isFolder() const override { return (entryFlags & kFolder) != 0; }
    void getLabel(FTypes::String& out) const override { out = name; }
    void getName(FTypes::String& out) const override { out = name; }
    void setName(const char* text) override { name = text ? text : ""; }
    int64_t getOffset() const override { return offset; }
    int64_t getSize() const override { return storedSize; }
    int64_t getDataSize() const override { return dataSize; }

    const char* nameText() const { return name.text(); }

    CM_DECLARE_IDENTITY(FResourceEntry, FFileArchiveNode)
    FClassRegistry::FClassWrapper* getClass() const override { return &classInfo; }
    static FClassRegistry::FClassWrapper classInfo;

    int32_t entryFlags;
    int64_t offset = 0;
    int64_t storedSize = 0;
    int64_t dataSize = 0;
    FTypes::String name;
};
