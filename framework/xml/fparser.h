#pragma once
#include "framework/core/ftypesstring.h"

#include <cstdint>

class FStreamer;

// A character-at-a-time tokenizer over a stream: one current character (0 when
// none is left), separators that end tokens (" \t"), and extra characters
// allowed in words besides letters and digits. The stream is not owned.
// One thread at a time.
class FParser
{
public:
    explicit FParser(FStreamer* stream = nullptr);
    FParser(const FParser&) = delete;
    FParser& operator=(const FParser&) = delete;
    virtual ~FParser() = default;

    // Uses the stream from its start and reads its first character.
    bool setStream(FStreamer* stream);
    bool rewind();

    char getCurrent() const { return current; }
    FStreamer* getStream() const { return stream; }
    void setSeparators(const char* chars) { separators.assign(chars); }
    void setWordChars(const char* chars) { wordChars.assign(chars); }
    const FTypes::String& getSeparators() const { return separators; }
    const FTypes::String& getWordChars() const { return wordChars; }

    // Takes the current character when it is c and reads the next one.
    bool accept(char c);
    bool isSeparator(char c) const;
    bool isWordChar(char c) const;

    // Appends the word at the current character; false, appending nothing,
    // when the current character is no word character.
    virtual bool readWord(FTypes::String& word);
    // The characters up to the next separator; with skip, the separators after
    // it are passed over. True when the token is not empty.
    bool readToken(FTypes::String& token, bool skip);
    void skipSeparators();
    // Appends up to count characters; answers how many.
    int32_t readChars(FTypes::String& text, int32_t count);
    // Passes the rest of the line and takes one line-end character.
    bool skipLine();
    bool readLine(FTypes::String& line);
    // Reads until the text read ends with the terminator, which is removed.
    // False at a NUL or the end of the input; the string then holds what was read.
    bool readUntil(const char* terminator, FTypes::String& text);

    // The text before the first equals sign and the text after it.
    static bool splitKeyValue(const char* text, FTypes::String& key, FTypes::String& value);

protected:
    // Reads the next character into current; false (current 0) at the end.
    bool next();

    FTypes::String separators;
    FTypes::String wordChars;
    FStreamer* stream;
    char current;
};
