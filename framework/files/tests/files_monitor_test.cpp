/*
 * Follows a change notice from the file operation to the listener. Operations on gFileSystem post
 * messages, gMessenger delivers them when loopStep runs, and the monitor then calls the listeners
 * whose watched folder contains the path. Nothing is heard before that step, so each test acts,
 * steps and then checks. The queue is shared by the whole process and is drained before a test
 * begins. The last test sends volume events through the same queue to listeners registered with
 * the file system itself.
 */
#include "files_test_support.h"

#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/files/ffilesystemmonitor.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fstream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Everything is kept as text, so a record stays valid whatever becomes of the change object after
// the callback.
struct Heard
{
    int32_t kind;
    std::string root;
    std::string path;
    std::string oldPath;
};

class Listener : public FNMonitorListener
{
public:
    void pathChanged(FileSystemChange* change) override
    {
        // A path the change does not have becomes an empty string instead of a null access.
        auto text = [](FNPath* p) { return p ? std::string(p->getNativePath().text()) : std::string(); };
        heard.push_back({ change->getKind(), text(change->getRoot()), text(change->getPath()), text(change->getOldPath()) });
    }
    std::vector<Heard> heard;
};

// One turn of the main loop: posted messages are delivered.
void loopStep()
{
    // A failed ASSERT leaves this helper alone, not the test that called it.
    ASSERT_NE(gMessenger, nullptr);
    gMessenger->deliverPosted();
}

class Monitor : public FilesTestFolder
{
protected:
    void SetUp() override
    {
        FilesTestFolder::SetUp();
        // Without this, notices from an earlier test could reach the listeners here and upset
        // their counts.
        loopStep(); // what earlier tests left in the queue
        monitor = FNMonitor::get();
        ASSERT_NE(monitor, nullptr);
    }
    void TearDown() override
    {
        // Null removes a listener from all its folders. This has to happen before the paths are
        // released and before the listeners, members of this fixture, are destroyed. A listener
        // the test never added is simply refused.
        for (Listener* l : { &everything, &folderWatcher, &elsewhere })
            monitor->removeListener(l, nullptr);
        for (CmObject* o : owned)
            o->release();
        FilesTestFolder::TearDown();
    }
    // Takes over the caller's reference until tear-down, and passes the object through so it can
    // be created inside a call.
    CmObject* keep(CmObject* o)
    {
        owned.push_back(o);
        return o;
    }

    FNMonitor* monitor = nullptr;
    Listener everything, folderWatcher, elsewhere;
    std::vector<CmObject*> owned;
};

TEST_F(Monitor, ADeletionArrivesOnTheNextLoopStep)
{
    writeFile("gone.txt", "x");
    // Watching "/" covers every path, so this listener hears all changes.
    monitor->addListener(&everything, keep(new FNPath("/", FPath::kFolder)));
    FNPath p = path("gone.txt");
    ASSERT_TRUE(gFileSystem->deleteFile(&p));
    EXPECT_TRUE(everything.heard.empty()); // not before the loop step
    loopStep();
    ASSERT_EQ(everything.heard.size(), 1u);
    EXPECT_EQ(everything.heard[0].kind, FNFileSystem::kChangeDeleted);
    EXPECT_EQ(everything.heard[0].root, "/");
    EXPECT_EQ(everything.heard[0].path, at("gone.txt"));
    // A second step brings nothing new: each notice is delivered once.
    loopStep();
    EXPECT_EQ(everything.heard.size(), 1u);
}

TEST_F(Monitor, AChangeInAWatchedFolderReachesItsListeners)
{
    makeFolder("watched");
    // Its name begins with "watched", so a plain comparison of leading text would wrongly count
    // its files as inside the watched folder.
    makeFolder("watchedness");
    makeFolder("other");
    monitor->addListener(&folderWatcher, keep(new FNPath(at("watched").c_str(), FPath::kFolder)));
    monitor->addListener(&elsewhere, keep(new FNPath(at("other").c_str(), FPath::kFolder)));
    monitor->addListener(&everything, keep(new FNPath("/", FPath::kFolder)));
    // Watching the same folder twice still hears each notice once.
    monitor->addListener(&everything, keep(new FNPath(at("watched").c_str(), FPath::kFolder)));

    // The folder "new" does not exist yet, so opening the file for writing creates it and causes a
    // notice of its own.
    FNPath file = path("watched/new/take.wav");
    FStream* s = gFileSystem->openWrite(&file, kFileOpenWrite);
    ASSERT_NE(s, nullptr);
    gFileSystem->closeStream(s);
    FNPath near = path("watchedness/x.wav");
    s = gFileSystem->openWrite(&near, kFileOpenWrite);
    gFileSystem->closeStream(s);
    loopStep();

    // The folder made on the way is announced before the file.
    ASSERT_EQ(folderWatcher.heard.size(), 2u);
    EXPECT_EQ(folderWatcher.heard[0].kind, FNFileSystem::kChangeCreated);
    EXPECT_EQ(folderWatcher.heard[0].path, at("watched/new"));
    EXPECT_EQ(folderWatcher.heard[1].path, at("watched/new/take.wav"));
    EXPECT_TRUE(elsewhere.heard.empty());
    // The three are the new folder, take.wav and x.wav in the neighbouring folder, each heard once
    // although two watched folders cover the first two.
    EXPECT_EQ(everything.heard.size(), 3u);

    FNPath renamed = path("watched/new/take.wav");
    // The notice of a rename carries both names: the new one as its path, the former one as its
    // old path.
    ASSERT_TRUE(gFileSystem->rename(&renamed, "take-01.wav"));
    loopStep();
    ASSERT_EQ(folderWatcher.heard.size(), 3u);
    EXPECT_EQ(folderWatcher.heard[2].kind, FNFileSystem::kChangeRenamed);
    EXPECT_EQ(folderWatcher.heard[2].path, at("watched/new/take-01.wav"));
    EXPECT_EQ(folderWatcher.heard[2].oldPath, at("watched/new/take.wav"));
}

