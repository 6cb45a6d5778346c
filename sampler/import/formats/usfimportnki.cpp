/*
 * Imports sampler instrument files of two versions, told apart by where the compressed XML starts.
 * Opening inflates the document and lists its programs. Loading inflates it again from the start
 * and builds a tree of programs, groups and zones in the bank. Each reader gets the depth of its
 * own element and consumes the children below it through nested handlers, so data is met once, in
 * document order. A zone's sample reference passes through the shared refFolder, refFile and
 * refUnusable, which buildZone uses before the next zone overwrites them.
 */
#include "sampler/import/formats/usfimportnki.h"

#include "sampler/import/core/usfdata.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfenv.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kUsfNkiNameSize = 64;

// One value element: its first attribute names the parameter, its second
// holds the value, whatever the attributes are called.
struct UsfNkiValue
{
    std::string name;
    std::string text;
    float number = 0.0f;
    int32_t integer = 0;
    // False for NaN and infinity. Handlers that store number directly test it first; ratioToCents
    // and cutoffFromValue do their own check.
    bool finite = false;

    bool is(const char* parameter) const { return name == parameter; }
    bool says(const char* word) const { return text == word; }
};

// Reads the element the reader stands on, so it has to run before the next readElement. Both
// strings are copies and outlive that step.
UsfNkiValue usfNkiValueOf(const UsfImportAdv& reader)
{
    UsfNkiValue value;
    value.name = reader.getAttributeValue(0);
    value.text = reader.getAttributeValue(1);
    value.number = reader.getAttributeFloat(1);
    value.integer = reader.getAttributeInt(1);
    value.finite = std::isfinite(value.number);
    return value;
}

// Reads the children at depth: value elements go to onValue (names beginning
// with "V", or exactly "V" when exact), others to onElement by name.
template <class OnValue, class OnElement>
void usfNkiChildren(UsfImportAdv& reader, int32_t depth, bool exact, OnValue&& onValue, OnElement&& onElement)
{
    // Every nesting level has its own buffer: onElement may run another such loop, which must not
    // overwrite the name this one handed out.
    char name[kUsfNkiNameSize];
    while (reader.readElement(depth, name, sizeof name)) {
        // Without exact, a name like "VoiceGroup" also counts as a value. Children whose names may
        // begin with "V" are therefore read through usfNkiElements instead.
        if (exact ? std::strcmp(name, "V") == 0 : name[0] == 'V')
            onValue(usfNkiValueOf(reader));
        else
            onElement(static_cast<const char*>(name));
    }
}

template <class OnValue>
void usfNkiValues(UsfImportAdv& reader, int32_t depth, bool exact, OnValue&& onValue)
{
    usfNkiChildren(reader, depth, exact, onValue, [](const char*) {});
}

// Hands over every child by name, value elements included. With an empty handler it serves to read
// past what is left of an element.
template <class OnElement>
void usfNkiElements(UsfImportAdv& reader, int32_t depth, OnElement&& onElement)
{
    char name[kUsfNkiNameSize];
    while (reader.readElement(depth, name, sizeof name))
        onElement(static_cast<const char*>(name));
}

bool usfNkiIs(const char* name, const char* a, const char* b = nullptr)
{
    return std::strcmp(name, a) == 0 || (b != nullptr && std::strcmp(name, b) == 0);
}

// Forces a number from the file into the MIDI range: 200 becomes 127 and -5 becomes 0. A marker
// such as the root key's -1 has to be tested before the call, because here it would turn into key
// 0.
int32_t usfNkiMidi(int32_t value)
{
    return std::clamp(value, 0, 127);
}

// Appends text to a buffer of kReferenceSize bytes; false when it does not fit.
bool usfNkiAppend(char* buffer, const char* text, size_t length)
{
    size_t used = std::strlen(buffer);
    // With >= one byte stays free for the terminating zero. On failure nothing is written, so the
    // buffer keeps its earlier, still terminated text.
    if (used + length >= static_cast<size_t>(UsfImportNki::kReferenceSize))
        return false;
    std::memcpy(buffer + used, text, length);
    buffer[used + length] = 0;
    return true;
}

// Refuses names that would lead to another folder or name a folder themselves. A backslash is let
// through, as it is an ordinary character of a name here.
bool usfNkiIsPlainFileName(const char* name)
{
    return name[0] != 0 && std::strchr(name, '/') == nullptr && std::strcmp(name, ".") != 0
           && std::strcmp(name, "..") != 0;
}

} // namespace

// Gathers what a zone says until its Sample element is reached; buildZone then takes the values as
// they stand, so Parameters and Loops have to come before Sample. The defaults apply to whatever
// the file leaves out.
struct UsfImportNki::ZoneValues
{
    int32_t sampleStart = 0;
    int32_t sampleEnd = 0;
    int32_t lowVelocity = 0;
    int32_t highVelocity = 127;
    int32_t lowKey = 0;
    int32_t highKey = 127;
    int32_t fadeLowVelocity = 0;
    int32_t fadeHighVelocity = 0;
    int32_t fadeLowKey = 0;
    int32_t fadeHighKey = 0;
    // -1 means not given: the voice's root key is then left alone.
    int32_t rootKey = -1;
    float volume = 1.0f;
    float pan = 0.0f;
    int32_t tune = 0;
    int32_t loopStart = 0;
    int32_t loopLength = 0;
    int32_t loopTune = 0;
    int32_t crossfade = 0;
    // -1 means no mode was read: loop start, length and tuning are then ignored, whatever their
    // values. The crossfade does not depend on it.
    int32_t loopMode = -1;
};

