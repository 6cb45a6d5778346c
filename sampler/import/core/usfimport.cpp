/*
 * Wraps a format's own hooks, such as OpenFolder, OpenFile and LoadProgram, in entry points that
 * check paths, indices and null pointers first. Opening a folder or file records its path, and
 * later calls by subfolder, parent or index build on the recorded folder. Loading a program adds
 * to the caller's bank and takes the additions back on failure. UsfBankBase sits on top: it
 * creates a bank on demand, loads programs into it through an importer and deletes it at the end.
 */
#include "sampler/import/core/usfimport.h"

#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfstream.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/files/vstpath.h"

#include <cstdio>
#include <cstring>

namespace {

// Copies text into a path buffer; false when it does not fit.
bool usfImportCopyPath(char* target, const char* text)
{
    size_t length = std::strlen(text);
    if (length >= static_cast<size_t>(UsfImport::kPathSize))
        return false;
    // The extra byte carries the terminating zero.
    std::memcpy(target, text, length + 1);
    return true;
}

// Deletes the programs from index first on.
void usfImportDropPrograms(UsfBank* bank, int32_t first)
{
    // Ends only because deleting a program also takes it out of the bank's count. Going from the
    // last one down leaves the indices below first unchanged.
    while (bank->getProgramCount() > first)
        delete bank->getProgram(bank->getProgramCount() - 1);
}

} // namespace

UsfDirectory::UsfDirectory(const char* folder)
{
    size_t length = folder == nullptr ? 0 : std::strlen(folder);
    path = new char[length + 1];
    if (length > 0)
        std::memcpy(path, folder, length);
    path[length] = 0;
}

UsfDirectory::~UsfDirectory()
{
    delete[] path;
}

UsfImport::~UsfImport()
{
    // A source without the owned mark belongs to someone else and must outlive this importer.
    if (data != nullptr && data->isOwned())
        delete data;
    data = nullptr;
}

void UsfImport::setData(UsfData* source)
{
    // Setting the current source again must not delete it, as it stays in use.
    if (data != nullptr && data != source && data->isOwned())
        delete data;
    data = source;
}

// Counts runs of characters between slashes, so "/a//b/" has two components. An empty path has
// none and is accepted.
bool UsfImport::isAcceptablePath(const char* path)
{
    if (path == nullptr || std::strlen(path) >= static_cast<size_t>(kPathSize))
        return false;
    int32_t components = 0;
    bool inComponent = false;
    for (const char* c = path; *c != 0; ++c) {
        if (*c == '/') {
            inComponent = false;
        } else if (!inComponent) {
            inComponent = true;
            ++components;
        }
    }
    return components <= kMaxPathComponents;
}

const char* UsfImport::getResultText(int32_t code)
{
    switch (code) {
    case 0: return "No error";
    case 1: return "Warning: Missing external samples";
    case -1: return "Error: disk has been changed or removed";
    case -2: return "Error: requested item was not found";
    case -3: return "Error: path is invalid";
    case -4: return "Error: cannot open a file";
    case -5: return "Error: file is encrypted";
    case -6: return "Error: file is not valid";
    case -7: return "Error: file format is not supported";
    case -8: return "Error: No program in this file";
    case -9: return "Error: Nothing to import inside this program";
    case -10: return "Error: An error happened while reading the item";
    case -11: return "Error: Missing import functions (internal)";
    // Unknown codes give an empty text rather than null, so the result can go straight into a
    // print format.
    default: return "";
    }
}

int32_t UsfImport::UsfOpenFolder(const char* path)
{
    if (!isAcceptablePath(path))
        return kUsfBadPath;
    // The stored path ends in a slash, so only a path written the same way counts as already open.
    if (std::strcmp(path, folderPath) == 0)
        return kUsfOk;
    print("UsfOpenFolder(\"%s\")", path);
    size_t length = std::strlen(path);
    bool slash = length > 0 && path[length - 1] == '/';
    // The added "/" must fit as well.
    if (!slash && length + 1 >= static_cast<size_t>(kPathSize))
        return kUsfBadPath;
    // Forgetting the file makes a later UsfOpenFile with the same path open it again instead of
    // returning early.
    filePath[0] = 0;
    std::memcpy(folderPath, path, length + 1);
    if (!slash) {
        folderPath[length] = '/';
        folderPath[length + 1] = 0;
    }
    int32_t result = OpenFolder(folderPath);
    // Callers see a missing folder hook as a folder that was not found.
    return result == kUsfNotProvided ? kUsfNotFound : result;
}

