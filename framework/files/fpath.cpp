#include "framework/files/fpath.h"

#include "framework/core/ulanguage.h"

#include <cstring>
#include <initializer_list>

CM_IMPLEMENT_CLASS(FPath, CmObject)

namespace {

bool endsWithSlash(const FTypes::String& text)
{
    int32_t n = LanguageSupport::countCharacters(text.text());
    return n > 0 && LanguageSupport::isCharacterAt(text.text(), n - 1, '/');
}

void copyOut(char* buffer, const FTypes::String& text)
{
    if (buffer)
        memcpy(buffer, text.text(), size_t(text.length()) + 1);
}

} // namespace

FPath::FPath() = default;

FPath::FPath(const char* name, const char* folderText, int32_t kind)
    : name(name ? name : "")
    , kind(int16_t(kind))
{
    setFolder(folderText);
}

FPath::FPath(const char* name, const FPath& parent, int32_t kind)
    : name(name ? name : "")
    , kind(int16_t(kind))
    , folder(parent.folder)
{
    // A parent without a name (the root) adds no second '/'.
    if (parent.isFolder() && !parent.name.isEmpty()) {
        folder.append(parent.name);
        folder.append('/');
    }
}

FPath::FPath(const char* fullPath, int32_t kind)
{
    setFullPath(fullPath, kind);
}

FPath::FPath(const FPath& other)
    : CmObject(other)
    , name(other.name)
    , fileType(other.fileType)
    , flags(other.flags)
    , kind(other.kind)
    , folder(other.folder)
{
}

FPath::~FPath() = default;

