#include "framework/xml/fattributes.h"
#include "player/devices/pdevice.h"
#include "player/devices/pportid.h"
#include "player/devices/tests/devices_test_support.h"

#include <gtest/gtest.h>

TEST(PortIds, TextsAreTakenApartAtTheFirstAndLastSeparator)
{
    // The device name lies between the first and the last separator and the port name after the
    // last, so I|A|B|C gives A|B and C. Fewer than two separators fail, while empty names between
    // them are accepted.
    struct Case
    {
        const char* text;
        const char* device; // null: fails
        const char* port;
    } cases[] = {
        { "I|Dev|Port", "Dev", "Port" },
        { "I|A|B|C", "A|B", "C" },
        { "I|only", nullptr, nullptr },
        { "", nullptr, nullptr },
        { "O||", "", "" },
        { "no separator", nullptr, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The preset text shows that a failed split leaves its output as it was.
        FTypes::String device("unchanged"), port("unchanged");
        EXPECT_EQ(splitPortDeviceName(c.text, device), c.device != nullptr);
        EXPECT_EQ(splitPortAliasName(c.text, port), c.port != nullptr);
        EXPECT_STREQ(device, c.device ? c.device : "unchanged");
        EXPECT_STREQ(port, c.port ? c.port : "unchanged");
    }
}

TEST(PortIds, OnlyALetterAndASeparatorMakeAnIdValid)
{
    struct Case
    {
        const char* text;
        bool valid;
        bool input;
    } cases[] = { { "", false, false },      { "X|A|B", false, false }, { "I-A|B", false, false },
                  { "I|A|B", true, true },   { "O|A|B", true, false },  { "I|", true, true },
                  { "i|A|B", false, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isValidPortID(c.text), c.valid);
        EXPECT_EQ(isInputID(c.text), c.input);
    }
    EXPECT_FALSE(isValidPortID(nullptr));

    FTypes::String id("old");
    // Both names are needed. On failure the old text is cleared, so the caller does not go on with
    // a stale ID.
    EXPECT_FALSE(makePortID(id, "", "Port", true));
    EXPECT_STREQ(id, "");
    EXPECT_FALSE(makePortID(id, "Dev", nullptr, true));
    EXPECT_TRUE(makePortID(id, "Dev", "Port", false));
    EXPECT_STREQ(id, "O|Dev|Port");
}

TEST(PortDescriptors, TheStoredFormWritesOnlyWhatIsKnown)
{
    auto* device = new PDevice("Interface");
    // An output port, which is why the ID below begins with I.
    TestPort port(device, "Port 1", false, "midi", "system");
    PPortDescriptor d;
    d.fillFromPort(&port);
    EXPECT_STREQ(d.id, "I|Interface|Port 1");
    EXPECT_STREQ(d.sysName, "") << "the system name equals the port's own";
    auto* list = new FAttributes;
    ASSERT_TRUE(d.storeAttributes(*list));
    EXPECT_STREQ(list->getString("ID"), "I|Interface|Port 1");
    EXPECT_STREQ(list->getString("Type"), "midi");
    EXPECT_STREQ(list->getString("Subtype"), "system");
    // Empty fields get no entry, so a reader can tell them from stored ones.
    EXPECT_FALSE(list->contains("UserName"));
    EXPECT_FALSE(list->contains("Role"));

    PPortDescriptor back;
    ASSERT_TRUE(back.loadAttributes(*list));
    EXPECT_STREQ(back.id, d.id);
    EXPECT_STREQ(back.subtype, "system");
    list->release();

    PPortDescriptor invalid;
    invalid.id = "X|A|B";
    auto* empty = new FAttributes;
    // The invalid ID is refused before anything is written, and the list stays empty. Loading from
    // a list without an ID fails as well.
    EXPECT_FALSE(invalid.storeAttributes(*empty));
    EXPECT_EQ(empty->getMemberCount(), 0);
    EXPECT_FALSE(back.loadAttributes(*empty));
    empty->release();
    device->release();
}

TEST(PortDescriptors, MatchingNeedsTheDirectionAndThenOneName)
{
    auto* device = new PDevice("Dev");
    // Both ports have the same device and name, so only the direction can tell them apart.
    TestPort output(device, "Port", false);
    TestPort input(device, "Port", true);
    PPortDescriptor d;
    d.id = "O|Dev|Port";
    d.type = "midi";
    EXPECT_TRUE(d.matches(&input));
    EXPECT_FALSE(d.matches(&output)) << "an input's ID never matches an output";

    // The letter still fits but the names do not, so the match depends on the user name or the
    // system name, either of which is enough.
    d.id = "O|Other|Renamed";
    EXPECT_FALSE(d.matches(&input));
    d.userName = "Keys";
    input.setUserName("Keys");
    EXPECT_TRUE(d.matches(&input)) << "the same user name";
    d.userName = "";
    d.sysName = "Port";
    EXPECT_TRUE(d.matches(&input)) << "the same system name";
    // Type and subtype are required on top of a matching name: the port has no subtype, so asking
    // for one rejects it.
    d.subtype = "virtual";
    EXPECT_FALSE(d.matches(&input));
    d.subtype = "";
    d.type = "audio";
    EXPECT_FALSE(d.matches(&input));
    device->release();
}

TEST(PortQueries, EachFilterRejectsWhatItShould)
{
    auto* device = new PDevice("Dev");
    TestPort in(device, "In", true, "midi", "system");
    TestPort out(device, "Out", false, "midi", "virtual");
    TestPort plain(nullptr, "Plain", true, "midi", nullptr);
    TestPort hidden(device, "Hidden", true, "audio", "system");
    hidden.setVisible(false);
    in.connect(&out);

    // Gives the names of the accepted ports in a fixed order, so one string comparison covers both
    // the accepted and the rejected ones.
    auto selected = [&](const PPortQuery& q) {
        std::string s;
        for (TestPort* p : { &in, &out, &plain, &hidden })
            if (q.matches(p))
                s += p->getName().text() + std::string(" ");
        return s;
    };
    PPortQuery all(PPortQuery::kAnyDirection, nullptr);
    all.visibility = PPortQuery::kAnyVisibility;
    EXPECT_EQ(selected(all), "In Out Plain Hidden ");
    // A port added to the query is left out of its results.
    all.addPort(&plain);
    EXPECT_EQ(selected(all), "In Out Hidden ");

    PPortQuery outputs(PPortQuery::kOutputs, "MIDI");
    // The type is compared without regard to case, since the ports carry midi in small letters.
    EXPECT_EQ(selected(outputs), "Out ");
    PPortQuery connected(PPortQuery::kAnyDirection, nullptr);
    connected.connection = PPortQuery::kConnected;
    EXPECT_EQ(selected(connected), "In Out ");
    PPortQuery hiddenOnly(PPortQuery::kAnyDirection, nullptr);
    hiddenOnly.visibility = PPortQuery::kHidden;
    EXPECT_EQ(selected(hiddenOnly), "Hidden ");

    PPortQuery systemOnly(PPortQuery::kAnyDirection, nullptr);
    systemOnly.acceptSubtype("system");
    systemOnly.excludeSubtype("alias");
    EXPECT_EQ(systemOnly.acceptedSubtypes.text(), std::string("system"));
    // Hidden has the subtype system too, but a query shows only visible ports unless told
    // otherwise.
    EXPECT_EQ(selected(systemOnly), "In ") << "a port without subtype is rejected";
    PPortQuery notVirtual(PPortQuery::kAnyDirection, nullptr);
    notVirtual.excludeSubtype("proxy");
    notVirtual.excludeSubtype("virtual");
    EXPECT_EQ(notVirtual.excludedSubtypes.text(), std::string("proxy|virtual"));
    // An exclusion list lets a port without subtype pass, whereas an acceptance list rejects it.
    // Several subtypes are joined with a vertical bar.
    EXPECT_EQ(selected(notVirtual), "In Plain ");
    PPortQuery ofDevice(PPortQuery::kAnyDirection, nullptr);
    ofDevice.setDevice(device);
    // The copy has to carry the device filter along, otherwise Plain, which has no device, would
    // be selected too.
    PPortQuery copy(ofDevice);
    EXPECT_EQ(selected(copy), "In Out ");
    in.disconnectAll();
    device->release();
}

TEST(PortAddresses, EqualityNeedsAKindAndTheTexts)
{
    PPortAddress a("Dev", "Port"), b("Dev", "Port"), c("Dev", "Other");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    // An address without a kind equals nothing, not even another empty one.
    EXPECT_FALSE(PPortAddress() == PPortAddress());
    EXPECT_TRUE(PPortAddress("Name") == PPortAddress("Name"));
    TestPort* port = new TestPort(nullptr, "P", true);
    a.port = nullptr;
    a.setPort(port);
    {
        PPortAddress copy(a);
        // The test, the address and its copy hold one reference each. The copy gives its own back
        // at the end of the block.
        EXPECT_EQ(port->getRefCount(), 3);
    }
    EXPECT_EQ(port->getRefCount(), 2);
    a.setPort(nullptr);
    port->release();
}
