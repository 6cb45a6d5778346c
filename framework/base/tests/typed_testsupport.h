#pragma once
#include "framework/base/cmtcontainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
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

// One random run of a typed list of ints against a deque: add (twice as
// often as the rest), removeAt (also just outside the range), remove by value
// and, with six kinds, removeLast and removeFirst. After every step the
// counts agree (with countEach also the count of the value); every walkEvery
// steps both walks do. Call it under ASSERT_NO_FATAL_FAILURE.
struct TListModelRun
{
    uint32_t seed;
    int values;
    int kinds;
    int walkEvery;
    bool countEach;
};

template <class List>
void runAgainstModel(List& list, const TListModelRun& run)
{
    std::deque<int> model;
    std::mt19937 rng(run.seed);
    for (int op = 0; op < 4000; ++op) {
        int v = int(rng() % uint32_t(run.values));
        switch (rng() % uint32_t(run.kinds)) {
        case 0:
        case 1:
            list.add(v);
            model.push_back(v);
            break;
        case 2: {
            int32_t pos = int32_t(rng() % (model.size() + 2)) - 1;
            bool ok = pos >= 0 && pos < int32_t(model.size());
            ASSERT_EQ(list.removeAt(pos), ok);
            if (ok)
                model.erase(model.begin() + pos);
            break;
        }
        case 3: {
            auto it = std::find(model.begin(), model.end(), v);
            ASSERT_EQ(list.remove(v), it != model.end());
            if (it != model.end())
                model.erase(it);
            break;
        }
        case 4:
            ASSERT_EQ(list.removeLast(), model.empty() ? 0 : model.back());
            if (!model.empty())
                model.pop_back();
            break;
        default:
            ASSERT_EQ(list.removeFirst(), model.empty() ? 0 : model.front());
            if (!model.empty())
                model.pop_front();
        }
        ASSERT_EQ(list.getCount(), int32_t(model.size()));
        if (run.countEach) {
            ASSERT_EQ(list.countOf(v), int32_t(std::count(model.begin(), model.end(), v)));
        }
        if (op % run.walkEvery == 0) {
            ASSERT_EQ(forward(list), std::vector<int>(model.begin(), model.end()));
            ASSERT_EQ(backward(list), std::vector<int>(model.rbegin(), model.rend()));
        }
    }
}
