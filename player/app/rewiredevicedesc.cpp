/*
 * Keeps the device's names, port counts and channel list, and converts them to and from a small
 * XML text. Reading goes from the file's bytes through a memory stream into a recursive parser,
 * which fills the description directly, so a failure halfway leaves the fields read so far.
 * Writing builds the whole text first and then saves it through a temporary file. The channel
 * array is owned by the description and replaced as a whole by setChannelCount, which ends the
 * validity of references from getChannel. Text fields have a fixed size and are filled through
 * copyReWireText, which cuts what is too long.
 */
#include "player/app/rewiredevicedesc.h"

#include "framework/base/cmarray.h"
#include "framework/base/cmbuffer.h"
#include "framework/files/ffilestream.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnpath.h"
#include "framework/files/fsavefile.h"
#include "framework/xml/fxmlparser.h"
#include "platform/bundle/image.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Handed out by getChannel for an index out of range, so callers get a valid reference without a
// null test.
ReWireChannelDesc gReWireEmptyChannel;

// Returns the value of the first attribute with that name, or null if there is none or the element
// has no attribute list. The text belongs to the attribute, so it is used or copied at once.
const char* rewireAttribute(CmArray* attributes, const char* name)
{
    for (int32_t i = 0; attributes && i < attributes->getCount(); ++i) {
        auto* attribute = static_cast<FXmlAttribute*>(attributes->at(i));
        if (attribute && std::strcmp(attribute->getName(), name) == 0)
            return attribute->getValue();
    }
    return nullptr;
}

// Null and text that does not begin with a number both give 0; "12abc" gives 12. A caller cannot
// tell a missing number from a zero.
int32_t rewireNumber(const char* text)
{
    int value = 0;
    return text && std::sscanf(text, "%d", &value) == 1 ? int32_t(value) : 0;
}

// The reader's states: outside everything, inside the root, inside one of
// the two info sections, inside the channel list.
class ReWireDeviceDescParser : public FXmlParser
{
public:
    ReWireDeviceDescParser(FStream* stream, ReWireDeviceDesc& desc)
        : FXmlParser(stream)
        , desc(desc)
    {
    }

protected:
    bool startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData) override
    {
        // The state is kept on the call stack for each nested element. An element that is not
        // known leaves inner equal to outer, so its children are read as if they stood directly in
        // the enclosing section.
        const int32_t outer = state;
        int32_t inner = state;
        switch (state) {
        case 0:
            // Any other root element is refused, so an unrelated XML file does not change the
            // description.
            if (std::strcmp(name, "ReWireDeviceDescription") != 0)
                return false;
            inner = 1;
            break;
        case 1:
            if (std::strcmp(name, "ReWireDeviceInfos") == 0) {
                inner = 2;
            } else if (std::strcmp(name, "VSTOutputInfos") == 0) {
                inner = 3;
            } else if (std::strcmp(name, "ReWireChannels") == 0) {
                inner = 4;
                // Channels are numbered by their order in the list, since the elements carry no
                // index.
                channelIndex = 0;
                const char* count = rewireAttribute(attributes, "numChannels");
                // A missing, zero or negative count falls through both tests below and leaves the
                // present channel array as it is.
                const int32_t n = rewireNumber(count);
                // More channels than any bridge serves are not taken.
                if (n >= 1 && n <= ReWireDeviceDesc::kMaxChannels)
                    desc.setChannelCount(n);
                else if (n > ReWireDeviceDesc::kMaxChannels)
                    return false;
            }
            break;
        case 2:
        case 3:
            if (std::strcmp(name, "info") == 0)
                applyInfo(rewireAttribute(attributes, "name"), rewireAttribute(attributes, "value"));
            break;
        case 4:
            if (std::strcmp(name, "channel") == 0) {
                const char* stereo = rewireAttribute(attributes, "stereo");
                // A channel beyond the announced count is refused by setChannel and so ignored;
                // announced channels without an element keep their empty name.
                desc.setChannel(channelIndex, rewireAttribute(attributes, "name"), rewireNumber(stereo) != 0);
                ++channelIndex;
            }
            break;
        default:
            break;
        }
        // An empty element has no content and no end tag to read, so the state is not changed for
        // it.
        if (isEmpty)
            return true;
        // The nested parse calls startElement for the children, which must see the inner state;
        // the outer one is put back for the siblings that follow.
        state = inner;
        const bool ok = parse(userData);
        state = outer;
        return ok;
    }

