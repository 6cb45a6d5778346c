/*
 * Tests the lookup from a file name to its MIME type, from the type to icon names, and from those
 * names to a picture file. The fixture writes a small database and three themes below a temporary
 * folder, and each test builds its MimeDatabase or IconTheme on that folder, so the expected
 * answers follow from the text in SetUp. The last test runs the whole chain on the installed
 * system data instead.
 */
#include "platform/fs/desktopicons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace platform::fs;
namespace fsys = std::filesystem;

namespace {

// A data folder of the test's own: a small MIME database and two icon
// themes, one inheriting the other.
class DesktopIcons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/desktopiconsXXXXXX";
        root = ::mkdtemp(pattern);
        // Fields are weight, type, pattern and optional flags. The set holds pairs that compete
        // for one name: *.gz with *.tar.gz by length, *.C with *.c by case, and the two *.fxb
        // lines by weight. The last two lines are malformed, one without fields and one whose type
        // has no slash.
        write("data/mime/globs2", "# generated\n"
                                  "50:audio/x-wav:*.wav\n"
                                  "50:application/gzip:*.gz\n"
                                  "50:application/x-compressed-tar:*.tar.gz\n"
                                  "50:text/x-makefile:makefile\n"
                                  "50:text/x-c++src:*.C:cs\n"
                                  "50:text/x-csrc:*.c\n"
                                  "80:application/x-sampler-bank:*.fxb\n"
                                  "20:application/x-other-bank:*.fxb\n"
                                  "garbage line\n"
                                  "50:notatype:*.bad\n");
        // Gives one type an icon of its own, which has to come before the name derived from the
        // type.
        write("data/mime/icons", "application/x-sampler-bank:sampler-bank\n");
        // Overrides the generic name that would otherwise be "application-x-generic".
        write("data/mime/generic-icons", "application/gzip:package-x-generic\n");
        // Two fixed sizes let a request fall between them. The scalable folder covers 8 to 512, so
        // size alone would make it fit every request below.
        write("data/icons/Tidy/index.theme", "[Icon Theme]\nName=Tidy\nInherits=Plain\n"
                                             "Directories=16x16/mimetypes,32x32/mimetypes,scalable/mimetypes\n\n"
                                             "[16x16/mimetypes]\nSize=16\nType=Fixed\n\n"
                                             "[32x32/mimetypes]\nSize=32\nType=Fixed\n\n"
                                             "[scalable/mimetypes]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        write("data/icons/Plain/index.theme", "[Icon Theme]\nName=Plain\nDirectories=48x48/mimetypes\n\n"
                                              "[48x48/mimetypes]\nSize=48\nType=Threshold\n");
        // Neither Tidy nor Plain names hicolor as a parent, so finding its icon shows that it is
        // searched without being inherited.
        write("data/icons/hicolor/index.theme", "[Icon Theme]\nName=hicolor\nDirectories=16x16/apps\n\n"
                                                "[16x16/apps]\nSize=16\nType=Threshold\n");
        // The content is no real image: the lookups are judged by the path they answer.
        for (const char* icon : { "Tidy/16x16/mimetypes/audio-x-wav.png", "Tidy/32x32/mimetypes/audio-x-wav.png",
                                  "Tidy/32x32/mimetypes/text-x-generic.png",
                                  "Tidy/scalable/mimetypes/package-x-generic.svg",
                                  "Plain/48x48/mimetypes/package-x-generic.png", "hicolor/16x16/apps/sampler-bank.png" })
            write(std::string("data/icons/") + icon, "png");
        // Lies outside every theme, beside the icons folder. The FIFO made next has a matching
        // name in the right size folder and must still be passed over.
        write("data/pixmaps/lonely.png", "png");
        ::mkfifo((root + "/data/icons/Tidy/16x16/mimetypes/text-x-csrc.png").c_str(), 0600);
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The overload with an error code doesn't throw, so a failed cleanup can't end the test
        // run.
        fsys::remove_all(root, ignored);
    }
    void write(const std::string& name, const std::string& text)
    {
        const fsys::path path = fsys::path(root) / name;
        // The parents are made first, since an ofstream creates a file but no folders.
        fsys::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    std::string data() const { return root + "/data"; }
    std::string icon(const std::string& rest) const { return root + "/data/icons/" + rest; }

    std::string root;
};

} // namespace

