/*
 * Connects a panel process to a ReWire mixer application and, for the bridge, answers audio
 * requests through shared memory. Calls into the ReWire library go through one process-wide table
 * of functions, bound by openReWireLibrary and absent again after a successful close. A panel
 * opens the library, connects, and then has idle called repeatedly to fetch messages, which are
 * dispatched to the current panel. The bridge adds a serving thread that waits on one semaphore
 * and answers on another; it is ended through an atomic flag and a wake-up post.
 */
#include "player/app/rewirepanelapp.h"

#include "platform/bundle/image.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace ReWireFramework {

namespace {

using namespace platform::rewire;

// The panel constructed last; idle delivers messages to it. It is not owned here.
ReWirePanelApp* gReWireCurrentPanel = nullptr;
// One buffer for every panel's incoming messages.
uint8_t gReWireMessageBuffer[ReWirePanelApp::kMessageBufferBytes];

const ReWireLibrary* gReWireLibrarySource = &linkedReWireLibrary();
// Separates a source deliberately set to null, which makes opening fail as not found, from one
// that was never set.
bool gReWireLibrarySourceSet = false;
// A copy of the table taken at binding, so changing the source later does not affect a library
// already open.
ReWireLibrary gReWireBound;
bool gReWireIsBound = false;

// Every entry is required before binding, so users of the bound table need no null test for a
// single function.
bool rewireAllBound(const ReWireLibrary& l)
{
    return l.RWPOpenImp && l.RWPCloseImp && l.RWPIsCloseOKImp && l.RWIsReWireMixerAppRunningImp
           && l.RWPLoadDeviceImp && l.RWPUnloadDeviceImp && l.RWPRegisterDeviceImp && l.RWPUnregisterDeviceImp
           && l.RWPComConnectImp && l.RWPComCheckConnectionImp && l.RWPComDisconnectImp
           && l.RWPComDoesMessageFitImp && l.RWPComSendImp && l.RWPComReadImp && l.RWPComBytesAvailableImp;
}

// A message begins with three 32-bit fields: signature at offset 0, code at 4, total size at 8.
// The caller must have made sure that the bytes are there.
uint32_t rewireHeaderField(const uint8_t* message, int32_t offset)
{
    uint32_t v;
    // Copied rather than read through a cast pointer, because a byte buffer need not be aligned
    // for uint32_t. The value is taken in the machine's byte order.
    std::memcpy(&v, message + offset, 4);
    return v;
}

} // namespace

const ReWireLibrary& linkedReWireLibrary()
{
    static const ReWireLibrary library = [] {
        ReWireLibrary l;
        l.RWPOpenImp = &RWPOpenImp;
        l.RWPCloseImp = &RWPCloseImp;
        l.RWPIsCloseOKImp = &RWPIsCloseOKImp;
        l.RWIsReWireMixerAppRunningImp = &RWIsReWireMixerAppRunningImp;
        l.RWPLoadDeviceImp = &RWPLoadDeviceImp;
        l.RWPUnloadDeviceImp = &RWPUnloadDeviceImp;
        l.RWPRegisterDeviceImp = &RWPRegisterDeviceImp;
        l.RWPUnregisterDeviceImp = &RWPUnregisterDeviceImp;
        l.RWPComConnectImp = &RWPComConnectImp;
        l.RWPComCheckConnectionImp = &RWPComCheckConnectionImp;
        l.RWPComDisconnectImp = &RWPComDisconnectImp;
        l.RWPComDoesMessageFitImp = &RWPComDoesMessageFitImp;
        l.RWPComSendImp = &RWPComSendImp;
        l.RWPComReadImp = &RWPComReadImp;
        l.RWPComBytesAvailableImp = &RWPComBytesAvailableImp;
        return l;
    }();
    return library;
}

// Takes effect at the next openReWireLibrary. The table is not copied until then, so it must live
// at least that long.
void setReWireLibrarySource(const ReWireLibrary* library)
{
    gReWireLibrarySource = library;
    gReWireLibrarySourceSet = true;
}

