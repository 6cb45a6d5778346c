#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/core/fuid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class FAttributes;
class FFileSystem;
class FPath;

// What describes one plug-in build: its four-character id, names, the skin's
// condition symbol, help file, class ids, menu title, web links, output
// configuration and a few defaults. Stored as an XML attribute archive in a
// file named "vstpluginfo.xml", which is read as outside input: bounded in
// size and in the number of list entries.
class VSTPluginInfo : public CmObject
{
    CM_DECLARE_CLASS(VSTPluginInfo, CmObject)
public:
    static constexpr const char* kFileName = "vstpluginfo.xml";
    static constexpr const char* kRootTag = "VSTPluginInfo";
    // A larger file is refused unread.
    static constexpr int64_t kMaxFileSize = 1 << 20;
    // Entries of each list kept at most.
    static constexpr int32_t kMaxListEntries = 1024;

    // A web link: "title" and "url".
    class WebLink : public CmObject
    {
    public:
        static constexpr const char* staticClassName() { return "VSTPluginInfo::WebLink"; }
        const char* getClassName() const override { return "VSTPluginInfo::WebLink"; }
        bool isTypeOf(const char* name) const override;
        bool isKindOf(const char* name) const override;
        FClassRegistry::FClassWrapper* getClass() const override { return &classInfo; }
        WebLink* clone() const override { return new WebLink(*this); }
        static FClassRegistry::FClassWrapper classInfo;

        WebLink() = default;
        WebLink(const char* title, const char* url);
        WebLink(const WebLink& other) = default;

        bool storeAttributes(FAttributes& list) const override;
        bool loadAttributes(FAttributes& list) override;

        FString title;
        FString url;
    };

    VSTPluginInfo() = default;
    // Copies every field, the lists included.
    VSTPluginInfo(const VSTPluginInfo& other);
    VSTPluginInfo& operator=(const VSTPluginInfo&) = delete;
    ~VSTPluginInfo() override;

    bool storeAttributes(FAttributes& list) const override;
    // Reads every key present; missing texts become empty, missing numbers
    // keep their values; the lists are refilled in file order.
    bool loadAttributes(FAttributes& list) override;

    // The file at the top of the file system, else in the named folder, else
    // in the first top-level folder that holds one.
    bool loadFrom(FFileSystem* system, const char* folderName);
    // Over a folder or a resource archive.
    bool loadFromPath(FPath* path, const char* folderName);
    bool saveTo(FPath* path) const;
    // The file's bytes; false for malformed or oversized input.
    bool loadFromBytes(const void* bytes, size_t size);

    void clearLinks();
    // Takes over the caller's reference.
    void addLink(WebLink* link);
    int32_t countLinks() const { return int32_t(links.size()); }
    WebLink* getLink(int32_t index) const { return links[size_t(index)]; }

    uint32_t uniqueID = 0;
    FString effectName;
    FString effectAppName;
    FString skinDefine;
    FString helpFileName;
    FUID classId;
    FUID editorClassId;
    FString menuTitle;
    int32_t numMonoOutputs = -1;
    int32_t numStereoOutputs = -1;
    int32_t num51Outputs = -1;
    std::vector<FString> monoOutputNames;
    std::vector<FString> stereoOutputNames;
    std::vector<FString> surroundOutputNames;
    double masterTuneCenterHz = 440.0;
    int32_t defaultCategory = -1;
    int32_t receiveMidiCC = 1;

private:
    std::vector<WebLink*> links; // one reference each
};

// The module's one record, made with the defaults on first use.
VSTPluginInfo& getPluginInfo();