UsfImportNki::UsfImportNki()
{
    setFormat(15, "Kontakt", 0);
    addExtension(".nki", 15);
    addExtension(".nkb", 15);
}

UsfImportNki::~UsfImportNki() = default;

int32_t UsfImportNki::getProgramIndex(int32_t i) const
{
    const int32_t* record = programList.getRecord(i);
    return record != nullptr ? *record : -1;
}

// A ratio of 2 gives 1200 cents, 1 gives 0 and 0.5 gives -1200. When the result is false, cents is
// untouched, so a caller's default stays in place.
bool UsfImportNki::ratioToCents(float ratio, int32_t& cents)
{
    // Written as a negation so that NaN is refused along with zero and negative ratios, none of
    // which has a usable logarithm.
    if (!(ratio > 0.0f) || !std::isfinite(ratio))
        return false;
    // std::lround takes halves away from zero.
    cents = static_cast<int32_t>(std::lround(1200.0 * std::log2(static_cast<double>(ratio))));
    return true;
}

// Maps a control value to Hz on an exponential curve: 0 gives 61 - 17.4 = 43.6, 0.5 gives about
// 1186, and 1 gives about 23714, which is capped at 21800.
float UsfImportNki::cutoffFromValue(float value)
{
    double hz = std::pow(10.0, static_cast<double>(value) * 2.59) * 61.0 - 17.4;
    // The negated test also catches NaN, which ends up at the lower limit; infinity is capped by
    // the line below.
    if (!(hz >= 43.6))
        return 43.6f;
    return static_cast<float>(std::min(hz, 21800.0));
}

// Starts the document over at streamStart. Opening and each load call it, as a load cannot go on
// from where the listing stopped.
void UsfImportNki::startDocument()
{
    beginXml(streamStart);
    startInflate();
    documentStarted = true;
}

int32_t UsfImportNki::OpenFile(const char* path)
{
    // Cleared first, so that an open that fails before startDocument returns its own error and
    // does not consult inflateCut about an earlier document.
    documentStarted = false;
    int32_t result = openDocument(path);
    if (!documentStarted || !inflateCut())
        return result;
    // A list cut at the inflate limit is no list.
    programList.clear();
    // Version 0 marks that no document is open, which makes LoadProgram answer kUsfNotFound.
    kontaktVersion = 0;
    return kUsfReadError;
}

int32_t UsfImportNki::openDocument(const char* path)
{
    programList.clear();
    kontaktVersion = 0;
    if (data == nullptr || path == nullptr || !data->openSource(path))
        return kUsfCannotOpen;
    data->setSwap(false);
    initSearchFolders();
    // Only "/" separates folders here: "\" is a character of a name. The
    // references relative to it must not depend on the working folder.
    std::string absolute = UsfImportRoot::absolutePath(path);
    size_t slash = absolute.rfind('/');
    // The slash is kept, so a file name can be appended directly: "/a/b.nki" has its last slash at
    // 2, and the three bytes "/a/" are copied. One byte of the buffer is left for the terminating
    // zero.
    size_t folderLength = slash == std::string::npos ? 0 : std::min(slash + 1, sizeof nkiFolder - 1);
    std::memcpy(nkiFolder, absolute.c_str(), folderLength);
    nkiFolder[folderLength] = 0;

    uint8_t first = 0;
    uint8_t second = 0;
    // The two start positions are probed in turn and the first match decides the version, and with
    // it the stream start and the root element expected below. A file too short for a position
    // just fails that probe.
    if (readSourceAt(kKontakt1Start, &first, 1, 1) && first == 0x78)
        kontaktVersion = 1;
    else if (readSourceAt(kKontakt2Start, &second, 1, 1) && second == 0x78)
        kontaktVersion = 2;
    else
        return kUsfInvalidFile;
    streamStart = kontaktVersion == 1 ? kKontakt1Start : kKontakt2Start;
    setFormat(15, kontaktVersion == 1 ? "Kontakt 1" : "Kontakt 2", kontaktVersion * 1000);
    startDocument();

    char root[kUsfNkiNameSize];
    if (!readElement(0, root, sizeof root)) {
        kontaktVersion = 0;
        return kUsfInvalidFile;
    }
    if (kontaktVersion == 1) {
        if (std::strcmp(root, "NiSS_Program") != 0) {
            kontaktVersion = 0;
            return kUsfInvalidFile;
        }
        // In version 1 the root element is itself the only program, so its attributes are read
        // directly from it.
        addProgramEntry();
    } else if (std::strcmp(root, "K2_Container") == 0) {
        listPrograms(0);
    } else if (std::strcmp(root, "K2_Bank") == 0) {
        // A bank wraps its containers in Slots, so a container lies at depth 2 and its programs at
        // depth 4. In a file whose root is the container they lie at depth 2.
        usfNkiElements(*this, 1, [this](const char* slots) {
            if (std::strcmp(slots, "Slots") != 0)
                return;
            usfNkiElements(*this, 2, [this](const char* container) {
                if (std::strcmp(container, "K2_Container") == 0)
                    listPrograms(2);
            });
        });
    }
    return programList.getCount() == 0 ? kUsfNoProgram : kUsfOk;
}

