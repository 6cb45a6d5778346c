#pragma once
#include "sampler/files/vstpath.h"

#include <cstdint>

class IProgressHook;
class VstFileStream;

// A native stream behind a VstFileStream: a plain file or an archive entry.
// Positions and sizes are 64-bit. One thread at a time.
class IVstFileStream
{
public:
    virtual ~IVstFileStream() = default;
    virtual bool isValid() const = 0;
    // Cuts or extends the content; false where not supported.
    virtual bool setSize(int64_t size) = 0;
    virtual int64_t getSize() = 0;
    virtual int64_t tell() = 0;
    virtual void rewind() = 0;
    // whence 0 from the start, 1 from the position, 2 from the end; answers
    // the new position or -1.
    virtual int64_t seek(int64_t offset, int32_t whence) = 0;
    virtual bool flush() = 0;
    virtual int64_t write(const void* data, int64_t count) = 0;
    virtual int64_t read(void* data, int64_t count) = 0;
    // Whole-content copies for the file system's copy when one side is an
    // archive entry; a plain file answers false.
    virtual bool receiveFrom(VstFileStream& /*source*/, IProgressHook* /*progress*/) { return false; }
    virtual bool sendTo(VstFileStream& /*destination*/, IProgressHook* /*progress*/) { return false; }
    // Gives back the system's read buffer of a stream that reads only in
    // large pieces from now on; the position stays.
    virtual void dropReadBuffer() { }
    // Ends the stream. keep clear: a file being saved is dropped and the old
    // file stays as it was. False when the content could not be made lasting.
    virtual bool close(bool keep) = 0;
};

// Open-mode bits of VstFileStream::open.
enum : int32_t {
    kVstOpenRead = 0x01,
    kVstOpenWrite = 0x02, // alone: a new content; with read: read and write
    kVstOpenRaw = 0x20, // a plain descriptor past the system file cache, in place
};

// A binary file named by a VstPath, with an optional 64 KB read buffer and
// integers in host order or big-endian by a per-stream flag. Writing without
// kVstOpenRaw writes a new content that replaces the file when the stream
// closes (an unfinished or failed save leaves the old file). A failed typed
// read stores nothing. One thread at a time.
class VstFileStream : public VstPlugObject
{
public:
    static constexpr int64_t kReadBufferSize = 65536;

    explicit VstFileStream(const VstPath* path = nullptr);
    VstFileStream(const VstFileStream&) = delete;
    VstFileStream& operator=(const VstFileStream&) = delete;
    ~VstFileStream() override;

    // The path takes the other's text; null is ignored.
    virtual void setPath(const VstPath* other);
    const VstPath& getPath() const { return path; }
    // Asks the plug-in file system for a native stream; true when one is held.
    virtual bool open(int32_t mode);
    // False when a saved content could not be written out.
    virtual bool close();
    // Closes; a content being saved is dropped, the old file stays.
    virtual void discard();
    // The logical position; -1 when closed.
    virtual int64_t tell();
    virtual void rewind();
    virtual int64_t seek(int64_t offset, int32_t whence);
    virtual bool flush();
    virtual bool setSize(int64_t size);
    bool truncate(int64_t length) { return setSize(length); }
    virtual int64_t getSize();
    virtual void setBigEndian(bool flag) { bigEndian = flag ? 1 : 0; }
    virtual bool isBigEndian() const { return bigEndian != 0; }

