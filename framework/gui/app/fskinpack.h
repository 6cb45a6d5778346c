#pragma once
#include "framework/base/cmobject.h"

#include <string>
#include <vector>

class FPath;
struct FSkinHeader;
class UBitmap;

// One installed skin: a "skin.xml" or a resource file, and its header texts.
class FSkinPack : public CmObject
{
    CM_DECLARE_CLASS_UNREGISTERED(FSkinPack, CmObject)
public:
    // Clones the path.
    explicit FSkinPack(const FPath* path = nullptr);
    // Shares the path and the preview bitmap.
    FSkinPack(const FSkinPack& other);
    FSkinPack& operator=(const FSkinPack&) = delete;
    ~FSkinPack() override;

    // Packs of equal paths are equal.
    bool isEqual(const CmObject* other) const override;
    // "<name> - <file or folder name>".
    std::string getTitle() const;
    // The header texts it has; a missing one leaves the text as it was.
    void readInfo(const FSkinHeader& header);
    void setPreviewBitmap(UBitmap* bitmap);

    FPath* getPath() const { return path; }
    // The full native path, or empty.
    std::string getNativePath() const;
    const std::string& getName() const { return name; }
    const std::string& getAuthor() const { return author; }
    const std::string& getContact() const { return contact; }
    const std::string& getComment() const { return comment; }
    UBitmap* getPreviewBitmap() const { return preview; }

private:
    FPath* path = nullptr;
    std::string name;
    std::string author;
    std::string contact;
    std::string comment;
    UBitmap* preview = nullptr;
};
