/*
 * Checks a program or bank file's own header, has the plug-in load it, and turns a refusal into a
 * readable reason. The header is read once into a small buffer, which first picks the load call
 * and later serves to explain why the instrument said no. The checks after the load run from the
 * general to the particular, and the first that fits gives the answer.
 */
#include "player/app/quendrixdocuments.h"

#include "platform/vst2/vst2.h"
#include "player/app/vstplughost.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int64_t kQuendrixRecordHead = 20; // magic, size, form, version, id
// As far as a bank record's chunk size, which is read when there is one.
constexpr int64_t kQuendrixRecordRead = 160;

// Reads the bytes one by one, so neither the host's byte order nor alignment matters: 00 00 01 2C
// gives 300.
uint32_t quendrixBigEndian(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

// Takes the id from its highest byte down and puts a question mark for what is not printable
// ASCII: 0x41620031 becomes "Ab?1".
std::string quendrixIdText(uint32_t id)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((id >> shift) & 0xFF);
        text += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return text;
}

} // namespace

std::string quendrixLoadDocument(VstPlug& plug, const std::string& path)
{
    AEffect* effect = plug.getEffect();
    if (!effect)
        return "there is no instrument to load it into";
    if (std::string fault = VstPlug::pathFault(path); !fault.empty())
        return fault;
    // Without blocking: a FIFO or a device in its place would hold the player.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    struct stat st {};
    uint8_t head[kQuendrixRecordRead] = {};
    ssize_t got = -1;
    // If fstat fails, st stays zeroed, so the file counts as neither regular nor a folder.
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular)
        got = pread(fd, head, sizeof head, 0);
    // Saved before close(), which may change errno.
    const int readError = errno;
    close(fd);
    if (!regular)
        return S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file";
    if (got < 0)
        return std::strerror(readError);
    // From here on the first 20 bytes are known to come from the file; fields further in need
    // their own check against got.
    if (got < kQuendrixRecordHead || std::memcmp(head, "CcnK", 4) != 0)
        return "is not a VST program or bank file";
    const bool bank = std::memcmp(head + 8, "FxBk", 4) == 0 || std::memcmp(head + 8, "FBCh", 4) == 0;
    const bool program = std::memcmp(head + 8, "FxCk", 4) == 0 || std::memcmp(head + 8, "FPCh", 4) == 0;
    if (!bank && !program)
        return "is not a VST program or bank file";
    // The size field leaves out the magic and itself, hence the 8: a field of 1024 needs a file of
    // 1032 bytes. In 64 bits the sum cannot wrap, even for 0xFFFFFFFF.
    const int64_t wanted = 8 + int64_t(quendrixBigEndian(head + 4));
    if (wanted > int64_t(st.st_size))
        return "is cut short: its record needs " + std::to_string(wanted) + " bytes, the file has "
            + std::to_string(int64_t(st.st_size));
    // Below 0 is an error told through errno, above 0 means taken, and 0 is a refusal that the
    // rest of the function explains.
    const int32_t answer = bank ? plug.loadBankFrom(path) : plug.loadProgramFrom(path);
    if (answer < 0)
        return std::strerror(errno ? errno : EIO);
    if (answer > 0)
        return {};
    // Asked before any talk of damage, since another plug-in's file may be perfectly whole.
    const uint32_t id = quendrixBigEndian(head + 16);
    if (int32_t(id) != effect->uniqueID)
        return std::string(bank ? "is a bank" : "is a program") + " of another plug-in (id '" + quendrixIdText(id)
            + "')";
    // The instrument tells what it found damaged.
    char why[1024] = {};
    if (plug.dispatch(effVendorSpecific, vstFourCC("kvCA"), vstFourCC("Refu"), why, float(sizeof why)) == 1 && why[0])
        return std::string("is damaged: ") + why;
    // A count or a chunk size below 0 never reaches the instrument.
    if (const int32_t count = int32_t(quendrixBigEndian(head + 24)); bank && got >= 28 && count < 0)
        return "is damaged: its bank record counts " + std::to_string(count) + " programs, below 0";
    if (const int32_t count = int32_t(quendrixBigEndian(head + 24));
        !bank && std::memcmp(head + 8, "FxCk", 4) == 0 && got >= 28 && count < 0)
        return "is damaged: its program record counts " + std::to_string(count) + " parameters, below 0";
    const bool chunkForm = std::memcmp(head + 8, bank ? "FBCh" : "FPCh", 4) == 0;
    // The chunk size of a bank ends at byte 160, exactly what was read at most; that of a program
    // ends at byte 60.
    if (const int64_t sizeAt = bank ? 156 : 56; chunkForm && sizeAt + 4 <= got) {
        if (const int32_t size = int32_t(quendrixBigEndian(head + sizeAt)); size < 0)
            return std::string("is damaged: its ") + (bank ? "bank" : "program") + " record gives its chunk "
                + std::to_string(size) + " bytes, below 0";
    }
    return std::string("the instrument did not take the ") + (bank ? "bank" : "program");
}
