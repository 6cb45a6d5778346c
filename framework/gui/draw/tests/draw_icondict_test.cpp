// The icon dictionary: named, folder, volume and file-type icons of paths.
#include "framework/base/cmtlinkedlist.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/furl.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uicondict.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

UBitmap* drawIconDictBitmap()
{
    return new UDIBitmap(UPoint(16, 16), 32);
}

// Each icon is set with true as the third argument, which hands the creator's reference to the
// dictionary. That is why no test releases a bitmap it passed in this way.
TEST(IconDict, VolumeKindsAnswerTheirNamedIconsAndHarddiskForTheRest)
{
    UIconDict dict;
    // Constructing a dictionary while there is none makes it the one that UIconDict::get()
    // answers.
    EXPECT_EQ(UIconDict::get(), &dict);
    UBitmap* disk = drawIconDictBitmap();
    UBitmap* floppy = drawIconDictBitmap();
    UBitmap* cd = drawIconDictBitmap();
    UBitmap* net = drawIconDictBitmap();
    dict.setNamedIcon("Harddisk", disk, true, 0);
    dict.setNamedIcon("Floppy", floppy, true, 0);
    dict.setNamedIcon("CD-ROM", cd, true, 0);
    dict.setNamedIcon("Network Drive", net, true, 0);
    // Kinds 2, 4, 8 and 32 have a named icon of their own. Kinds 16, 64 and even 0 have none and
    // must come back as the "Harddisk" icon, so an unknown kind still shows something.
    const struct
    {
        int32_t kind;
        UBitmap* icon;
    } cases[] = { { 2, disk }, { 4, floppy }, { 8, cd }, { 32, net }, { 16, disk }, { 64, disk }, { 0, disk } };
    for (const auto& c : cases)
        EXPECT_EQ(dict.getVolumeIcon(c.kind, 0), c.icon) << c.kind;
    // The icons above went into slot 0. The fallback to "Harddisk" stays within the slot asked
    // for, so slot 1 answers null rather than borrowing from slot 0.
    EXPECT_EQ(dict.getVolumeIcon(2, 1), nullptr) << "slot 1 is empty";
}

TEST(IconDict, FolderPathsAnswerTheFolderIconsOpenOrClosed)
{
    UIconDict dict;
    ASSERT_NE(dict.getFolderIcon(), nullptr) << "folder icons are made when asked for";
    ASSERT_NE(dict.getOpenFolderIcon(), nullptr);
    // The two pictures must differ, or the open and closed lookups below could not be told apart.
    ASSERT_NE(dict.getFolderIcon(), dict.getOpenFolderIcon());
    FNPath folder("/tmp", FPath::kFolder);
    EXPECT_EQ(dict.lookUpPath(&folder, false, 0), dict.getFolderIcon());
    EXPECT_EQ(dict.lookUpPath(&folder, true, 0), dict.getOpenFolderIcon());
    UBitmap* icon = dict.getIconForPath(&folder, 0);
    EXPECT_EQ(icon, dict.getFolderIcon());
    // getIconForPath gives the caller a reference, while lookUpPath and getFolderIcon only lend
    // the icon. The count is taken while the extra reference is held, so it must be one lower
    // after the release. The dictionary's own reference keeps the icon alive for that last check.
    const int32_t refs = icon->getRefCount();
    icon->release();
    EXPECT_EQ(dict.getFolderIcon()->getRefCount(), refs - 1) << "the caller got a reference of its own";
}

