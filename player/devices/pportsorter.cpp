/*
 * Puts ports in order for sorted port lists. A comparer looks at one property of two ports and
 * returns 0 when that property does not separate them, which leaves the decision to the next one
 * in the chain. comparePortsBy asks a chain's at() for positions 0, 1, 2 and so on, until a result
 * is not 0 or the null past the end shows that the ports are equal.
 */
#include "player/devices/pportsorter.h"

#include "player/devices/pdevice.h"
#include "player/devices/pport.h"

#include <cstring>
#include <strings.h>

namespace {

// The position is the rank, so moving an entry reorders the lists: "proxy" has 2 and goes before
// "system" with 3.
const char* const kSubtypeRanking[] = { "merged", "virtual", "proxy", "system", "extern", "side" };

int32_t subtypeRank(const char* subtype)
{
    if (!subtype)
        return -1;
    for (int32_t i = 0; i < int32_t(sizeof(kSubtypeRanking) / sizeof(kSubtypeRanking[0])); ++i)
        if (strcasecmp(subtype, kSubtypeRanking[i]) == 0)
            return i;
    // Null and unlisted subtypes share -1, which the caller must test for before it compares
    // ranks.
    return -1;
}

int32_t byteOrder(const char* a, const char* b)
{
    // Null counts as empty text, since strcmp must not be given a null pointer.
    return strcmp(a ? a : "", b ? b : "");
}

int32_t lowerFirst(int32_t a, int32_t b)
{
    // Compares instead of subtracting, because a difference of two large numbers could overflow.
    return a < b ? -1 : a > b ? 1 : 0;
}

PDevice* deviceOf(const PPort* port)
{
    return cmCast<PDevice>(static_cast<CmObject*>(port->getOwner()));
}

void deviceNameOf(const PPort* port, FTypes::String& out)
{
    FNode* owner = port->getOwner();
    if (owner && owner->isKindOf("FNode"))
        out = owner->getName();
    else
        out = "";
}

int32_t positionInDevice(const PDevice* device, const PPort* port)
{
    bool input = !port->isOutput();
    int32_t n = input ? device->countInputs() : device->countOutputs();
    for (int32_t i = 0; i < n; ++i)
        if ((input ? device->getInput(i) : device->getOutput(i)) == port)
            return i;
    // A port that its device does not list gets -1 and so goes before the listed ones.
    return -1;
}

} // namespace

int32_t PPortDirectionComparer::compare(const PPort* a, const PPort* b) const
{
    if (a->isOutput() == b->isOutput())
        return 0;
    return a->isOutput() ? -1 : 1;
}

int32_t PPortTypeComparer::compare(const PPort* a, const PPort* b) const
{
    // Must come before the byte comparison, which would separate types that differ in case alone.
    if (a->isType(b->getType()))
        return 0;
    return byteOrder(a->getType(), b->getType());
}

int32_t PPortSubTypeComparer::compare(const PPort* a, const PPort* b) const
{
    const char* sa = a->getSubtype();
    const char* sb = b->getSubtype();
    // Null and "" both mean no subtype here, so two such ports are equal.
    if (a->isSubtype(sb) || ((!sa || !*sa) && (!sb || !*sb)))
        return 0;
    int32_t ra = subtypeRank(sa), rb = subtypeRank(sb);
    // With two listed subtypes the ranking decides: "virtual" (1) against "side" (5) gives -1,
    // although the text order is the other way round.
    if (ra >= 0 && rb >= 0)
        return lowerFirst(ra, rb);
    return byteOrder(sa, sb);
}

int32_t PDeviceOrderComparer::compare(const PPort* a, const PPort* b) const
{
    PDevice* da = deviceOf(a);
    PDevice* db = deviceOf(b);
    // Two ports of one device give 0 here, which lets PPortDeviceIndexComparer order them.
    if (!da || !db || da == db)
        return 0;
    return lowerFirst(da->getIndex(), db->getIndex());
}

int32_t PPortDeviceIndexComparer::compare(const PPort* a, const PPort* b) const
{
    PDevice* da = deviceOf(a);
    if (!da || da != deviceOf(b))
        return 0;
    // Inputs and outputs are counted separately, so the first input and the first output of a
    // device both have 0 and compare equal.
    return lowerFirst(positionInDevice(da, a), positionInDevice(da, b));
}

int32_t PPortDeviceComparer::compare(const PPort* a, const PPort* b) const
{
    FString na, nb;
    deviceNameOf(a, na);
    deviceNameOf(b, nb);
    return na.compare(nb, 0);
}

int32_t PPortNameComparer::compare(const PPort* a, const PPort* b) const
{
    return a->getSystemName().compare(b->getSystemName(), 0);
}

// The instance is built on the first call, so the chains can hold function addresses and do not
// depend on the order of static initialisation.
#define P_PORT_COMPARER_INSTANCE(Name)                                                                               \
    const PPortComparer* Name::instance()                                                                          \
    {                                                                                                              \
        static const Name shared;                                                                                  \
        return &shared;                                                                                            \
    }

P_PORT_COMPARER_INSTANCE(PPortDirectionComparer)
P_PORT_COMPARER_INSTANCE(PPortTypeComparer)
P_PORT_COMPARER_INSTANCE(PPortSubTypeComparer)
P_PORT_COMPARER_INSTANCE(PDeviceOrderComparer)
P_PORT_COMPARER_INSTANCE(PPortDeviceIndexComparer)
P_PORT_COMPARER_INSTANCE(PPortDeviceComparer)
P_PORT_COMPARER_INSTANCE(PPortNameComparer)

#undef P_PORT_COMPARER_INSTANCE

namespace {

using ComparerMaker = const PPortComparer* (*)();

const PPortComparer* chainAt(const ComparerMaker* chain, int32_t length, int32_t position)
{
    return position >= 0 && position < length ? chain[position]() : nullptr;
}

// Takes the length from the array type, so a chain can grow without a count to keep in step.
template <size_t N>
const PPortComparer* chainAt(const ComparerMaker (&chain)[N], int32_t position)
{
    return chainAt(chain, int32_t(N), position);
}

// Type and subtype lead, so ports that share both stand together; PPortValue::rebuildMenu relies
// on this when it draws lines between groups.
const ComparerMaker kValueChain[] = { &PPortTypeComparer::instance, &PPortSubTypeComparer::instance,
                                      &PDeviceOrderComparer::instance, &PPortDeviceIndexComparer::instance };
const ComparerMaker kStdChain[] = { &PPortDirectionComparer::instance, &PPortTypeComparer::instance,
                                    &PPortSubTypeComparer::instance };
// Two outputs of one device are equal under this chain and keep their insertion order; the chain
// below separates them by name.
const ComparerMaker kSetupChain[] = { &PPortDeviceComparer::instance, &PPortDirectionComparer::instance };
const ComparerMaker kSetupNameChain[] = { &PPortDeviceComparer::instance, &PPortDirectionComparer::instance,
                                          &PPortNameComparer::instance };

} // namespace

const PPortComparer* PPortValueSorterComparer::at(int32_t position)
{
    return chainAt(kValueChain, position);
}

const PPortComparer* PStdPortSorterComparer::at(int32_t position)
{
    return chainAt(kStdChain, position);
}

const PPortComparer* PSetupPortSorterComparer::at(int32_t position)
{
    return chainAt(kSetupChain, position);
}

const PPortComparer* PSetupPortSorterWithNameComparer::at(int32_t position)
{
    return chainAt(kSetupNameChain, position);
}
