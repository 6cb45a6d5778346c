/*
 * Links a slot's voices through nodes drawn from one block sized at construction. A node comes
 * from the spare list first, then from the unused end of the block, and unlinking puts it back
 * among the spares for the next push.
 */
#include "sampler/engine/slotvoicelist.h"

#include <cstddef>
#include <new>
#include <sys/mman.h>

SlotVoiceList::SlotVoiceList(int32_t n)
    : capacity(n > 0 ? n : 0)
{
    if (!capacity)
        return;
    const size_t bytes = size_t(capacity) * sizeof(Node);
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
        nodes = static_cast<Node*>(p);
        mapped = true;
    } else {
        // Unlike the mapping, this fallback constructs every node at once, so its pages are
        // touched here.
        nodes = new Node[size_t(capacity)];
    }
}

SlotVoiceList::~SlotVoiceList()
{
    if (mapped)
        ::munmap(nodes, size_t(capacity) * sizeof(Node));
    else
        delete[] nodes;
}

SlotVoiceList::Node* SlotVoiceList::pushFront(Voice* voice)
{
    Node* node = spare;
    if (node) {
        spare = node->next;
        if (spare) spare->prev = nullptr;
    } else if (fresh < capacity) {
        // Mapped nodes get their constructor only now, so this is the first write to them.
        node = new (nodes + fresh++) Node;
    } else {
        return nullptr;
    }
    node->voice = voice;
    node->prev = nullptr;
    node->next = head;
    if (head)
        head->prev = node;
    else
        tail = node;
    head = node;
    return node;
}

void SlotVoiceList::remove(Voice* voice)
{
    Node* node = head;
    while (node && node->voice != voice) node = node->next;
    if (node)
        unlink(node);
}

void SlotVoiceList::unlink(Node* node)
{
    if (node->prev)
        node->prev->next = node->next;
    else
        head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        tail = node->prev;
    // From here next leads into the spares: a loop that unlinks while walking must read next
    // beforehand.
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
