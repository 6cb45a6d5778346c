/*
 * Supplies the scaffolding for archive tests: builders for description text and .qzb files, a
 * listener that records notices, and a fixture that installs its own file system and preferences
 * folder. A test builds an archive, mounts it through the fixture and reads recorder.notices in
 * order of arrival. The current file system, the preferences path and the dialog script are global
 * state, so SetUp and TearDown must stay matched.
 */
#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/core/fmessage.h"
#include "framework/files/fnpath.h"
#include "framework/files/fresourcearchive.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/files/archiveinfo.h"
#include "sampler/files/archiveinfocache.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/files/vspatchcategory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

// One notice as a listener saw it.
struct ArchiveNotice
{
    std::string name;
    std::string token;
    // -1 marks an attribute the message did not carry, which keeps it apart from a 0 that was
    // sent.
    int64_t mounted = -1;
    int64_t created = -1;
    bool mountFailed = false;
    // Borrowed: the recorder takes no reference, so the pointer does not keep the object alive.
    CmObject* info = nullptr;
};

class ArchiveNoticeRecorder : public CmObject
{
public:
    int32_t receiveMessage(FMessage* message) override
    {
        ArchiveNotice n;
        n.name = message->getName();
        if (const char* t = message->getString("token"))
            n.token = t;
        if (message->hasAttribute("mounted"))
            n.mounted = message->getInt("mounted");
        if (message->hasAttribute("created"))
            n.created = message->getInt("created");
        n.mountFailed = message->hasAttribute("mount failed") && message->getInt("mount failed") == 1;
        n.info = message->getObject("info");
        notices.push_back(n);
        return 1;
    }

    std::vector<ArchiveNotice> notices;
};

inline const char* kArchiveTestGuid = "{0123ABCD-4567-89EF-0011-223344556677}";
// kArchiveTestGuid without its braces and hyphens; the two must change together.
inline const char* kArchiveTestToken = "0123ABCD456789EF0011223344556677";

// Values go in without XML escaping, so they must not hold characters such as & or a double quote.
// A null guid leaves its line out.
inline std::string archiveXmlText(const std::string& friendly, const std::string& shortName, const char* guid)
{
    std::string xml = "<ArchiveInfo>\r\n";
    xml += "\t<info name=\"FriendlyName\" value=\"" + friendly + "\"/>\r\n";
    xml += "\t<info name=\"ShortName\" value=\"" + shortName + "\"/>\r\n";
    if (guid)
        xml += std::string("\t<info name=\"GUID\" value=\"") + guid + "\"/>\r\n";
    xml += "</ArchiveInfo>\r\n";
    return xml;
}

inline void archiveWriteText(const std::string& path, const std::string& text)
{
    filesWriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

// Builds <folder>/<name>.qzb from the files given (path inside -> content);
// the source folder is not the archive's side folder.
inline std::string archiveBuild(const std::string& folder, const std::string& name,
                                const std::map<std::string, std::string>& files)
{
    std::string source = folder + "/src-" + name;
    for (const auto& [inside, content] : files) {
        std::string target = source + "/" + inside;
        std::filesystem::create_directories(std::filesystem::path(target).parent_path());
        archiveWriteText(target, content);
    }
    // With an empty map the loop creates nothing, so this makes sure buildFromFolder has a folder
    // to read.
    std::filesystem::create_directories(source);
    std::string archivePath = folder + "/" + name + ".qzb";
    FNPath archiveFile(archivePath.c_str(), FPath::kFile);
    FNPath sourceFolder(source.c_str(), FPath::kFolder);
    auto* archive = new FResourceArchive(&archiveFile);
    bool built = archive->buildFromFolder(&sourceFolder, FResourceArchive::kIncludeSubFolders, nullptr, nullptr);
    archive->close();
    archive->release();
    std::filesystem::remove_all(source);
    // Checked only after the clean-up, and without ending the test, so the source folder is
    // removed and the path returned even when the build fails.
    EXPECT_TRUE(built) << archivePath;
    return archivePath;
}

// A plug-in file system installed as the current one, a preferences folder
// of the test's own and a recorder listening.
class ArchiveFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prefs = temp.file("prefs");
        mkdir(prefs.c_str(), 0700);
        FNPath p(prefs.c_str(), FPath::kFolder);
        FNPath::setWellKnownPath(FNPath::kPreferencesFolder, &p);
        platform::dialogs::script::reset();
        fileSystem = new FVstFileSystem;
        fileSystem->setFlags(FVstFileSystem::kReadDescriptions);
        previous = setVstFileSystem(fileSystem);
        fileSystem->addListener(&recorder);
    }

    void TearDown() override
    {
        // The test's file system goes first. The category cache is a shared instance, so it is
        // emptied to keep entries from reaching the next test.
        dropFileSystem();
        VsPatchCategoryCache::instance().clear();
        setVstFileSystem(previous);
        FNPath::setWellKnownPath(FNPath::kPreferencesFolder, nullptr);
        platform::dialogs::script::reset();
    }

    // A test may call this early; the null left in fileSystem turns the later call from TearDown
    // into a no-op. If this file system is still current, previous is put back before the release,
    // so the global pointer is not left on a released object.
    void dropFileSystem()
    {
        if (!fileSystem)
            return;
        fileSystem->removeListener(&recorder);
        if (vstFileSystem() == fileSystem)
            setVstFileSystem(previous);
        static_cast<CmObject*>(fileSystem)->release();
        fileSystem = nullptr;
    }

    // token works both ways: its text is passed in, and whatever t holds afterwards is handed
    // back, even when mounting fails.
    bool mount(const std::string& path, std::string& token, bool create = false)
    {
        FNPath p(path.c_str(), FPath::kFile);
        FTypes::String t(token.c_str());
        bool ok = fileSystem->mount(&p, t, create);
        token = t.text();
        return ok;
    }

    std::string archiveWithDescription(const std::string& folder, const std::string& name,
                                       std::map<std::string, std::string> files = {})
    {
        // Replaces any archive.xml the caller supplied; files is a copy, so the caller's map is
        // unchanged.
        files["archive.xml"] = archiveXmlText("Grand Piano", "GP", kArchiveTestGuid);
        return archiveBuild(folder, name, files);
    }

    FilesTempFolder temp;
    std::string prefs;
    FVstFileSystem* fileSystem = nullptr;
    IVstFileSystem* previous = nullptr;
    ArchiveNoticeRecorder recorder;
};
