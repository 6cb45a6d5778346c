/*
 * Keeps a growable text in one heap buffer that the object owns and frees. Growth goes through
 * reserve, which allocates exactly the size asked for, so a text that outgrows its buffer moves
 * and pointers taken from getData() become stale. Until a buffer exists getData() is null and
 * length() answers 0.
 */
#include "sampler/import/model/usfstring.h"

#include <cstring>
#include <string>

UsfString::UsfString(const char* text)
{
    assign(text != nullptr ? text : "");
}

UsfString::UsfString(int32_t size)
{
    if (size > 0) {
        data = new char[size_t(size)]();
        capacity = size;
    }
}

UsfString::~UsfString()
{
    delete[] data;
}

int32_t UsfString::length() const
{
    return data != nullptr ? int32_t(std::strlen(data)) : 0;
}

void UsfString::reserve(int32_t size)
{
    if (size <= capacity)
        return;
    char* grown = new char[size_t(size)]();
    if (data != nullptr)
        std::memcpy(grown, data, size_t(capacity));
    delete[] data;
    data = grown;
    capacity = size;
}

void UsfString::assign(const char* text)
{
    if (text == nullptr)
        text = "";
    int32_t n = int32_t(std::strlen(text));
    if (capacity < n + 1) {
        // Nothing of the old content is kept: a fresh buffer of the new size.
        delete[] data;
        data = nullptr;
        capacity = 0;
        reserve(n + 1);
    }
    // A text inside the own buffer always fits, so it was not freed above; source and target may
    // then overlap, which memmove allows.
    std::memmove(data, text, size_t(n) + 1);
}

void UsfString::append(const char* text)
{
    if (text == nullptr)
        return;
    int32_t old = length();
    if (old == 0) {
        assign(text);
        return;
    }
    int32_t n = int32_t(std::strlen(text));
    // Even without growth the first byte written replaces the source's own terminator: "abc" plus
    // its "bc" is written from index 3.
    if (text >= data && text < data + capacity) {
        // Appending a part of itself: growing would free the source.
        std::string copy(text, size_t(n));
        reserve(old + n + 1);
        std::memcpy(data + old, copy.c_str(), size_t(n) + 1);
        return;
    }
    reserve(old + n + 1);
    std::memcpy(data + old, text, size_t(n) + 1);
}

void UsfString::appendChar(char c)
{
    int32_t old = length();
    reserve(old + 2);
    data[old] = c;
    data[old + 1] = 0;
}
