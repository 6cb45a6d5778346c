#pragma once
#include "sampler/import/model/usfnode.h"

#include <cstdint>

class UsfProg;
class UsfSamp;

// A folder of samples; its children are UsfSamp nodes, which it owns. The name
// is a path and is kept as given.
class UsfFolder : public UsfNode
{
public:
    // A handle of the importer's own, not owned.
    void setData(void* handle) { data = handle; }
    void* getData() const { return data; }
    int32_t getSampleCount() const { return getChildCount(); }
    UsfSamp* newSample(const char* name);
    UsfSamp* newSampleWithIndex(int32_t index);
    UsfSamp* findSample(const char* name) const;
    UsfSamp* findSampleById(int32_t id) const;
    UsfSamp* findSampleByIndex(int32_t index) const;

private:
    void* data = nullptr;
};

// The result of importing programs: the programs, the sample folders they
// share and a name. Destroying it deletes the programs before the folders, so
// voices release their samples while the samples still exist.
class UsfBank
{
public:
    UsfBank() = default;
    UsfBank(const UsfBank&) = delete;
    UsfBank& operator=(const UsfBank&) = delete;
    virtual ~UsfBank();

    void setName(const char* text);
    // Without a name of its own, the name of its only program.
    const char* getName() const;

    UsfProg* newProgram(const char* name);
    void addProgram(UsfProg* program);
    UsfProg* getProgram(int32_t index) const;
    int32_t getProgramCount() const { return programs.count(); }

    UsfFolder* newFolder(const char* name, void* data);
    UsfFolder* findFolder(const char* name) const;
    int32_t getFolderCount() const { return folders.count(); }
    UsfFolder* getFolder(int32_t index) const;

    // The samples of all folders in order: null starts, null ends.
    UsfSamp* nextSample(UsfSamp* previous) const;
    int32_t getSampleCount() const;
    // Running positions 0, 1, 2 ... as each sample's index; answers the count.
    int32_t numberSamples();
    // Running sums of the channel counts before each sample; answers the total.
    int32_t numberSampleChannels();

    UsfTree& getProgramTree() { return programs; }
    UsfTree& getFolderTree() { return folders; }

private:
    UsfTree programs;
    UsfTree folders;
    char* name = nullptr;
};
