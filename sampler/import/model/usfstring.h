#pragma once
#include <cstdint>

// A growable zero-terminated text. `capacity` is the allocated size including
// the terminating zero; nothing is allocated until something is stored.
class UsfString
{
public:
    explicit UsfString(const char* text);
    // A zero-filled buffer of that size; none for 0 or less.
    explicit UsfString(int32_t capacity = 0);
    UsfString(const UsfString&) = delete;
    UsfString& operator=(const UsfString&) = delete;
    virtual ~UsfString();

    void assign(const char* text);
    void append(const char* text);
    void appendChar(char c);
    const char* getData() const { return data; }
    int32_t getCapacity() const { return capacity; }
    int32_t length() const;

private:
    // Grows to at least size bytes, keeping the content.
    void reserve(int32_t size);

    char* data = nullptr;
    int32_t capacity = 0;
};