// Takes both attributes from the current element, so it has to run before any child is read. A
// missing name is listed as empty, a missing index as 0.
void UsfImportNki::addProgramEntry()
{
    int32_t name = findAttribute("name");
    int32_t index = findAttribute("index");
    programList.add(name >= 0 ? getAttributeValue(name) : "", index >= 0 ? getAttributeInt(index) : 0);
}

// Has to accept the same elements in the same order as loadPrograms: a program's position in this
// list is the number visitProgram counts up to, and a difference would load another program than
// the one chosen.
void UsfImportNki::listPrograms(int32_t depth)
{
    usfNkiElements(*this, depth + 1, [&](const char* programs) {
        if (std::strcmp(programs, "Programs") != 0)
            return;
        usfNkiElements(*this, depth + 2, [this](const char* program) {
            if (std::strcmp(program, "K2_Program") == 0)
                addProgramEntry();
        });
    });
}

// A negative index loads every program of the document, any other only the program at that
// position in the list.
int32_t UsfImportNki::LoadProgram(int32_t index, UsfBank* bank)
{
    if (bank == nullptr || kontaktVersion == 0)
        return kUsfNotFound;
    // Programs from this position on belong to this load. Those already in the bank are left alone
    // when the load is undone.
    const int32_t before = bank->getProgramCount();
    int32_t result = loadDocument(index, bank);
    if (!inflateCut())
        return result;
    // A document cut at the inflate limit gives no programs, whole or not.
    for (int32_t i = bank->getProgramCount() - 1; i >= before; --i)
        delete bank->getProgram(i);
    // It may point to a program that was just deleted.
    currentProgram = nullptr;
    return kUsfReadError;
}

int32_t UsfImportNki::loadDocument(int32_t index, UsfBank* bank)
{
    // All state of a load is reset here, since the same importer can load several times and a flag
    // left from an earlier load would change this one's result.
    currentProgram = nullptr;
    programCounter = 0;
    wantedProgram = index;
    wantedDone = false;
    missingSamples = false;
    referenceFailed = false;
    // Has to be settled before any zone is read, because buildZone asks importRoot whether it
    // accepts a sample's folder.
    importRoot.findFor(UsfGetFilePath());
    int32_t before = bank->getProgramCount();
    startDocument();

    char root[kUsfNkiNameSize];
    if (!readElement(0, root, sizeof root))
        return kUsfInvalidFile;
    int32_t result = 0;
    if (kontaktVersion == 1) {
        if (std::strcmp(root, "NiSS_Program") != 0)
            return kUsfInvalidFile;
        result = visitProgram(0, bank);
    } else if (std::strcmp(root, "K2_Container") == 0) {
        result = loadPrograms(0, bank);
    } else if (std::strcmp(root, "K2_Bank") == 0) {
        usfNkiElements(*this, 1, [&](const char* slots) {
            // A handler cannot end the loop that calls it. After an error or once the wanted
            // program is done, the remaining elements are still visited but ignored.
            if (result != 0 || wantedDone || std::strcmp(slots, "Slots") != 0)
                return;
            usfNkiElements(*this, 2, [&](const char* container) {
                if (result == 0 && !wantedDone && std::strcmp(container, "K2_Container") == 0)
                    result = loadPrograms(2, bank);
            });
        });
    }
    if (result != 0)
        return result;
    return finishLoad(bank, before);
}

int32_t UsfImportNki::loadPrograms(int32_t depth, UsfBank* bank)
{
    int32_t result = 0;
    usfNkiElements(*this, depth + 1, [&](const char* programs) {
        if (result != 0 || wantedDone || std::strcmp(programs, "Programs") != 0)
            return;
        usfNkiElements(*this, depth + 2, [&](const char* program) {
            if (result == 0 && !wantedDone && std::strcmp(program, "K2_Program") == 0)
                result = visitProgram(depth + 2, bank);
        });
    });
    return result;
}

int32_t UsfImportNki::visitProgram(int32_t depth, UsfBank* bank)
{
    // Counts every program, wanted or not. With wantedProgram 2, the programs numbered 0 and 1
    // return at once and the third one is read.
    int32_t counter = programCounter++;
    if (wantedProgram >= 0 && wantedProgram != counter)
        return 0;
    currentProgram = bank->newProgram(nullptr);
    int32_t result = readProgram(depth, currentProgram, bank);
    if (result != 0) {
        // A program that failed midway must not stay in the bank half built.
        delete currentProgram;
        currentProgram = nullptr;
        return result;
    }
    // The rest of the document holds nothing this load wants.
    wantedDone = wantedProgram >= 0;
    return 0;
}

int32_t UsfImportNki::finishLoad(UsfBank* bank, int32_t programsBefore)
{
    // No program was visited at all, for example because the index lies past the end. This is kept
    // apart from a program that was read but gave nothing.
    if (currentProgram == nullptr)
        return kUsfNotFound;
    // Every program this load made is cleaned alike: groups without zones
    // go, then a program left without groups.
    for (int32_t i = bank->getProgramCount() - 1; i >= programsBefore; --i) {
        UsfProg* program = bank->getProgram(i);
        if (program->getFirstChild() == nullptr) {
            delete program;
            continue;
        }
        UsfNode* child = program->getFirstChild();
        while (child != nullptr) {
            // Fetched before the delete, since a deleted child can no longer be asked for its
            // neighbour.
            UsfNode* next = child->getNext();
            if (child->getFirstChild() == nullptr)
                delete child;
            child = next;
        }
    }
    if (bank->getProgramCount() == programsBefore)
        return kUsfNothingToImport;
    // Missing samples do not undo the load: the programs stay in the bank and only the result code
    // tells of them.
    return missingSamples ? kUsfMissingSamples : kUsfOk;
}

