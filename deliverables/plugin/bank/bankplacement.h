#pragma once
// Where the bank tool puts the programs of its inputs among the bank's 128
// program slots, which of them are General MIDI drum kits, and what finds no
// slot. Plain data in and out, no sampler: the tool converts what it places.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct BankProgram
{
    int32_t input = 0; // the command line's inputs count from 0
    bool preset = false; // a SoundFont preset with its numbers
    int32_t number = 0; // the preset's program number
    int32_t bank = 0; // and its bank
};

struct BankPlacement
{
    static constexpr int32_t kSlots = 128;
    // MIDI channel 10 plays program slot 10 (index 9); its kits are the
    // presets of bank 128.
    static constexpr int32_t kDrumSlot = 9;
    static constexpr int32_t kDrumBank = 128;

    // Slot to the index of its program in the list placed.
    std::map<int32_t, size_t> slots;
    // Kit number (its preset number in bank 128) to the slot of its kit;
    // empty unless a General MIDI SoundFont brought kits.
    std::map<int32_t, int32_t> kits;
    // One line's text, "left out: 24 presets of banks 2–8", or empty.
    std::string leftOut;
};

// A SoundFont that has presets of bank 0 or 128 is a General MIDI one: its
// bank 0 presets take the slots of their numbers, its first kit of bank 128
// slot 10 instead of bank 0's preset there, presets of the other banks the
// slots of their numbers where those are free, its other kits the free slots
// from the last down. The inputs before claim first. Every other program
// takes the next free slot from the first.
BankPlacement placeBankPrograms(const std::vector<BankProgram>& programs);
