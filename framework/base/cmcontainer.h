#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>
#include <type_traits>

class CmContainer;
class CmLinkedList;
class FStreamer;

// Walks an untyped container. Not a CmObject: made on the heap by
// CmContainer::newIterator and deleted by the caller, or built on the stack
// over an array or a list. Holds no reference to its container, which must
// outlive it.
class CmIterator
{
public:
    explicit CmIterator(const CmContainer* walked)
        : container(walked)
    {
    }
    virtual ~CmIterator() = default;

    // True when the iterator stands on no element.
    virtual bool isDone() const = 0;
    // The element it stands on, then a step forward; null when done.
    virtual CmObject* next() = 0;
    // The element it stands on, then a step back; null when done.
    virtual CmObject* previous() = 0;
    virtual CmObject* current() const = 0;
    virtual void first() = 0;
    virtual void last() = 0;

protected:
    const CmContainer* container;
};

// Test and visit functions of the walks: the element and the caller's data.
using CmTestFunction = bool (*)(CmObject* element, void* userData);

template <class M>
struct CmMemberClass;
template <class T, class R, class P>
struct CmMemberClass<R (T::*)(P)>
{
    using type = T;
};
template <class T, class R, class P>
struct CmMemberClass<R (T::*)(P) const>
{
    using type = T;
};

// The abstract base of the containers of CmObject pointers. The ownership mode
// decides what an element's count does on the way in and out:
//   0  nothing;
//   1  the container takes over the caller's reference and releases on removal
//      (copies store clones);
//   2  the container adds a reference on insertion and releases on removal.
// No lock: a container and its iterators belong to one thread at a time.
class CmContainer : public CmObject
{
    CM_DECLARE_CLASS_ABSTRACT(CmContainer, CmObject)
public:
    enum : int16_t {
        kNotOwned = 0,
        kTakesOver = 1,
        kRetains = 2,
    };

    CmContainer() = default;
    // A copy starts empty with mode 0; the derived copy takes the mode in copyFrom.
    CmContainer(const CmContainer&)
        : CmObject()
    {
    }

    CmContainer* clone() const override = 0;

    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    virtual int32_t getSize() const { return size; }
    virtual int32_t getCount() const { return size; }
    virtual bool isEmpty() const { return size == 0; }
    virtual bool add(CmObject* element) = 0;
    virtual bool remove(CmObject* element) = 0;
    virtual bool removeCurrent(CmIterator& iterator) = 0;
    virtual bool removeAt(int32_t position) = 0;
    virtual void removeAll() = 0;
    virtual CmObject* at(int32_t position) const;
    // The searches ask the given object's isEqual with each element.
    virtual CmObject* lookup(const CmObject* object) const;
    virtual bool contains(const CmObject* object) const;
    virtual bool containsPointer(const CmObject* object) const;
    virtual int32_t countOf(const CmObject* object) const;
    virtual int32_t indexOf(const CmObject* object) const;
    // Stands on the first element; the caller deletes it.
    virtual CmIterator* newIterator() const = 0;
    // Takes the other's mode, then adds its elements as addAll does. Does not
    // empty this container first.
    virtual void copyFrom(const CmContainer& other);

    // Adds the other's elements in its order (clones under this mode 1). Only
    // the elements present at the start are taken, so adding a container to
    // itself ends.
    bool addAll(const CmContainer& other);
    bool removeAllOf(const CmContainer& other);

    // Calls f with each element until it answers false.
    void forEach(CmTestFunction f, void* userData) const;
    CmObject* firstThat(CmTestFunction f, void* userData) const;
    CmObject* lastThat(CmTestFunction f, void* userData) const;
    // A new list of mode 0 holding the matching elements; the caller owns the
    // list (count 1), not the elements.
    CmLinkedList* select(CmTestFunction f, void* userData) const;
    CmLinkedList* selectEqual(const CmObject* object) const;

    // The same walks with a member function of the elements and one argument.
    template <class M, class A>
        requires std::is_member_function_pointer_v<M>
    void forEach(M f, A arg) const
    {
        MemberCall<M, A> call { f, arg };
        forEach(&MemberCall<M, A>::thunk, &call);
    }
    template <class M, class A>
        requires std::is_member_function_pointer_v<M>
    CmObject* firstThat(M f, A arg) const
    {
        MemberCall<M, A> call { f, arg };
        return firstThat(&MemberCall<M, A>::thunk, &call);
    }
    template <class M, class A>
        requires std::is_member_function_pointer_v<M>
    CmObject* lastThat(M f, A arg) const
    {
        MemberCall<M, A> call { f, arg };
        return lastThat(&MemberCall<M, A>::thunk, &call);
    }
    template <class M, class A>
        requires std::is_member_function_pointer_v<M>
    CmLinkedList* select(M f, A arg) const
    {
        MemberCall<M, A> call { f, arg };
        return select(&MemberCall<M, A>::thunk, &call);
    }

    // The mode alone, as a 16-bit integer; true whatever the stream did.
    bool storeOwnership(FStreamer& stream) const;
    bool loadOwnership(FStreamer& stream);

    // Applied after an element is stored / taken out, by the mode.
    void retainElement(CmObject* element) const
    {
        if (ownership == kRetains)
            element->incRef();
    }
    void releaseElement(CmObject* element) const
    {
        if (ownership == kTakesOver || ownership == kRetains)
            element->decRef();
    }

    // Set by the owner right after construction.
    int16_t ownership = kNotOwned;

protected:
    // Adds an element read from an archive or attribute list; releases the
    // reader's reference when add refuses it.
    bool adopt(CmObject* element);

    int32_t size = 0;

private:
    template <class M, class A>
    struct MemberCall
    {
        M f;
        A arg;
        static bool thunk(CmObject* element, void* data)
        {
            auto* call = static_cast<MemberCall*>(data);
            using T = typename CmMemberClass<M>::type;
            return (static_cast<T*>(element)->*(call->f))(call->arg);
        }
    };
};
