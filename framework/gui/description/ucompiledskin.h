#pragma once
#include <cstdint>

class CmTime;
class FNPath;
class FPath;
class FStream;
class FTagNode;
class UIDescription;

// The compiled skin: a parsed description kept as a binary file, used
// instead of the XML while it is not older than the skin file (and, for an
// XML skin, than every file it includes) and was written under the current
// translation language. Nothing in the program writes or reads it yet.
//
// Layout (32-bit integers in the framework's file byte order, tags read as
// their letters): "UIDC", version, the language as a length-prefixed text,
// then the header ("SHDR" and one node record, or 0), the resources ("RSRC",
// a count and the records, or 0), the scheme ("SCHM" and one record, or 0)
// and the templates ("TMPL", a count and the records, or 0).

inline constexpr int32_t kCompiledSkinVersion = 4106;

// The cache file of a skin: "<hash>_<name>.compiled" in "Compiled Skins" of
// the preferences folder. The caller releases it.
FNPath* getCompiledSkinPath(const FPath* skinPath);
// The hash of a folder text that the cache name starts with.
uint32_t compiledSkinHash(const char* folderText);

// Writes the cache file through a save beside it; false when it cannot be made.
bool saveCompiledSkin(UIDescription* description, const FPath* skinPath);
bool writeCompiledSkin(FStream& stream, UIDescription* description);
bool writeCompiledSkinNode(FStream& stream, const FTagNode* node);

// What a read knows: the stream and, for an XML skin, the cache file's time
// and the skin's path, so that newer included files make the cache unused.
struct CompiledSkinReader
{
    FStream* stream = nullptr;
    const CmTime* cacheTime = nullptr;
    const FPath* skinPath = nullptr;
};

// A new description, or null for a cache that is stale, of another
// language, or damaged in any way (counts and lengths are checked against
// what the stream holds).
UIDescription* readCompiledSkin(CompiledSkinReader& reader, bool headerOnly);
FTagNode* readCompiledSkinNode(CompiledSkinReader& reader);
bool isIncludeNewer(CompiledSkinReader& reader, const char* includeName);
// The cache of the skin when it is there and current; else null.
UIDescription* loadCompiledSkin(const FPath* skinPath, bool headerOnly);
