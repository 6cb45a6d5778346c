/*
 * Works out one folder, the import root, that sample paths named by an instrument file must stay
 * inside, and tests paths against it. findFor picks the root and collects the mount points;
 * acceptFolder and resolveVolumePath read both, so findFor has to run first, and with an empty
 * root they refuse what they are given. Every comparison is made on text that normalise has
 * cleaned, which lets isWithin work as a plain prefix test.
 */
#include "sampler/import/formats/usfimportroot.h"

#include "sampler/import/core/usfimport.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfsamp.h"

#include "platform/fs/folders.h"
#include "platform/fs/volumes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include <cstring>

void UsfImportRoot::setSystem(const std::string& home, const std::vector<std::string>& mounts)
{
    // Only stores the view; the root stays as it was until the next findFor.
    fixed = true;
    fixedHome = home;
    fixedMounts = mounts;
}

void UsfImportRoot::findFor(const std::string& instrumentPath)
{
    // Cleared before the first return, so an instrument path that cannot be normalised leaves no
    // root from an earlier call.
    root.clear();
    mountPoints.clear();
    std::string instrument;
    std::string home;
    if (!normalise(absolutePath(instrumentPath), instrument))
        return;
    if (fixed) {
        home = fixedHome;
        mountPoints = fixedMounts;
    } else {
        home = platform::fs::homeFolder();
        for (const auto& volume : platform::fs::listVolumes())
            mountPoints.push_back(volume.root);
    }
    std::string normalHome;
    // A home of "/" would contain every path, so it is passed over and the volumes decide.
    if (!home.empty() && normalise(home, normalHome) && normalHome != "/" && isWithin(instrument, normalHome)) {
        root = normalHome;
        return;
    }
    // The volume that holds it: the longest mount point above it.
    for (const auto& mount : mountPoints) {
        std::string normalMount;
        if (normalise(mount, normalMount) && isWithin(instrument, normalMount) && normalMount.size() > root.size())
            root = normalMount;
    }
}

std::string UsfImportRoot::absolutePath(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    char here[PATH_MAX];
    if (::getcwd(here, sizeof here) == nullptr)
        return std::string();
    return std::string(here) + "/" + path;
}

bool UsfImportRoot::normalise(const std::string& path, std::string& out)
{
    out.clear();
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
        return false;
    std::vector<std::string> parts;
    size_t at = 0;
    // Runs up to and including the end of the path, so the piece after the last slash is handled
    // too.
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos)
            slash = path.size();
        std::string part = path.substr(at, slash - at);
        if (part == "..") {
            if (parts.empty())
                return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        at = slash + 1;
    }
    for (const auto& part : parts)
        out += "/" + part;
    // "/a/.." leaves no parts and becomes "/", while "/a/b/" gets back the slash that the join
    // dropped.
    if (out.empty() || (path.back() == '/' && out != "/"))
        out += "/";
    return true;
}

bool UsfImportRoot::isWithin(const std::string& path, const std::string& folder)
{
    if (folder.empty())
        return false;
    // With the slash removed, "/" becomes empty and stands for every absolute path.
    std::string base = folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    if (base.empty())
        return path.size() > 0 && path[0] == '/';
    if (path.compare(0, base.size(), base) != 0)
        return false;
    // The match must end at a component border: "/data/kit" holds "/data/kit/x" but not
    // "/data/kit2".
    return path.size() == base.size() || path[base.size()] == '/';
}

bool UsfImportRoot::acceptFolder(const std::string& folder, std::string& out) const
{
    out.clear();
    std::string normal;
    if (root.empty() || !normalise(folder, normal) || !isWithin(normal, root))
        return false;
    if (normal.back() != '/')
        normal += '/';
    out = normal;
    return true;
}

bool UsfImportRoot::isRegularFile(const std::string& path)
{
    struct stat st{};
    // A zero byte would cut the C string short, and stat would then look at a different path.
    return path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool UsfImportRoot::resolveVolumePath(const char* colonPath, std::string& out) const
{
    out.clear();
    std::vector<std::string> parts;
    std::string part;
    // Empty pieces are dropped, so "Disk:Kits::Drums" gives three parts. The closing zero ends the
    // last part before the loop stops.
    for (const char* c = colonPath;; ++c) {
        if (*c == ':' || *c == 0) {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
            if (*c == 0)
                break;
        } else {
            part += *c;
        }
    }
    if (parts.empty() || root.empty())
        return false;
    for (const auto& p : parts)
        if (p == "." || p == ".." || p.find('/') != std::string::npos)
            return false;
    for (const auto& mount : mountPoints) {
        size_t slash = mount.find_last_of('/');
        std::string last = slash == std::string::npos ? mount : mount.substr(slash + 1);
        if (last != parts[0])
            continue;
        std::string candidate = mount;
        for (size_t i = 1; i < parts.size(); ++i)
            candidate += "/" + parts[i];
        // Mounts may share a last component; the first whose folder lies inside the root is taken.
        if (acceptFolder(candidate, out))
            return true;
    }
    return false;
}

UsfSamp* UsfImportRoot::findSampleByFileName(UsfFolder* folder, const char* name)
{
    if (folder == nullptr || name == nullptr)
        return nullptr;
    for (UsfNode* node = folder->getFirstChild(); node != nullptr; node = node->getNext()) {
        char known[UsfImport::kPathSize];
        auto* candidate = static_cast<UsfSamp*>(node);
        if (candidate->getFileName(known, sizeof known) > 0 && std::strcmp(known, name) == 0)
            return candidate;
    }
    return nullptr;
}
