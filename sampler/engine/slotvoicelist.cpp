#include "sampler/engine/slotvoicelist.h"

SlotVoiceList::SlotVoiceList(int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        Node* node = new Node();
        node->next = spare;
        if (spare) spare->prev = node;
        spare = node;
    }
}

void SlotVoiceList::freeChain(Node* n)
{
    while (n) {
        Node* next = n->next;
        delete n;
        n = next;
    }
}

// Nodes still holding voices are freed too, so none is lost at shut-down.
SlotVoiceList::~SlotVoiceList()
{
    freeChain(spare);
    freeChain(head);
}

bool SlotVoiceList::pushFront(Voice* voice)
{
    Node* node = spare;
    if (!node) return false;
    spare = node->next;
    if (spare) spare->prev = nullptr;
    node->voice = voice;
    node->prev = nullptr;
    node->next = head;
    if (head)
        head->prev = node;
    else
        tail = node;
    head = node;
    return true;
}

void SlotVoiceList::remove(Voice* voice)
{
    Node* node = head;
    while (node && node->voice != voice) node = node->next;
    if (!node) return;
    if (node->prev)
        node->prev->next = node->next;
    else
        head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        tail = node->prev;
    node->voice = nullptr;
    node->prev = nullptr;
    node->next = spare;
    if (spare) spare->prev = node;
    spare = node;
}

int32_t SlotVoiceList::count() const
{
    int32_t n = 0;
    for (Node* node = head; node; node = node->next) ++n;
    return n;
}
