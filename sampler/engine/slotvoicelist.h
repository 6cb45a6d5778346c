#pragma once
#include <cstdint>

class Voice;

// The voices of one program slot, newest first, in nodes made once: adding
// and removing a voice never allocates. The nodes lie in mapped pages the
// system backs only once a node is first taken, so a slot costs memory only
// for as many voices as it has played at once. Render thread (the engine's voice
// allocation and freeing), after construction.
class SlotVoiceList
{
public:
    struct Node
    {
        Voice* voice = nullptr;
        Node* next = nullptr;
        Node* prev = nullptr;
    };

    // `count` nodes; the engine gives each slot as many as it has voices.
    explicit SlotVoiceList(int32_t count);
    ~SlotVoiceList();
    SlotVoiceList(const SlotVoiceList&) = delete;
    SlotVoiceList& operator=(const SlotVoiceList&) = delete;

    // The voice's node, or null when no spare node is left (the voice is
    // then not listed).
    Node* pushFront(Voice* voice);
    // Unlinks the first node holding the voice; a voice not listed changes nothing.
    void remove(Voice* voice);
    // Unlinks a node pushFront gave that is still listed, without a search.
    void unlink(Node* node);

    Node* getHead() const { return head; }
    Node* getTail() const { return tail; }
    int32_t count() const;

private:
    Node* nodes = nullptr; // `capacity` of them, never taken past `fresh`
    int32_t capacity = 0;
    int32_t fresh = 0;
    bool mapped = false;
    Node* head = nullptr;
    Node* tail = nullptr;
    Node* spare = nullptr; // given back, taken before fresh ones
};
