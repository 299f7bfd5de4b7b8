#pragma once

#include "plugin/core/EditorConnection.h"
#include "plugin/engine/MainSideControlSnapshot.h"
#include "plugin/engine/OutputMeters.h"
#include "plugin/taps/CustomTapTypes.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace jorv::qnt::ui
{
// Everything the creature reads of the plug-in, once per tick, on the message
// thread. The readings of the audio thread are lock-free copies; a stale one
// only delays what the creature shows by a tick. A seam: tests hand the panel
// a source whose values they set by hand.
class CreatureInputSource
{
public:
    virtual ~CreatureInputSource() = default;

    // A parameter's plain value, or nothing for an id the plug-in does not have.
    virtual std::optional<float> parameterPlainValue(juce::StringRef id) const = 0;
    virtual MainSideControlSnapshot getMainSideControlSnapshot() const = 0;
    virtual CustomTapSnapshot getCustomTapSnapshot() const = 0;
    virtual ModulationDisplayValues readModulationDisplayBlock() const = 0;
    virtual TapDisplaySnapshot getTapDisplaySnapshot() const = 0;
    virtual AudioActivitySnapshot getAudioActivity() const = 0;
    virtual int getAudioBlockCounter() const = 0;
    // The last block went through the bypassed path, or the host suspended processing.
    virtual bool isAudioBypassed() const = 0;
    virtual bool isProcessingSuspended() const = 0;
    virtual bool isStereoMirrorVisualSwapped() const = 0;
};

// The source over the editor's connection to the processor.
class ConnectionCreatureSource final : public CreatureInputSource
{
public:
    explicit ConnectionCreatureSource(EditorConnection& connectionToUse) noexcept : connection(connectionToUse) {}

    std::optional<float> parameterPlainValue(juce::StringRef id) const override;
    MainSideControlSnapshot getMainSideControlSnapshot() const override;
    CustomTapSnapshot getCustomTapSnapshot() const override;
    ModulationDisplayValues readModulationDisplayBlock() const override;
    TapDisplaySnapshot getTapDisplaySnapshot() const override;
    AudioActivitySnapshot getAudioActivity() const override;
    int getAudioBlockCounter() const override;
    bool isAudioBypassed() const override;
    bool isProcessingSuspended() const override;
    bool isStereoMirrorVisualSwapped() const override;

private:
    EditorConnection& connection;
};
} // namespace jorv::qnt::ui
