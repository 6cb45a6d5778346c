#pragma once
#include "framework/base/cmtorderedarray.h"

#include <cstdint>

class PPort;

// One comparison of two ports: negative when a goes first, 0 when equal for
// this comparer, positive when b goes first. Comparers carry no state; each
// is one shared instance.
class PPortComparer
{
public:
    virtual ~PPortComparer() = default;
    virtual int32_t compare(const PPort* a, const PPort* b) const = 0;
};

// Outputs first.
class PPortDirectionComparer : public PPortComparer
{
public:
    int32_t compare(const PPort* a, const PPort* b) const override;
    static const PPortComparer* instance();
};

// By type text, ignoring case when equal.
class PPortTypeComparer : public PPortComparer
{
public:
    int32_t compare(const PPort* a, const PPort* b) const override;
    static const PPortComparer* instance();
};

// By the ranking "merged", "virtual", "proxy", "system", "extern", "side",
// else by the subtype texts.
class PPortSubTypeComparer : public PPortComparer
{
public:
    int32_t compare(const PPort* a, const PPort* b) const override;
    static const PPortComparer* instance();
};

// Ports of two devices by the devices' places in the device tree.
class PDeviceOrderComparer : public PPortComparer
{
public:
    int32_t compare(const PPort* a, const PPort* b) const override;
    static const PPortComparer* instance();
};

// Ports of one device by their places in its port lists.
class PPortDeviceIndexComparer : public PPortComparer
{
public:
    int32_t compare(const PPort* a, const PPort* b) const override;
    static const PPortComparer* instance();
};

// By the owning node's name; a port without one sorts after named ones.
class PPortDeviceComparer : public PPortComparer
{
public:
    int32_t compare(const PPort* a, const PPort* b) const override;
    static const PPortComparer* instance();
};

// By system name.
class PPortNameComparer : public PPortComparer
{
public:
    int32_t compare(const PPort* a, const PPort* b) const override;
    static const PPortComparer* instance();
};

// The chains: the comparer at each position, null past the end.
struct PPortValueSorterComparer
{
    static const PPortComparer* at(int32_t position);
};
struct PStdPortSorterComparer
{
    static const PPortComparer* at(int32_t position);
};
struct PSetupPortSorterComparer
{
    static const PPortComparer* at(int32_t position);
};
struct PSetupPortSorterWithNameComparer
{
    static const PPortComparer* at(int32_t position);
};

// The first comparer of the chain that is not 0 decides.
template <class Policy>
int32_t comparePortsBy(const PPort* a, const PPort* b)
{
    for (int32_t i = 0;; ++i) {
        const PPortComparer* c = Policy::at(i);
        if (!c)
            return 0;
        if (int32_t r = c->compare(a, b))
            return r;
    }
}

// An element of a sorted port list: a plain pointer ordered by the policy's chain.
template <class Policy>
struct PPortSorter
{
    PPort* port = nullptr;

    bool operator<(const PPortSorter& other) const { return comparePortsBy<Policy>(port, other.port) < 0; }
    bool operator>(const PPortSorter& other) const { return comparePortsBy<Policy>(port, other.port) > 0; }
    bool operator==(const PPortSorter& other) const { return comparePortsBy<Policy>(port, other.port) == 0; }
};

// A sorted port list: ports equal under the chain keep their insertion order.
template <class Policy>
class PSortedPortList : public CmTOrderedArray<PPortSorter<Policy>>
{
public:
    PSortedPortList()
        : CmTOrderedArray<PPortSorter<Policy>>(0, 10)
    {
    }
    bool addPort(PPort* port) { return this->add(PPortSorter<Policy> { port }); }
    PPort* portAt(int32_t index) { return this->at(index).port; }
};