// The order of the elements matters. Zones attach to groups already read, so Groups has to precede
// Zones, and a group's voiceGroup number refers to the entries made from Polyphony before it.
int32_t UsfImportNki::readProgram(int32_t depth, UsfProg* program, UsfBank* bank)
{
    int32_t name = findAttribute("name");
    program->setName(name >= 0 ? getAttributeValue(name) : "");
    int32_t voiceGroups = 0;
    int32_t result = 0;
    usfNkiElements(*this, depth + 1, [&](const char* element) {
        if (result != 0)
            return;
        if (usfNkiIs(element, "Parameters")) {
            usfNkiValues(*this, depth + 2, false, [&](const UsfNkiValue& v) {
                int32_t cents = 0;
                if (v.is("masterVolume") && v.finite)
                    program->setVolume(v.number);
                else if (v.is("masterTune") && ratioToCents(v.number, cents))
                    program->setTune(cents);
            });
        } else if (usfNkiIs(element, "Polyphony")) {
            usfNkiElements(*this, depth + 2, [&](const char* voiceGroup) {
                if (!usfNkiIs(voiceGroup, "VoiceGroup"))
                    return;
                // Stands when the voice group gives no maxNumVoices. Voice groups made on demand
                // in readGroupParameters get 1 instead.
                int32_t maxVoices = 16;
                usfNkiValues(*this, depth + 3, false, [&](const UsfNkiValue& v) {
                    if (v.is("maxNumVoices"))
                        maxVoices = v.integer;
                });
                UsfGroup* group = program->addGroup();
                // The id equals the position in the list, which is what a group's "voiceGroup"
                // value refers to.
                group->setId(voiceGroups++);
                group->setMaxVoices(maxVoices);
            });
        } else if (usfNkiIs(element, "Groups")) {
            usfNkiElements(*this, depth + 2, [&](const char* group) {
                if (usfNkiIs(group, "NiSS_Group", "K2_Group"))
                    readGroup(depth + 2, program);
            });
        } else if (usfNkiIs(element, "Zones")) {
            usfNkiElements(*this, depth + 2, [&](const char* zone) {
                if (result != 0 || !usfNkiIs(zone, "NiSS_Zone", "K2_Zone"))
                    return;
                readZone(depth + 2, program, bank);
                // One unreadable reference gives up the whole program: the result stops further
                // reading here and makes visitProgram delete what was built.
                if (referenceFailed)
                    result = kUsfEncrypted;
            });
        }
    });
    if (result != 0)
        return result;
    // Only possible now, as the key ranges sit on the zones, the leaves of the tree.
    program->updateKeyRangeFromLeaves();
    return 0;
}

void UsfImportNki::readGroup(int32_t depth, UsfProg* program)
{
    int32_t name = findAttribute("name");
    int32_t index = findAttribute("index");
    // A child is made even for a group that may turn out empty, because zones name their group by
    // position. Leaving one out would shift every later zone to the wrong group; finishLoad
    // removes empty groups after all zones are placed.
    UsfProg* group = program->newChild(name >= 0 ? getAttributeValue(name) : "");
    group->setIndex(index >= 0 ? getAttributeInt(index) : 0);
    // Starts at 0, so the group reacts to velocity only if readExtModulator finds a velocity
    // source aimed at the volume.
    group->setVelocitySensitivity(0);
    usfNkiElements(*this, depth + 1, [&](const char* element) {
        if (usfNkiIs(element, "Parameters")) {
            readGroupParameters(depth + 1, program, group);
        } else if (usfNkiIs(element, "Filter")) {
            readFilter(depth + 1, group);
        } else if (usfNkiIs(element, "StartCriteria")) {
            readStartCriteria(depth + 1, group);
        } else if (usfNkiIs(element, "GroupStart")) {
            // Criteria wrapped in GroupStart lie one level deeper than those directly in the
            // group, hence the different depth passed on.
            usfNkiElements(*this, depth + 2, [&](const char* criteria) {
                if (usfNkiIs(criteria, "StartCriteria"))
                    readStartCriteria(depth + 2, group);
            });
        } else if (usfNkiIs(element, "IntModulators")) {
            usfNkiElements(*this, depth + 2, [&](const char* modulator) {
                if (usfNkiIs(modulator, "NiSS_IntMod"))
                    readIntModulator(depth + 2, group, false);
                else if (usfNkiIs(modulator, "K2_IntMod"))
                    readIntModulator(depth + 2, group, true);
            });
        } else if (usfNkiIs(element, "ExtModulators")) {
            usfNkiElements(*this, depth + 2, [&](const char* modulator) {
                if (usfNkiIs(modulator, "NiSS_ExtMod"))
                    readExtModulator(depth + 2, group);
            });
        }
    });
}

