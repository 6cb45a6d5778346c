#pragma once
#include "framework/core/fclassregistry.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CmObject;
class FStream;

// Archive errors (getError).
enum : int32_t {
    kArchiveNoError = 0,
    kArchiveLoadFailed = -97,      // an object's load answered false
    kArchiveUnexpected = -98,      // unexpected data, an object that cannot be created, a failed store
    kArchiveInvalidStream = -99,   // the stream reports itself invalid
    kArchiveWrongKind = -100,      // a class name that cannot be read, or an object not of the kind asked for
};

// An object archive over a stream: writes objects with their class and creates
// them again by class name. Objects store and load their own members through
// getStream(); nested objects go through writeObject and readObject. One pass,
// one direction, one thread. The stream is not referenced: the caller keeps it
// open for the archive's life.
class FArchive
{
public:
    FArchive(FStream* stream, bool writing);
    FArchive(const FArchive&) = delete;
    FArchive& operator=(const FArchive&) = delete;
    virtual ~FArchive() = default;

    // Shared: an object written again becomes a reference to its first copy,
    // and a reader resolves such references to the same object.
    virtual CmObject* readObject(const char* kindName) { return readObject(kindName, true); }
    virtual bool writeObject(const CmObject* object) { return writeObject(object, true); }
    virtual bool writeObject(const CmObject* object, bool shared) = 0;
    // The answer carries one reference for the caller.
    virtual CmObject* readObject(const char* kindName, bool shared) = 0;
    // The stored class version of the object being loaded; 0 outside a load.
    virtual int32_t getVersion() const { return version; }
    // The version stored with the named class in what was read so far.
    virtual int16_t getClassVersion(const char* className);
    // The archive takes over one reference of an object it read.
    virtual bool keepObject(CmObject* /*object*/) { return false; }
    virtual bool writeClass(const FClassRegistry::FClassWrapper* c) = 0;
    virtual const FClassRegistry::FClassWrapper* readClass() = 0;

    // The version of the object being loaded (for load routines).
    int16_t getClassVersion() const { return int16_t(version); }

    // The error; an invalid stream turns 0 into kArchiveInvalidStream first.
    int32_t getError();
    void setError(int32_t e) { error = e; }
    FStream* getStream() const { return stream; }
    bool isWriting() const { return writing; }

    // Readers of outside data can restrict what they create: a class the
    // filter refuses is not created (error kArchiveUnexpected).
    using ClassFilter = bool (*)(const FClassRegistry::FClassWrapper* c);
    ClassFilter getClassFilter() const { return classFilter; }
    void setClassFilter(ClassFilter filter) { classFilter = filter; }

    // Objects nested deeper than this are neither read nor written
    // (kArchiveUnexpected), so a crafted archive or a structure that holds
    // itself cannot exhaust the stack.
    static constexpr int32_t kMaxNesting = 1000;

    // A process-wide list of functions without arguments; the system adds none.
    static void addFunction(void (*function)());
    static void callFunctions();

protected:
    // Whether a class may be created for a reader asking for kindName; sets
    // the error when not.
    bool mayCreate(const FClassRegistry::FClassWrapper* c, const char* kindName);

    FStream* stream;
    bool writing;
    int32_t error = 0;
    int32_t version = 0;
    ClassFilter classFilter = nullptr;
    int32_t nesting = 0; // loads or stores running inside one another
};

// The binary object archive with class records, object sizes and positions
// (relative to the stream's position at construction). A reader skips objects
// of classes that are not registered, so old files stay readable.
class FNewArchive : public FArchive
{
public:
    FNewArchive(FStream* stream, bool writing);
    ~FNewArchive() override;

    bool writeObject(const CmObject* object, bool shared) override;
    CmObject* readObject(const char* kindName, bool shared) override;
    using FArchive::readObject;
    using FArchive::writeObject;
    int16_t getClassVersion(const char* className) override;
    using FArchive::getClassVersion;
    bool keepObject(CmObject* object) override;
    // The class part, then a 32-bit 0.
    bool writeClass(const FClassRegistry::FClassWrapper* c) override;
    const FClassRegistry::FClassWrapper* readClass() override;

    // Files of the "Korvelund BIN File" type in the preferences folder (loading
    // falls back to the bundle's Contents folder).
    static bool loadFromFile(const char* name, CmObject* object);
    static bool saveToFile(const char* name, CmObject* object);
    static bool deleteFile(const char* name);
    static bool fileExists(const char* name);

    // Stream tags.
    static constexpr int32_t kTagClass = -1;
    static constexpr int32_t kTagBaseClass = -2;
    static constexpr uint32_t kClassReference = 0x80000000u;

    struct FLoadedCmObject
    {
        int32_t position = 0; // of the object's size field
        CmObject* object = nullptr; // referenced by the record while the archive lives
        int16_t kept = 0;           // references handed over by keepObject
        bool loading = false;       // its load is running: it is not handed out
    };
    struct FLoadedFClass
    {
        int32_t position = 0; // of the record's tag
        const FClassRegistry::FClassWrapper* c = nullptr;
        int16_t version = 0; // -1: not registered
        int32_t order = 0;   // records are looked up by name in the order read
    };

private:
    bool writeInt32(int32_t value);
    bool writeClassPart(const FClassRegistry::FClassWrapper* c);
    // Outputs: the tag, the stored version and the object's size.
    const FClassRegistry::FClassWrapper* readClassPart(int32_t& tag, int32_t& storedVersion, int32_t& objectSize);
    // The one record at a position behind the reader, read out of turn.
    const FClassRegistry::FClassWrapper* readRecordAt(int32_t recordPosition, int32_t beforePosition,
                                                     int32_t& storedVersion);
    const FClassRegistry::FClassWrapper* readNameAndVersion(int32_t position, int32_t& storedVersion, bool& nameRead);
    const FLoadedFClass* findClassRecord(int32_t position) const;
    FLoadedCmObject* findObjectRecord(int32_t position);
    bool skip(int32_t objectSize);
    bool readObjectSize(int32_t& objectSize);
    int64_t relativePosition();

    int64_t start = 0;
    int64_t end = -1; // of a stream being read, when the stream can tell it
    int32_t recordsRead = 0;
    std::vector<FLoadedCmObject> objectsRead; // ordered by position
    std::vector<FLoadedFClass> classesRead;   // ordered by position
    std::unordered_map<const void*, int32_t> written;
};