int32_t UsfImport::UsfOpenSubFolder(const char* name)
{
    if (name == nullptr)
        return kUsfBadPath;
    char path[kPathSize];
    int n = std::snprintf(path, sizeof path, "%s%s/", folderPath, name);
    // snprintf returns the length it needed, so a value of kPathSize or more means the path was
    // cut.
    if (n < 0 || n >= kPathSize)
        return kUsfBadPath;
    return UsfOpenFolder(path);
}

int32_t UsfImport::UsfOpenParentFolder()
{
    size_t length = std::strlen(folderPath);
    // An empty path and "/" have no parent.
    if (length < 2)
        return kUsfNotFound;
    // Starts at the character before the trailing slash. For "/a/b/" the scan begins at index 3,
    // finds the slash at 2 and opens the first three bytes, "/a/".
    for (size_t i = length - 1; i-- > 0;) {
        if (folderPath[i] == '/') {
            char parent[kPathSize];
            std::memcpy(parent, folderPath, i + 1);
            parent[i + 1] = 0;
            return UsfOpenFolder(parent);
        }
    }
    return kUsfNotFound;
}

// The caller owns the returned directory; null stands for both an unacceptable path and a failed
// listing.
UsfDirectory* UsfImport::UsfReadFolder(const char* path)
{
    if (!isAcceptablePath(path))
        return nullptr;
    auto* directory = new UsfDirectory(path);
    if (ListFolder(path, directory->getFiles(), directory->getFolders()) == kUsfOk)
        return directory;
    delete directory;
    return nullptr;
}

int32_t UsfImport::UsfOpenFile(const char* path)
{
    if (!isAcceptablePath(path))
        return kUsfBadPath;
    if (std::strcmp(path, filePath) == 0)
        return kUsfOk;
    print("UsfOpenFile(\"%s\")", path);
    // Cleared before OpenFile so the version of the previous file cannot linger.
    formatVersion = 0;
    usfImportCopyPath(filePath, path);
    size_t folderLength = std::strlen(folderPath);
    // A file below the current folder keeps that folder: with "/a/", opening "/a/b/c" changes
    // nothing, while "/d/c" switches to "/d/". A path without a slash leaves the folder empty.
    if (folderLength == 0 || std::strncmp(folderPath, path, folderLength) != 0) {
        const char* slash = std::strrchr(path, '/');
        size_t keep = slash == nullptr ? 0 : static_cast<size_t>(slash - path) + 1;
        std::memcpy(folderPath, path, keep);
        folderPath[keep] = 0;
    }
    int32_t result = OpenFile(filePath);
    print("  Result: %s", getResultText(result));
    return result;
}

int32_t UsfImport::UsfOpenFileByIndex(int32_t index)
{
    const char* name = GetFileName(index);
    if (name == nullptr)
        return kUsfNotFound;
    char path[kPathSize];
    int n = std::snprintf(path, sizeof path, "%s%s", folderPath, name);
    if (n < 0 || n >= kPathSize || !isAcceptablePath(path))
        return kUsfBadPath;
    // Unlike UsfOpenFile, this opens the file even when it is already the current one, and never
    // changes the folder.
    formatVersion = 0;
    usfImportCopyPath(filePath, path);
    return OpenFile(filePath);
}

int32_t UsfImport::UsfLoadProgram(int32_t index, UsfBank* bank)
{
    if (bank == nullptr || index < 0 || index >= GetProgramCount())
        return kUsfNotFound;
    // Programs are appended, so this count is also the index of the first new one and the point to
    // cut back to.
    int32_t before = bank->getProgramCount();
    int32_t result;
    try {
        result = LoadProgram(index, bank);
    } catch (...) {
        // Turning exceptions into an error code lets the clean-up below run for them too.
        result = kUsfReadError;
    }
    print("UsfLoadProgram(%d) -> %s", index, getResultText(result));
    // Only the first new program is examined, and only for kUsfOk; any other result skips these
    // checks. A program without children becomes an error here and is then dropped.
    if (result == kUsfOk && bank->getProgramCount() > before) {
        UsfProg* program = bank->getProgram(before);
        if (program == nullptr)
            result = kUsfReadError;
        else if (program->getFirstChild() == nullptr)
            result = kUsfNothingToImport;
        else
            program->updateKeyRangeFromLeaves();
    }
    // A failure leaves no half-read program behind.
    if (result < 0)
        usfImportDropPrograms(bank, before);
    return result;
}