void UsfImportNki::readGroupParameters(int32_t depth, UsfProg* program, UsfProg* group)
{
    usfNkiValues(*this, depth + 1, false, [&](const UsfNkiValue& v) {
        int32_t cents = 0;
        if (v.is("volume")) {
            if (v.finite)
                group->setVolume(v.number);
        } else if (v.is("tune")) {
            if (ratioToCents(v.number, cents))
                group->setTune(cents);
        } else if (v.is("pan")) {
            if (v.finite)
                group->setPan(panOf(v.number));
        } else if (v.is("keyTracking")) {
            group->setKeyTracking(v.says("yes") ? 1.0f : 0.0f);
        } else if (v.is("releaseTrigger")) {
            if (v.says("yes")) {
                group->setReleaseTrigger(1);
                group->addNoteTrigger(1);
            }
        } else if (v.is("voiceGroup")) {
            int32_t g = v.integer;
            // Negative numbers mean no voice group here. The upper limit keeps a number from the
            // file from creating groups without bound in the loop below.
            if (g < 0 || g > kMaxVoiceGroup)
                return;
            // Fills the list up to the wanted position. With two groups present and g = 4, three
            // are added with ids 2, 3 and 4, so id and position stay equal.
            while (program->getGroupCount() <= g) {
                UsfGroup* made = program->addGroup();
                made->setId(program->getGroupCount() - 1);
                made->setMaxVoices(1);
            }
            group->setExclusiveGroup(program->getGroup(g));
        }
    });
}

void UsfImportNki::readFilter(int32_t depth, UsfProg* group)
{
    static const struct
    {
        const char* name;
        // Two numbers in one: the hundreds are 1 for "lp", 2 for "bp" and 3 for "hp", and the rest
        // is 6 for each pole. "bp4pole" is 224, passed to setFilter as 2 and 24.
        int32_t code;
    } kTypes[] = {{"lp1pole", 106}, {"hp1pole", 306}, {"bp2pole", 212}, {"lp2pole", 112}, {"hp2pole", 312},
                  {"bp4pole", 224}, {"lp4pole", 124}, {"hp4pole", 324}, {"lp6pole", 136}};
    // Stays -1 for a missing or unlisted type, and the group then gets no filter.
    int32_t code = -1;
    bool bypassed = false;
    float cutoff = 0.0f;
    float resonance = 0.0f;
    usfNkiValues(*this, depth + 1, false, [&](const UsfNkiValue& v) {
        if (v.is("type")) {
            for (const auto& type : kTypes)
                if (v.says(type.name))
                    code = type.code;
        } else if (v.is("bypass")) {
            bypassed = v.says("yes");
        } else if (v.is("cutoff")) {
            cutoff = cutoffFromValue(v.number);
        } else if (v.is("resonance") && v.finite) {
            resonance = v.number;
        }
    });
    if (code >= 1 && !bypassed)
        group->setFilter(code / 100, code % 100, cutoff, resonance, true);
}

void UsfImportNki::readStartCriteria(int32_t depth, UsfProg* group)
{
    // The first "mode" decides; the values after it are its own.
    std::string mode;
    int32_t first = 0;
    int32_t low = 0;
    int32_t high = 0;
    usfNkiValues(*this, depth + 1, false, [&](const UsfNkiValue& v) {
        if (mode.empty()) {
            // An empty mode is stored as a space: it counts as decided, so a later "mode" cannot
            // replace it, yet it matches none of the names below.
            if (v.is("mode"))
                mode = v.text.empty() ? std::string(" ") : v.text;
            return;
        }
        if (mode == "on_key") {
            if (v.is("key_min"))
                low = v.integer;
            else if (v.is("key_max"))
                high = v.integer;
        } else if (mode == "on_controller") {
            if (v.is("controller"))
                first = v.integer;
            else if (v.is("cc_min"))
                low = v.integer;
            else if (v.is("cc_max"))
                high = v.integer;
        } else if (mode == "cycle_round_robin") {
            if (v.is("cycleClass"))
                first = v.integer;
        }
    });
    // Applied only after all values are read, because the two ends of a range arrive as separate
    // elements in no assured order. An end that is not given counts as 0.
    if (mode == "on_key")
        group->addKeySwitch(usfNkiMidi(low), usfNkiMidi(high));
    else if (mode == "on_controller")
        group->addDimension(usfNkiMidi(first), usfNkiMidi(low), usfNkiMidi(high));
    else if (mode == "cycle_round_robin")
        group->setCycleClass(first);
}

// An envelope goes to the target known when its element is reached, so the target has to come
// first. In the older form the target values lie directly in the modulator; in the newer one they
// are read from the first Target inside Targets.
void UsfImportNki::readIntModulator(int32_t depth, UsfProg* group, bool kontakt2)
{
    bool amplitude = false;
    bool filter = false;
    auto target = [&](const UsfNkiValue& v) {
        if (v.is("target")) {
            // Both flags are set anew by each target value, so at most one is true. An intensity
            // counts only after the volume has been named as target.
            amplitude = v.says("volume");
            filter = v.says("cutoff");
        } else if (v.is("intensity") && amplitude && v.finite) {
            group->setAmpEnvelopeAmount(v.number);
        }
    };
    usfNkiChildren(*this, depth + 1, true, [&](const UsfNkiValue& v) {
        if (!kontakt2)
            target(v);
    }, [&](const char* element) {
        if (usfNkiIs(element, "Envelope")) {
            readEnvelope(depth + 1, group, amplitude, filter);
        } else if (kontakt2 && usfNkiIs(element, "Targets")) {
            char first[kUsfNkiNameSize];
            if (readElement(depth + 2, first, sizeof first) && usfNkiIs(first, "Target"))
                usfNkiValues(*this, depth + 3, true, target);
            // The other targets are skipped with the rest of Targets.
            usfNkiElements(*this, depth + 2, [](const char*) {});
        }
    });
}

