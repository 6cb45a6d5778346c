#pragma once
#include "framework/gui/values/uvalue.h"

#include <cstdint>
#include <string>
#include <vector>

class CPlugIn;
class VstSampler;

// The value through which a control shows and edits one parameter of a
// plug-in: an integer 0..steps over the plug-in's normalised number, read
// back from the plug-in whenever asked, every edit sent as an automated
// change and a gesture bracketed with begin- and end-edit. With texts it is
// a list value whose step i shows text i. Main thread.
class VSTParameterProxy : public UValue
{
    CM_DECLARE_IDENTITY(VSTParameterProxy, UValue)
public:
    static constexpr int32_t kDefaultSteps = 32768;
    // A wheel or arrow step of a 32768-step proxy.
    static constexpr int32_t kWideStep = 327;

    VSTParameterProxy(CPlugIn* plugin, int32_t index);
    VSTParameterProxy(const VSTParameterProxy& other) = default;
    VSTParameterProxy* clone() const override { return new VSTParameterProxy(*this); }

    void setValue(int32_t value) override;
    int32_t getValue() const override;
    int32_t getMax() const override { return steps; }
    void setMax(int32_t maximum) override;
    // The plug-in's own value.
    float getNormalized() const override;
    // Clamped, sent once per new value (unless notifications are off, when
    // only the cache keeps it), read back and announced.
    void setNormalized(float value) override;
    void increment() override;
    void decrement() override;
    bool getDefault(int32_t& value) const override;
    bool setDefault(int32_t value) override;
    void beginEdit() override;
    void endEdit() override;
    void toString(FTypes::String& text) const override;
    // The plug-in parses the text; an accepted one is read back and announced.
    void fromString(const char* text) override;

    // Sends the value to the plug-in as an automated change.
    virtual void applyToTarget(float value);

    // The step count becomes the text count - 1 (the default its middle).
    void addText(const char* text);
    // A list ending with a null entry.
    void addTexts(const char* const* texts);
    int32_t getTextCount() const { return int32_t(texts.size()); }
    // Text i, or null.
    const char* getStepText(int32_t index) const;
    float getCachedValue() const { return cached; }
    CPlugIn* getPlugin() const { return plugin; }

protected:
    // The host parameter the gesture brackets stand for; -1 none.
    virtual int32_t getHostIndex() const { return tag; }
    // Reads the plug-in's value into the cache and announces a change.
    void readBack();

    CPlugIn* plugin;

private:
    int32_t steps = kDefaultSteps;
    // The last value read from or sent to the plug-in.
    mutable float cached = -1.0f;
    float defaultStep = float(kDefaultSteps / 2);
    std::vector<std::string> texts;
    bool busy = false;
};

// The instrument's parameters made on the proxy, for the callers of its header.
#include "sampler/pluginui/vstsamplerparameter.h"
