/*
 * Gives the device tests a port that counts what reaches it, a log of registry notifications and a
 * temporary preferences folder. The last two do their work in constructor and destructor, so a
 * test only has to keep the object in scope.
 */
#pragma once
#include "framework/files/fnativefilesystem.h"
#include "player/devices/pevent.h"
#include "player/devices/pport.h"
#include "player/devices/pportregistry.h"
#include "platform/fs/folders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A port with a type and subtype of the test's choosing that counts what
// reaches it.
class TestPort : public PPort
{
public:
    TestPort(FNode* owner, const char* name, bool input, const char* type = "midi", const char* subtype = nullptr,
             bool multi = false)
        : PPort(owner, name)
        , type(type)
        , subtype(subtype)
    {
        setFlag(kInput, input);
        setFlag(kMulti, multi);
    }
    const char* getType() const override { return type; }
    const char* getSubtype() const override { return subtype; }
    bool receiveEvent(PEvent*) override
    {
        // Atomic, so events arriving on another thread are counted correctly.
        received.fetch_add(1);
        return true;
    }
    void cancelEvents(FUnknown* source) override
    {
        // Counts the call, then lets the base class do the real cancelling.
        ++cancels;
        PPort::cancelEvents(source);
    }

    // Both strings are kept as plain pointers and must outlive the port; literals do.
    const char* type;
    const char* subtype;
    std::atomic<int32_t> received { 0 };
    int32_t cancels = 0;
};

// What the registry told its listeners, in order.
class RegistryLog : public IPortRegistryNotification
{
public:
    RegistryLog() { gPortRegistry->addListener(this); }
    ~RegistryLog() override { gPortRegistry->removeListener(this); }
    void portRegistryChanged(PPort* port, int32_t code) override { calls.emplace_back(port, code); }
    int32_t count(int32_t code) const
    {
        int32_t n = 0;
        for (const auto& c : calls)
            n += c.second == code;
        return n;
    }

    // The ports are not referenced, so an entry may outlast its port.
    std::vector<std::pair<PPort*, int32_t>> calls;
};

// A private home for the player's preferences, gone with the test.
class PlayerHome
{
public:
    PlayerHome()
    {
        // mkdtemp replaces the six X characters in place, so this must be a writable array.
        char folder[] = "/tmp/quendrix-devices-test-XXXXXX";
        if (!mkdtemp(folder)) {
            ADD_FAILURE() << "no temporary folder";
            return;
        }
        home = folder;
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        platform::fs::setApplicationName("Quendrix");
        // An existing file system is kept, and fileSystem then stays null.
        if (!gFileSystem)
            fileSystem = std::make_unique<FNFileSystem>();
    }
    ~PlayerHome()
    {
        // The file system goes before the folder is deleted.
        fileSystem.reset();
        // Keeps remove_all from throwing inside a destructor.
        std::error_code ignored;
        if (!home.empty())
            std::filesystem::remove_all(home, ignored);
    }
    // A copy would delete the same folder a second time.
    PlayerHome(const PlayerHome&) = delete;
    PlayerHome& operator=(const PlayerHome&) = delete;

    std::string setupFile() const { return home + "/config/Quendrix/Port Setup.xml"; }

    std::string home;
    std::unique_ptr<FNFileSystem> fileSystem;
};
