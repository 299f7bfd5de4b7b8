// Renders audio through the built VST3 bundle, loaded through JUCE's own VST3
// hosting as a DAW loads it, and prints per configuration the real-time
// factor on one core and the peak memory. `jorvqnt_host_bench --help` lists
// the configurations.

#include "bench/BenchmarkConfigurations.h"
#include "support/ExpectedParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#ifndef JORVQNT_VST3_BUNDLE
 #error "JORVQNT_VST3_BUNDLE must name the built VST3 bundle"
#endif

using namespace jorv::qnt::bench;

namespace
{
// Reported through access.count in place of the size of the host's own list, so a walk over
// access.setNormalisedAt covers host positions 0 to 193.
constexpr int numOwnParameters = 194;

// Searches the table from the start by exact text match. An unknown ID ends the process with
// status 1, so callers can use the returned reference without a check.
const jorv::qnt::test::ExpectedParameter& expectedParameter(const char* id)
{
    for (const auto& p : jorv::qnt::test::expectedParameters())
        if (std::strcmp(p.id, id) == 0)
            return p;
    std::fprintf(stderr, "unknown parameter %s\n", id);
    std::exit(1);
}

// The host sees the plug-in's parameters in the order of its own table.
juce::AudioProcessorParameter& hostParameter(juce::AudioPluginInstance& plugin, const char* id)
{
    // Uses hostIndex directly as a position in the host's list, so the table has to match the
    // bundle that was built.
    return *plugin.getParameters()[expectedParameter(id).hostIndex];
}

// The plug-in's own state chunk inside the host's VST3 state, edited and
// loaded back: the route a host's project takes.
bool editPatchState(juce::AudioPluginInstance& plugin, const std::function<void(juce::XmlElement& patch)>& edit)
{
    // Parameter changes reach the plug-in with its next audio call: one
    // block first, so the state carries them.
    juce::AudioBuffer<float> silence(std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
    // A new AudioBuffer holds uninitialised samples, and this block must feed silence into the
    // plug-in.
    silence.clear();
    juce::MidiBuffer midi;
    plugin.processBlock(silence, midi);

    // The state is nested: JUCE's binary form of an XML document, whose IComponent child holds the
    // plug-in's own chunk as base64 text, which is again binary XML. Each layer that fails to
    // unpack returns false before anything is loaded back.
    juce::MemoryBlock hostState;
    plugin.getStateInformation(hostState);
    auto outer = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize()));
    auto* component = outer != nullptr ? outer->getChildByName("IComponent") : nullptr;
    if (component == nullptr)
        return false;

    // MemoryBlock's base64 is JUCE's own format with the size in front, so the decoding here and
    // toBase64Encoding below have to stay a pair.
    juce::MemoryBlock chunk;
    if (! chunk.fromBase64Encoding(component->getAllSubText()))
        return false;
    auto patch = juce::AudioProcessor::getXmlFromBinary(chunk.getData(), static_cast<int>(chunk.getSize()));
    if (patch == nullptr)
        return false;
    edit(*patch);

    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary(*patch, edited);
    // The old text has to go first: getAllSubText joins all text below the element, so a second
    // text node would be read together with the stale one.
    component->deleteAllTextElements();
    component->addTextElement(edited.toBase64Encoding());
    juce::MemoryBlock newHostState;
    juce::AudioProcessor::copyXmlToBinary(*outer, newHostState);
    plugin.setStateInformation(newHostState.getData(), static_cast<int>(newHostState.getSize()));
    // True means the edited state was handed over; setStateInformation itself returns no result.
    return true;
}

// The custom tap map switched on.
bool switchCustomTapMapOn(juce::AudioPluginInstance& plugin)
{
    // Creates the map's element if the patch has none; an existing one keeps its other attributes
    // and children.
    return editPatchState(plugin, [](juce::XmlElement& patch) {
        auto* map = patch.getChildByName("CustomTapMap");
        if (map == nullptr)
            map = patch.createNewChildElement("CustomTapMap");
        map->setAttribute("active", 1);
    });
}

// Root properties of the patch (the MIDI control map's mode and lanes).
bool setRootProperties(juce::AudioPluginInstance& plugin, const std::vector<std::pair<const char*, int>>& properties)
{
    // All properties go in with one save and load, not one round trip each.
    return editPatchState(plugin, [&properties](juce::XmlElement& patch) {
        for (const auto& [property, value] : properties)
            patch.setAttribute(property, value);
    });
}

