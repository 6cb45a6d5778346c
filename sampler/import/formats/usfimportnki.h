#pragma once
#include "sampler/import/core/usfimportadv.h"
#include "sampler/import/core/usflist.h"
#include "sampler/import/formats/usfimportroot.h"
#include "sampler/import/formats/usfsamploader.h"

#include <cstdint>

class UsfProg;

// Reads Kontakt 1 and 2 instruments (".nki") and Kontakt 2 banks (".nkb"): a
// zlib-packed XML document after a head this reader does not interpret. The
// programs are listed once when the file is opened; each load reads the
// document again from the start of the packed stream. Samples stay in the
// external files the zones name. One thread at a time.
class UsfImportNki : public UsfImportAdv
{
public:
    // The two parts of a decoded sample reference hold this many bytes.
    static constexpr int32_t kReferenceSize = 400;
    static constexpr int64_t kKontakt1Start = 36;
    static constexpr int64_t kKontakt2Start = 170;
    // Exclusive voice groups past this number are not made: each one below
    // it would be made too.
    static constexpr int32_t kMaxVoiceGroup = 127;

    UsfImportNki();
    ~UsfImportNki() override;

    int32_t OpenFile(const char* path) override;
    int32_t GetProgramCount() override { return programList.getCount(); }
    const char* GetProgramName(int32_t index) override { return programList.getName(index); }
    // A negative index loads every program of the file.
    int32_t LoadProgram(int32_t index, UsfBank* bank) override;

    // 1 or 2 after a file was opened, 0 when it was not recognised.
    int32_t getKontaktVersion() const { return kontaktVersion; }
    // The "index" attribute of listed program i, -1 past the list.
    int32_t getProgramIndex(int32_t i) const;

    // The sample references of the zones, decoded into getReferenceFolder and
    // getReferenceFile against the opened file's folder. A "file" value
    // always decodes; a "file_ex" value that is not in the segment form does
    // not (false).
    void parseFilePath(const char* value);
    bool parseFileReference(const char* value);
    const char* getReferenceFolder() const { return refFolder; }
    const char* getReferenceFile() const { return refFile; }
    // The reference decoded last did not fit its buffers or held a zero byte:
    // it is never looked up.
    bool isReferenceUnusable() const { return refUnusable; }

    // Where the sample folders the file names may lie; found again at each load.
    UsfImportRoot& getImportRoot() { return importRoot; }

    // Cents of a frequency ratio; false for a ratio that has none.
    static bool ratioToCents(float ratio, int32_t& cents);
    // The cutoff in Hz of a normalised Kontakt value.
    static float cutoffFromValue(float value);

private:
    struct ZoneValues;

    void addProgramEntry();
    void listPrograms(int32_t depth);
    // Each returns 0, or the result that ends the load.
    int32_t loadPrograms(int32_t depth, UsfBank* bank);
    int32_t visitProgram(int32_t depth, UsfBank* bank);
    int32_t readProgram(int32_t depth, UsfProg* program, UsfBank* bank);
    void readGroup(int32_t depth, UsfProg* program);
    void readGroupParameters(int32_t depth, UsfProg* program, UsfProg* group);
    void readFilter(int32_t depth, UsfProg* group);
    void readStartCriteria(int32_t depth, UsfProg* group);
    void readIntModulator(int32_t depth, UsfProg* group, bool kontakt2);
    void readExtModulator(int32_t depth, UsfProg* group);
    void readEnvelope(int32_t depth, UsfProg* group, bool amplitude, bool filter);
    void readZone(int32_t depth, UsfProg* program, UsfBank* bank);
    void buildZone(const ZoneValues& values, UsfProg* group, UsfBank* bank);
    float panOf(float value) const { return kontaktVersion == 1 ? value * 2 - 1 : value; }
    void startDocument();
    int32_t openDocument(const char* path);
    int32_t loadDocument(int32_t index, UsfBank* bank);
    // Cleans the programs a load made; answers the load's result.
    int32_t finishLoad(UsfBank* bank, int32_t programsBefore);

    char nkiFolder[kPathSize] = {};
    int32_t kontaktVersion = 0;
    int64_t streamStart = 0;
    bool documentStarted = false;
    bool missingSamples = false;
    bool referenceFailed = false;
    int32_t programCounter = 0;
    int32_t wantedProgram = 0;
    bool wantedDone = false;
    UsfProg* currentProgram = nullptr;
    char refFolder[kReferenceSize] = {};
    char refFile[kReferenceSize] = {};
    bool refUnusable = false;
    UsfList1<int32_t> programList;
    UsfSampLoader sampleLoader;
    UsfImportRoot importRoot;
};
