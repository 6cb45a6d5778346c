#pragma once
#include "framework/base/cmilinkedlist.h"
#include "framework/core/fuid.h"
#include "framework/files/ffilesystem.h"
#include "framework/files/fpath.h"
#include "framework/files/fstreamproxy.h"

#include <cstdint>

class FConsole;
class FFileArchive;
class FNPath;
class IProgressHook;

// The entries of one folder of an archive, deleted ones included. The path
// answered belongs to the iterator and is valid until the next step.
class FFileArchiveIterator : public FFileIterator
{
public:
    FFileArchiveIterator();
    FFileArchiveIterator(FFileArchive* archive, FPath* folder);
    FFileArchiveIterator(const FFileArchiveIterator&) = delete;
    FFileArchiveIterator& operator=(const FFileArchiveIterator&) = delete;
    ~FFileArchiveIterator() override;

    FPath* current() override;
    FPath* next() override;
    void reset() override;

    FFileArchiveIterator* clone() const override { return nullptr; }
    CM_DECLARE_IDENTITY(FFileArchiveIterator, FFileIterator)
    FClassRegistry::FClassWrapper* getClass() const override { return &classInfo; }
    static FClassRegistry::FClassWrapper classInfo;

private:
    FFileArchive* archive = nullptr;
    CmILinkedListIterator* iterator = nullptr; // none when the folder was not found
    FPath path;
};
