#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// Checking words against a dictionary and asking it for corrections. Words
// are UTF-8. One thread at a time per checker.
namespace platform::spell {

class Checker
{
public:
    ~Checker();
    Checker(const Checker&) = delete;
    Checker& operator=(const Checker&) = delete;

    // The desktop's dictionary for a language tag ("en_US", "de"); null
    // when none is installed.
    static std::unique_ptr<Checker> forLanguage(const std::string& tag);
    // A dictionary of the words in a file, one a line (made when missing).
    static std::unique_ptr<Checker> forWordList(const std::string& path);
    // The language tag of the messages locale (LC_ALL, LC_MESSAGES, LANG):
    // "de_DE" of "de_DE.UTF-8"; "en_US" for C, POSIX or none.
    static std::string localeLanguage();

    // True when the word is spelt right (an empty word is).
    bool check(const std::string& word);
    // At most `most` corrections, best first.
    std::vector<std::string> suggest(const std::string& word, size_t most);

private:
    struct Dictionary;
    explicit Checker(std::unique_ptr<Dictionary> dictionary);
    std::unique_ptr<Dictionary> dictionary;
};

} // namespace platform::spell