void resetReWireLibrarySource()
{
    gReWireLibrarySource = &linkedReWireLibrary();
    gReWireLibrarySourceSet = false;
}

int32_t openReWireLibrary()
{
    // The library is bound once for the process: a second panel that opens it gets this result,
    // and its open fails.
    if (gReWireIsBound)
        return kRWResultAlreadyBound;
    // With no source set, the linked table is asked for directly, which does not depend on
    // gReWireLibrarySource being initialised already.
    const ReWireLibrary* source = gReWireLibrarySourceSet ? gReWireLibrarySource : &linkedReWireLibrary();
    if (!source)
        return kRWResultNotFound;
    if (!rewireAllBound(*source))
        return kRWResultMissingFunction;
    const int32_t result = source->RWPOpenImp(kRWLibraryVersion);
    if (result != kRWResultOk)
        return result;
    // Bound only after the library has accepted the version; on any earlier return nothing is
    // bound.
    gReWireBound = *source;
    gReWireIsBound = true;
    return result;
}

int32_t closeReWireLibrary()
{
    if (!gReWireIsBound)
        return kRWResultOk;
    const int32_t result = gReWireBound.RWPCloseImp();
    // If the library refuses to close, the table stays bound and the call can be repeated.
    if (result == kRWResultOk) {
        gReWireBound = ReWireLibrary();
        gReWireIsBound = false;
    }
    return result;
}

const ReWireLibrary* boundReWireLibrary()
{
    return gReWireIsBound ? &gReWireBound : nullptr;
}

// The panel.

ReWirePanelApp::ReWirePanelApp()
{
    gReWireCurrentPanel = this;
}

ReWirePanelApp::~ReWirePanelApp()
{
    close();
    // A panel constructed later may have taken the place, and then it must stay registered.
    if (gReWireCurrentPanel == this)
        gReWireCurrentPanel = nullptr;
}

ReWirePanelApp* ReWirePanelApp::getCurrent()
{
    return gReWireCurrentPanel;
}

bool ReWirePanelApp::open()
{
    // Repeated calls skip the binding and only ask for the mixer again. When no mixer runs, the
    // library stays open, so a later attempt needs nothing more than that question.
    if (!opened)
        opened = openReWireLibrary() == kRWResultOk;
    const ReWireLibrary* library = boundReWireLibrary();
    if (!opened || !library) {
        opened = false;
        reportError(kOpenFailedText);
        return false;
    }
    bool running = false;
    if (library->RWIsReWireMixerAppRunningImp(&running) == kRWResultOk && running)
        return true;
    onNoMixer();
    reportError(kNoMixerText);
    return false;
}

void ReWirePanelApp::close()
{
    // Must come before the library is closed, because disconnecting needs the bound table to
    // release the handle.
    disconnect();
    if (opened) {
        closeReWireLibrary();
        opened = false;
    }
}

bool ReWirePanelApp::isCloseOK()
{
    // A panel that did not open the library has nothing that could hold up closing. Otherwise a
    // failed query counts as no.
    if (!opened)
        return true;
    const ReWireLibrary* library = boundReWireLibrary();
    bool ok = false;
    return library && library->RWPIsCloseOKImp(&ok) == kRWResultOk && ok;
}

bool ReWirePanelApp::registerDevice(const char* fileName)
{
    const ReWireLibrary* library = boundReWireLibrary();
    // A slash is refused so that the name cannot lead out of the contents folder.
    if (!library || !fileName || !*fileName || std::strchr(fileName, '/'))
        return false;
    // Only the application's own folder: never a folder others can write.
    const std::string folder = platform::bundle::contentsFolder();
    if (folder.empty())
        return false;
    const std::string path = folder + "/" + fileName;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    const int32_t result = library->RWPRegisterDeviceImp(path.c_str());
    // A device registered by an earlier run is a success as well.
    return result == kRWResultOk || result == kRWResultAlreadyRegistered;
}

