/*
 * Forwards each reading to the editor's connection and keeps no copy, so two calls in one tick may
 * return different states, and a caller that needs consistent values should hold on to one
 * snapshot. The connection is held by reference and must outlive this object.
 */
#include "editor/creature/CreatureInputSource.h"

#include "plugin/engine/MainSideControlStore.h"
#include "plugin/taps/CustomTapMap.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace jorv::qnt::ui
{
// The parameter stores a normalised 0..1 value; convertFrom0to1 maps it to the parameter's own
// range. An unknown id yields a null pointer, which becomes an empty optional rather than a
// made-up number.
std::optional<float> ConnectionCreatureSource::parameterPlainValue(juce::StringRef id) const
{
    auto* parameter = connection.getValueTreeState().getParameter(id);
    if (parameter == nullptr)
        return std::nullopt;
    return parameter->convertFrom0to1(parameter->getValue());
}

MainSideControlSnapshot ConnectionCreatureSource::getMainSideControlSnapshot() const
{
    return connection.getMainSideControlStore().getMainSideControlSnapshot();
}

CustomTapSnapshot ConnectionCreatureSource::getCustomTapSnapshot() const { return connection.getCustomTapMap().getCustomTapSnapshot(); }
ModulationDisplayValues ConnectionCreatureSource::readModulationDisplayBlock() const { return connection.readModulationDisplayBlock(); }
TapDisplaySnapshot ConnectionCreatureSource::getTapDisplaySnapshot() const { return connection.getTapDisplaySnapshot(); }
AudioActivitySnapshot ConnectionCreatureSource::getAudioActivity() const { return connection.getAudioActivity(); }
int ConnectionCreatureSource::getAudioBlockCounter() const { return connection.getAudioBlockCounter(); }
bool ConnectionCreatureSource::isAudioBypassed() const { return connection.isAudioBypassed(); }
bool ConnectionCreatureSource::isProcessingSuspended() const { return connection.isProcessingSuspended(); }
bool ConnectionCreatureSource::isStereoMirrorVisualSwapped() const { return connection.isStereoMirrorVisualSwapped(); }
} // namespace jorv::qnt::ui
