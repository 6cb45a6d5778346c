/*
 * Takes the folder's names once, in the constructor, and looks each one up only when next reaches
 * it, so an entry removed in between is passed over. The 1-based position moves on before any
 * test, which lets a skipped entry simply continue the loop.
 */
#include "sampler/files/folderscanner.h"

#include "platform/fs/metadata.h"

FolderScanner::FolderScanner(const VstPath* f, int32_t scanMode)
    : mode(scanMode)
{
    if (f) folder.setRaw(f->getCString());
    std::vector<platform::fs::FolderEntry> entries;
    // Leaves count at -1, so next returns false at once.
    if (folder.isEmpty() || !platform::fs::listFolder(folder.getCString(), entries)) return;
    for (const auto& e : entries)
        names.push_back(e.name);
    count = int32_t(names.size());
}

bool FolderScanner::next(VstPath& out)
{
    while (position >= 1 && position <= count) {
        const std::string& name = names[size_t(position - 1)];
        ++position;
        if (name == "." || name == "..") continue;
        std::string full = folder.getCString();
        if (full.back() != '/') full += '/';
        full += name;
        platform::fs::ItemInfo info;
        if (!platform::fs::getInfo(full, info, false)) continue;
        if (info.kind == platform::fs::ItemKind::Link) {
            // A link stands for its target, reported by the target's path.
            full = platform::fs::resolveLink(full);
            if (full.empty() || !platform::fs::getInfo(full, info, true)) continue; // dangling
        }
        bool isFolder = info.kind == platform::fs::ItemKind::Folder;
        bool isFile = info.kind == platform::fs::ItemKind::File;
        if (!isFolder && !isFile) continue;
        if (isFolder) full += '/';
        // With kFolders set, files are reported only if kFiles is set too; without it, folders
        // never are.
        bool report = (mode & kFolders) ? (isFolder || (mode & kFiles)) : (isFile && (mode & kFiles));
        if (!report) continue;
        if (full.size() >= size_t(VstPath::kMaxText)) continue;
        out.setRaw(full.c_str());
        return true;
    }
    return false;
}