    virtual int64_t writeString(const char* text, bool withNul);
    virtual int64_t writeItems(const void* data, int64_t itemSize, int64_t count);
    virtual bool writeBytes(const void* data, int64_t count);
    virtual bool writeInt64(int64_t value);
    virtual bool writeInt32(int32_t value);
    virtual bool writeTag(int32_t tag) { return writeInt32(tag); }
    virtual bool writeUInt32(uint32_t value);
    virtual bool writeInt16(int16_t value);
    virtual bool writeUInt16(uint16_t value);
    virtual bool writeFloat(float value);
    virtual bool writeDouble(double value);
    // The text, then "\n".
    virtual bool writeLine(const char* text);
    // Bytes up to a 0, "\n" or "\r" (consumed, not stored), the end, or max - 1
    // characters; always terminated. Answers the length.
    virtual int32_t readLine(char* buffer, int32_t max);
    int32_t readString(char* buffer, int32_t max) { return readLine(buffer, max); }
    virtual int64_t readItems(void* data, int64_t itemSize, int64_t count);
    virtual bool readBytes(void* data, int64_t count);
    virtual bool writeInt8(int8_t value);
    virtual bool readInt8(int8_t& value);
    virtual bool writeUInt8(uint8_t value);
    virtual bool readUInt8(uint8_t& value);
    bool writeChar(char value) { return writeInt8(int8_t(value)); }
    bool readChar(char& value);
    bool writeBool(bool value) { return writeUInt8(value ? 1 : 0); }
    bool readBool(bool& value);
    virtual bool readInt64(int64_t& value);
    virtual bool readInt32(int32_t& value);
    virtual bool readUInt32(uint32_t& value);
    virtual bool readInt16(int16_t& value);
    virtual bool readUInt16(uint16_t& value);
    virtual bool readFloat(float& value);
    virtual bool readDouble(double& value);
    virtual bool readLineOk(char* buffer, int32_t max);
    // Bytes delivered.
    virtual int64_t read(void* data, int64_t count);
    // Bytes written; -1 when closed. Never buffered.
    virtual int64_t write(const void* data, int64_t count);
    virtual bool isOpen() const { return native != nullptr; }
    // On allocates the read buffer; both drop the buffered bytes.
    virtual void setBuffered(bool on);
    void setReadBuffer(bool on) { setBuffered(on); }
    // Ends the read buffering of this stream and of its native stream, for a
    // file kept open to be read in large pieces; the position stays.
    void dropReadBuffers();
    virtual void setGrowth(int64_t /*step*/) { }
    virtual int64_t getGrowth() const { return 16384; }

    // Mac type and creator codes, kept for the file system.
    int32_t getCreator() const { return creator; }
    void setCreator(int32_t code) { creator = code; }
    int32_t getFileType() const { return type; }
    void setFileType(int32_t code) { type = code; }
    bool getFork() const { return fork != 0; }
    void setFork(bool flag) { fork = flag ? 1 : 0; }
    IVstFileStream* getNative() const { return native; }

    CM_DECLARE_IDENTITY(VstFileStream, VstPlugObject)

protected:
    bool writeSwapped(const void* value, int32_t size);
    bool readSwapped(void* value, int32_t size);
    void dropBuffered() { buffered = 0; }

    IVstFileStream* native = nullptr;
    int32_t creator = 0;
    int32_t type = 0;
    uint8_t fork = 0;
    uint8_t* readBuffer = nullptr;
    int64_t buffered = 0;
    int16_t bigEndian = 0;
    VstPath path;
};

// The size frame of a tagged chunk: the caller writes or checks the 4-byte
// tag, then beginWrite/endWrite or beginRead/skipToEnd frame an int32 size
// (the bytes after it) and the body.
class VstChunk
{
public:
    explicit VstChunk(VstFileStream& stream)
        : stream(stream)
    {
    }

    // Remembers the position and writes a 0 size placeholder.
    bool beginWrite();
    // Fills in the size and returns to the end; answers the size, 0 when
    // beginWrite was not called.
    int32_t endWrite();
    // Reads the size and marks the end of the chunk. False when the size
    // cannot be read or the chunk would pass the end of the stream.
    bool beginRead();
    // Seeks to the end of the chunk, past whatever the reader left.
    bool skipToEnd();
    int64_t getMark() const { return mark; }
    // The body bytes a reader may still take.
    int64_t remaining();

private:
    VstFileStream& stream;
    int64_t mark = -1;
};
