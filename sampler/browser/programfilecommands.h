#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CmContainer;
class IProgressHook;
class IVstSamplerHost;
class VstSamplerPatch;
class VstSamplesPool;

// The browser's commands on program files on disk: "Assign to Category",
// "Repair FXP Files" and "Convert XML Files to FXP Files". They work on the
// selected nodes (program nodes and native folders, walked without following
// links); a progress hook's cancel flag is read between files.
namespace ProgramFileCommands {

// What the commands ask of the sampler and its editor.
struct Hooks
{
    // Loads a program file, resolves its samples and writes it back in the
    // current format; true when done.
    std::function<bool(const std::string& path)> repair;
    // Writes a program as a program file.
    std::function<bool(const std::string& path, VstSamplerPatch* program)> save;
};

// Every program file below a folder, depth first (links are not followed).
std::vector<std::string> collectProgramFiles(const std::string& folder);

// Writes the pair into every category node of the selection and every
// program file below its folders; the number of programs written.
int32_t assignToCategory(CmContainer& selection, int16_t category, int16_t subcategory, IProgressHook* progress);

// The backup of a program file: "old" before its name (unless it already
// begins so), made free with "-01", "-02", ... before the extension.
std::string backupPathFor(const std::string& path);

// Asks whether to back up ("Make Copy"), overwrite ("Continue") or stop,
// then repairs every program file of the selection and below its folders;
// the number repaired.
int32_t repairProgramFiles(CmContainer& selection, const Hooks& hooks, IProgressHook* progress);

// Turns each XML program file into a program file beside it (its name with
// ".fxp", made free); the XML files stay. The paths written.
std::vector<std::string> convertXmlFiles(const std::vector<std::string>& files, IVstSamplerHost* host,
    VstSamplesPool* pool, const Hooks& hooks);
// Lets the user choose the XML files first.
std::vector<std::string> chooseAndConvertXmlFiles(IVstSamplerHost* host, VstSamplesPool* pool, const Hooks& hooks);

} // namespace ProgramFileCommands
