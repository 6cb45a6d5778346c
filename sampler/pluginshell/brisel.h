#pragma once
#include "sampler/engine/vstsampler.h"

// The product's ID checker: also used on its own to recognise the product's
// files and chunks.
class BriselSamplerID : public VstSamplerID
{
public:
    bool isPluginId(int32_t id) const override;
    bool isChunkId(int32_t id) const override;
};

// The product over the instrument object: counts the live instances, runs
// the module set-up for the first, and gives the product's texts and pins.
// Main thread.
class Brisel : public VstSampler
{
public:
    static constexpr const char* kProductName = "Brisel 3";
    static constexpr const char* kPinPrefix = "Bri";

    Brisel(platform::aukit::ComponentInstance* instance, int32_t programCount, int32_t parameterCount);
    ~Brisel() override;

    // The caller's buffer for getStatusText holds this many bytes.
    static constexpr int32_t kStatusTextSize = 256;
    // Sub-folder of the user's preset folder that keeps imported preset
    // files once their presets are saved in the user preset file.
    static constexpr const char* kImportBackupFolder = "Imported Backup";

    static int32_t getInstanceCount();
    // Enters every built-in effect of the factory in the effect registry,
    // once per process; the number of effects registered by this call.
    static int32_t registerEffects();

    void open() override;
    void shutDown() override;
    bool string2parameter(int32_t index, const char* text) override;
    // The controller file of the process ("controllers.ini" in the product's
    // folder of the user's application data), empty when there is none.
    static const VstPath& getControllerFile();
    void getParameterName(int32_t index, char* text) override;
    bool getParameterProperties(int32_t, VstParameterProperties*) override { return false; }
    bool getOutputProperties(int32_t index, VstPinProperties* properties) override;
    bool getProductString(char* text) override;
    // The sample pool's status line; false, with the text untouched, when
    // there is no pool or fewer than two processor cores.
    bool getStatusText(char* text) override;
    bool getEffectName(char* text) override;
    int32_t canDo(const char* text) override;
    bool isAcceptedPluginId(int32_t id) override;
    bool isAcceptedChunkId(int32_t id) override;
};

// The class the component entry creates: one program and 3920 parameters,
// with the editor object the module's editor hook makes (none without it).
class VstSamplerEdit : public Brisel
{
public:
    static constexpr int32_t kParameterCount = 3920;

    explicit VstSamplerEdit(platform::aukit::ComponentInstance* instance);
    ~VstSamplerEdit() override;
    IVsEditor* getEditor() override { return editorFace; }
    void shutDown() override;

private:
    IVsEditor* editorFace = nullptr;
};
