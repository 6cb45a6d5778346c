/*
 * Holds process-wide registration points: a list of control class factories by name, one control
 * node reader and one view template builder. Other units fill them in, and lookups return null
 * while nothing suitable is registered. parseStyleWords() uses none of this state and turns style
 * text into bits.
 */
#include "framework/gui/views/ucontrolclasses.h"

#include <string>
#include <vector>

namespace {

struct UControlClassEntry
{
    // A copy of the text, so the caller's string need not outlive add().
    std::string name;
    UControlClassFactory factory;
};

// Made on first use: units register while the program loads.
std::vector<UControlClassEntry>& controlClassEntries()
{
    static std::vector<UControlClassEntry> entries;
    return entries;
}

IControlNodeReader* gControlNodeReader = nullptr;
UViewTemplates::Builder gViewTemplateBuilder = nullptr;

} // namespace

void UControlClasses::add(const char* name, UControlClassFactory factory)
{
    // A null name is replaced because std::string cannot be built from a null pointer. Duplicate
    // names are kept and counted, and find() returns the one added first.
    controlClassEntries().push_back({ name ? name : "", factory });
}

UControlClassFactory UControlClasses::find(const char* name)
{
    if (!name)
        return nullptr;
    for (const auto& entry : controlClassEntries())
        if (entry.name == name)
            return entry.factory;
    return nullptr;
}

int32_t UControlClasses::getCount()
{
    return int32_t(controlClassEntries().size());
}

int32_t UControlClasses::parseStyleWords(const char* text, const StyleWord* words, int32_t count)
{
    if (!text)
        return 0;
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    std::string all(text);
    int32_t result = 0;
    for (int32_t i = 0; i < count; i++) {
        std::string word(words[i].word);
        // A hit counts only when no letter touches it. For "left" in "topleft left", the hit at 3
        // follows a p and is skipped, then the one at 8 is taken. Digits, spaces and punctuation
        // separate words, and case matters.
        for (size_t at = all.find(word); at != std::string::npos; at = all.find(word, at + 1)) {
            bool before = at > 0 && isLetter(all[at - 1]);
            bool after = at + word.size() < all.size() && isLetter(all[at + word.size()]);
            if (!before && !after) {
                result |= words[i].bits;
                break;
            }
        }
    }
    return result;
}

IControlNodeReader* IControlNodeReader::get()
{
    return gControlNodeReader;
}

void IControlNodeReader::set(IControlNodeReader* reader)
{
    // Only the pointer is kept, so the reader must stay alive while it is set; null removes it.
    gControlNodeReader = reader;
}

void UViewTemplates::setBuilder(Builder builder)
{
    gViewTemplateBuilder = builder;
}

UView* UViewTemplates::build(const char* templateName, IController* controller, UView* parent)
{
    // A null or empty template name is refused here, so the builder is not called with one;
    // controller and parent are passed on unchecked.
    if (!gViewTemplateBuilder || !templateName || !*templateName)
        return nullptr;
    return gViewTemplateBuilder(templateName, controller, parent);
}
