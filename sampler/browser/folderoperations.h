#pragma once
#include <cstdint>
#include <string>

class BrowserNode;
class CmContainer;
class CmObject;
class FolderNode;

// The browser's changes to the local disks, done from the tree's nodes: new
// folder, rename, delete (to the trash) and drops that copy or move. Each
// keeps the tree that shows the node (its root's "GTree") and the file
// database in step with the disk. Only native paths take part.
// User-interface thread only.
namespace BrowserFolderOps {

// Asks for a name; false when cancelled. Tests install a scripted answer.
using AskText = bool (*)(const char* title, const char* prompt, const char* initial, std::string& answer);
AskText setAskText(AskText ask);

// Whether drops copy or move without asking: the "DontAskForMove" setting of
// the "browser" group (a flag of this process while no settings pool exists).
void setDontAskForMove(bool on);
bool getDontAskForMove();

// A typed name that may become a file name: neither empty, "." nor "..",
// and without "/" or NUL.
bool isAcceptableName(const std::string& name);

// Makes a folder inside a folder node, or beside a file node; its node is
// inserted in the tree. False when no folder was made.
bool makeNewFolder(BrowserNode* node);
// Renames the node's file or folder; false when nothing was renamed.
bool renameFile(BrowserNode* node);
// Moves the pending nodes' items to the trash (deleting for good what cannot
// be trashed) after one question; nodes without a native path are passed on.
void deleteFromDisk(CmContainer& pending, CmContainer& deleted, CmContainer& passedOn);
// Shift (modifier bit 1) must be held; then nodes with a native path.
bool canAcceptDrop(FolderNode* folder, CmObject* dragged, int32_t modifiers);
// Copies (from another volume) or moves (within one) the dragged nodes'
// items into the folder; what failed is listed in one message.
bool acceptDrop(FolderNode* folder, CmContainer& dragged);

} // namespace BrowserFolderOps