int32_t UsfImport::UsfLoadProgramByName(const char* name, UsfBank* bank)
{
    if (name == nullptr)
        return kUsfNotFound;
    int32_t count = GetProgramCount();
    // When several programs share a name, the lowest index wins.
    for (int32_t i = 0; i < count; ++i) {
        const char* candidate = GetProgramName(i);
        if (candidate != nullptr && std::strcmp(candidate, name) == 0)
            return UsfLoadProgram(i, bank);
    }
    return kUsfNotFound;
}

int32_t UsfImport::UsfGetSampleCount()
{
    int32_t count = GetSampleCount();
    // A negative count makes the voices stand in for samples; zero means there really are none and
    // is returned as it is.
    return count < 0 ? GetVoiceCount() : count;
}

const char* UsfImport::UsfGetSampleName(int32_t index)
{
    const char* name = GetSampleName(index);
    // The fallback is decided for each index, not by the sample count.
    return name != nullptr ? name : GetVoiceName(index);
}

UsfSamp* UsfImport::UsfNewSample(int32_t index)
{
    if (index < 0 || index >= UsfGetSampleCount())
        return nullptr;
    return NewSample(index);
}

UsfVoice* UsfImport::UsfNewVoice(int32_t index)
{
    if (index < 0 || index >= GetVoiceCount())
        return nullptr;
    return NewVoice(index);
}

UsfStream* UsfImport::UsfOpenStream(UsfSamp* sample)
{
    return sample == nullptr ? nullptr : OpenStream(sample);
}

void UsfImport::UsfEject()
{
    if (data != nullptr)
        data->Eject();
}

int64_t UsfImport::UsfGetDataSize()
{
    return data == nullptr ? 0 : data->GetSize();
}

bool UsfImport::UsfReadData(int64_t offset, void* buffer, int64_t bytes)
{
    // The offset is relative to the origin and image offset, and a loaded chain is ignored. Items
    // of one byte are never swapped.
    return data != nullptr && data->readItemsDirect(offset, buffer, 1, bytes);
}

UsfBankBase::~UsfBankBase()
{
    if (bank == nullptr)
        return;
    // The browser's import attached the extracted file's path to each mono or
    // stereo sample; give those back. A failing release ends the walk, the
    // bank goes in any case.
    try {
        int32_t count = bank->getSampleCount();
        UsfSamp* sample = nullptr;
        for (int32_t i = 0; i < count; ++i) {
            sample = bank->nextSample(sample);
            if (sample == nullptr)
                break;
            VstPath* attached = sample->getConvertedPath();
            // The cast turns a negative channel count into a large one, for example -1 into 65535,
            // so such samples are skipped as well.
            if (attached == nullptr || uint16_t(sample->getChannels()) > 2)
                continue;
            // Detached before the release, so the sample holds no pointer to the path when the
            // bank is deleted.
            sample->setConvertedPath(nullptr);
            attached->release();
        }
    } catch (...) {
    }
    delete bank;
    bank = nullptr;
}

UsfBank* UsfBankBase::getBank()
{
    // Created on first use and then kept, so programs from several loads gather in one bank.
    if (bank == nullptr)
        bank = new UsfBank;
    return bank;
}

UsfProg* UsfBankBase::loadProgram(UsfImport* importer, int32_t index, bool& encrypted)
{
    if (importer == nullptr)
        return nullptr;
    try {
        UsfBank* target = getBank();
        int32_t before = target->getProgramCount();
        int32_t result = importer->UsfLoadProgram(index, target);
        // Written only once the load has returned; with a null importer or an exception the
        // caller's value stays, so it should be set beforehand.
        encrypted = result == kUsfEncrypted;
        // Warnings are not negative, so a program with missing external samples is still handed
        // out.
        return result >= 0 ? target->getProgram(before) : nullptr;
    } catch (...) {
        return nullptr;
    }
}
