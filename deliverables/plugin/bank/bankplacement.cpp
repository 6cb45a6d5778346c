#include "deliverables/plugin/bank/bankplacement.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace {

// What found no slot, counted by the kind the line names.
struct LeftOut
{
    int32_t melodic = 0; // bank 0
    int32_t variations = 0; // the other banks
    int32_t lowestBank = 0;
    int32_t highestBank = 0;
    int32_t kits = 0; // bank 128
    int32_t programs = 0; // of other libraries, or of a SoundFont without General MIDI's banks

    void add(const BankProgram& p)
    {
        if (!p.preset) {
            ++programs;
        } else if (p.bank == 0) {
            ++melodic;
        } else if (p.bank == BankPlacement::kDrumBank) {
            ++kits;
        } else {
            lowestBank = variations == 0 ? p.bank : std::min(lowestBank, p.bank);
            highestBank = variations == 0 ? p.bank : std::max(highestBank, p.bank);
            ++variations;
        }
    }

    std::string text() const
    {
        std::vector<std::string> parts;
        auto count = [](int32_t n, const char* one, const char* many) {
            return std::to_string(n) + " " + (n == 1 ? one : many);
        };
        if (melodic > 0)
            parts.push_back(count(melodic, "preset", "presets") + " of bank 0");
        if (variations > 0) {
            const std::string banks = lowestBank == highestBank
                ? "bank " + std::to_string(lowestBank)
                : "banks " + std::to_string(lowestBank) + "\u2013" + std::to_string(highestBank);
            parts.push_back(count(variations, "preset", "presets") + " of " + banks);
        }
        if (kits > 0)
            parts.push_back(count(kits, "drum kit", "drum kits") + " of bank 128");
        if (programs > 0)
            parts.push_back(count(programs, "program", "programs") + " (a bank holds 128)");
        std::string line;
        for (const std::string& part : parts)
            line += (line.empty() ? "left out: " : ", ") + part;
        return line;
    }
};

bool validNumber(const BankProgram& p) { return p.number >= 0 && p.number < BankPlacement::kSlots; }

} // namespace

BankPlacement placeBankPrograms(const std::vector<BankProgram>& programs)
{
    BankPlacement placed;
    LeftOut left;
    std::vector<size_t> rest; // the next free slot each
    std::vector<size_t> variations; // the slot of their number where free
    std::vector<size_t> moreKits; // the free slots from the last down
    std::set<size_t> kitPrograms;
    auto take = [&](int32_t slot, size_t program) { return placed.slots.emplace(slot, program).second; };

    const int32_t inputs
        = programs.empty() ? 0 : 1 + std::max_element(programs.begin(), programs.end(), [](auto& a, auto& b) {
              return a.input < b.input;
          })->input;
    for (int32_t input = 0; input < inputs; ++input) {
        std::vector<size_t> own;
        bool generalMidi = false;
        for (size_t i = 0; i < programs.size(); ++i)
            if (programs[i].input == input) {
                own.push_back(i);
                const BankProgram& p = programs[i];
                generalMidi = generalMidi
                    || (p.preset && validNumber(p) && (p.bank == 0 || p.bank == BankPlacement::kDrumBank));
            }
        if (!generalMidi) {
            rest.insert(rest.end(), own.begin(), own.end());
            continue;
        }
        std::map<int32_t, size_t> named; // bank 0's by number, the first kit at slot 10
        std::map<int32_t, size_t> kits; // by number
        for (size_t i : own) {
            const BankProgram& p = programs[i];
            if (!validNumber(p)) {
                left.add(p);
            } else if (p.bank == 0) {
                if (!named.emplace(p.number, i).second)
                    left.add(p);
            } else if (p.bank == BankPlacement::kDrumBank) {
                kitPrograms.insert(i);
                if (!kits.emplace(p.number, i).second)
                    left.add(p);
            } else {
                variations.push_back(i);
            }
        }
        if (!kits.empty()) {
            auto shown = named.find(BankPlacement::kDrumSlot);
            if (shown != named.end())
                left.add(programs[shown->second]);
            named[BankPlacement::kDrumSlot] = kits.begin()->second;
            for (auto it = std::next(kits.begin()); it != kits.end(); ++it)
                moreKits.push_back(it->second);
        }
        // What an input before holds already goes to the next free slot.
        for (const auto& [slot, program] : named)
            if (!take(slot, program))
                rest.push_back(program);
    }

    std::stable_sort(variations.begin(), variations.end(),
                     [&](size_t a, size_t b) { return programs[a].bank < programs[b].bank; });
    for (size_t i : variations)
        if (!take(programs[i].number, i))
            left.add(programs[i]);
    int32_t last = BankPlacement::kSlots - 1;
    for (size_t i : moreKits) {
        while (last >= 0 && placed.slots.count(last))
            --last;
        if (last < 0 || !take(last, i))
            left.add(programs[i]);
    }
    int32_t next = 0;
    for (size_t i : rest) {
        while (next < BankPlacement::kSlots && placed.slots.count(next))
            ++next;
        if (next >= BankPlacement::kSlots || !take(next, i))
            left.add(programs[i]);
    }

    // Slot 10's kit first: a number two inputs' kits share plays that one.
    auto markKit = [&](int32_t slot, size_t program) {
        if (kitPrograms.count(program))
            placed.kits.emplace(programs[program].number, slot);
    };
    if (auto drums = placed.slots.find(BankPlacement::kDrumSlot); drums != placed.slots.end())
        markKit(drums->first, drums->second);
    for (const auto& [slot, program] : placed.slots)
        markKit(slot, program);
    placed.leftOut = left.text();
    return placed;
}