private:
    // Finds the field by the value of the name attribute. Both info sections share this lookup, so
    // an entry is accepted in either of them, and unknown names are skipped.
    void applyInfo(const char* name, const char* value)
    {
        if (!name || !value)
            return;
        struct Text
        {
            const char* name;
            // A pointer to the whole array, so that the size remains part of the type as
            // copyReWireText requires.
            char (*field)[ReWireDeviceDesc::kTextSize];
        };
        const Text texts[] = { { "deviceName", &desc.deviceName },
                               { "deviceDLLName", &desc.deviceDLLName },
                               { "deviceIPCName", &desc.deviceIPCName },
                               { "deviceSignature", &desc.deviceSignature },
                               { "midiChannelPrefix", &desc.midiChannelPrefix } };
        for (const Text& t : texts)
            if (std::strcmp(name, t.name) == 0) {
                copyReWireText(*t.field, value);
                return;
            }
        struct Number
        {
            const char* name;
            int32_t* field;
        };
        const Number numbers[] = { { "numMidiChannels", &desc.numMidiChannels },
                                   { "numStereoOutputs", &desc.numStereoOutputs },
                                   { "numMonoOutputs", &desc.numMonoOutputs },
                                   { "num51Outputs", &desc.num51Outputs } };
        for (const Number& n : numbers)
            if (std::strcmp(name, n.name) == 0) {
                *n.field = rewireNumber(value);
                return;
            }
    }

    ReWireDeviceDesc& desc;
    int32_t state = 0;
    // The index the next channel element will fill.
    int32_t channelIndex = 0;
};

// Replaces the five characters that XML reserves, so that a name can stand inside a quoted
// attribute: A&B becomes A&amp;B. Other bytes pass unchanged.
std::string rewireEscaped(const char* text)
{
    std::string out;
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += *c; break;
        }
    }
    return out;
}

} // namespace

void copyReWireText(char (&field)[ReWireDeviceDesc::kTextSize], const char* text)
{
    // Clearing the whole field first supplies the terminator and leaves no remains of a longer
    // earlier text. The source must therefore not lie inside the field itself.
    std::memset(field, 0, sizeof(field));
    if (text)
        std::memcpy(field, text, strnlen(text, sizeof(field) - 1));
}

ReWireDeviceDesc::~ReWireDeviceDesc()
{
    delete[] channels;
}

void ReWireDeviceDesc::init(const char* name, const char* signature)
{
    // Frees the channel array, so references obtained from getChannel end here.
    setChannelCount(0);
    for (char(*text)[kTextSize] : { &deviceName, &deviceDLLName, &deviceIPCName, &deviceSignature,
                                     &midiChannelPrefix })
        copyReWireText(*text, nullptr);
    numMidiChannels = numStereoOutputs = numMonoOutputs = num51Outputs = 0;
    loaded = false;
    if (name) {
        copyReWireText(deviceName, name);
        copyReWireText(deviceDLLName, name);
        // A name close to the size limit is cut after "IPC" has been added, so the suffix may be
        // shortened or lost.
        copyReWireText(deviceIPCName, (std::string(name) + "IPC").c_str());
    }
    if (signature)
        copyReWireText(deviceSignature, signature);
}

