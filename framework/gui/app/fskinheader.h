#pragma once
#include <string>

class UBitmap;

// What the header of a skin description says, as the skin builder reads it.
// A text that the header lacks stays unset.
struct FSkinHeader
{
    FSkinHeader() = default;
    FSkinHeader(const FSkinHeader&) = delete;
    FSkinHeader& operator=(const FSkinHeader&) = delete;
    ~FSkinHeader();

    struct Entry
    {
        bool present = false;
        std::string text;
        void set(const char* value)
        {
            present = value != nullptr;
            text = value ? value : "";
        }
    };
    Entry application;
    Entry name;
    Entry author;
    Entry contact;
    Entry comment;
    // "Preview-Bitmap", one reference, or null.
    UBitmap* preview = nullptr;
};
