/*
 * Wraps Enchant so that a checker exists only with a usable dictionary. Both factories fill a
 * Dictionary step by step and answer null at the first failure, leaving its destructor to free
 * what was already made. check and suggest can therefore use the dict pointer without testing it.
 */
#include "platform/spell/spelling.h"

#include <enchant.h>

#include <cstdlib>

namespace platform::spell {

// The broker is Enchant's entry to its providers; each checker has its own,
// so checkers never share state.
struct Checker::Dictionary
{
    EnchantBroker* broker = nullptr;
    EnchantDict* dict = nullptr;

    // The dict goes first, since freeing it needs its broker. Either may be null when a factory
    // gave up halfway.
    ~Dictionary()
    {
        if (dict)
            enchant_broker_free_dict(broker, dict);
        if (broker)
            enchant_broker_free(broker);
    }
};

Checker::Checker(std::unique_ptr<Dictionary> d)
    : dictionary(std::move(d))
{
}

// Defined here because unique_ptr can delete a Dictionary only where the type is complete.
Checker::~Checker() = default;

std::unique_ptr<Checker> Checker::forLanguage(const std::string& tag)
{
    if (tag.empty())
        return nullptr;
    auto d = std::make_unique<Dictionary>();
    d->broker = enchant_broker_init();
    if (!d->broker || !enchant_broker_dict_exists(d->broker, tag.c_str()))
        return nullptr;
    d->dict = enchant_broker_request_dict(d->broker, tag.c_str());
    if (!d->dict)
        return nullptr;
    // make_unique could not reach the private constructor.
    return std::unique_ptr<Checker>(new Checker(std::move(d)));
}

std::unique_ptr<Checker> Checker::forWordList(const std::string& path)
{
    if (path.empty())
        return nullptr;
    auto d = std::make_unique<Dictionary>();
    d->broker = enchant_broker_init();
    if (!d->broker)
        return nullptr;
    d->dict = enchant_broker_request_pwl_dict(d->broker, path.c_str());
    if (!d->dict)
        return nullptr;
    return std::unique_ptr<Checker>(new Checker(std::move(d)));
}

std::string Checker::localeLanguage()
{
    std::string name;
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* value = std::getenv(variable);
        // A variable set to nothing counts as unset, and the next one is tried.
        if (value && *value) {
            name = value;
            break;
        }
    }
    // Cuts at whichever mark comes first: "sr_RS.UTF-8@latin" is cut at index 5 and leaves
    // "sr_RS".
    const size_t end = name.find_first_of(".@");
    if (end != std::string::npos)
        name.resize(end);
    // Compared after the cut, so "C.UTF-8" also gives "en_US".
    if (name.empty() || name == "C" || name == "POSIX")
        return "en_US";
    return name;
}

bool Checker::check(const std::string& word)
{
    if (word.empty())
        return true;
    // Enchant answers 0 for a known word, a positive number for an unknown one and a negative one
    // for an error, so an error reads as misspelt.
    return enchant_dict_check(dictionary->dict, word.c_str(), ssize_t(word.size())) == 0;
}

std::vector<std::string> Checker::suggest(const std::string& word, size_t most)
{
    std::vector<std::string> out;
    if (word.empty() || most == 0)
        return out;
    size_t count = 0;
    char** list = enchant_dict_suggest(dictionary->dict, word.c_str(), ssize_t(word.size()), &count);
    for (size_t i = 0; list && i < count && out.size() < most; ++i)
        if (list[i])
            out.emplace_back(list[i]);
    // The list is Enchant's to free; the words in out are copies.
    if (list)
        enchant_dict_free_string_list(dictionary->dict, list);
    return out;
}

} // namespace platform::spell
