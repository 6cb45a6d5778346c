/*
 * Shared helpers that give a plug-in test a temporary bundle, an entry point for any instrument
 * class, and a way into the opened instrument and its recorded calls. The usual order is Bundle,
 * then stored output counts, then host, then open; the instrument and its voices can be reached
 * only after a successful open.
 */
#pragma once
#include "platform/aukit/testhost/testhost.h"
#include "platform/bundle/image.h"
#include "sampler/engine/tests/recordingvoices.h"
#include "sampler/files/platformutils.h"
#include "sampler/pluginshell/brisel.h"
#include "sampler/pluginshell/pluginmodule.h"

#include <string>
#include <sys/stat.h>
#include <vector>

namespace plugintest {

namespace aukit = platform::aukit;
using Call = RecordingVoices::Call;

// A temporary home with a bundle "Brisel 3.component" whose Contents folder
// the code takes as its own.
class Bundle
{
public:
    Bundle()
    {
        // The home member is already built when this body runs, so its path can be used. Each
        // mkdir makes one level, so the parent comes first.
        bundle = home.path() + "/Brisel 3.component";
        mkdir(bundle.c_str(), 0700);
        mkdir((bundle + "/Contents").c_str(), 0700);
        platform::bundle::setContentsFolderOverride(bundle + "/Contents");
    }
    // This body runs before the members are destroyed, so the override is changed while the folder
    // it names still exists.
    ~Bundle() { platform::bundle::setContentsFolderOverride(""); }

    aukit::TemporaryHome home;
    std::string bundle;
};

inline aukit::ComponentDescription description()
{
    aukit::ComponentDescription d;
    d.type = aukit::fourCharCode("aumu");
    d.subtype = aukit::fourCharCode("VsSr");
    d.manufacturer = aukit::fourCharCode("Kvld");
    return d;
}

template <class T>
aukit::Status entryOf(aukit::ComponentCall* call, void* storage)
{
    return aukit::dispatchEntry<T, aukit::MusicDevice>(call, storage, nullptr);
}

// Gives null if the host's unit is not a VstSamplerEdit.
inline VstSamplerEdit* instrumentOf(aukit::TestHost& host) { return dynamic_cast<VstSamplerEdit*>(host.unit()); }

// The cast is unchecked, so the instrument must have been opened with RecordingVoices as its
// voices.
inline RecordingVoices& voicesOf(aukit::TestHost& host) { return *static_cast<RecordingVoices*>(instrumentOf(host)->getVoices()); }

// The records of the given calls, in order.
inline std::vector<RecordingVoices::Record> recordsOf(const RecordingVoices& v, std::initializer_list<Call> calls)
{
    std::vector<RecordingVoices::Record> out;
    for (int32_t i = 0; i < v.recordCount(); ++i)
        for (Call c : calls)
            if (v.record(i).call == c)
                out.push_back(v.record(i));
    return out;
}

inline void storeOutputCounts(int32_t mono, int32_t stereo, int32_t surround)
{
    VstSettingsGroup group("Brisel 3");
    group.setInt("numMonoOutputs", mono);
    group.setInt("numStereoOutputs", stereo);
    group.setInt("num51Outputs", surround);
}

} // namespace plugintest
