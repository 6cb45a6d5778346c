/*
 * Keeps names in one vector and hands out indices, which shift when a sorted insertion lands
 * before them. Ordering ignores case while lookup is exact, so Pad and pad sort as equal yet count
 * as different names.
 */
#include "sampler/import/core/usflist.h"

#include <algorithm>

// Neither text may be null. Bytes compare as signed, so those from 0x80 up sort before ASCII.
int32_t UsfList::compareNoCase(const char* a, const char* b)
{
    size_t la = std::strlen(a);
    size_t lb = std::strlen(b);
    size_t n = std::min(la, lb);
    for (size_t i = 0; i < n; ++i) {
        auto ca = static_cast<int8_t>(a[i] >= 'a' && a[i] <= 'z' ? a[i] - 32 : a[i]);
        auto cb = static_cast<int8_t>(b[i] >= 'a' && b[i] <= 'z' ? b[i] - 32 : b[i]);
        if (ca != cb)
            return ca - cb;
    }
    return la == lb ? 0 : (la > lb ? 1 : -1);
}

bool UsfList::equals(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

int32_t UsfList::add(const char* name)
{
    std::string text = name == nullptr ? std::string() : std::string(name);
    size_t at = names.size();
    if (sorted) {
        at = 0;
        // Stepping past equal names keeps arrival order: adding A to a, C answers 1.
        while (at < names.size() && compareNoCase(names[at].c_str(), text.c_str()) <= 0)
            ++at;
    }
    names.insert(names.begin() + static_cast<std::ptrdiff_t>(at), std::move(text));
    cursor = -1;
    return static_cast<int32_t>(at);
}

int32_t UsfList::addUnique(const char* name)
{
    std::string text = name == nullptr ? std::string() : std::string(name);
    // Cut before trimming, since the cut can expose trailing spaces.
    if (text.size() > kUniqueNameLength)
        text.resize(kUniqueNameLength);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    if (text.empty())
        text = "untitled";
    if (find(text.c_str(), -1) >= 0) {
        text += "(0)";
        char& mark = text[text.size() - 2];
        // (1) to (9), then (a) onwards; past "~" the last try stands.
        do {
            // Stepped before the first lookup, so (0) is never tried: a taken pad becomes pad(1).
            mark = mark == '9' ? 'a' : static_cast<char>(mark + 1);
        } while (find(text.c_str(), -1) >= 0 && mark != '~');
    }
    return add(text.c_str());
}

const char* UsfList::get(int32_t index) const
{
    // A negative index passes the first test even in an empty list, hence the second.
    if (index >= getCount() || names.empty())
        return "";
    return names[static_cast<size_t>(std::max(index, 0))].c_str();
}

// Pass the previous hit as after to walk duplicates, or -1 to start.
int32_t UsfList::find(const char* name, int32_t after) const
{
    if (name == nullptr)
        return -1;
    for (size_t i = static_cast<size_t>(std::max(after + 1, 0)); i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void UsfList::rename(const char* oldName, const char* newName)
{
    if (oldName == nullptr || newName == nullptr)
        return;
    for (auto& text : names) {
        // Only the first match changes, and it keeps its index.
        if (text == oldName) {
            text = newName;
            cursor = 0;
            return;
        }
    }
}

void UsfList::clear()
{
    names.clear();
    cursor = -1;
}