void ReWireDeviceDesc::setChannelCount(int32_t count)
{
    delete[] channels;
    // Pointer and count are reset before the allocation: if new throws, the destructor does not
    // free the old array again.
    channels = nullptr;
    numChannels = 0;
    if (count <= 0)
        return;
    // The parentheses value-initialise the records, giving empty names and a stereo mark of 0.
    channels = new ReWireChannelDesc[size_t(count)]();
    numChannels = count;
}

const ReWireChannelDesc& ReWireDeviceDesc::getChannel(int32_t index) const
{
    if (index < 0 || index >= numChannels || !channels)
        return gReWireEmptyChannel;
    return channels[index];
}

bool ReWireDeviceDesc::setChannel(int32_t index, const char* name, bool stereo)
{
    // Never grows the array; setChannelCount has to make room first.
    if (index < 0 || index >= numChannels || !channels)
        return false;
    copyReWireText(channels[index].name, name);
    channels[index].stereo = stereo ? 1 : 0;
    return true;
}

bool ReWireDeviceDesc::setOutputs(int32_t stereo, int32_t mono, int32_t surround51, const char* prefix)
{
    // Summed in 64 bits, so large counts cannot wrap round and pass the limit. A refusal here
    // leaves the old counts and channels untouched.
    if (stereo < 0 || mono < 0 || surround51 < 0 || int64_t(stereo) * 2 + mono + int64_t(surround51) * 6 > kMaxChannels)
        return false;
    numStereoOutputs = stereo;
    numMonoOutputs = mono;
    num51Outputs = surround51;
    // Two stereo, one mono and one surround output make 4 + 1 + 6 = 11 channels: 0 to 3, 4, and 5
    // to 10. The limit checked above keeps this 32-bit sum from overflowing.
    const int32_t total = 2 * stereo + mono + 6 * surround51;
    setChannelCount(total);
    if (numChannels != total)
        return false;
    const char* p = prefix ? prefix : "";
    char name[kTextSize + 64];
    int32_t at = 0;
    // Port numbers in the names count from 1, channel indexes from 0. Only the left channel is
    // marked stereo, as the first of its pair.
    for (int32_t k = 1; k <= stereo; ++k) {
        std::snprintf(name, sizeof(name), "%s St(%d) L", p, int(k));
        setChannel(at++, name, true);
        std::snprintf(name, sizeof(name), "%s St(%d) R", p, int(k));
        setChannel(at++, name, false);
    }
    for (int32_t k = 1; k <= mono; ++k) {
        std::snprintf(name, sizeof(name), "%s Mono %d", p, int(k));
        setChannel(at++, name, false);
    }
    static const char* const kSurround[6] = { "Front L", "Front R", "Center", "LFE", "Rear L", "Rear R" };
    for (int32_t k = 1; k <= surround51; ++k)
        for (int32_t s = 0; s < 6; ++s) {
            std::snprintf(name, sizeof(name), "%s 5.1(%d) %s", p, int(k), kSurround[s]);
            // The pairs of a surround port begin at Front L and Rear L; Center and LFE stand
            // alone.
            setChannel(at++, name, s == 0 || s == 4);
        }
    return true;
}

bool ReWireDeviceDesc::parse(const char* text, size_t length)
{
    if (!text || length == 0 || length > kMaxFileBytes)
        return false;
    // The stream is given a writable copy, so the caller's text stays constant. The length limit
    // also makes the conversion to int32_t exact.
    std::vector<char> copy(text, text + length);
    auto* stream = new FMemoryStream(copy.data(), int32_t(copy.size()));
    bool ok = false;
    {
        // The inner block destroys the parser while the stream it was given still exists; only
        // then is the stream released.
        ReWireDeviceDescParser parser(stream, *this);
        ok = parser.parse(nullptr);
    }
    stream->release();
    return ok;
}

