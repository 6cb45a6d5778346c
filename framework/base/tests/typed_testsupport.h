#pragma once
#include "framework/base/cmtcontainer.h"

#include <vector>

// The values of a typed container as its iterator walks it from the first.
template <class T>
std::vector<T> forward(const CmTContainer<T>& container)
{
    std::vector<T> out;
    CmTIterator<T>* it = container.newIterator();
    while (!it->isDone())
        out.push_back(it->next());
    delete it;
    return out;
}

// The same from the last, stepping back.
template <class T>
std::vector<T> backward(const CmTContainer<T>& container)
{
    std::vector<T> out;
    CmTIterator<T>* it = container.newIterator();
    it->last();
    while (!it->isDone())
        out.push_back(it->previous());
    delete it;
    return out;
}