void UsfImportNki::readEnvelope(int32_t depth, UsfProg* group, bool amplitude, bool filter)
{
    double attack = 0;
    double decay = 0;
    double hold = 0;
    double release = 250;
    double sustain = 1;
    usfNkiValues(*this, depth + 1, true, [&](const UsfNkiValue& v) {
        if (!v.finite)
            return;
        if (v.is("attack"))
            attack = v.number;
        else if (v.is("decay"))
            decay = v.number;
        else if (v.is("hold"))
            hold = v.number;
        else if (v.is("release"))
            release = v.number;
        else if (v.is("sustain"))
            sustain = v.number;
    });
    // Kind 0 is the volume envelope and kind 1 the cutoff envelope. With neither flag set the
    // values are read but no envelope is made.
    for (int32_t kind : {0, 1}) {
        if ((kind == 0 && !amplitude) || (kind == 1 && !filter))
            continue;
        UsfEnv* env = group->addEnvelope(kUsfEnvKontakt, kind);
        env->addStageTo(kUsfStageAttack, attack, 1, 0);
        // A hold of 4 or less gets no stage. With attack 10, hold 4, decay 100 and sustain 0.5,
        // the stages are attack to 1, decay to 0.5 and release over the default 250 to 0.
        if (hold > 4)
            env->addStageTo(kUsfStageHold, hold, 1, 0);
        env->addStageTo(kUsfStageDecay, decay, sustain, 0);
        env->addStageTo(kUsfStageRelease, release, 0, 0);
    }
}

// The source value applies the modulation at once, so target and intensity have to come before it;
// given later, they have no effect on it.
void UsfImportNki::readExtModulator(int32_t depth, UsfProg* group)
{
    bool volume = false;
    bool pitch = false;
    float intensity = 0.0f;
    usfNkiValues(*this, depth + 1, true, [&](const UsfNkiValue& v) {
        if (v.is("target")) {
            if (v.says("volume"))
                volume = true;
            else if (v.says("pitch"))
                pitch = true;
        } else if (v.is("intensity")) {
            intensity = v.finite ? v.number : 0.0f;
        } else if (v.is("source")) {
            if (v.says("velocity") && volume) {
                group->setVelocitySensitivity(intensity);
            } else if (v.says("pitchBend") && pitch) {
                // An intensity of 1 is 12 semitones, 0.5 is 6. The clamp keeps the rounded value
                // within the 32-bit range of the cast.
                double semitones = std::clamp(static_cast<double>(intensity) * 12.0, -1e6, 1e6);
                group->setBendRange(static_cast<int32_t>(std::lround(semitones)), 0);
            }
        }
    });
}

void UsfImportNki::readZone(int32_t depth, UsfProg* program, UsfBank* bank)
{
    int32_t groupAttribute = findAttribute("groupIdx");
    if (groupAttribute < 0)
        return;
    int32_t groupIndex = getAttributeInt(groupAttribute);
    // The program's children are exactly its groups in document order, so the index is a position
    // among them. A zone whose index finds no group is left out.
    auto* group = groupIndex >= 0 ? static_cast<UsfProg*>(program->getChild(groupIndex)) : nullptr;
    if (group == nullptr)
        return;
    ZoneValues z;
    usfNkiElements(*this, depth + 1, [&](const char* element) {
        if (referenceFailed)
            return;
        if (usfNkiIs(element, "Parameters")) {
            usfNkiValues(*this, depth + 2, false, [&](const UsfNkiValue& v) {
                const struct
                {
                    const char* name;
                    int32_t* field;
                } ints[] = {{"sampleStart", &z.sampleStart},         {"sampleEnd", &z.sampleEnd},
                            {"lowVelocity", &z.lowVelocity},         {"highVelocity", &z.highVelocity},
                            {"lowKey", &z.lowKey},                   {"highKey", &z.highKey},
                            {"fadeLowVelo", &z.fadeLowVelocity},     {"fadeHighVelo", &z.fadeHighVelocity},
                            {"fadeLowKey", &z.fadeLowKey},           {"fadeHighKey", &z.fadeHighKey},
                            {"rootKey", &z.rootKey}};
                for (const auto& field : ints) {
                    if (v.is(field.name)) {
                        *field.field = v.integer;
                        return;
                    }
                }
                if (v.is("zoneVolume") && v.finite)
                    z.volume = v.number;
                else if (v.is("zonePan") && v.finite)
                    z.pan = panOf(v.number);
                else if (v.is("zoneTune"))
                    ratioToCents(v.number, z.tune);
            });
        } else if (usfNkiIs(element, "Loops")) {
            char first[kUsfNkiNameSize];
            if (readElement(depth + 2, first, sizeof first)) {
                // Only the first loop counts, and its values act in file order: "alternatingLoop"
                // with "yes" replaces a mode read before it, and a known mode read later replaces
                // that again.
                usfNkiValues(*this, depth + 3, false, [&](const UsfNkiValue& v) {
                    if (v.is("loopStart"))
                        z.loopStart = v.integer;
                    else if (v.is("loopLength"))
                        z.loopLength = v.integer;
                    else if (v.is("xfadeLength"))
                        z.crossfade = v.integer;
                    else if (v.is("loopTuning"))
                        ratioToCents(v.number, z.loopTune);
                    else if (v.is("mode") && v.says("until_end"))
                        z.loopMode = kUsfLoopForward;
                    else if (v.is("mode") && v.says("until_release"))
                        z.loopMode = kUsfLoopUntilReleaseToo;
                    else if (v.is("mode") && v.says("oneshot"))
                        z.loopMode = kUsfLoopOneShot;
                    else if (v.is("alternatingLoop") && v.says("yes"))
                        z.loopMode = kUsfLoopUntilRelease;
                });
                // Reads past the remaining loops, so the outer loop goes on after the Loops
                // element.
                usfNkiElements(*this, depth + 2, [](const char*) {});
            }
        } else if (usfNkiIs(element, "Sample")) {
            char first[kUsfNkiNameSize];
            // Only the first child is looked at, and it has to be a value element; otherwise no
            // zone is built from this Sample.
            if (!readElement(depth + 2, first, sizeof first) || first[0] != 'V')
                return;
            std::string kind = getAttributeValue(0);
            std::string value = getAttributeValue(1);
            // A zero byte would cut the reference short: never looked up.
            bool zero = getAttributeLength(1) != static_cast<int32_t>(value.size());
            if (kind == "file") {
                parseFilePath(value.c_str());
            } else if (kind == "file_ex" || kind == "file_ex2") {
                if (!parseFileReference(value.c_str())) {
                    referenceFailed = true;
                    return;
                }
            } else {
                return;
            }
            // Has to follow the parsing, as both parsers reset refUnusable at their start.
            refUnusable = refUnusable || zero;
            buildZone(z, group, bank);
        }
    });
}

