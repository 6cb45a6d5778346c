#include "player/app/quendrixsong.h"

#include "platform/midi/smfsource.h"
#include "platform/midi/virtualmidi.h"

namespace {

// The song's endpoint: the one source of its system.
constexpr int32_t kSongUniqueID = 1;

std::string baseName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

QuendrixSong::QuendrixSong() = default;

QuendrixSong::~QuendrixSong()
{
    uninstall();
}

bool QuendrixSong::load(const std::string& path, std::string& errorLine)
{
    std::string fault;
    if (!platform::midi::readSmfFile(path, song, fault)) {
        errorLine = "quendrix: " + path + ": " + fault;
        return false;
    }
    name = baseName(path);
    return true;
}

void QuendrixSong::install()
{
    if (system)
        return;
    system = std::make_unique<platform::midi::VirtualMidiSystem>();
    source = std::make_shared<platform::midi::SmfSource>(name, kSongUniqueID, song);
    system->addSource(source);
    previous = platform::midi::setCurrentMidiSystem(system.get());
}

void QuendrixSong::uninstall()
{
    if (!system)
        return;
    if (platform::midi::currentMidiSystem() == system.get())
        platform::midi::setCurrentMidiSystem(previous);
    source.reset();
    system.reset();
}

void QuendrixSong::start(int64_t clockNanos)
{
    startTime = clockNanos;
    if (source)
        source->start(clockNanos);
}

int32_t QuendrixSong::pumpUntil(int64_t clockNanos)
{
    return source ? source->pumpUntil(clockNanos) : 0;
}

int64_t QuendrixSong::getStopTime() const
{
    return startTime + song.lengthNanos() + kTailNanos;
}

double QuendrixSong::getLengthSeconds() const
{
    return double(song.lengthNanos()) / 1e9;
}
