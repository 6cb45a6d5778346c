#pragma once
#include <utility>

// One reference to an object counted by addRef() and release() (FUnknown,
// CmObject): a copy takes another reference, destruction gives its own back.
// Not thread-safe itself; the count it drives is the object's.
template <class T>
class CmRef
{
public:
    CmRef() = default;
    // Takes over a reference the caller holds, such as a new object's first.
    static CmRef adopt(T* object)
    {
        CmRef ref;
        ref.held = object;
        return ref;
    }
    // Takes a reference of its own.
    static CmRef retain(T* object)
    {
        if (object)
            object->addRef();
        return adopt(object);
    }

    CmRef(const CmRef& other)
        : held(other.held)
    {
        if (held)
            held->addRef();
    }
    CmRef(CmRef&& other) noexcept
        : held(std::exchange(other.held, nullptr))
    {
    }
    CmRef& operator=(CmRef other) noexcept
    {
        std::swap(held, other.held);
        return *this;
    }
    ~CmRef() { reset(); }

    void reset()
    {
        if (T* object = std::exchange(held, nullptr))
            object->release();
    }

    T* get() const { return held; }
    T* operator->() const { return held; }
    T& operator*() const { return *held; }
    explicit operator bool() const { return held != nullptr; }

private:
    T* held = nullptr;
};