void UsfImportNki::buildZone(const ZoneValues& z, UsfProg* group, UsfBank* bank)
{
    // Where the file may lie: the folder it names when that is inside the
    // import root, else the search folders.
    char folderRef[kSearchFolderSize] = {};
    std::string accepted;
    bool usable = !refUnusable && usfNkiIsPlainFileName(refFile);
    if (usable && importRoot.acceptFolder(refFolder, accepted) && accepted.size() < sizeof folderRef)
        std::memcpy(folderRef, accepted.c_str(), accepted.size() + 1);
    // The && order keeps a reference that is unusable or not a plain name from ever being looked
    // up on disk. A folder or other non-regular file under that name counts as not found.
    bool found = usable && findSampleFile(folderRef, refFile)
                 && UsfImportRoot::isRegularFile(std::string(folderRef) + refFile);
    std::string folderName = folderRef;
    if (!found) {
        // The zone is built all the same, with a sample that has a name but no header data, and
        // finishLoad reports it.
        missingSamples = true;
        // Filed under the folder named when it is acceptable, else under the
        // instrument's own: never under a path the file made up.
        folderName = !accepted.empty() ? accepted : std::string(nkiFolder);
    }
    UsfFolder* folder = bank->findFolder(folderName.c_str());
    if (folder == nullptr)
        folder = bank->newFolder(folderName.c_str(), this);
    // Zones naming the same file in the same folder share one sample, so its header is read only
    // the first time.
    UsfSamp* sample = UsfImportRoot::findSampleByFileName(folder, refFile);
    if (sample == nullptr) {
        sample = folder->newSample(nullptr);
        sample->setFileName(refFile);
        std::string path = folderName + refFile;
        if (found && getSampleHeaders() && sampleLoader.load(path.c_str())) {
            sample->setStorage(sampleLoader.getStorage());
            sample->bitsPerSample = sampleLoader.bitsPerSample;
            sample->channels = sampleLoader.channels;
            sample->sampleRate = sampleLoader.sampleRate;
            sample->setRange(sampleLoader.frameCount, 0, 0);
            sample->setRootKey(sampleLoader.rootKey);
        }
        // Reached when no header set the storage. The last letter then decides: "kick.wav" ends in
        // v and becomes wave, "kick.aif" and "kick.aiff" end in f and become AIFF, and other names
        // keep the source storage.
        if (sample->getStorage() == kUsfStoreSource) {
            size_t length = std::strlen(refFile);
            char last = length > 0 ? refFile[length - 1] : 0;
            if (last == 'v' || last == 'V')
                sample->setStorage(kUsfStoreWave);
            else if (last == 'f' || last == 'F')
                sample->setStorage(kUsfStoreAiff);
        }
    }

    UsfProg* zone = group->newChild(nullptr);
    zone->setKeyRange(usfNkiMidi(z.lowKey), usfNkiMidi(z.highKey));
    zone->setVelocityRange(usfNkiMidi(z.lowVelocity), usfNkiMidi(z.highVelocity));
    if (z.fadeLowKey != 0 || z.fadeHighKey != 0)
        zone->setKeyFade(usfNkiMidi(z.fadeLowKey), usfNkiMidi(z.fadeHighKey));
    if (z.fadeLowVelocity != 0 || z.fadeHighVelocity != 0)
        zone->setVelocityFade(usfNkiMidi(z.fadeLowVelocity), usfNkiMidi(z.fadeHighVelocity));
    zone->setVolume(z.volume);
    zone->setPan(z.pan);
    zone->setTune(z.tune);

    UsfVoice* voice = zone->makeVoice();
    voice->addSample(sample);
    if (z.rootKey >= 0)
        voice->setRootKey(usfNkiMidi(z.rootKey));
    if (z.loopMode != -1) {
        voice->setLoopType(z.loopMode);
        // A loop before the sample's start or of negative length is no loop;
        // its end stays inside the int range whatever the file says.
        if (z.loopLength > 0 && z.loopStart >= 0) {
            // The end is the last frame inside the loop: start 100 and length 50 give 149. The sum
            // is done in 64 bits because two large 32-bit values from the file could overflow.
            int64_t end = static_cast<int64_t>(z.loopStart) + z.loopLength - 1;
            voice->setLoop(z.loopStart, static_cast<int32_t>(std::clamp<int64_t>(end, INT32_MIN, INT32_MAX)));
        }
        if (z.loopTune != 0)
            voice->setLoopTune(z.loopTune);
    }
    // 0 counts as not given for start, end and crossfade, so the voice keeps its own values.
    if (z.sampleStart != 0)
        voice->setStart(z.sampleStart);
    if (z.sampleEnd != 0)
        voice->setEnd(z.sampleEnd);
    if (z.crossfade != 0)
        voice->setLoopFade(z.crossfade);
}

