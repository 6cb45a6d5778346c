#include "framework/files/ffilesystem.h"

#include "framework/files/ffilestream.h"
#include "framework/files/fpath.h"
#include "framework/files/fstream.h"
#include "framework/core/iprogresshook.h"

#include <set>
#include <string>
#include <vector>

CM_IMPLEMENT_CLASS(FFileIterator, CmObject)
CM_IMPLEMENT_CLASS_ABSTRACT(FFileSystem, CmObject)

FStream* FFileSystem::openWrite(FPath*, int32_t, int32_t*)
{
    return nullptr;
}

FStream* FFileSystem::openRead(FPath*, int32_t, int32_t*)
{
    return nullptr;
}

bool FFileSystem::closeStream(FStream*)
{
    return false;
}

bool FFileSystem::deleteFile(FPath*)
{
    return false;
}

bool FFileSystem::fileExists(FPath*)
{
    return false;
}

bool FFileSystem::rename(FPath*, const char*)
{
    return false;
}

bool FFileSystem::move(FPath*, FPath*, bool)
{
    return false;
}

FPath* FFileSystem::copyFile(FPath* source, FPath* destination, IProgressHook* progress, int32_t* error)
{
    return copyBetween(this, source, this, destination, progress, false, error);
}

FPath* FFileSystem::chooseOrCreateFolder(const char*, FPath*)
{
    return nullptr;
}

FPath* FFileSystem::chooseFolder(const char*, FPath*)
{
    return nullptr;
}

bool FFileSystem::createFolder(FPath*)
{
    return false;
}

bool FFileSystem::setCurrentFolder(FPath*)
{
    return false;
}

bool FFileSystem::getVolumeName(FPath*, FTypes::String&)
{
    return false;
}

bool FFileSystem::deleteFolder(FPath*, bool)
{
    return false;
}

bool FFileSystem::getTimes(FPath*, CmTime*, CmTime*)
{
    return true;
}

int64_t FFileSystem::getSize(FPath*)
{
    return 0;
}

int64_t FFileSystem::getStreamSize(FStream*)
{
    return 0;
}

bool FFileSystem::makeValidName(FTypes::String&, char)
{
    return true;
}

FFileIterator* FFileSystem::newIterator(FPath*, bool)
{
    return nullptr;
}

FPath* FFileSystem::copyBetween(FFileSystem* sourceSystem, FPath* source, FFileSystem* destinationSystem,
                                FPath* destination, IProgressHook* progress, bool overwrite, int32_t* error)
{
    if (!sourceSystem || !destinationSystem || !source || !destination || !sourceSystem->fileExists(source))
        return nullptr;
    if (!overwrite && destinationSystem->fileExists(destination))
        return nullptr;
    int64_t size = 0;
    if (progress) {
        size = sourceSystem->getSize(source);
        if (size <= 0)
            progress = nullptr;
    }
    FStream* in = sourceSystem->openRead(source, kFileOpenRead | kFileOpenCopy, error);
    if (!in)
        return nullptr;
    FStream* out = destinationSystem->openWrite(destination, kFileOpenWrite, error);
    if (!out) {
        sourceSystem->closeStream(in);
        return nullptr;
    }

    constexpr int64_t kMaxProgress = 2147483647;
    int64_t divisor = 1;
    bool localCancel = false;
    if (progress) {
        divisor = progress->getDivisor();
        if (divisor < 1)
            divisor = 1;
        if (size > kMaxProgress && divisor == 1)
            divisor = size / kMaxProgress + 1;
        if (!progress->getCancelFlag())
            progress->setCancelFlag(&localCancel);
        progress->begin();
        progress->setMin(0);
        progress->setMax(int32_t(size / divisor));
        progress->setValue(0);
        FTypes::String text("Copying File: ");
        text.append(source->getName());
        progress->setText(text);
    }

    bool failed = false;
    bool cancelled = false;
    int64_t total = 0;
    std::vector<char> buffer(65536);
    for (;;) {
        int64_t n = in->readRaw(buffer.data(), int64_t(buffer.size()));
        if (n < 0) {
            // A read error is not the end of the file.
            failed = true;
            break;
        }
        if (n == 0) {
            // A file stream that met an error answers 0 as at the end.
            FFileStream* fs = cmCast<FFileStream>(in);
            failed = fs && fs->hasError();
            break;
        }
        if (out->writeRaw(buffer.data(), n) != n) {
            failed = true;
            break;
        }
        total += n;
        if (progress) {
            progress->setValue(int32_t(total / divisor));
            if (progress->isCanceled()) {
                cancelled = true;
                break;
            }
        }
    }
    // A short file read that stopped early ends without all the bytes; the
    // source size tells.
    if (!failed && !cancelled) {
        int64_t expected = sourceSystem->getSize(source);
        if (expected > 0 && total < expected)
            failed = true;
    }

    if (progress) {
        if (progress->getCancelFlag() == &localCancel)
            progress->setCancelFlag(nullptr);
        progress->end();
    }
    sourceSystem->closeStream(in);
    destinationSystem->closeStream(out);
    if (failed || cancelled) {
        destinationSystem->deleteFile(destination);
        return nullptr;
    }
    return destination;
}

namespace {

// Folders already counted, by full path: a resolved link that leads back
// into the tree is not counted again, so the count ends.
int32_t countInto(FFileSystem* fs, FPath* folder, bool countFolders, bool recursive, uint64_t* totalSize,
                  std::set<std::string>& seen)
{
    FTypes::String full;
    folder->getFullPath(full);
    if (!seen.insert(full.text()).second)
        return 0;
    FFileIterator* it = fs->newIterator(folder, true);
    if (!it)
        return 0;
    int32_t count = 0;
    it->reset();
    while (FPath* entry = it->next()) {
        if (entry->isFolder()) {
            if (countFolders)
                ++count;
            if (recursive) {
                // The entry is the iterator's own and changes with next().
                FPath* sub = static_cast<FPath*>(entry->clone());
                count += countInto(fs, sub, countFolders, recursive, totalSize, seen);
                sub->release();
            }
        } else {
            ++count;
            if (totalSize)
                *totalSize += uint64_t(fs->getSize(entry));
        }
    }
    delete it;
    return count;
}

} // namespace

int32_t FFileSystem::countEntries(FPath* folder, bool countFolders, bool recursive, uint64_t* totalSize)
{
    if (!folder)
        return 0;
    std::set<std::string> seen;
    return countInto(this, folder, countFolders, recursive, totalSize, seen);
}
