#pragma once
#include "framework/core/ftypesstring.h"

#include <cstdint>

class FArchive;
class FPath;
class FStream;

// The system language kind (3 Japanese, 0 English, ...): the one of
// LanguageSupport::computeSystemLanguage, so the default encoding and the
// language texts are translated into never disagree.
int32_t getSystemLanguage();
// Works the language out again (LanguageSupport::reset), for tests that
// change the locale environment.
void recomputeSystemLanguage();

// Largest stored text length (terminator included) a reader accepts.
inline constexpr int32_t kMaxStoredStringLength = 50000;

// Hash of a text for a table of `size` buckets: h = (h * 64 + byte) mod size
// over the unsigned bytes, 0 for an empty text or size 0. While the global case
// flag is clear (case-insensitive compares) ASCII letters are folded to lower
// case first, so texts that compare equal hash equal. A text keeps the bucket
// it was given, so the flag must not change while hashed containers hold texts.
uint32_t hashStringKey(const char* text, uint32_t size);

// The framework's everyday text: an FTypes::String whose default encoding in
// the system-string conversions is Shift-JIS X0213 when the system language is
// Japanese and Mac Roman otherwise, with a length-prefixed stored form.
// One thread at a time.
class FString : public FTypes::String
{
public:
    FString() = default;
    // len < 0: up to the terminating zero; otherwise exactly len bytes.
    FString(const char* text, int32_t len = -1)
        : FTypes::String(text, len)
    {
    }
    FString(const FTypes::String& other, int32_t len = -1)
        : FTypes::String(other, len)
    {
    }
    FString(const FString& other)
        : FTypes::String(other)
    {
    }
    FString(FString&& other) noexcept
        : FTypes::String(static_cast<FTypes::String&&>(other))
    {
    }
    FString(int32_t count, char c)
        : FTypes::String(count, c)
    {
    }

    FString& operator=(const FString& other)
    {
        assign(other);
        return *this;
    }
    FString& operator=(FString&& other) noexcept
    {
        FTypes::String::operator=(static_cast<FTypes::String&&>(other));
        return *this;
    }
    FString& operator=(const FTypes::String& other)
    {
        assign(other);
        return *this;
    }
    FString& operator=(const char* text)
    {
        assign(text);
        return *this;
    }

    // kDefaultEncoding becomes this class's default; other encodings as the base.
    bool setFromSystemString(const platform::text::SystemString* s,
                             uint32_t encoding = FTypes::kDefaultEncoding) override;
    platform::text::SystemString* createSystemString(uint32_t encoding = FTypes::kDefaultEncoding) const override;

    bool fromCFString(const platform::text::SystemString* s, uint32_t encoding = FTypes::kDefaultEncoding)
    {
        return setFromSystemString(s, encoding);
    }
    // A new system string of the text, owned by the caller; null when the
    // text does not convert.
    platform::text::SystemString* toCFString(uint32_t encoding = FTypes::kDefaultEncoding) const
    {
        return createSystemString(encoding);
    }

    // The encoding that kDefaultEncoding stands for, decided anew at each call.
    static uint32_t defaultEncoding();

    // Stored form: int32 length counting the terminator (0 without a buffer),
    // in the stream's byte order, then the text and its zero. A refused length
    // (unreadable or above kMaxStoredStringLength) is skipped on the stream so
    // the next field can be read, and answers false with the text unchanged.
    bool readFromStream(FStream& stream);
    bool writeToStream(FStream& stream) const;
    bool readFromArchive(FArchive& archive);
    bool writeToArchive(FArchive& archive) const;

    // Shared empty text for functions that answer a reference to a text they
    // do not have; read only.
    static FString emptyString;
};

// An FString holding a path's full text (folder text and name), empty when
// the path cannot give its folder text.
class FFullPathString : public FString
{
public:
    explicit FFullPathString(const FPath& path);
};
