#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// An ordered list of names, appended or kept sorted without case (equal names
// in the order they came). Lookups by name are exact. One thread at a time.
class UsfList
{
public:
    UsfList() = default;
    UsfList(const UsfList&) = delete;
    UsfList& operator=(const UsfList&) = delete;
    virtual ~UsfList() = default;

    void setSorted() { sorted = true; }
    // Answers the index the name took.
    int32_t add(const char* name);
    // Trailing spaces go; an empty name becomes "untitled"; a taken one gets
    // (1) ... (9), (a), (b) ... appended.
    int32_t addUnique(const char* name);
    // The empty text past the end; a negative index gives the first name.
    const char* get(int32_t index) const;
    int32_t getCount() const { return static_cast<int32_t>(names.size()); }
    // The first index after `after` holding exactly name, else -1.
    int32_t find(const char* name, int32_t after) const;
    void select(int32_t index) { cursor = index; }
    void rename(const char* oldName, const char* newName);
    void clear();

    // Letters a to z compared as upper case; a longer text with an equal
    // start is greater.
    static int32_t compareNoCase(const char* a, const char* b);
    static bool equals(const char* a, const char* b);

    // Longest name addUnique keeps before its suffix.
    static constexpr int32_t kUniqueNameLength = 124;

private:
    std::vector<std::string> names;
    int32_t cursor = -1;
    bool sorted = false;
};

// An ordered list of named records (one list per record type), with the
// sorted and unique-name options of UsfList; unique names get (2) to (99).
template <class T>
class UsfList1
{
public:
    // Longest unique name before its suffix.
    static constexpr size_t kNameLength = 125;

    UsfList1() = default;
    UsfList1(const UsfList1&) = delete;
    UsfList1& operator=(const UsfList1&) = delete;
    virtual ~UsfList1() { clear(); }

    void setSorted() { sorted = true; }
    void setUnique() { unique = true; }

    int32_t add(const char* name, const T& record)
    {
        std::string text = name == nullptr ? std::string() : std::string(name);
        if (unique) {
            if (text.empty())
                text = "untitled";
            if (text.size() > kNameLength)
                text.resize(kNameLength);
            if (find(text.c_str(), -1) >= 0) {
                std::string base = text;
                for (int32_t n = 2; n <= 99; ++n) {
                    text = base + "(" + std::to_string(n) + ")";
                    if (find(text.c_str(), -1) < 0)
                        break;
                }
            }
        }
        size_t at = entries.size();
        if (sorted) {
            at = 0;
            while (at < entries.size() && UsfList::compareNoCase(entries[at].first.c_str(), text.c_str()) <= 0)
                ++at;
        }
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), std::make_pair(std::move(text), record));
        return static_cast<int32_t>(at);
    }

    int32_t find(const char* name, int32_t after) const
    {
        if (name == nullptr)
            return -1;
        for (size_t i = static_cast<size_t>(std::max(after + 1, 0)); i < entries.size(); ++i) {
            if (entries[i].first == name)
                return static_cast<int32_t>(i);
        }
        return -1;
    }

    int32_t getCount() const { return static_cast<int32_t>(entries.size()); }
    // Null past the end.
    const char* getName(int32_t index) const { return inRange(index) ? entries[index].first.c_str() : nullptr; }
    T* getRecord(int32_t index) { return inRange(index) ? &entries[index].second : nullptr; }
    const T* getRecord(int32_t index) const { return inRange(index) ? &entries[index].second : nullptr; }
    void clear() { entries.clear(); }

private:
    bool inRange(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < entries.size(); }

    std::vector<std::pair<std::string, T>> entries;
    bool sorted = false;
    bool unique = false;
};
