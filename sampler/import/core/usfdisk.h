#pragma once
#include <cstdint>
#include <memory>

// One raw device found by the device search; the list's owner deletes the
// records, each deleting its successors.
class UsfDisk
{
public:
    explicit UsfDisk(const char* deviceName);
    UsfDisk(const UsfDisk&) = delete;
    UsfDisk& operator=(const UsfDisk&) = delete;
    virtual ~UsfDisk();

    void setHeader(const void* bytes, int32_t length);
    const char* name() const { return deviceName.get(); }
    const uint8_t* getHeader() const { return header.get(); }
    int32_t getHeaderLength() const { return headerLength; }

    int32_t format = 0;
    UsfDisk* next = nullptr;

private:
    std::unique_ptr<char[]> deviceName;
    std::unique_ptr<uint8_t[]> header;
    int32_t headerLength = 0;
};
