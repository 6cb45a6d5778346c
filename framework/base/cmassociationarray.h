#pragma once
#include "framework/base/cmtarray.h"
#include "framework/core/ftypesstring.h"

#include <cstring>
#include <type_traits>

// A key and a value; pairs are equal when their keys are equal, whatever
// their values. Neither is owned. ConstString keys are equal by their texts
// up to the terminating zero (a null text equals only a null text); other
// keys by K's ==, so pointer keys by address.
template <class K, class V>
struct CmSimpleAssociation
{
    K key{};
    V value{};

    bool operator==(const CmSimpleAssociation& other) const
    {
        if constexpr (std::is_same_v<K, ConstString>) {
            if (!key.text || !other.key.text)
                return key.text == other.key.text;
            return std::strcmp(key.text, other.key.text) == 0;
        } else {
            return key == other.key;
        }
    }
};

// Small map kept as an array of pairs in insertion order, searched linearly
// by key; the same key may occur more than once and the lowest position wins.
// To change a value, remove the pair and add a new one (it goes to the end).
// One thread at a time.
template <class K, class V>
class CmAssociationArray : CmTArray<CmSimpleAssociation<K, V>>
{
    using Array = CmTArray<CmSimpleAssociation<K, V>>;

public:
    CmAssociationArray() : Array(0, 10) {}

    using Array::newInstance;
    using Array::getSize;
    using Array::getCount;
    using Array::isEmpty;
    using Array::add;
    using Array::remove;
    using Array::removeCurrent;
    using Array::removeAt;
    using Array::removeAll;
    using Array::at;
    using Array::lookup;
    using Array::contains;
    using Array::countOf;
    using Array::newIterator;
};
