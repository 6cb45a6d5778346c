/*
 * Holds a device's name and leading bytes as private copies, linked into a list whose head deletes
 * the rest.
 */
#include "sampler/import/core/usfdisk.h"

#include <cstdio>
#include <cstring>
#include <string>

UsfDisk::UsfDisk(const char* text)
{
    // A null text becomes an empty name, so name() never returns null.
    size_t length = text == nullptr ? 0 : std::strlen(text);
    deviceName = std::make_unique<char[]>(length + 1);
    if (length > 0)
        std::memcpy(deviceName.get(), text, length);
    deviceName[length] = 0;
}

UsfDisk::~UsfDisk()
{
    // The list's successors go with it, as a loop so long lists cannot overflow.
    UsfDisk* rest = next;
    next = nullptr;
    while (rest != nullptr) {
        UsfDisk* after = rest->next;
        // Unlinked first, so the nested destructor finds no successors and does not recurse.
        rest->next = nullptr;
        delete rest;
        rest = after;
    }
}

void UsfDisk::setHeader(const void* bytes, int32_t length)
{
    // The old copy goes first, so bytes must not point into it.
    header.reset();
    headerLength = 0;
    if (bytes == nullptr || length <= 0)
        return;
    header = std::make_unique<uint8_t[]>(static_cast<size_t>(length));
    std::memcpy(header.get(), bytes, static_cast<size_t>(length));
    headerLength = length;
}
