#pragma once
#include <string>
#include <vector>

class UsfFolder;
class UsfSamp;

// Where the sample paths an instrument file names may lead. Such paths come
// from the file and are not trusted: they are used only when, normalised, they
// lie inside the import root, which is the home folder when the instrument lies
// in it, else the mounted volume that holds it. One thread at a time.
class UsfImportRoot
{
public:
    // Finds the root for the instrument at path, from the live system ($HOME
    // and the mounted volumes) or from the view given to setSystem.
    void findFor(const std::string& instrumentPath);
    // A fixed view of the system in place of the live one.
    void setSystem(const std::string& home, const std::vector<std::string>& mountPoints);
    const std::string& getRoot() const { return root; }

    // A path the user gave relative to the working folder (usfdump's) is
    // taken from there; empty when the working folder is unknown.
    static std::string absolutePath(const std::string& path);

    // An absolute path with empty and "." components dropped and ".." taking
    // the previous one back; false for a relative path, a path that climbs
    // above "/" or one holding a zero byte. A trailing "/" is kept.
    static bool normalise(const std::string& path, std::string& out);
    // Whether path is folder or lies below it (both normalised).
    static bool isWithin(const std::string& path, const std::string& folder);
    // The folder normalised with a trailing "/", when it lies inside the root.
    bool acceptFolder(const std::string& folder, std::string& out) const;
    // Devices, pipes and folders are never sample files.
    static bool isRegularFile(const std::string& path);
    // A colon path (volume name, then folders) as a folder inside the root with
    // a trailing "/": the volume is the mount point whose last component is
    // the volume name. No part may be "." or ".." or hold a "/".
    bool resolveVolumePath(const char* colonPath, std::string& out) const;

    // The sample of the folder whose file name (with its extension) is name;
    // samples are named without their extension.
    static UsfSamp* findSampleByFileName(UsfFolder* folder, const char* name);

private:
    std::string root;
    std::vector<std::string> mountPoints;
    bool fixed = false;
    std::string fixedHome;
    std::vector<std::string> fixedMounts;
};