// The volumes' icons are read when the dictionary is first used, yet answer
// as if read at once: an icon set afterwards replaces the one read.
TEST(IconDict, VolumeIconsReadOnFirstUseGiveWayToIconsSetAfterThem)
{
    ASSERT_NE(gFileSystem, nullptr);
    CmTLinkedList<FPath*> volumes;
    // The list is only needed to learn whether a local disk exists. The answer is taken before the
    // loop empties the list, and each path removed is released because the list handed over a
    // reference with it.
    gFileSystem->collectVolumes(volumes, FNFileSystem::kVolumeLocalDisk);
    const bool localDisk = !volumes.isEmpty();
    while (!volumes.isEmpty())
        volumes.removeFirst()->decRef();
    if (!localDisk)
        GTEST_SKIP() << "no local disk volume here";
    {
        // The inner scope ends this dictionary before the next one is made, so the second starts
        // without icons and has to read the volumes itself.
        UIconDict dict;
        dict.loadVolumeIcons();
        EXPECT_NE(dict.getVolumeIcon(FNFileSystem::kVolumeLocalDisk, 0), nullptr);
    }
    UIconDict dict;
    dict.loadVolumeIcons();
    // Nothing is looked up between loadVolumeIcons and setNamedIcon. The delayed reading therefore
    // has its chance to run after the icon was set, and it must not overwrite it.
    UBitmap* mine = drawIconDictBitmap();
    dict.setNamedIcon("Harddisk", mine, true, 0);
    EXPECT_EQ(dict.getVolumeIcon(FNFileSystem::kVolumeLocalDisk, 0), mine);
    // The count is taken after the first use, when the volume icons are in. Setting "Harddisk"
    // again replaces an existing entry, so a higher count could only come from entries added by a
    // second reading.
    const int32_t entries = dict.countEntries();
    dict.setNamedIcon("Harddisk", drawIconDictBitmap(), true, 0);
    EXPECT_EQ(dict.countEntries(), entries) << "the volumes are read once";
}

TEST(IconDict, AProtocolsNamedIconWinsOverItsPathsFileType)
{
    UIconDict dict;
    FFileType wave("Wave", "WAVE", "wav");
    UBitmap* typeIcon = drawIconDictBitmap();
    UBitmap* protocolIcon = drawIconDictBitmap();
    dict.setIcon(wave, typeIcon, true, 0);
    FUrl url("http", "example", "/kit/kick.wav");
    // Before "http" has an icon the answer may depend on the path's file type. The check only
    // rules out the protocol icon, which the dictionary has not been given yet.
    EXPECT_NE(dict.lookUpPath(&url, false, 0), protocolIcon);
    // The name is the URL's protocol. Once it has an icon, that icon wins even though the .wav
    // type also has one.
    dict.setNamedIcon("http", protocolIcon, true, 0);
    EXPECT_EQ(dict.lookUpPath(&url, false, 0), protocolIcon);
    // "ftp" has no named icon and "/notes" has no extension to take a type from, so both steps of
    // the lookup fail and the answer is null.
    FUrl other("ftp", "example", "/notes");
    EXPECT_EQ(dict.lookUpPath(&other, false, 0), nullptr) << "no named icon and no known type";
}

TEST(IconDict, AFileTypeWithoutAnEntryIsMadeOnceAndKept)
{
    UIconDict dict;
    FNPath file("/tmp/brisel-icon-test.aif", FPath::kFile);
    // The request counter is not tied to this dictionary and may already have been raised by
    // earlier tests, so only the difference is checked.
    const int32_t before = getSystemIconRequests();
    UBitmap* first = dict.lookUpPath(&file, false, 0);
    UBitmap* second = dict.lookUpPath(&file, false, 0);
    // Whether .aif has a type depends on the machine. Without one there is no key to keep an icon
    // under, and the checks below would not apply.
    if (!file.getFileType().isValid())
        GTEST_SKIP() << "no registered type for .aif here";
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // Two lookups may cost only one system request: the first stores the icon under the file type
    // and the second finds it there.
    EXPECT_EQ(getSystemIconRequests(), before + 1);
    EXPECT_EQ(dict.countEntries(), 1);
}

TEST(IconDict, StoringTheSameIconAgainChangesNoReferenceCount)
{
    UIconDict dict;
    FFileType text("Text", "TEXT", "txt");
    UBitmap* icon = drawIconDictBitmap();
    dict.setIcon(text, icon, true, 0);
    const int32_t refs = icon->getRefCount();
    // setIcon with true takes one reference from the caller, so the test adds one to give away.
    // When the icon is already stored the dictionary must drop the surplus: with a count of 1,
    // incRef makes it 2 and setIcon brings it back to 1.
    icon->incRef();
    dict.setIcon(text, icon, true, 0);
    EXPECT_EQ(icon->getRefCount(), refs);
    EXPECT_EQ(dict.getIcon(const_cast<FFileType*>(&text), 0), icon);
    EXPECT_EQ(dict.countEntries(), 1);
    UBitmap* replacement = drawIconDictBitmap();
    // With false the dictionary adds a reference of its own. The creator's 1 and the dictionary's
    // 1 make 2, and the creator has to release its share.
    dict.setIcon(text, replacement, false, 0);
    EXPECT_EQ(replacement->getRefCount(), 2) << "shared with the caller";
    replacement->release();
}