bool ReWirePanelApp::loadDevice(const char* device)
{
    const ReWireLibrary* library = boundReWireLibrary();
    // Once loaded, further calls return true without asking the library, whatever name they pass.
    if (!deviceLoaded) {
        deviceLoaded = library && library->RWPLoadDeviceImp(device) == kRWResultOk;
        if (!deviceLoaded)
            reportError(kLoadFailedText);
    }
    return deviceLoaded;
}

void ReWirePanelApp::unloadDevice(const char* device)
{
    const ReWireLibrary* library = boundReWireLibrary();
    if (deviceLoaded && library)
        library->RWPUnloadDeviceImp(device);
    deviceLoaded = false;
}

bool ReWirePanelApp::connect(const char* signature)
{
    const ReWireLibrary* library = boundReWireLibrary();
    // The object may remain from an earlier connection whose handle idle has cleared; it is then
    // used again.
    if (!connection)
        connection = new Connection;
    bool ok = false;
    // A handle already held is not replaced: the call then answers false with the error text, and
    // the connection stays.
    if (library && !connection->handle)
        ok = library->RWPComConnectImp(signature, &connection->handle) == kRWResultOk;
    if (!ok)
        reportError(kConnectFailedText);
    return ok;
}

bool ReWirePanelApp::send(const void* message)
{
    const ReWireLibrary* library = boundReWireLibrary();
    if (!library || !connection || !connection->handle || !message)
        return false;
    if (library->RWPComCheckConnectionImp(connection->handle) != kRWResultConnected)
        return false;
    // The length is taken from the message's own header, so the caller must provide at least the
    // header and as many bytes as it states.
    const uint32_t size = rewireHeaderField(static_cast<const uint8_t*>(message), 8);
    if (size < uint32_t(kMessageHeaderBytes) || size > uint32_t(kMaxMessageBytes))
        return false;
    return library->RWPComSendImp(connection->handle, 0, uint16_t(size), message) == kRWResultOk;
}

void ReWirePanelApp::disconnect()
{
    if (!connection)
        return;
    const ReWireLibrary* library = boundReWireLibrary();
    if (connection->handle && library)
        library->RWPComDisconnectImp(connection->handle);
    connection->handle = nullptr;
    delete connection;
    // Set to null so that disconnect can be repeated, and so that idle sees the end of the
    // connection when a message handler calls it.
    connection = nullptr;
}

void ReWirePanelApp::idle()
{
    const ReWireLibrary* library = boundReWireLibrary();
    if (!library || !connection || !connection->handle)
        return;
    const int32_t state = library->RWPComCheckConnectionImp(connection->handle);
    if (state == kRWResultConnectionGone) {
        // Our library's handle holds the socket: it is closed as it is forgotten.
        library->RWPComDisconnectImp(connection->handle);
        // Only the handle is cleared; the Connection object stays for the next connect.
        connection->handle = nullptr;
        return;
    }
    if (state != kRWResultConnected)
        return;
    uint16_t size = 0;
    library->RWPComBytesAvailableImp(connection->handle, 0, &size);
    // Empties the queue in one call: one message is read and dispatched per round, then the
    // library is asked what is left.
    while (size > 0) {
        uint16_t got = 0;
        const int32_t read =
            library->RWPComReadImp(connection->handle, 0, &got, gReWireMessageBuffer, kMessageBufferBytes);
        if (read == kRWResultOk && got > 0)
            if (ReWirePanelApp* current = getCurrent())
                current->onMessage(gReWireMessageBuffer, got);
        // The handler may have disconnected, for example on a quit message, so the connection is
        // tested before it is used again.
        if (!connection || !connection->handle)
            return;
        // Reset first, because the result of the query is not examined: if it writes nothing, the
        // loop ends.
        size = 0;
        library->RWPComBytesAvailableImp(connection->handle, 0, &size);
    }
}