TEST_F(Monitor, ExcludedPathsAreNotReported)
{
    monitor->addListener(&everything, keep(new FNPath("/", FPath::kFolder)));
    // The pattern wants a slash after "cache", so the folder itself is still reported and only
    // what lies below it is left out.
    monitor->addExclusion((root + "/cache/*").c_str());
    monitor->addExclusion((root + "/CACHE/*").c_str()); // the same pattern, by case
    FNPath cached = path("cache/item");
    gFileSystem->createFolder(&cached);
    FNPath plain = path("plain", FPath::kFolder);
    gFileSystem->createFolder(&plain);
    loopStep();
    ASSERT_EQ(everything.heard.size(), 2u); // "cache" itself and "plain"
    EXPECT_EQ(everything.heard[0].path, at("cache"));
    EXPECT_EQ(everything.heard[1].path, at("plain"));
    // One removal lifts the exclusion, so the spelling in capitals was not kept as a second entry;
    // the new folder below is reported again.
    monitor->removeExclusion((root + "/cache/*").c_str());
    FNPath later = path("cache/later", FPath::kFolder);
    gFileSystem->createFolder(&later);
    loopStep();
    EXPECT_EQ(everything.heard.size(), 3u);
}

TEST_F(Monitor, RemovingListenersAndObjects)
{
    FNPath* a = static_cast<FNPath*>(keep(new FNPath(at("a").c_str(), FPath::kFolder)));
    FNPath* b = static_cast<FNPath*>(keep(new FNPath(at("b").c_str(), FPath::kFolder)));
    // A local listener, so it must be gone from the monitor before the test returns. The last
    // check confirms that it is.
    Listener l;
    EXPECT_FALSE(monitor->removeListener(&l, nullptr));
    monitor->addListener(&l, a);
    monitor->addListener(&l, b);
    // The monitor holds a reference to each watched path: one from new and one from the monitor
    // make two.
    EXPECT_EQ(a->getRefCount(), 2);
    FNPath unrelated(at("c").c_str(), FPath::kFolder);
    // True says that the listener is known, not that something was removed: a's count stays at 2.
    EXPECT_TRUE(monitor->removeListener(&l, &unrelated));
    EXPECT_EQ(a->getRefCount(), 2);
    FNPath equalToA(at("a").c_str(), FPath::kFolder);
    // The watched object is found by equality, so another path object with the same text will do.
    EXPECT_TRUE(monitor->removeListener(&l, &equalToA));
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_TRUE(monitor->removeListener(&l, b));
    EXPECT_FALSE(monitor->removeListener(&l, nullptr)); // the entry went with its last object
}

TEST_F(Monitor, TheThreadStartsOnceAndStops)
{
    monitor->startThread();
    // A second start has no effect, and one stop is enough to end the thread.
    monitor->startThread();
    EXPECT_TRUE(monitor->hasThread());
    monitor->stopThread();
    EXPECT_FALSE(monitor->hasThread());
    // Stopping when no thread is running must do no harm.
    monitor->stopThread();
}

TEST_F(Monitor, MessagesOfOtherNamesAreNotHandled)
{
    FMessage other("Other");
    // Zero means not handled. The second message has the right name but carries no change, and
    // still counts as handled.
    EXPECT_EQ(monitor->receiveMessage(&other), 0);
    FMessage empty("PathChanged");
    EXPECT_NE(monitor->receiveMessage(&empty), 0);
}

} // namespace

namespace {

class VolumeListener : public CmObject
{
public:
    int32_t receiveMessage(FMessage* message) override
    {
        names.push_back(message->getName());
        // Records just whether a root path came with the event, since an event may be sent without
        // one.
        roots.push_back(message->getObject("kRootPath") != nullptr);
        return 1;
    }
    std::vector<std::string> names;
    std::vector<bool> roots;
};

TEST(VolumeEvents, EachListenerGetsItsOwnMessage)
{
    ASSERT_NE(gMessenger, nullptr);
    // This test uses no fixture, so it drains the queue itself, as Monitor::SetUp does.
    gMessenger->deliverPosted();
    VolumeListener a, b;
    gFileSystem->addListener(&a);
    gFileSystem->addListener(&b);
    EXPECT_TRUE(FNFileSystem::broadcastVolumeEvent("VolMount", new FNPath("/media/stick", FPath::kFolder)));
    EXPECT_TRUE(FNFileSystem::broadcastVolumeEvent("VolUnmount", nullptr));
    // An event name outside the known ones is refused and posts nothing, so each listener ends up
    // with two names, not three.
    EXPECT_FALSE(FNFileSystem::broadcastVolumeEvent("VolRenamed", nullptr));
    gMessenger->deliverPosted();
    EXPECT_EQ(a.names, (std::vector<std::string> { "VolMount", "VolUnmount" }));
    EXPECT_EQ(a.roots, (std::vector<bool> { true, false }));
    EXPECT_EQ(b.names.size(), 2u);
    // Both listeners are local variables and must be removed before they go out of scope. Removing
    // one a second time gives false.
    EXPECT_TRUE(gFileSystem->removeListener(&a));
    EXPECT_TRUE(gFileSystem->removeListener(&b));
    EXPECT_FALSE(gFileSystem->removeListener(&b));
}

} // namespace