TEST_F(DesktopIcons, AFileNamesTypeComesFromTheHeaviestLongestPattern)
{
    MimeDatabase database({ data() });
    struct Case
    {
        const char* name;
        const char* type;
    };
    // "songs.tar.gz" fits *.gz and *.tar.gz, both of weight 50, and the longer pattern must win.
    // "main.C" fits *.C exactly and *.c when case is ignored, at equal weight and length, and the
    // case-sensitive pattern must win. "all.fxb" goes to weight 80 over 20. The type without a
    // slash must give nothing for "x.bad".
    for (const Case& c : { Case { "take.wav", "audio/x-wav" }, Case { "TAKE.WAV", "audio/x-wav" },
                           Case { "songs.tar.gz", "application/x-compressed-tar" }, Case { "a.gz", "application/gzip" },
                           Case { "Makefile", "text/x-makefile" }, Case { "main.C", "text/x-c++src" },
                           Case { "main.c", "text/x-csrc" }, Case { "all.fxb", "application/x-sampler-bank" },
                           Case { "x.bad", "" }, Case { "noextension", "" }, Case { "", "" } })
        EXPECT_EQ(database.typeOfName(c.name), c.type) << c.name;
}

TEST_F(DesktopIcons, ATypesIconNamesGoFromItsOwnToItsGenericOne)
{
    MimeDatabase database({ data() });
    using Names = std::vector<std::string>;
    // The database names no icon for this type, so both names derive from the type itself.
    EXPECT_EQ(database.iconNames("audio/x-wav"), (Names { "audio-x-wav", "audio-x-generic" }));
    EXPECT_EQ(database.iconNames("application/gzip"), (Names { "application-gzip", "package-x-generic" }));
    // All three sources in order: the database's icon, the type with a dash, and the generic name
    // built from "application".
    EXPECT_EQ(database.iconNames("application/x-sampler-bank"),
              (Names { "sampler-bank", "application-x-sampler-bank", "application-x-generic" }));
    // A type without a slash has no media part to build names from, so the list is empty.
    EXPECT_TRUE(database.iconNames("nonsense").empty());
    EXPECT_TRUE(database.iconNames("").empty());
}

TEST_F(DesktopIcons, TheThemeAnswersTheSizeAskedForOrTheNearestThenWhatItInherits)
{
    IconTheme theme("Tidy", { data() + "/icons" });
    struct Case
    {
        std::vector<std::string> names;
        int32_t size;
        std::string file;
    };
    // Size 22 is 6 away from 16 and 10 away from 32, so the 16-pixel picture is expected. With two
    // names, the second is used once the first is found nowhere.
    const Case cases[] = {
        { { "audio-x-wav" }, 16, icon("Tidy/16x16/mimetypes/audio-x-wav.png") },
        { { "audio-x-wav" }, 32, icon("Tidy/32x32/mimetypes/audio-x-wav.png") },
        { { "audio-x-wav" }, 22, icon("Tidy/16x16/mimetypes/audio-x-wav.png") },
        // Only a 32-pixel picture: the nearest is taken.
        { { "text-x-foo", "text-x-generic" }, 16, icon("Tidy/32x32/mimetypes/text-x-generic.png") },
        // The theme has only an SVG of it, the inherited one a PNG.
        { { "package-x-generic" }, 16, icon("Plain/48x48/mimetypes/package-x-generic.png") },
        { { "sampler-bank" }, 16, icon("hicolor/16x16/apps/sampler-bank.png") },
        { { "lonely" }, 16, data() + "/pixmaps/lonely.png" },
        // A FIFO in the theme is no picture; a name with a path is none.
        { { "text-x-csrc" }, 16, "" },
        { { "../../Tidy/16x16/mimetypes/audio-x-wav" }, 16, "" },
        { { "nothing-like-it" }, 16, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(theme.findIcon(c.names, c.size), c.file) << c.names.front() << " " << c.size;
    // No folder of this name exists, so only the fallback theme can answer.
    IconTheme missing("Gone", { data() + "/icons" });
    EXPECT_EQ(missing.findIcon({ "sampler-bank" }, 16), icon("hicolor/16x16/apps/sampler-bank.png"))
        << "hicolor stands behind every theme";
}

// Debian's own database and theme, when installed (shared-mime-info,
// adwaita-icon-theme).
TEST(DesktopIconsOfTheSystem, AWaveFileHasTheDesktopsAudioIcon)
{
    // Both files are needed: the first gives the type, the second the theme that has the picture.
    if (::access("/usr/share/mime/globs2", R_OK) != 0 || ::access("/usr/share/icons/Adwaita/index.theme", R_OK) != 0)
        GTEST_SKIP() << "shared-mime-info or adwaita-icon-theme is not installed";
    const std::string type = MimeDatabase::system().typeOfName("take.wav");
    EXPECT_EQ(type, "audio/x-wav");
    const std::string file = IconTheme::system().findIcon(MimeDatabase::system().iconNames(type), 16);
    EXPECT_NE(file.find("/16x16/"), std::string::npos) << file;
    // Accepts the icon of the exact type as well as the generic audio one, since themes differ in
    // which they carry.
    EXPECT_NE(file.find("audio-x-"), std::string::npos) << file;
}