bool ReWireDeviceDesc::readFile(const std::string& path)
{
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang before the file type could
    // be checked.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // Checked on the open descriptor rather than the path, so the file examined is the one that is
    // read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || size_t(st.st_size) > kMaxFileBytes) {
        ::close(fd);
        return false;
    }
    std::vector<char> bytes(size_t(st.st_size), 0);
    size_t got = 0;
    // read may return fewer bytes than asked for, and a signal may interrupt it, so it is repeated
    // until the size found above is reached. If the file has become shorter meanwhile, only the
    // bytes obtained are parsed.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    if (got == 0)
        return false;
    return parse(bytes.data(), got);
}

std::string ReWireDeviceDesc::write() const
{
    std::string out = "<ReWireDeviceDescription>\n\t<ReWireDeviceInfos>\n";
    const auto info = [&out](const char* name, const std::string& value) {
        // Text is escaped here, so the calls below pass raw values; numbers go through the same
        // path unharmed.
        out += "\t\t<info name=\"" + std::string(name) + "\" value=\"" + rewireEscaped(value.c_str()) + "\"/>\n";
    };
    info("deviceName", deviceName);
    info("deviceDLLName", deviceDLLName);
    info("deviceIPCName", deviceIPCName);
    info("deviceSignature", deviceSignature);
    info("numMidiChannels", std::to_string(numMidiChannels));
    out += "\t</ReWireDeviceInfos>\n\n\t<VSTOutputInfos>\n";
    info("numStereoOutputs", std::to_string(numStereoOutputs));
    info("numMonoOutputs", std::to_string(numMonoOutputs));
    info("num51Outputs", std::to_string(num51Outputs));
    out += "\t</VSTOutputInfos>\n\n\t<ReWireChannels numChannels=\"" + std::to_string(numChannels) + "\">\n";
    // Exactly numChannels elements follow the announced count, in index order, which is how the
    // reader assigns them again.
    for (int32_t i = 0; i < numChannels; ++i)
        out += "\t\t<channel name=\"" + rewireEscaped(channels[i].name) + "\" stereo=\""
               + std::to_string(int(channels[i].stereo)) + "\"/>\n";
    out += "\t</ReWireChannels>\n</ReWireDeviceDescription>\n";
    return out;
}

bool ReWireDeviceDesc::writeFile(const std::string& path) const
{
    const std::string text = write();
    FNPath* temporary = nullptr;
    FFileStream* stream = openSaveStream(path.c_str(), temporary);
    if (!stream)
        return false;
    const bool written = stream->writeRaw(text.data(), int64_t(text.size())) == int64_t(text.size());
    // Called after a failed write as well, with the flag telling it so, since the stream and the
    // temporary path still have to be dealt with.
    return finishSaveStream(stream, temporary, path.c_str(), written);
}

ReWireDeviceDesc& getReWireDeviceDesc()
{
    // Created on the first call and kept until the process ends.
    static ReWireDeviceDesc desc;
    return desc;
}

std::string getReWireDeviceDescriptionPath()
{
    // For "/Apps/Foo.app/Contents" the steps give the bundle "/Apps/Foo.app", the name "Foo", and
    // the path "/Apps/Foo.app/Contents/FooReWire.rwdef".
    const std::string contents = platform::bundle::contentsFolder();
    if (contents.empty())
        return {};
    // The bundle's folder is the one above Contents.
    const std::string bundle = contents.substr(0, contents.find_last_of('/'));
    std::string name = bundle.substr(bundle.find_last_of('/') + 1);
    // Only the last extension goes: "Foo.2.app" becomes "Foo.2".
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return contents + "/" + name + "ReWire.rwdef";
}

bool readReWireDeviceDescription()
{
    ReWireDeviceDesc& desc = getReWireDeviceDesc();
    const std::string path = getReWireDeviceDescriptionPath();
    // The description is not cleared beforehand, so values that the file does not mention stay as
    // they were. An empty path counts as not loaded.
    desc.loaded = !path.empty() && desc.readFile(path);
    return desc.loaded;
}