void ReWirePanelApp::onMessage(const uint8_t* message, int32_t size)
{
    // The size is tested before the signature, so the header is not read from a message too short
    // to hold one.
    if (!message || size < kMessageHeaderBytes || rewireHeaderField(message, 0) != kMessageSignature)
        return;
    if (rewireHeaderField(message, 4) == kQuit)
        onQuit(message, size);
}

// The bridge.

ReWireBridgePanelApp::~ReWireBridgePanelApp()
{
    memory.close();
}

void ReWireBridgePanelApp::onMessage(const uint8_t* message, int32_t size)
{
    if (!message || size < kMessageHeaderBytes || rewireHeaderField(message, 0) != kMessageSignature)
        return;
    if (rewireHeaderField(message, 4) == kAudioInfo) {
        // Only the exact size is taken; the header must say so too.
        if (size == kAudioInfoBytes && rewireHeaderField(message, 8) == uint32_t(kAudioInfoBytes)) {
            // The values are stored before the reply is sent, so they are in place by the time the
            // mixer learns that the panel is prepared.
            onAudioInfo(message + kMessageHeaderBytes);
            sendCode(kPanelPrepared);
        }
        // Audio information of a wrong size is dropped without a reply, and it is not passed to
        // the base class.
        return;
    }
    ReWirePanelApp::onMessage(message, size);
}

void ReWireBridgePanelApp::onAudioInfo(const uint8_t* payload)
{
    int32_t block = 0;
    float rate = 0;
    std::memcpy(&block, payload, 4);
    std::memcpy(&rate, payload + 4, 4);
    // Atomic with release order, so that a thread loading it with acquire order also sees what was
    // written before.
    blockSize.store(block, std::memory_order_release);
    sampleRate.store(rate, std::memory_order_release);
}

void ReWireBridgePanelApp::serveRequests()
{
    platform::thread::NamedSemaphore* start = memory.startSignal();
    platform::thread::NamedSemaphore* done = memory.stopSignal();
    if (!start || !done)
        return;
    while (stopRequested.load(std::memory_order_acquire) == 0) {
        start->wait();
        // Tested again after waking, because stop posts the same semaphore without there being a
        // request to process.
        if (stopRequested.load(std::memory_order_acquire) != 0)
            break;
        processRequest(memory);
        // Posted only after processing, since it tells the other side that the answer is ready;
        // each request gets one post.
        done->post();
    }
}

void ReWireBridgePanelApp::stop()
{
    // The flag is set before the post, so the woken thread finds it. Without the post it could
    // wait on the semaphore for ever.
    stopRequested.store(1, std::memory_order_release);
    if (platform::thread::NamedSemaphore* start = memory.startSignal())
        start->post();
    stopServing();
    // Closed after stopServing, because the serving loop uses the semaphores that belong to this
    // memory.
    memory.close();
}

bool ReWireBridgePanelApp::openAndAnnounce(const char* ipcName, int32_t channels)
{
    // The memory has to be open before anything is announced, since the serving loop takes its
    // semaphores from it. The result reports on the memory only, not on whether the code could be
    // sent.
    if (!ipcName || !memory.open(ipcName, channels, 0, 0))
        return false;
    sendCode(kPanelReady);
    startServing();
    return true;
}

bool ReWireBridgePanelApp::sendCode(uint32_t code)
{
    // A message without payload: its stated size is that of the header alone.
    const uint32_t header[3] = { kMessageSignature, code, uint32_t(kMessageHeaderBytes) };
    return send(header);
}

bool ReWireBridgePanelApp::sendDriverMode(bool flag)
{
    // 16 is the whole message in bytes: 12 of header and 4 for the flag.
    const uint32_t message[4] = { kMessageSignature, kDriverMode, 16u, flag ? 1u : 0u };
    return send(message);
}

} // namespace ReWireFramework

// The body of the serving thread. It returns when serveRequests does, or at once if no bridge is
// set.
int32_t ReWireThread::run()
{
    if (bridge)
        bridge->serveRequests();
    return 0;
}
