#pragma once
#include <string>
#include <vector>

// The process's fonts: fontconfig's set, to which folders of fonts that a
// bundle brings along can be added, and metrics through Pango. Family names
// are UTF-8. Main thread only.
namespace platform::fonts {

// Horizontal metrics of a family's regular face, per em. What Pango does not
// tell stays 0.
struct Metrics
{
    float ascent = 0;
    float descent = 0;
    float leading = 0;
    float averageAdvance = 0;
    float maxAdvance = 0;
    float minLeftSideBearing = 0;
    float minRightSideBearing = 0;
    float stemWidth = 0;
    float stemHeight = 0;
    float capHeight = 0;
    float xHeight = 0;
    float italicAngle = 0;
    float underlinePosition = 0;
    float underlineThickness = 0;
};

// Adds every font in the folder to this process's font set (not the user's).
// False when the path names no folder. Fonts added after the
// first metrics were fetched are seen by later look-ups too.
bool addFontFolder(const std::string& path);

// The families of the font set, each once by its first name, in fontconfig's order.
std::vector<std::string> listFamilies();

// The family that fontconfig would draw a name with (its best match);
// empty when nothing matches.
std::string bestMatch(const std::string& name);

// The family of the user-interface font.
std::string uiFontFamily();

// False when no font for the family can be loaded.
bool getMetrics(const std::string& family, Metrics& out);

} // namespace platform::fonts
