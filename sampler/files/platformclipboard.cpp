/*
 * Routes the sampler's clipboard text through one replaceable backend, falling back to a string
 * held in this process when none is installed. The backend is looked up afresh on each
 * PlatformClipboard call, so a replacement takes effect from the next call on. Backends are
 * borrowed and never deleted here, so an installed one must outlive its use.
 */
#include "sampler/files/platformclipboard.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace {

class InProcessClipboard : public ClipboardTextBackend
{
public:
    int64_t textSize() override
    {
        std::lock_guard<std::mutex> hold(lock);
        return int64_t(text.size());
    }
    int64_t readText(char* buffer, int64_t capacity) override
    {
        std::lock_guard<std::mutex> hold(lock);
        int64_t n = std::min<int64_t>(capacity, int64_t(text.size()));
        memcpy(buffer, text.data(), size_t(n));
        return n;
    }
    bool putText(const char* t, int64_t length) override
    {
        std::lock_guard<std::mutex> hold(lock);
        text.assign(t, size_t(length));
        return true;
    }
    void clear() override
    {
        std::lock_guard<std::mutex> hold(lock);
        text.clear();
    }

private:
    std::mutex lock;
    std::string text;
};

InProcessClipboard& clipboardInProcess()
{
    // Built on first use and kept while another backend is installed, so its text is there again
    // once a null restores it.
    static InProcessClipboard store;
    return store;
}

std::atomic<ClipboardTextBackend*> clipboardBackend { nullptr };

ClipboardTextBackend& clipboardCurrent()
{
    ClipboardTextBackend* b = clipboardBackend.load();
    return b ? *b : clipboardInProcess();
}

} // namespace

ClipboardTextBackend* setClipboardTextBackend(ClipboardTextBackend* backend)
{
    return clipboardBackend.exchange(backend);
}

int32_t PlatformClipboard::getText(char** out)
{
    if (!out) return 0;
    *out = nullptr;
    ClipboardTextBackend& b = clipboardCurrent();
    int64_t size = b.textSize();
    // The length is answered as int32_t, so a text of INT32_MAX bytes or more counts as none.
    if (size <= 0 || size >= INT32_MAX) return 0;
    auto* buffer = new char[size_t(size) + 1];
    int64_t got = b.readText(buffer, size);
    if (got <= 0) {
        delete[] buffer;
        return 0;
    }
    // readText may deliver fewer bytes than textSize announced, so the zero goes after the bytes
    // received.
    buffer[got] = 0;
    *out = buffer;
    return int32_t(got);
}

bool PlatformClipboard::putText(const char* text)
{
    if (!text || !text[0]) return false;
    ClipboardTextBackend& b = clipboardCurrent();
    // The old text is cleared first, so a putText that then fails does not bring it back.
    b.clear();
    return b.putText(text, int64_t(strlen(text)));
}

void PlatformClipboard::clear()
{
    clipboardCurrent().clear();
}

bool PlatformClipboard::hasText()
{
    return clipboardCurrent().textSize() > 0;
}
