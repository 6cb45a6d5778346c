#pragma once
#include <cstdint>

// Controller codes shared by dimensions, controller crossfades, modulations and
// envelope key scalings; 0 to 127 are MIDI controller numbers.
enum UsfController : int32_t
{
    kUsfCtlModWheel = 1,
    kUsfCtlBreath = 2,
    kUsfCtlFoot = 4,
    kUsfCtlDamper = 64,
    kUsfCtlVelocity = 130,
    kUsfCtlChannelPressure = 131,
    // low = high = 0 the note-on, 1 the note-off (release trigger)
    kUsfCtlNoteTrigger = 132,
    // low and high are the keys of the switch range
    kUsfCtlKeySwitch = 133,
    kUsfCtlPitchBend = 134,
    kUsfCtlKeyNumber = 136,
    kUsfCtlReleaseVelocity = 137,
};

// The element of the model's singly linked lists.
class UsfBloc
{
public:
    UsfBloc() = default;
    UsfBloc(const UsfBloc&) = delete;
    UsfBloc& operator=(const UsfBloc&) = delete;
    virtual ~UsfBloc() = default;

    UsfBloc* getNext() const { return next; }
    void setNext(UsfBloc* element) { next = element; }

private:
    UsfBloc* next = nullptr;
};

// A list of elements the holder owns: appended at the tail, deleted with the
// holder. Walking, counting and deleting are loops, never recursion.
template <class T>
class UsfBlocList
{
public:
    UsfBlocList() = default;
    UsfBlocList(const UsfBlocList&) = delete;
    UsfBlocList& operator=(const UsfBlocList&) = delete;
    ~UsfBlocList() { clear(); }

    T* first() const { return head; }
    static T* after(const T* element) { return static_cast<T*>(element->getNext()); }

    void append(T* element)
    {
        element->setNext(nullptr);
        if (tail == nullptr)
            head = element;
        else
            tail->setNext(element);
        tail = element;
    }

    int32_t count() const
    {
        int32_t n = 0;
        for (T* e = head; e != nullptr; e = after(e))
            ++n;
        return n;
    }

    T* at(int32_t index) const
    {
        if (index < 0)
            return nullptr;
        T* e = head;
        while (e != nullptr && index-- > 0)
            e = after(e);
        return e;
    }

    bool isEmpty() const { return head == nullptr; }

    void clear()
    {
        while (head != nullptr) {
            T* e = head;
            head = after(e);
            delete e;
        }
        tail = nullptr;
    }

    // Takes the other's elements over, after this list's own.
    void takeAll(UsfBlocList& other)
    {
        if (other.head == nullptr)
            return;
        if (tail == nullptr)
            head = other.head;
        else
            tail->setNext(other.head);
        tail = other.tail;
        other.head = nullptr;
        other.tail = nullptr;
    }

    // Deletes the elements the predicate picks, keeping the others in order.
    template <class Pick>
    void removeIf(Pick pick)
    {
        T* e = head;
        head = nullptr;
        tail = nullptr;
        while (e != nullptr) {
            T* following = after(e);
            if (pick(*e)) {
                delete e;
            } else {
                append(e);
            }
            e = following;
        }
    }

private:
    T* head = nullptr;
    T* tail = nullptr;
};

// A condition on a controller that selects a sub-program.
class UsfDim : public UsfBloc
{
public:
    UsfDim() = default;
    UsfDim(int32_t type, int32_t low, int32_t high) : type(type), low(low), high(high) {}

    // Keeps its own list link.
    void copyFrom(const UsfDim& other);
    bool equals(const UsfDim& other) const;

    int32_t type = 0;
    int32_t low = 0;
    int32_t high = 0;
};

// An exclusive voice group that program nodes point to.
class UsfGroup : public UsfBloc
{
public:
    void setMaxVoices(int32_t n) { maxVoices = n; }
    int32_t getMaxVoices() const { return maxVoices; }
    void setId(int32_t value) { id = value; }
    int32_t getId() const { return id; }

private:
    int32_t maxVoices = 16;
    // The importer's group number; -1 none.
    int32_t id = -1;
};
