#pragma once
#include "framework/base/cmobject.h"
#include "framework/files/fstreamer.h"

#include <cstdint>

class CmBuffer;
class FFileType;
class IProgressHook;

// The abstract byte stream: a reference-counted object that offers the typed
// operations of FStreamer and the raw interface IBStream (one view, sharing the
// object's count). Positions and sizes are signed 64-bit; seek modes are
// kSeekSet, kSeekCurrent and kSeekEnd. One thread at a time.
class FStream : public CmObject, public FStreamer, public virtual IBStream
{
public:
    FStream();
    // Copies the file type and the swap flag; neither content nor position.
    FStream(const FStream& other);
    FStream& operator=(const FStream&) = delete;
    ~FStream() override;

    FStream* clone() const override = 0;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    using FStreamer::seek;
    using FStreamer::tell;

    virtual void rewind() = 0;
    virtual void flush() {}
    virtual bool isValid() const { return true; }
    // The whole content, from its start, to the destination.
    virtual bool copyTo(FStream* destination);
    // One line into the buffer, zero-terminated; a CR LF end is dropped, a lone
    // LF kept. Answers the length of the text.
    virtual int64_t readLine(char* buffer, int64_t capacity);
    // The text's bytes, plus its zero when asked; answers the count written.
    virtual int64_t writeText(const char* text, bool withTerminator = false);
    // Streams never own a hook.
    virtual void setProgressHook(IProgressHook* /*hook*/) {}

    // IBStream; no subclass replaces these.
    int32_t read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override;
    int32_t write(const void* buffer, int32_t numBytes, int32_t* numBytesWritten) override;
    int32_t seek(int64_t pos, int32_t mode, int64_t* result) override;
    int32_t tell(int64_t* pos) override;

    // The kind of the content; empty until set.
    FFileType& getFileType() const;
    void setFileType(const FFileType& type);
    bool hasFileType() const { return fileType != nullptr; }

    FStream* getStream() { return this; }

    // Length-prefixed text: a 32-bit length counting the terminating zero (0
    // for a null text), then the bytes with their zero.
    bool writeString(const char* text);
    // A new[] array owned by the caller, or null. Applies no length limit of
    // its own beyond what the stream holds.
    char* readString();
    static int32_t getStringStoreSize(const char* text);

    // n bytes between the two current positions, in 1024-byte blocks.
    bool copyBytesFrom(FStream* source, uint32_t n);
    bool copyBytesTo(FStream* destination, uint32_t n);
    // The whole content of the source, from its start.
    bool copyFrom(FStream* source);
    // Bytes behind the position, for readers that check a length before they
    // allocate; -1 when the stream cannot tell.
    int64_t getBytesLeft();
    bool isSameContent(FStream* other);
    // One text line into the buffer (zero-terminated, fill size the length),
    // leaving the stream at the next line's start; blank lines are skipped.
    // With trim, spaces and tabs around the text are left out. False at the end.
    bool readTextLine(CmBuffer& buffer, bool trim);

    static constexpr int32_t kCopyBlockSize = 1024;
    static constexpr int32_t kStringReadStep = 65536;

    CM_DECLARE_CLASS_ABSTRACT(FStream, CmObject)

    // Held on the heap so that this widely included header needs no file type.
    mutable FFileType* fileType = nullptr;
};

