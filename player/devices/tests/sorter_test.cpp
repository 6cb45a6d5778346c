/*
 * Checks the order that the port comparers and the sorted port list produce. Single comparers are
 * called through their shared instances, where a negative result puts the first port ahead, zero
 * is a tie and a positive result puts it behind. Whole policies are checked by sortedNames, which
 * adds ports in a given order and returns the names in list order. The ports need no device unless
 * a comparer looks at the device tree.
 */
#include "player/devices/pdevice.h"
#include "player/devices/pdevicenode.h"
#include "player/devices/pportsorter.h"
#include "player/devices/tests/devices_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

template <class Policy>
std::string sortedNames(std::initializer_list<PPort*> ports)
{
    PSortedPortList<Policy> list;
    for (PPort* p : ports)
        EXPECT_TRUE(list.addPort(p));
    // A space follows every name, the last one too, so expected strings end in a space.
    std::string names;
    for (int32_t i = 0; i < list.getCount(); ++i)
        names += list.portAt(i)->getName().text() + std::string(" ");
    return names;
}

} // namespace

TEST(PortOrder, SubtypesFollowTheirRankingThenTheirText)
{
    TestPort merged(nullptr, "merged", true, "midi", "merged");
    TestPort system(nullptr, "system", true, "midi", "System");
    TestPort side(nullptr, "side", true, "midi", "side");
    TestPort apple(nullptr, "apple", true, "midi", "apple");
    TestPort none1(nullptr, "none1", true, "midi", nullptr);
    TestPort none2(nullptr, "none2", true, "midi", nullptr);
    const PPortComparer* c = PPortSubTypeComparer::instance();
    EXPECT_LT(c->compare(&merged, &system), 0);
    EXPECT_GT(c->compare(&side, &system), 0);
    EXPECT_LT(c->compare(&apple, &merged), 0) << "outside the ranking: byte order";
    EXPECT_EQ(c->compare(&none1, &none2), 0);
    // Ports without a subtype come first, and none1 stays ahead of none2 because they tie.
    EXPECT_EQ(sortedNames<PStdPortSorterComparer>({ &system, &merged, &none1, &side, &apple, &none2 }),
              "none1 none2 apple merged system side ");
}

TEST(PortOrder, EqualPortsKeepTheirInsertionOrder)
{
    TestPort a(nullptr, "a", true), b(nullptr, "b", true), c(nullptr, "c", true);
    TestPort out(nullptr, "out", false);
    EXPECT_EQ(sortedNames<PStdPortSorterComparer>({ &a, &b, &c }), "a b c ");
    EXPECT_EQ(sortedNames<PStdPortSorterComparer>({ &a, &b, &c, &out }), "out a b c ") << "outputs first";
    TestPort audio(nullptr, "audio", true, "audio");
    EXPECT_EQ(sortedNames<PStdPortSorterComparer>({ &a, &audio, &b }), "audio a b ");
}

TEST(PortOrder, DeviceComparersLookAtTheTreeAndThePortLists)
{
    PDeviceTree tree;
    auto* first = new PDevice("First");
    auto* second = new PDevice("Second");
    tree.addDevice(first);
    tree.addDevice(second);
    auto* f1 = new TestPort(first, "f1", true);
    auto* f2 = new TestPort(first, "f2", true);
    auto* s1 = new TestPort(second, "s1", true);
    first->addInput(f1, false);
    first->addInput(f2, false);
    second->addInput(s1, false);

    EXPECT_EQ(PDeviceOrderComparer::instance()->compare(f1, f2), 0);
    EXPECT_LT(PDeviceOrderComparer::instance()->compare(f2, s1), 0);
    // f2 is second in its device and s1 first in its own, yet they tie: positions are compared
    // within one device.
    EXPECT_EQ(PPortDeviceIndexComparer::instance()->compare(f2, s1), 0);
    EXPECT_GT(PPortDeviceIndexComparer::instance()->compare(f2, f1), 0);
    // s1 is added first, but its device is second in the tree, so it lands last.
    EXPECT_EQ(sortedNames<PPortValueSorterComparer>({ s1, f2, f1 }), "f1 f2 s1 ");

    TestPort ownerless(nullptr, "zzz", true);
    EXPECT_GT(PPortDeviceComparer::instance()->compare(&ownerless, s1), 0) << "no device name sorts last";
    EXPECT_EQ(sortedNames<PSetupPortSorterWithNameComparer>({ &ownerless, s1, f2, f1 }), "f1 f2 s1 zzz ");
}
