// The icon dictionary: named, folder, volume and file-type icons of paths.
#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/furl.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uicondict.h"

#include <gtest/gtest.h>

namespace {

UBitmap* drawIconDictBitmap()
{
    return new UDIBitmap(UPoint(16, 16), 32);
}

TEST(IconDict, VolumeKindsAnswerTheirNamedIconsAndHarddiskForTheRest)
{
    UIconDict dict;
    EXPECT_EQ(UIconDict::get(), &dict);
    UBitmap* disk = drawIconDictBitmap();
    UBitmap* floppy = drawIconDictBitmap();
    UBitmap* cd = drawIconDictBitmap();
    UBitmap* net = drawIconDictBitmap();
    dict.setNamedIcon("Harddisk", disk, true, 0);
    dict.setNamedIcon("Floppy", floppy, true, 0);
    dict.setNamedIcon("CD-ROM", cd, true, 0);
    dict.setNamedIcon("Network Drive", net, true, 0);
    const struct
    {
        int32_t kind;
        UBitmap* icon;
    } cases[] = { { 2, disk }, { 4, floppy }, { 8, cd }, { 32, net }, { 16, disk }, { 64, disk }, { 0, disk } };
    for (const auto& c : cases)
        EXPECT_EQ(dict.getVolumeIcon(c.kind, 0), c.icon) << c.kind;
    EXPECT_EQ(dict.getVolumeIcon(2, 1), nullptr) << "slot 1 is empty";
}

TEST(IconDict, FolderPathsAnswerTheFolderIconsOpenOrClosed)
{
    UIconDict dict;
    ASSERT_NE(dict.getFolderIcon(), nullptr) << "our own folder icons are made at once";
    ASSERT_NE(dict.getOpenFolderIcon(), nullptr);
    ASSERT_NE(dict.getFolderIcon(), dict.getOpenFolderIcon());
    FNPath folder("/tmp", FPath::kFolder);
    EXPECT_EQ(dict.lookUpPath(&folder, false, 0), dict.getFolderIcon());
    EXPECT_EQ(dict.lookUpPath(&folder, true, 0), dict.getOpenFolderIcon());
    UBitmap* icon = dict.getIconForPath(&folder, 0);
    EXPECT_EQ(icon, dict.getFolderIcon());
    const int32_t refs = icon->getRefCount();
    icon->release();
    EXPECT_EQ(dict.getFolderIcon()->getRefCount(), refs - 1) << "the caller got a reference of its own";
}

TEST(IconDict, AProtocolsNamedIconWinsOverItsPathsFileType)
{
    UIconDict dict;
    FFileType wave("Wave", "WAVE", "wav");
    UBitmap* typeIcon = drawIconDictBitmap();
    UBitmap* protocolIcon = drawIconDictBitmap();
    dict.setIcon(wave, typeIcon, true, 0);
    FUrl url("http", "example", "/kit/kick.wav");
    EXPECT_NE(dict.lookUpPath(&url, false, 0), protocolIcon);
    dict.setNamedIcon("http", protocolIcon, true, 0);
    EXPECT_EQ(dict.lookUpPath(&url, false, 0), protocolIcon);
    FUrl other("ftp", "example", "/notes");
    EXPECT_EQ(dict.lookUpPath(&other, false, 0), nullptr) << "no named icon and no known type";
}

TEST(IconDict, AFileTypeWithoutAnEntryIsMadeOnceAndKept)
{
    UIconDict dict;
    FNPath file("/tmp/brisel-icon-test.aif", FPath::kFile);
    const int32_t before = getSystemIconRequests();
    UBitmap* first = dict.lookUpPath(&file, false, 0);
    UBitmap* second = dict.lookUpPath(&file, false, 0);
    if (!file.getFileType().isValid())
        GTEST_SKIP() << "no registered type for .aif here";
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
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
    icon->incRef();
    dict.setIcon(text, icon, true, 0);
    EXPECT_EQ(icon->getRefCount(), refs);
    EXPECT_EQ(dict.getIcon(const_cast<FFileType*>(&text), 0), icon);
    EXPECT_EQ(dict.countEntries(), 1);
    UBitmap* replacement = drawIconDictBitmap();
    dict.setIcon(text, replacement, false, 0);
    EXPECT_EQ(replacement->getRefCount(), 2) << "shared with the caller";
    replacement->release();
}

TEST(IconDict, OnlyTheFirstDictionaryIsTheModulesAndItLetsGo)
{
    {
        UIconDict first;
        UIconDict second;
        EXPECT_EQ(UIconDict::get(), &first);
    }
    EXPECT_EQ(UIconDict::get(), nullptr);
}

} // namespace
