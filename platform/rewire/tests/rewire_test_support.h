/*
 * Gives a test its own surroundings and a ready-made request. ReWireTestPlace remembers two
 * environment variables, points them at a new temporary folder, and on destruction restores them
 * and deletes the folder. The environment belongs to the whole process, so two places must not
 * overlap in time. Declare the place first in a test: it is then destroyed last, after the mixers
 * and mappings that use its names.
 */
#pragma once
// A private folder for the mixer's socket and names no other test uses.
#include "platform/rewire/rewiresharedmemory.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

struct ReWireTestPlace
{
    ReWireTestPlace()
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/rewire-test-XXXXXX";
        if (mkdtemp(pattern))
            folder = pattern;
        const char* old = getenv("XDG_RUNTIME_DIR");
        // Remembers whether the variable was set at all, since an empty value and an absent one
        // have to be restored differently.
        hadRuntime = old != nullptr;
        if (old)
            oldRuntime = old;
        const char* oldData = getenv("XDG_DATA_HOME");
        hadData = oldData != nullptr;
        if (oldData)
            this->oldData = oldData;
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        static int serial = 0;
        // The process id separates test programs running at the same time, the serial the places
        // within one: process 4711 gets names ending in 4711x1, then 4711x2.
        ipcName = "BriselTest" + std::to_string(getpid()) + "x" + std::to_string(++serial);
    }
    ~ReWireTestPlace()
    {
        if (hadRuntime)
            setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        if (hadData)
            setenv("XDG_DATA_HOME", oldData.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        // With an error code remove_all reports a failed deletion instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ReWireTestPlace(const ReWireTestPlace&) = delete;
    ReWireTestPlace& operator=(const ReWireTestPlace&) = delete;

    std::string folder;
    std::string ipcName;
    std::string oldRuntime;
    std::string oldData;
    bool hadRuntime = false;
    bool hadData = false;
};

// A request for the first stereo pair that starts one note; the request
// points at the note it holds, so it is neither copied nor moved.
struct ReWireNoteRequest
{
    ReWireNoteRequest(int32_t frames, uint16_t key, uint16_t velocity)
    {
        // In MIDI, 0x90 is the note-on status; data1 is then the key and data2 the velocity.
        note.record.status = 0x90;
        note.record.data1 = key;
        note.record.data2 = velocity;
        request.request(0);
        request.request(1);
        request.frameCount = frames;
        request.events = &note;
        request.eventCount = 1;
    }
    ReWireNoteRequest(const ReWireNoteRequest&) = delete;
    ReWireNoteRequest& operator=(const ReWireNoteRequest&) = delete;

    platform::rewire::ReWireMixerEvent note;
    platform::rewire::ReWireMixerRequest request;
};
