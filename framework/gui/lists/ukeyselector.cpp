/*
 * Finds a list row by the letters typed in quick succession. onKey extends the typed prefix, walks
 * the client's rows in a circle and selects the first match; the prefix lapses after kTimeout,
 * through an "Idle" message or at the next key.
 */
#include "framework/gui/lists/ukeyselector.h"

#include "framework/core/fmessage.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/draw/ukeycode.h"
#include "platform/ui/ui.h"

#include <cstring>
#include <strings.h>

namespace {
UKeySelector::Clock keySelectorClock = nullptr;
}

UKeySelector::UKeySelector(IKeySelector* client)
    : client(client)
{
}

void UKeySelector::setClock(Clock clock)
{
    keySelectorClock = clock;
}

uint32_t UKeySelector::now()
{
    return keySelectorClock ? keySelectorClock() : platform::ui::backend().getTicks();
}

void UKeySelector::reset()
{
    typed.clear();
    lastKeyTime = -1;
}

// Nobody may have delivered the idle pass in time: the next key looks at the clock too.
void UKeySelector::expireIfDue()
{
    // The unsigned difference survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 gives
    // 32.
    if (lastKeyTime != -1 && int64_t(uint32_t(now() - uint32_t(lastKeyTime))) > kTimeout)
        reset();
}

bool UKeySelector::onKey(const UKeyCode& key)
{
    const unsigned char c = key.character;
    if (key.modifiers != 0 || !client || c < 0x20 || c == 0x7F) {
        reset();
        return false;
    }
    expireIfDue();
    const char ch = FTypes::toLowerChar(char(c));
    void* context = nullptr;
    int32_t start = 0;
    const char* text = client->first(start, context);
    if (!text)
        return false;
    int32_t cur = start;
    const size_t n = typed.size();
    // A first letter starts the search after the current row, so it moves on to another match.
    // With a prefix the current row is tested first, as it may still fit.
    if (n == 0) {
        text = client->next(cur, context);
        if (cur == start)
            text = nullptr;
    }
    while (text) {
        // With "b" typed, 'e' matches "Beta": it is longer than the prefix, has 'e' at index 1 and
        // begins with "b" in either case.
        if (std::strlen(text) > n && FTypes::toLowerChar(text[n]) == ch
            && (n == 0 || strncasecmp(text, typed.c_str(), n) == 0)) {
            lastKeyTime = now();
            typed.push_back(ch);
            client->select(cur == start ? -1 : cur, context);
            return true;
        }
        text = client->next(cur, context);
        if (cur == start)
            break;
    }
    // A failed key leaves the prefix and its time as they were.
    client->select(-1, context);
    return false;
}

int32_t UKeySelector::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("Idle"))
        return 0;
    if (lastKeyTime != -1 && int64_t(uint32_t(now() - uint32_t(lastKeyTime))) <= kTimeout)
        return 1;
    reset();
    return 1;
}