// The lambdas keep a reference to the plug-in, so the access must not outlive it. Parameter
// setters go through the host's parameter list, while the map, root property and child setters
// rewrite the whole state through editPatchState.
ParameterAccess accessTo(juce::AudioPluginInstance& plugin)
{
    ParameterAccess access;
    access.setPlain = [&plugin](const char* id, float value) {
        const auto& expected = expectedParameter(id);
        // Linear mapping to 0..1: with a range of -50 to 50, the value 25 becomes (25 + 50) / 100
        // = 0.75.
        hostParameter(plugin, id).setValueNotifyingHost((value - expected.range.min) / (expected.range.max - expected.range.min));
    };
    access.setNormalised = [&plugin](const char* id, float value) { hostParameter(plugin, id).setValueNotifyingHost(value); };
    access.count = [] { return numOwnParameters; };
    access.setNormalisedAt = [&plugin](int index, float value) { plugin.getParameters()[index]->setValueNotifyingHost(value); };
    access.indexOf = [](const char* id) { return expectedParameter(id).hostIndex; };
    access.switchCustomTapMapOn = [&plugin] { return switchCustomTapMapOn(plugin); };
    access.setRootProperties = [&plugin](const std::vector<std::pair<const char*, int>>& properties) {
        return setRootProperties(plugin, properties);
    };
    access.addPatchChild = [&plugin](const juce::XmlElement& child) {
        return editPatchState(plugin, [&child](juce::XmlElement& patch) {
            // Clearing the tag first leaves exactly one child with that name, however often a
            // patch is set up. The patch takes ownership of what it is given, hence the heap copy
            // of the caller's element.
            patch.deleteAllChildElementsWithTagName(child.getTagName());
            patch.addChildElement(new juce::XmlElement(child));
        });
    };
    return access;
}

// The scanner only describes what the bundle holds; the instance comes from the format manager,
// which therefore needs the VST3 format registered beforehand. A bundle with no type or several
// gives nullptr.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin(juce::AudioPluginFormatManager& formats)
{
    juce::OwnedArray<juce::PluginDescription> found;
    juce::VST3PluginFormat scanner;
    scanner.findAllTypesForFile(found, JORVQNT_VST3_BUNDLE);
    if (found.size() != 1)
        return nullptr;
    juce::String error;
    auto plugin = formats.createPluginInstance(*found[0], sampleRate, blockSize, error);
    if (plugin == nullptr)
        std::fprintf(stderr, "cannot load %s: %s\n", JORVQNT_VST3_BUNDLE, error.toRawUTF8());
    return plugin;
}

// Each configuration gets a new plug-in instance, so no parameter or state carries over from the
// one before. Returns -1.0 if the patch cannot be set up, and ends the process if the plug-in
// cannot be loaded.
double measure(juce::AudioPluginFormatManager& formats, const Configuration& configuration, double seconds)
{
    auto plugin = loadPlugin(formats);
    if (plugin == nullptr)
        std::exit(1);
    plugin->setPlayConfigDetails(2, 2, sampleRate, blockSize);
    // Has to come before setUpPatch, since editing the state renders a block and processBlock
    // needs a prepared plug-in.
    plugin->prepareToPlay(sampleRate, blockSize);
    const auto parameters = accessTo(*plugin);
    if (! setUpPatch(configuration.patch, parameters))
        return -1.0;

    // Main input and output, and the (disabled) sidechain's channels.
    juce::AudioBuffer<float> buffer(std::max(plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), blockSize);
    const double factor = renderTimed(configuration, parameters, seconds,
                                      [&plugin](juce::AudioBuffer<float>& b, juce::MidiBuffer& m) { plugin->processBlock(b, m); }, buffer);
    plugin->releaseResources();
    return factor;
}
} // namespace

int main(int argc, char** argv)
{
    double seconds = 60.0;
    std::vector<const Configuration*> chosen;
    int exitCode = 0;
    // Arguments are settled before JUCE starts; on false the exit code is whatever the parser
    // stored.
    if (! parseArguments(argc, argv, "Renders audio through the jorvQNT VST3 bundle, hosted as a DAW hosts it,", seconds, chosen,
                         exitCode))
        return exitCode;

    // Declared before the format manager so that it is destroyed after it, keeping JUCE's message
    // system alive for as long as plug-ins can exist.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioPluginFormatManager formats;
    formats.addFormat(new juce::VST3PluginFormat());
    runAll("jorvQNT benchmark (hosted VST3 bundle " JORVQNT_VST3_BUNDLE ")", seconds, chosen,
           [&formats](const Configuration& c, double s) { return measure(formats, c, s); });
    return 0;
}
