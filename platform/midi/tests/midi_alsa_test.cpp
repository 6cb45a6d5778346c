// The ALSA sequencer's timed output: packets stamped ahead wait on the
// client's queue and reach a second sequencer client of the test's own at
// their times. Needs the kernel's sequencer (/dev/snd/seq).
#include "platform/midi/midisystem.h"
#include "platform/sys/clock.h"

#ifdef BRISEL_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace platform::midi;

#ifdef BRISEL_HAVE_ALSA

namespace {

// Tolerance of an arrival against its stamp.
constexpr int64_t kSeqToleranceNanos = 5000000;

// A sequencer client with one writable port that notes when each event arrives.
class SeqListener
{
public:
    // On failure seq stays null or port negative. Check ok() before the other methods, which use
    // both unchecked.
    SeqListener()
    {
        if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, 0) < 0) {
            seq = nullptr;
            return;
        }
        snd_seq_set_client_name(seq, "Brisel timing listener");
        port = snd_seq_create_simple_port(seq, "in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    }
    ~SeqListener()
    {
        if (seq)
            snd_seq_close(seq);
    }
    bool ok() const { return seq && port >= 0; }
    // The same formula as the ALSA backend's ids, so the test can find this port in the system's
    // list: client 128, port 0 gives 32768.
    int uniqueID() const { return snd_seq_client_id(seq) * 256 + port; }

    // The arrival times of the next count note-ons, on the monotonic clock.
    std::vector<int64_t> collect(size_t count, int64_t timeoutMs)
    {
        std::vector<int64_t> arrivals;
        std::vector<pollfd> fds(size_t(snd_seq_poll_descriptors_count(seq, POLLIN)));
        snd_seq_poll_descriptors(seq, fds.data(), unsigned(fds.size()), POLLIN);
        const int64_t until = platform::sys::systemClock().nowNanos() + timeoutMs * 1000000;
        while (arrivals.size() < count && platform::sys::systemClock().nowNanos() < until) {
            // Waits in slices of 10 ms, so that the deadline is looked at again even when nothing
            // arrives.
            if (poll(fds.data(), fds.size(), 10) <= 0)
                continue;
            snd_seq_event_t* ev = nullptr;
            // Takes in all that is pending before polling again, since poll does not see events
            // the library has already fetched into its own buffer. Events other than note-ons are
            // dropped without being counted.
            while (snd_seq_event_input_pending(seq, 1) > 0 && snd_seq_event_input(seq, &ev) >= 0 && ev)
                if (ev->type == SND_SEQ_EVENT_NOTEON)
                    arrivals.push_back(platform::sys::systemClock().nowNanos());
        }
        return arrivals;
    }

private:
    snd_seq_t* seq = nullptr;
    int port = -1;
};

} // namespace

TEST(AlsaSequencer, TimedPacketsArriveAtTheirStamps)
{
    // A machine without the kernel's sequencer skips the test; once the device is there, a system
    // that does not open is a failure.
    if (access("/dev/snd/seq", R_OK | W_OK) != 0)
        GTEST_SKIP() << "this machine has no /dev/snd/seq (the kernel's sequencer is not loaded)";
    std::string error;
    std::unique_ptr<MidiSystem> system = openAlsaSequencer(platform::sys::systemClock(), &error);
    ASSERT_NE(system, nullptr) << error;
    SeqListener listener;
    ASSERT_TRUE(listener.ok());
    EndpointRef destination = 0;
    // Matched by id and not by name, as another client could carry the same name.
    for (const EndpointEntry& e : system->getDestinations())
        if (e.uniqueID == listener.uniqueID())
            destination = e.endpoint;
    ASSERT_NE(destination, 0u);
    std::unique_ptr<Client> client = system->createClient("Brisel timing", nullptr);
    ASSERT_NE(client, nullptr);
    std::unique_ptr<OutputPort> port = client->createOutputPort("out");
    ASSERT_NE(port, nullptr);
    // The start lies 50 ms ahead so that the first packet, too, is still in the future when it is
    // sent. All three leave in one list: if the stamps were ignored they would arrive together,
    // the last about 250 ms early, far outside the tolerance of 5 ms.
    const int64_t start = platform::sys::systemClock().nowNanos() + 50000000;
    const int64_t offsets[] = { 0, 100000000, 200000000 };
    PacketList list;
    for (int64_t offset : offsets) {
        const uint8_t note[3] = { 0x90, 60, 100 };
        list.add(start + offset, note, 3);
    }
    ASSERT_EQ(port->send(destination, list), 0);
    const std::vector<int64_t> arrivals = listener.collect(3, 2000);
    // Stops here if a note is missing, because the loop below reads three arrivals.
    ASSERT_EQ(arrivals.size(), 3u);
    // The difference is taken without its sign, so a packet that comes too early fails just as a
    // late one does.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_LE(std::llabs(arrivals[i] - (start + offsets[i])), kSeqToleranceNanos) << "packet " << i;
}

#endif
