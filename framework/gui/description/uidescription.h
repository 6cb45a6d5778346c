#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/description/fdescriptionnodes.h"
#include "framework/gui/description/fskinnode.h"

#include <vector>

class FFileSystem;
class FPath;
class FStream;
class IProgressHook;
class UAnimation;
class UBitmap;
class UBitmapCollection;
class UBitmapFont;
class UComplexWindowShape;
class UCursor;
class UIDescription;
class UScheme;
class FTemplateNode;

// The process-wide option word of the description code.
extern uint32_t gDescriptionOptions;
enum : uint32_t {
    kDescriptionResetScheme = 0x01,
    kDescriptionKeepComments = 0x02,
    kDescriptionIncludes = 0x04,
    kDescriptionIndexing = 0x08,
    kDescriptionTranslate = 0x10,
    // Skin scripts run: loading a skin registers the script engine and makes
    // the UI script context. Off by default.
    kDescriptionScripts = 0x20,
    kDescriptionDefaultOptions = 0x1D,
};

// A skin description: the node tree, the file system its files are read
// through and the path of its file there. Counted; made with one reference.
// Main thread only.
class UIDescription : public CmObject
{
public:
    UIDescription();
    // Starts empty: a copy never shares the tree or the file system.
    UIDescription(const UIDescription& other);
    UIDescription& operator=(const UIDescription&) = delete;
    ~UIDescription() override;

    FSkinNode* getRoot() const { return root; }
    FFileSystem* getFileSystem() const { return fileSystem; }
    const FPath* getPath() const { return path; }
    // Retains the file system; copies the path (empty when none).
    void setFileSystem(FFileSystem* system, const FPath* path);

    FTemplateNode* findTemplate(const char* name) const;
    bool getColor(const char* name, UColor& out) const;
    void setColor(const char* name, const UColor& color);
    bool getDefine(const char* name, int32_t& out) const;
    FInfoNode* findInfoNode(const char* name) const;
    bool getHeaderInfo(const char* name, FTypes::String& out) const;
    bool setHeaderInfo(const char* name, const char* value, bool create);
    FScriptNode* findScriptNode(const char* name) const;
    // The script of that name, compiled on first use by the skin's script
    // runtime and kept in its node; null without the runtime or the script.
    using ScriptCompiler = CmObject* (*)(UIDescription* description, FScriptNode* node);
    static void setScriptCompiler(ScriptCompiler compiler);
    CmObject* getScript(const char* name);
    // New settings of a customisable view made from the "customsettings"
    // resource of that name (one reference for the caller) by the installed
    // maker; null without either.
    using CustomSettingsMaker = CmObject* (*)(UIDescription* description, FTagNode* node);
    static void setCustomSettingsMaker(CustomSettingsMaker maker);
    CmObject* getCustomViewSettings(const char* name);
    FBitmapNode* findBitmapNode(const char* name) const;
    FShapeNode* findShapeNode(const char* name) const;
    bool hasSchemeSection() const;

    // Moves the other's header, templates, resources, scheme and definitions
    // children here and releases the other.
    void merge(UIDescription* other);
    void resolveTemplates();
    // Paths of the header's includes whose condition holds; the caller
    // releases them.
    int32_t collectIncludes(std::vector<FPath*>& list) const;
    int32_t collectTranslations(std::vector<FPath*>& list) const;
    void loadTranslations();
    void loadSchemeCursors();
    // Takes a preset the skin ships; the preset pool above installs it. The
    // preset reference passes to the sink.
    using PresetSink = void (*)(const char* listName, const char* presetName, CmObject* preset, bool canModify);
    static void setPresetSink(PresetSink sink);
    // Makes the tinted bitmap of a "themebitmap" node from its source and
    // item name (a new reference); the skins layer above installs it.
    using ThemeBitmapMaker = UBitmap* (*)(UBitmap* source, const char* itemName);
    static void setThemeBitmapMaker(ThemeBitmapMaker maker);
    // The resources' "preset" files, each handed to the sink; a file that
    // does not open or read is skipped.
    void loadPresets();
    // The scheme section's colours, sizes and fonts into the scheme.
    void applyScheme(UScheme* scheme);

    // Resources (objects kept in their nodes, no reference for the caller)
    UBitmap* getBitmap(const char* name, bool withMask = true);
    UBitmap* getNodeBitmap(FBitmapNode* node, bool withMask);
    UBitmap* loadBitmapFile(FBitmapNode* node, bool applyMask);
    UBitmap* getPreviewBitmap();
    bool detachBitmap(UBitmap* bitmap);
    UCursor* getCursor(const char* name);
    UCursor* loadCursorFile(FCursorNode* node);
    UBitmapCollection* getBitmapCollection(const char* name);
    UComplexWindowShape* getWindowShape(const char* name);
    UBitmapFont* getBitmapFont(const char* name);
    // A new animation for the view, owned by the caller; null when none.
    UAnimation* createAnimation(const char* name, CmObject* view, UBitmap* animated);
    void loadAllResources();

    // Text form
    bool saveXml(FPath* path, IProgressHook* hook);
    bool writeXml(FStream* stream, IProgressHook* hook);
    // The node as one empty element, attributes unescaped.
    static void writeNodeElement(const FTagNode* node, FTypes::String& out);

    // Binary form: marker, type, body, child count, children.
    static constexpr int32_t kNodeMarker = 0x45444F4E;
    static bool writeNodeRecord(FStream& stream, const FTagNode* node);
    // The node with its children, or null for a damaged record.
    static FTagNode* readNodeRecord(FStream& stream);

    CM_DECLARE_CLASS(UIDescription, CmObject)

private:
    UBitmap* makeFromSource(FBitmapNode* node, bool fileWithMask, bool& fromFile);
    UBitmap* makeFilmStrip(FFilmStripNode* node);
    UBitmap* makeDynamicBitmap(FDynamicBitmapNode* node);
    UBitmap* makeThemeBitmap(FThemeBitmapNode* node);
    UBitmap* makeSection(FSectionNode* node, bool withMask);
    bool fileExists(const char* path) const;

    FSkinNode* root;
    FFileSystem* fileSystem = nullptr;
    FPath* path = nullptr;
};