void UsfImportNki::parseFilePath(const char* value)
{
    refFolder[0] = 0;
    refFile[0] = 0;
    refUnusable = false;
    std::string path = value != nullptr ? value : "";
    // The first two characters are left alone, so that the colon in "C:\a\b.wav" survives and the
    // path becomes "C:/a/b.wav", and so that a leading ":" is still there for the test below.
    for (size_t i = 2; i < path.size(); ++i)
        if (path[i] == ':' || path[i] == '\\')
            path[i] = '/';
    // A leading colon means relative to the instrument: ":Samples:a.wav" becomes the instrument's
    // folder, which ends in a slash, followed by "Samples/a.wav".
    if (!path.empty() && path[0] == ':')
        path = std::string(nkiFolder) + path.substr(1);
    // Backslashes are searched too, because one among the first two characters was not converted
    // above.
    size_t cut = path.find_last_of("/\\");
    std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    std::string file = cut == std::string::npos ? path : path.substr(cut + 1);
    if (folder.size() >= static_cast<size_t>(kReferenceSize) || file.size() >= static_cast<size_t>(kReferenceSize)) {
        refUnusable = true;
        folder.clear();
        // The shortened name is kept only so that buildZone can file a missing sample under it;
        // refUnusable prevents a lookup. Both sizes are now below the limit, so the copies below
        // fit with their terminating zeros.
        file.resize(std::min(file.size(), static_cast<size_t>(kReferenceSize) - 1));
    }
    std::memcpy(refFolder, folder.c_str(), folder.size() + 1);
    std::memcpy(refFile, file.c_str(), file.size() + 1);
}

// Reads a packed reference, starting from the instrument's folder. From "/x/inst/", the value
// "@bd003Abcf000000k.wav" goes up one folder to "/x/", adds the three characters "Abc" to give
// "/x/Abc/", skips seven characters from "f" and leaves "k.wav" as the file. False means the text
// does not follow this form; text that is merely too long sets refUnusable.
bool UsfImportNki::parseFileReference(const char* value)
{
    refFolder[0] = 0;
    refFile[0] = 0;
    refUnusable = false;
    if (value == nullptr || value[0] == 0)
        return false;
    // The opened file's folder can be longer than a reference may be.
    if (!usfNkiAppend(refFolder, nkiFolder, std::strlen(nkiFolder)))
        refUnusable = true;
    const char* c = value;
    if (*c == '@') {
        ++c;
        // Each "b" removes the last folder and keeps the slash before it: "/x/inst/" becomes
        // "/x/", then "/". At the top nothing is left to cut, and further steps change nothing.
        for (; *c == 'b'; ++c) {
            size_t length = std::strlen(refFolder);
            if (length > 0 && refFolder[length - 1] == '/')
                --length;
            size_t cut = length;
            while (cut > 0 && refFolder[cut - 1] != '/')
                --cut;
            if (cut > 0)
                refFolder[cut] = 0;
        }
    }
    // Each folder part moves c forward by at least four characters, and a file part ends the loop.
    // Text that runs out before a file part meets the terminating zero, which is no known letter,
    // and fails.
    while (true) {
        char letter = *c;
        if (letter == 'f' || letter == 'F') {
            size_t skip = letter == 'f' ? 7 : 12;
            size_t rest = std::strlen(c);
            // A part shorter than its fixed head gives an empty name instead of a pointer past the
            // end; buildZone then treats the sample as missing.
            const char* name = rest > skip ? c + skip : c + rest;
            if (!usfNkiAppend(refFile, name, std::strlen(name)))
                refUnusable = true;
            return true;
        }
        if (letter != 'd' && letter != 'm' && letter != 'v')
            return false;
        int32_t n = 0;
        for (int32_t i = 1; i <= 3; ++i) {
            // The terminating zero is no digit either, so the check stops there and c + 4 below
            // never lies beyond the string.
            if (c[i] < '0' || c[i] > '9')
                return false;
            n = n * 10 + (c[i] - '0');
        }
        const char* text = c + 4;
        if (std::strlen(text) < static_cast<size_t>(n))
            return false;
        // A "v" part starts the path anew: the instrument's folder and any parts before it are
        // dropped.
        if (letter == 'v')
            refFolder[0] = 0;
        // Parsing goes on after an overflow, so an overlong folder costs only this sample, while a
        // false return would give up the whole program.
        if (!usfNkiAppend(refFolder, text, static_cast<size_t>(n)) || !usfNkiAppend(refFolder, "/", 1))
            refUnusable = true;
        c = text + n;
    }
}