TEST(IconDict, OnlyTheFirstDictionaryIsTheModulesAndItLetsGo)
{
    {
        UIconDict first;
        // Locals are destroyed in reverse order, so this one goes first. Neither its construction
        // nor its end may disturb the pointer to the first; only the end of the first clears it,
        // so get() never answers a dead object.
        UIconDict second;
        EXPECT_EQ(UIconDict::get(), &first);
    }
    EXPECT_EQ(UIconDict::get(), nullptr);
}

} // namespace

namespace {

// The pixels of the picture file, as a bitmap reads them.
bool drawIconDictSamePixels(UBitmap* icon, const char* file)
{
    // An icon of another bitmap class makes the cast null and counts as different. The sizes are
    // compared before the pixels, so the loops stay inside both bitmaps.
    auto* shown = cmCast<UDIBitmap>(icon);
    UDIBitmap expected(file, 32);
    if (!shown || shown->getWidth() != expected.getWidth() || shown->getHeight() != expected.getHeight())
        return false;
    for (int32_t y = 0; y < shown->getHeight(); ++y)
        for (int32_t x = 0; x < shown->getWidth(); ++x)
            if (shown->getPixel(x, y) != expected.getPixel(x, y))
                return false;
    return true;
}

} // namespace

// With Debian's MIME database and icon theme installed (shared-mime-info,
// adwaita-icon-theme), files and folders show the desktop's icons; a type
// the desktop does not know shows ours.
TEST(IconDict, FilesAndFoldersShowTheDesktopsIconsAndOursWhereItHasNone)
{
    const char* audio = "/usr/share/icons/Adwaita/16x16/mimetypes/audio-x-generic.png";
    const char* folderPicture = "/usr/share/icons/Adwaita/16x16/places/folder.png";
    // The test compares against these very files, so it can only run where they are readable.
    if (access("/usr/share/mime/globs2", R_OK) != 0 || access(audio, R_OK) != 0 || access(folderPicture, R_OK) != 0)
        GTEST_SKIP() << "shared-mime-info or adwaita-icon-theme is not installed";
    UIconDict dict;
    EXPECT_TRUE(drawIconDictSamePixels(dict.getFolderIcon(), folderPicture));

    FFileType wave("Wave", "WAVE", "wav");
    // getSystemIconForType returns a reference that the caller must release, unlike getFolderIcon
    // above, whose answer is not released.
    UBitmap* shown = getSystemIconForType(wave);
    EXPECT_TRUE(drawIconDictSamePixels(shown, audio));
    shown->release();

    FNPath take("/tmp/take.wav", FPath::kFile);
    UBitmap* own = dict.getIconForPath(&take, 0);
    EXPECT_TRUE(drawIconDictSamePixels(own, audio)) << "a native file shows its type's icon";
    own->release();

    // A file whose type only the desktop knows is looked up once per type.
    FNPath film("/tmp/film.mkv", FPath::kFile);
    FNPath other("/tmp/other.mkv", FPath::kFile);
    UBitmap* first = dict.getIconForPath(&film, 0);
    UBitmap* second = dict.getIconForPath(&other, 0);
    // Both files share one type, so they share one bitmap. Each call still gave out its own
    // reference, which is why the same object is released twice below.
    EXPECT_EQ(first, second);
    EXPECT_TRUE(drawIconDictSamePixels(first, "/usr/share/icons/Adwaita/16x16/mimetypes/video-x-generic.png"));
    first->release();
    second->release();

    FFileType program("Effect Program", "FxP", "fxp");
    UBitmap* ours = getSystemIconForType(program);
    UBitmap* document = newDocumentIconBitmap();
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(ours->getWidth(), 16);
    // The fallback is compared pixel by pixel with a freshly made document icon, since the two are
    // separate objects and their pointers prove nothing.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(cmCast<UDIBitmap>(ours)->getPixel(x, y), cmCast<UDIBitmap>(document)->getPixel(x, y));
    document->release();
    ours->release();
}