int32_t FPath::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IPath::iid || iid == IPath2::iid) {
        incRef();
        *obj = static_cast<IPath2*>(&pathInterface);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

IPath2* FPath::asIPath2()
{
    return &pathInterface;
}

void FPath::setName(const char* text)
{
    name = text ? text : "";
}

const char* FPath::getName() const
{
    return name.text();
}

int32_t FPath::findExtension(bool checkType) const
{
    const char* text = name.text();
    const char* dot = LanguageSupport::findLastCharacter(text, '.');
    if (!dot)
        return -1;
    const char* candidate = dot + 1;
    if (!checkType || !fileType.isValid())
        return strchr(candidate, ' ') ? -1 : int32_t(candidate - text);
    FTypes::String c(candidate);
    if (c.compare(fileType.getExtension(), 2) == 0 || c.compare(fileType.getUnixType(), 2) == 0)
        return int32_t(candidate - text);
    return -1;
}

bool FPath::getExtension(FTypes::String& out) const
{
    int32_t at = findExtension(true);
    if (at < 0)
        return false;
    out = name.text() + at;
    return true;
}

bool FPath::getBaseName(FTypes::String& out, bool checkType) const
{
    int32_t at = findExtension(checkType);
    if (at < 0)
        out = name;
    else
        out.assign(name.text(), at - 1);
    return true;
}

bool FPath::makeUnique()
{
    return false;
}

void FPath::setFileType(const FFileType& type)
{
    fileType.assign(type);
}

void FPath::adjustExtension(bool)
{
}

void FPath::detectFileType(bool)
{
    FTypes::String extension;
    if (getExtension(extension)) {
        fileType.setExtension(extension);
        fileType.setUnixType(extension);
    } else {
        fileType.setExtension("???");
        fileType.setUnixType("???");
    }
}

const FFileType& FPath::getFileType()
{
    if (isFolder()) {
        if (!*fileType.getName())
            fileType.setName("Directory");
    } else if (!fileType.isValid()) {
        detectFileType(true);
    }
    return fileType;
}

void FPath::descend(const char* newName, int32_t newKind)
{
    if (!folder.isEmpty() && !endsWithSlash(folder))
        folder.append('/');
    if (!name.isEmpty()) {
        folder.append(name);
        folder.append('/');
    }
    name = newName ? newName : "";
    kind = int16_t(newKind);
}

bool FPath::ascend()
{
    kind = kFolder;
    if (isRootText(folder.text())) {
        if (name.isEmpty())
            return false;
        name = "";
        int32_t n = folder.length();
        if (n > 0 && folder.text()[n - 1] == '/' && folder.text()[0] != '/')
            folder.remove(n - 1, 1);
        return true;
    }
    if (folder.isEmpty())
        return false;
    int32_t script = LanguageSupport::computeSystemLanguage();
    // Trailing slashes go, one character at a time, but never the first one.
    for (int32_t n = LanguageSupport::countCharacters(script, folder.text());
         n > 1 && LanguageSupport::isCharacterAt(script, folder.text(), n - 1, '/'); --n)
        LanguageSupport::setCharacterAt(script, folder.getBuffer(), n - 1, 0);
    const char* text = folder.text();
    const char* slash = LanguageSupport::findLastCharacter(script, text, '/');
    if (!slash) {
        // A relative path of one folder: that folder becomes the name, so the
        // path names its parent instead of running the two texts together.
        name = folder;
        folder = "";
        return true;
    }
    FTypes::String parentName(slash + 1);
    folder.resize(int32_t(slash - text) + 1);
    name = parentName;
    return true;
}

bool FPath::isRoot() const
{
    FTypes::String full;
    getFullPath(full);
    return isRootText(full.text());
}

bool FPath::isAbsolute() const
{
    return folder.isEmpty() || folder.text()[0] == '/';
}

bool FPath::isInFolder(const FPath& folderPath) const
{
    if (!folderPath.isFolder())
        return false;
    FTypes::String mine, theirs;
    getFullPath(mine);
    folderPath.getFullPath(theirs);
    int32_t n = theirs.length();
    if (n == 0 || n > mine.length())
        return false;
    if (isCaseSensitive() != folderPath.isCaseSensitive())
        return false;
    if (mine.compareN(theirs, n, isCaseSensitive() ? 1 : 2) != 0)
        return false;
    // Whole segments only: "/a/bc" is not inside "/a/b".
    return n == mine.length() || theirs.text()[n - 1] == '/' || mine.text()[n] == '/';
}

bool FPath::getFolderText(FTypes::String& out) const
{
    out = folder;
    return true;
}

void FPath::setFolder(const char* text)
{
    folder = text ? text : "";
    if (!folder.isEmpty() && !endsWithSlash(folder))
        folder.append('/');
}

bool FPath::getFullPath(FTypes::String& out) const
{
    out = folder;
    out.append(name);
    return true;
}

bool FPath::setFullPath(const char* text, int32_t newKind)
{
    const char* t = text ? text : "";
    kind = int16_t(newKind);
    folder = t;
    if (isRootText(t)) {
        // The root has no name.
        kind = kFolder;
        name = "";
        return true;
    }
    int32_t n = folder.length();
    if (n > 0 && folder.text()[n - 1] == '/')
        folder.remove(n - 1, 1);
    int32_t slash = folder.lastIndexOf('/', 1);
    if (slash >= 0) {
        name = folder.text() + slash + 1;
        folder.resize(slash + 1);
    } else {
        // No folder part: the whole text is the name.
        name = folder;
        folder = "";
    }
    return true;
}

bool FPath::isRootText(const char* text) const
{
    return text && strcmp(text, "/") == 0;
}

void FPath::assign(const FPath& other)
{
    if (&other == this)
        return;
    name = other.name;
    folder = other.folder;
    kind = other.kind;
    fileType.assign(other.fileType);
    flags = other.flags;
}

bool FPath::hasSameText(const FPath& other) const
{
    return name.compare(other.name, 0) == 0 && folder.compare(other.folder, 0) == 0;
}

bool FPath::isEqual(const CmObject* other) const
{
    const FPath* p = cmCast<FPath>(other);
    return p && hasSameText(*p);
}

uint32_t FPath::hash(uint32_t size) const
{
    if (size == 0)
        return 0;
    uint32_t h = 0;
    for (const FTypes::String* s : { &folder, &name }) {
        for (const char* p = s->text(); *p; ++p)
            h = (h * 64 + uint32_t(int32_t(int8_t(*p)))) % size;
    }
    return h;
}

bool FPath::load(FArchive&)
{
    return false;
}

bool FPath::store(FArchive&) const
{
    return false;
}

int32_t FPath::interfaceKind(int32_t k)
{
    return k == kFolder || k == kLink || k == kPackage ? k : kFile;
}

FPath* pathFromInterface(FUnknown* path)
{
    return cmCast<FPath>(path);
}

int32_t FPath::PathInterface::getPath(char* buffer)
{
    FTypes::String full;
    owner->getFullPath(full);
    copyOut(buffer, full);
    return kResultOk;
}

int32_t FPath::PathInterface::setPath(const char* text, int32_t k)
{
    owner->setFullPath(text, interfaceKind(k));
    return kResultOk;
}

int32_t FPath::PathInterface::setName(const char* text)
{
    owner->setName(text);
    return kResultOk;
}

int32_t FPath::PathInterface::getName(char* buffer)
{
    copyOut(buffer, owner->name);
    return kResultOk;
}

int32_t FPath::PathInterface::getFolder(char* buffer)
{
    copyOut(buffer, owner->folder);
    return kResultOk;
}

int32_t FPath::PathInterface::getKind(int32_t* k)
{
    if (!k)
        return kResultOk;
    if (owner->isFile())
        *k = kFile;
    else if (owner->isFolder())
        *k = kFolder;
    else if (owner->isLink())
        *k = kLink;
    else if (owner->isPackage())
        *k = kPackage;
    return kResultOk;
}

int32_t FPath::PathInterface::descend(const char* n, int32_t k)
{
    owner->descend(n, interfaceKind(k));
    return kResultOk;
}

int32_t FPath::PathInterface::ascend()
{
    owner->ascend();
    return kResultOk;
}

int32_t FPath::PathInterface::getFileType(FFileTypeRecord* record)
{
    const FFileType& t = owner->getFileType();
    if (record)
        t.toRecord(*record);
    return kResultOk;
}

int32_t FPath::PathInterface::setFileType(const FFileTypeRecord* record)
{
    if (record) {
        FFileType t;
        t.fromRecord(*record);
        owner->setFileType(t);
    }
    return kResultOk;
}

int32_t FPath::PathInterface::makeUnique()
{
    owner->makeUnique();
    return kResultOk;
}

int32_t FPath::PathInterface::clone(IPath2** copy)
{
    if (!copy)
        return kResultOk;
    CmObject* c = owner->clone();
    FPath* p = cmCast<FPath>(c);
    if (!p && c)
        c->release();
    *copy = p ? p->asIPath2() : nullptr;
    return kResultOk;
}

int32_t FPath::PathInterface::adjustExtension(bool replace)
{
    owner->adjustExtension(replace);
    return kResultOk;
}

int32_t FPath::PathInterface::getExtension(char* buffer32)
{
    FTypes::String extension;
    if (!owner->getExtension(extension) || extension.length() >= 32)
        return kResultFalse;
    copyOut(buffer32, extension);
    return kResultOk;
}

int32_t FPath::PathInterface::getBaseName(char* buffer)
{
    FTypes::String base;
    owner->getBaseName(base, false);
    copyOut(buffer, base);
    return kResultOk;
}
