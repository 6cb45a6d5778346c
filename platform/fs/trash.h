#pragma once
#include <string>

// The freedesktop.org trash: the home trash ($XDG_DATA_HOME/Trash) for items
// on its disk, the disk's own .Trash/<uid> or .Trash-<uid> otherwise.
namespace platform::fs {

// Moves the item (file, folder or link itself) into the trash and writes its
// .trashinfo record. The trashed item's path goes to trashedAs when given.
bool moveToTrash(const std::string& path, std::string* trashedAs = nullptr);

// The trash folder used for items of the path's disk (made when create is set).
std::string trashFolderFor(const std::string& path, bool create);

} // namespace platform::fs
