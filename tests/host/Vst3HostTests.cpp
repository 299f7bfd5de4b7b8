// Loads the built VST3 bundle through JUCE's own VST3 hosting and checks what
// a host sees of it: identity, buses, MIDI, the 194 parameters with their
// defaults and texts, programs and their switching, state save and restore,
// and the audio path.
#include "support/ExpectedParameters.h"
#include "support/RecipeMapFixture.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

#ifndef JORVQNT_VST3_BUNDLE
 #error "JORVQNT_VST3_BUNDLE must name the built VST3 bundle"
#endif

namespace
{
using jorv::qnt::test::ExpectedParameter;
using jorv::qnt::test::ParameterKind;

constexpr int numOwnParameters = 194;

// One hosted instance per test, created the way a DAW does: scan the bundle,
// then instantiate the plug-in class it describes.
class HostedPlugin : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;

    void SetUp() override
    {
        formats.addFormat(new juce::VST3PluginFormat());

        juce::OwnedArray<juce::PluginDescription> found;
        juce::VST3PluginFormat scanner;
        scanner.findAllTypesForFile(found, JORVQNT_VST3_BUNDLE);
        ASSERT_EQ(found.size(), 1) << "bundle " << JORVQNT_VST3_BUNDLE;
        description = *found[0];

        juce::String error;
        plugin = formats.createPluginInstance(description, sampleRate, blockSize, error);
        ASSERT_NE(plugin, nullptr) << error;
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin.reset();
    }

    juce::AudioProcessorParameter& parameterAt(int index) { return *plugin->getParameters()[index]; }

    // The wrapper's "Program" parameter, through which a VST3 host switches programs.
    juce::AudioProcessorParameter* programParameter()
    {
        for (auto* parameter : plugin->getParameters())
            if (parameter->getName(1024) == "Program")
                return parameter;
        return nullptr;
    }

    // Parameter writes from a VST3 host reach the plug-in's processor with the
    // next audio call, as they do in a DAW.
    void processSilence(int numBlocks = 1)
    {
        juce::AudioBuffer<float> buffer(juce::jmax(plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()),
                                        blockSize);
        juce::MidiBuffer midi;
        for (int i = 0; i < numBlocks; ++i)
        {
            buffer.clear();
            plugin->processBlock(buffer, midi);
        }
    }
};

TEST_F(HostedPlugin, IdentifiesAsJorvQNT)
{
    EXPECT_EQ(description.name, "jorvQNT");
    EXPECT_EQ(description.pluginFormatName, "VST3");
    EXPECT_EQ(description.manufacturerName, "Jorv Soft");
    EXPECT_EQ(description.version, "1.0.0");
    EXPECT_FALSE(description.isInstrument);
    EXPECT_EQ(plugin->getName(), "jorvQNT");
}

TEST(Vst3Bundle, ExportsTheModuleEntryPoints)
{
    const auto binaries = juce::File(JORVQNT_VST3_BUNDLE).getChildFile("Contents")
                              .findChildFiles(juce::File::findFiles, true, "*.so");
    ASSERT_EQ(binaries.size(), 1);

    juce::DynamicLibrary library;
    ASSERT_TRUE(library.open(binaries[0].getFullPathName()));
    for (const char* entryPoint : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        EXPECT_NE(library.getFunction(entryPoint), nullptr) << entryPoint;
}

TEST_F(HostedPlugin, BusesAreInputSidechainAndOutput)
{
    ASSERT_EQ(plugin->getBusCount(true), 2);
    ASSERT_EQ(plugin->getBusCount(false), 1);

    auto* input = plugin->getBus(true, 0);
    auto* sidechain = plugin->getBus(true, 1);
    auto* output = plugin->getBus(false, 0);

    EXPECT_EQ(input->getName(), "INPUT");
    EXPECT_TRUE(input->isEnabled());
    EXPECT_EQ(input->getCurrentLayout(), juce::AudioChannelSet::stereo());

    EXPECT_EQ(sidechain->getName(), "Sidechain");
    EXPECT_FALSE(sidechain->isEnabled());
    EXPECT_EQ(sidechain->getLastEnabledLayout(), juce::AudioChannelSet::stereo());

    EXPECT_EQ(output->getName(), "Output");
    EXPECT_TRUE(output->isEnabled());
    EXPECT_EQ(output->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

TEST_F(HostedPlugin, HostNegotiatesLayoutsByTheBusRule)
{
    auto withSidechain = plugin->getBusesLayout();
    withSidechain.inputBuses.getReference(1) = juce::AudioChannelSet::stereo();
    EXPECT_TRUE(plugin->checkBusesLayoutSupported(withSidechain));

    auto monoOut = plugin->getBusesLayout();
    monoOut.outputBuses.getReference(0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE(plugin->checkBusesLayoutSupported(monoOut));
}

TEST_F(HostedPlugin, AcceptsMidiAndProducesNone)
{
    EXPECT_TRUE(plugin->acceptsMidi());
    EXPECT_FALSE(plugin->producesMidi());

    plugin->prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 10);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), 20);
    plugin->processBlock(buffer, midi);
    EXPECT_TRUE(midi.isEmpty());
}

TEST_F(HostedPlugin, ReportsAnInfiniteTail)
{
    plugin->prepareToPlay(sampleRate, blockSize);
    EXPECT_TRUE(std::isinf(plugin->getTailLengthSeconds()));
    EXPECT_GT(plugin->getTailLengthSeconds(), 0.0);
}

TEST_F(HostedPlugin, OwnParametersComeFirstWithNamesDefaultsAndTexts)
{
    const auto& parameters = plugin->getParameters();
    ASSERT_GE(parameters.size(), numOwnParameters);

    for (const auto& row : jorv::qnt::test::expectedParameters())
    {
        SCOPED_TRACE(std::to_string(row.hostIndex) + " " + row.id);
        auto& p = parameterAt(row.hostIndex);
        EXPECT_EQ(p.getName(1024), row.name);
        EXPECT_NEAR(p.getDefaultValue(), row.normalisedDefault(), 1.0e-6f);
        EXPECT_NEAR(p.getValue(), row.normalisedDefault(), 1.0e-6f);
        EXPECT_EQ(p.getCurrentValueAsText(), row.expectedDefaultText());

        if (row.kind == ParameterKind::choice)
        {
            const auto& choices = *row.choices;
            EXPECT_EQ(p.getNumSteps(), choices.size());
            for (int i = 0; i < choices.size(); ++i)
                EXPECT_EQ(p.getText((float) i / (float) (choices.size() - 1), 1024), choices[i]) << "choice " << i;
        }
        else if (row.kind == ParameterKind::toggle)
        {
            EXPECT_EQ(p.getNumSteps(), 2);
            EXPECT_EQ(p.getText(1.0f, 1024), row.onText);
            EXPECT_EQ(p.getText(0.0f, 1024), "Off");
        }
    }
}

TEST_F(HostedPlugin, WrapperParametersFollowTheOwnOnes)
{
    const auto& parameters = plugin->getParameters();
    juce::StringArray extraNames;
    for (int i = numOwnParameters; i < parameters.size(); ++i)
        extraNames.add(parameters[i]->getName(1024));

    EXPECT_TRUE(extraNames.contains("Bypass")) << extraNames.joinIntoString(", ").substring(0, 200);

    // None of the wrapper's parameters takes the name of one of ours.
    for (const auto& row : jorv::qnt::test::expectedParameters())
        EXPECT_FALSE(extraNames.contains(row.name)) << row.name;
}

TEST_F(HostedPlugin, OffersOneHundredTwentyEightPrograms)
{
    EXPECT_EQ(plugin->getNumPrograms(), 128);
    EXPECT_EQ(plugin->getCurrentProgram(), 0);

    auto* program = programParameter();
    ASSERT_NE(program, nullptr);
    for (int i = 0; i < 128; ++i)
    {
        const auto name = "Preset " + juce::String(i + 1).paddedLeft('0', 3);
        EXPECT_EQ(plugin->getProgramName(i), name);
        EXPECT_EQ(program->getText((float) i / 127.0f, 1024), name);
    }
}

TEST_F(HostedPlugin, StateRestoreBringsBackParameterValues)
{
    plugin->prepareToPlay(sampleRate, blockSize);

    struct Edit
    {
        int hostIndex;
        float saved;
        float changed;
    };
    const Edit edits[] {
        { 0, 0.25f, 0.9f },                  // delay
        { 14, 1.0f, 0.0f },                  // twelveTap
        { 39, 3.0f / 6.0f, 1.0f },           // lfo1Wave "SQR"
        { 24, 0.5f, 0.1f },                  // rndSeed
    };

    for (const auto& e : edits)
        parameterAt(e.hostIndex).setValueNotifyingHost(e.saved);
    processSilence();

    juce::MemoryBlock state;
    plugin->getStateInformation(state);
    ASSERT_GT(state.getSize(), 0u);

    for (const auto& e : edits)
        parameterAt(e.hostIndex).setValueNotifyingHost(e.changed);
    processSilence();
    EXPECT_NEAR(parameterAt(0).getValue(), 0.9f, 1.0e-4f);

    plugin->setStateInformation(state.getData(), (int) state.getSize());
    processSilence();

    for (const auto& e : edits)
        EXPECT_NEAR(parameterAt(e.hostIndex).getValue(), e.saved, 1.0e-4f) << "host index " << e.hostIndex;
    EXPECT_EQ(parameterAt(0).getCurrentValueAsText(), "31.75");
    EXPECT_EQ(parameterAt(39).getCurrentValueAsText(), "SQR");
}

// The host's state wraps the plug-in's component state (the plug-in chunk,
// then the wrapper's private trailer ending in its size field and the text
// "JUCEPrivateData") in its own XML. These helpers open and re-close it.
juce::MemoryBlock componentStateOf(const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int) hostState.getSize()))
        if (auto* child = xml->getChildByName("IComponent"))
            component.fromBase64Encoding(child->getAllSubText());
    return component;
}

juce::MemoryBlock withComponentState(const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int) hostState.getSize());
    auto* child = xml->getChildByName("IComponent");
    child->deleteAllTextElements();
    child->addTextElement(component.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary(*xml, result);
    return result;
}

constexpr size_t trailerMagicLength = 15; // "JUCEPrivateData"

juce::int64 trailerSizeField(const juce::MemoryBlock& component)
{
    juce::int64 size = 0;
    component.copyTo(&size, (int) (component.getSize() - trailerMagicLength - sizeof(size)), sizeof(size));
    return size;
}

juce::MemoryBlock withTrailerSizeField(juce::MemoryBlock component, juce::int64 size)
{
    component.copyFrom(&size, (int) (component.getSize() - trailerMagicLength - sizeof(size)), sizeof(size));
    return component;
}

TEST_F(HostedPlugin, DamagedStateFromTheHostChangesNothing)
{
    plugin->prepareToPlay(sampleRate, blockSize);
    parameterAt(0).setValueNotifyingHost(0.25f);
    processSilence();
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);

    const auto component = componentStateOf(saved);
    ASSERT_GT(component.getSize(), 100u);
    ASSERT_EQ(juce::String(static_cast<const char*>(component.getData()) + component.getSize() - trailerMagicLength, trailerMagicLength),
              "JUCEPrivateData") << "the wrapper's trailer ends the state";
    const auto trailerSize = trailerSizeField(component);
    const auto pluginChunkSize = component.getSize() - trailerMagicLength - 2 * sizeof(juce::int64) - (size_t) trailerSize;

    parameterAt(0).setValueNotifyingHost(0.75f);
    processSilence();

    juce::MemoryBlock noise(component.getSize());
    juce::Random(7).fillBitsRandomly(noise.getData(), noise.getSize());

    // A chunk cut short is read as far as it goes: it either loads what it
    // still holds of the saved patch or changes nothing; noise changes nothing.
    struct Damaged
    {
        const char* description;
        juce::MemoryBlock chunk;
        bool mayLoadWhatRemains;
    };
    const Damaged damaged[] {
        { "plug-in chunk cut in half", juce::MemoryBlock(component.getData(), pluginChunkSize / 2), true },
        { "plug-in chunk without its last bytes", juce::MemoryBlock(component.getData(), pluginChunkSize - 20), true },
        { "noise", noise, false },
        // The wrapper then hands over a block that ends inside the plug-in's text.
        { "trailer claims more private data", withTrailerSizeField(component, trailerSize + 40), true },
    };

    for (const auto& [description, bad, mayLoad] : damaged)
    {
        parameterAt(0).setValueNotifyingHost(0.75f);
        processSilence();
        const auto state = withComponentState(saved, bad);
        plugin->setStateInformation(state.getData(), (int) state.getSize());
        processSilence();
        const float delay = parameterAt(0).getValue();
        if (mayLoad && std::abs(delay - 0.25f) < 1.0e-4f)
            continue;
        EXPECT_NEAR(delay, 0.75f, 1.0e-4f) << description;
    }

    // A trailer that claims less private data than it holds hands the plug-in
    // its whole chunk and some trailing bytes: the chunk's own header bounds the read.
    const auto shortTrailer = withComponentState(saved, withTrailerSizeField(component, 1));
    plugin->setStateInformation(shortTrailer.getData(), (int) shortTrailer.getSize());
    processSilence();
    EXPECT_NEAR(parameterAt(0).getValue(), 0.25f, 1.0e-4f);
}

// The plug-in's own chunk inside the host's state: magic, length, text, NUL.
juce::MemoryBlock pluginChunkOf(const juce::MemoryBlock& hostState)
{
    const auto component = componentStateOf(hostState);
    if (component.getSize() < 9)
        return {};
    const auto length = juce::ByteOrder::littleEndianInt(component.getData()) == 0x21324356u
                          ? (size_t) juce::ByteOrder::littleEndianInt(static_cast<const char*>(component.getData()) + 4)
                          : (size_t) 0;
    return juce::MemoryBlock(component.getData(), std::min(component.getSize(), 9 + length));
}

// The host's state with the plug-in chunk replaced, the wrapper's trailer kept.
juce::MemoryBlock withPluginChunk(const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk)
{
    const auto component = componentStateOf(hostState);
    const auto trailer = (size_t) trailerSizeField(component) + sizeof(juce::int64) + trailerMagicLength;
    juce::MemoryBlock replaced(chunk);
    replaced.append(static_cast<const char*>(component.getData()) + component.getSize() - trailer, trailer);
    return withComponentState(hostState, replaced);
}

juce::MemoryBlock pluginChunkOfTree(const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(*tree.createXml(), block);
    return block;
}

juce::ValueTree treeOfPluginChunk(const juce::MemoryBlock& chunk)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(chunk.getData(), (int) chunk.getSize());
    return xml != nullptr ? juce::ValueTree::fromXml(*xml) : juce::ValueTree();
}

TEST_F(HostedPlugin, StateChunkLayoutAsTheHostSeesIt)
{
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);
    const auto chunk = pluginChunkOf(saved);
    ASSERT_GT(chunk.getSize(), 9u);
    const auto* bytes = static_cast<const unsigned char*>(chunk.getData());
    EXPECT_EQ(bytes[0], 0x56);
    EXPECT_EQ(bytes[1], 0x43);
    EXPECT_EQ(bytes[2], 0x32);
    EXPECT_EQ(bytes[3], 0x21);
    const auto length = juce::ByteOrder::littleEndianInt(bytes + 4);
    ASSERT_EQ(chunk.getSize(), 9 + (size_t) length);
    EXPECT_EQ(bytes[8 + length], 0);
    const juce::String text(juce::CharPointer_UTF8(reinterpret_cast<const char*>(bytes + 8)), (size_t) length);
    EXPECT_FALSE(text.containsAnyOf("\r\n"));

    const auto tree = treeOfPluginChunk(chunk);
    EXPECT_EQ(tree.getType().toString(), "Parameters");
    const std::pair<const char*, int> schemas[] { { "lfoDestSchema", 8 }, { "lfoWaveSchema", 3 }, { "lfoParamSchema", 4 },
                                                  { "envDestSchema", 10 }, { "keyTrackDestSchema", 7 }, { "coreParamSchema", 2 },
                                                  { "inputFilterWindowSchema", 2 } };
    for (const auto& [name, value] : schemas)
        EXPECT_EQ((int) tree.getProperty(name, -1), value) << name;
    EXPECT_TRUE((bool) tree.getProperty("midiProgramChangeEnabled"));
    EXPECT_FALSE((bool) tree.getProperty("midiPresetNoteLoadingEnabled"));
    EXPECT_EQ((int) tree.getProperty("midiPresetNoteChannel", -1), 0);
}

TEST_F(HostedPlugin, RefusedChunksChangeNothing)
{
    plugin->prepareToPlay(sampleRate, blockSize);
    parameterAt(0).setValueNotifyingHost(0.75f);
    processSilence();
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);
    const auto good = pluginChunkOf(saved);
    auto goodTree = treeOfPluginChunk(good);

    auto withRoot = [&goodTree](const char* root)
    {
        juce::ValueTree renamed(root);
        renamed.copyPropertiesAndChildrenFrom(goodTree, nullptr);
        for (auto child : renamed)
            if (child.getProperty("id").toString() == "delay")
                child.setProperty("value", 10.0, nullptr);
        return pluginChunkOfTree(renamed);
    };

    juce::MemoryBlock oversized(good);
    oversized.setSize((size_t) 16 * 1024 * 1024 + 1, true);
    std::string deep;
    deep.reserve(16 * 1024 * 1024);
    while (deep.size() < (size_t) 16 * 1024 * 1024 - 32)
        deep += "<a><a><a><a><a><a><a><a>";
    juce::MemoryBlock nested;
    {
        juce::MemoryOutputStream out(nested, false);
        out.writeInt(0x21324356);
        out.writeInt((int) deep.size());
        out.write(deep.data(), deep.size());
        out.writeByte(0);
    }
    const auto plainXml = goodTree.createXml()->toString();

    const std::pair<const char*, juce::MemoryBlock> refused[] {
        { "plain XML", juce::MemoryBlock(plainXml.toRawUTF8(), plainXml.getNumBytesAsUTF8()) },
        { "eight bytes", juce::MemoryBlock(good.getData(), 8) },
        { "over 16 MiB", oversized },
        { "another root", withRoot("Parameterz") },
        { "16 MiB of nested elements", nested },
    };
    for (const auto& [description, chunk] : refused)
    {
        const auto state = withPluginChunk(saved, chunk);
        plugin->setStateInformation(state.getData(), (int) state.getSize());
        processSilence();
        EXPECT_NEAR(parameterAt(0).getValue(), 0.75f, 1.0e-4f) << description;
    }

    const auto lowerCase = withPluginChunk(saved, withRoot("parameters"));
    plugin->setStateInformation(lowerCase.getData(), (int) lowerCase.getSize());
    processSilence();
    EXPECT_NEAR(parameterAt(0).getValue(), 10.0f / 127.0f, 1.0e-4f) << "root \"parameters\" loads";
}

TEST_F(HostedPlugin, WholePatchRoundTrip)
{
    plugin->prepareToPlay(sampleRate, blockSize);
    const auto& parameters = plugin->getParameters();
    for (int i = 0; i < numOwnParameters; ++i)
        parameters[i]->setValueNotifyingHost(parameters[i]->getDefaultValue() > 0.5f ? 0.2f : 0.8f);
    processSilence();
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);

    // The models a host cannot reach through parameters travel in the chunk.
    auto tree = treeOfPluginChunk(pluginChunkOf(saved));
    const std::pair<const char*, juce::var> properties[] {
        { "manualTempoBpm", 91.5 }, { "dryAuditionEnabled", true }, { "motionRecordQuantize", 3 }, { "midiControlMode", 4 },
        { "midiProgramChangeEnabled", false }, { "midiPresetNoteLoadingEnabled", true }, { "midiPresetNoteChannel", 7 },
        { "midiControlLane2Source", 3 }, { "midiControlLane2Cc", 74 }, { "midiControlLane4Glide", 250.0 },
        { "randomPrecludeMask", 0x500005 }, { "randomPreclusionsEnabled", true }, { "stereoMirrorVisualSwapped", true },
        { "blobRightY", "mix" },
    };
    for (const auto& [name, value] : properties)
        tree.setProperty(name, value, nullptr);
    juce::ValueTree motion("MotionCapture");
    juce::ValueTree lane("Lane");
    lane.setProperty("parameterId", "depth", nullptr);
    lane.setProperty("loopSeconds", 2.5, nullptr);
    lane.setProperty("points", "0.25:10,0.75:90", nullptr);
    motion.appendChild(lane, nullptr);
    tree.appendChild(motion, nullptr);

    const auto edited = withPluginChunk(saved, pluginChunkOfTree(tree));
    plugin->setStateInformation(edited.getData(), (int) edited.getSize());
    processSilence();
    juce::MemoryBlock first;
    plugin->getStateInformation(first);

    juce::String error;
    auto fresh = formats.createPluginInstance(description, sampleRate, blockSize, error);
    ASSERT_NE(fresh, nullptr) << error;
    fresh->prepareToPlay(sampleRate, blockSize);
    fresh->setStateInformation(first.getData(), (int) first.getSize());
    juce::MemoryBlock second;
    fresh->getStateInformation(second);
    fresh->releaseResources();

    const auto firstChunk = pluginChunkOf(first);
    EXPECT_EQ(pluginChunkOf(second), firstChunk);
    const auto result = treeOfPluginChunk(firstChunk);
    for (const auto& [name, value] : properties)
        EXPECT_EQ(result.getProperty(name).toString(), value.toString()) << name;
    EXPECT_EQ(result.getChildWithName("MotionCapture").getNumChildren(), 1);
    auto untouched = formats.createPluginInstance(description, sampleRate, blockSize, error);
    ASSERT_NE(untouched, nullptr) << error;
    juce::MemoryBlock defaults;
    untouched->getStateInformation(defaults);
    const auto defaultTree = treeOfPluginChunk(pluginChunkOf(defaults));
    int nonDefault = 0;
    for (const auto& child : result)
        if (child.hasType("PARAM"))
            for (const auto& other : defaultTree)
                if (other.getProperty("id") == child.getProperty("id"))
                    nonDefault += other.getProperty("value") != child.getProperty("value");
    EXPECT_GT(nonDefault, numOwnParameters / 2);
}

TEST_F(HostedPlugin, FreshStateHoldsTheCurrentProgramSlot)
{
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);
    const auto tree = treeOfPluginChunk(pluginChunkOf(saved));
    EXPECT_EQ(tree.getProperty("hostProgramIndex").toString(), "0");

    const auto slots = tree.getChild(tree.getNumChildren() - 1);
    ASSERT_EQ(slots.getType().toString(), "HostProgramSlots");
    EXPECT_EQ(slots.getProperty("version").toString(), "1");
    ASSERT_EQ(slots.getNumChildren(), 1);
    const auto slot = slots.getChild(0);
    EXPECT_EQ(slot.getType().toString(), "HostProgramSlot");
    EXPECT_EQ(slot.getProperty("index").toString(), "0");
    EXPECT_FALSE(slot.hasProperty("name"));

    juce::MemoryBlock block;
    ASSERT_TRUE(block.fromBase64Encoding(slot.getProperty("state").toString()));
    const auto stored = treeOfPluginChunk(block);
    ASSERT_EQ(stored.getType().toString(), "Parameters");
    juce::StringArray presetLocal { "manualTempoBpm", "dryAuditionEnabled", "motionRecordQuantize", "midiControlMode",
                                    "midiProgramChangeEnabled", "midiPresetNoteLoadingEnabled", "midiPresetNoteChannel",
                                    "randomPrecludeMask", "randomPreclusionsEnabled" };
    for (const char* field : { "Source", "Cc", "Target", "Min", "Max", "Glide", "Channel" })
        for (int lane = 1; lane <= 4; ++lane)
            presetLocal.add("midiControlLane" + juce::String(lane) + field);
    ASSERT_EQ(presetLocal.size(), 37);
    for (const auto& name : presetLocal)
    {
        EXPECT_TRUE(tree.hasProperty(juce::Identifier(name))) << "the project keeps " << name;
        EXPECT_FALSE(stored.hasProperty(juce::Identifier(name))) << "the slot leaves out " << name;
    }
    EXPECT_FALSE(stored.hasProperty("hostProgramIndex"));
    EXPECT_FALSE(stored.getChildWithName("HostProgramSlots").isValid());
    for (const char* schema : { "lfoDestSchema", "lfoWaveSchema", "lfoParamSchema", "envDestSchema", "keyTrackDestSchema",
                                "coreParamSchema", "inputFilterWindowSchema" })
        EXPECT_TRUE(stored.hasProperty(schema)) << schema;
    EXPECT_TRUE(stored.hasProperty("stereoMirrorVisualSwapped"));
}

// The program the plug-in stands on, as its project chunk tells.
int savedProgramIndex(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation(state);
    return (int) treeOfPluginChunk(pluginChunkOf(state)).getProperty("hostProgramIndex", -1);
}

// Selects a program through the wrapper's "Program" parameter. Until a host
// attaches its run loop (an open editor), a Linux VST3 plug-in runs its
// message loop on a thread of its own, so the host's thread is not the
// plug-in's message thread and the switch waits for the plug-in's timer.
void selectProgramAndWait(juce::AudioPluginInstance& instance, juce::AudioProcessorParameter& program, int index)
{
    program.setValueNotifyingHost((float) index / 127.0f);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    for (int attempt = 0; attempt < 300 && savedProgramIndex(instance) != index; ++attempt)
    {
        buffer.clear();
        instance.processBlock(buffer, midi);
        juce::Thread::sleep(10);
    }
    for (int i = 0; i < 3; ++i)
    {
        buffer.clear();
        instance.processBlock(buffer, midi);
    }
}

TEST_F(HostedPlugin, ProgramParameterSwitchesProgramsThatTravelWithTheProject)
{
    plugin->prepareToPlay(sampleRate, blockSize);
    auto* program = programParameter();
    ASSERT_NE(program, nullptr);
    auto selectProgram = [this](juce::AudioProcessorParameter& parameter, int index)
    {
        selectProgramAndWait(*plugin, parameter, index);
    };
    const float defaultDelay = parameterAt(0).getValue();

    selectProgram(*program, 2);
    EXPECT_EQ(plugin->getCurrentProgram(), 2);
    parameterAt(0).setValueNotifyingHost(0.25f);
    parameterAt(14).setValueNotifyingHost(1.0f); // twelveTap
    processSilence();

    selectProgram(*program, 7);
    EXPECT_EQ(plugin->getCurrentProgram(), 7);
    EXPECT_NEAR(parameterAt(0).getValue(), defaultDelay, 1.0e-4f) << "a never-stored program brings the default patch";
    EXPECT_NEAR(parameterAt(14).getValue(), 0.0f, 1.0e-4f);
    parameterAt(0).setValueNotifyingHost(0.9f);
    processSilence();

    selectProgram(*program, 2);
    EXPECT_NEAR(parameterAt(0).getValue(), 0.25f, 1.0e-4f);
    EXPECT_NEAR(parameterAt(14).getValue(), 1.0f, 1.0e-4f);

    juce::MemoryBlock project;
    plugin->getStateInformation(project);

    juce::String error;
    auto reloaded = formats.createPluginInstance(description, sampleRate, blockSize, error);
    ASSERT_NE(reloaded, nullptr) << error;
    reloaded->prepareToPlay(sampleRate, blockSize);
    reloaded->setStateInformation(project.getData(), (int) project.getSize());
    auto* reloadedProgram = reloaded->getParameters()[program->getParameterIndex()];
    auto selectReloaded = [&](int index) { selectProgramAndWait(*reloaded, *reloadedProgram, index); };

    EXPECT_EQ(reloaded->getCurrentProgram(), 2);
    EXPECT_NEAR(reloaded->getParameters()[0]->getValue(), 0.25f, 1.0e-4f);
    selectReloaded(7);
    EXPECT_NEAR(reloaded->getParameters()[0]->getValue(), 0.9f, 1.0e-4f);
    selectReloaded(2);
    EXPECT_NEAR(reloaded->getParameters()[0]->getValue(), 0.25f, 1.0e-4f);
    EXPECT_NEAR(reloaded->getParameters()[14]->getValue(), 1.0f, 1.0e-4f);
    reloaded->releaseResources();
}

// Two channels of different sines, continuous across blocks.
void fillSines(juce::AudioBuffer<float>& buffer, int firstSample, double sampleRate)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double t = (double) (firstSample + i) / sampleRate;
        buffer.setSample(0, i, (float) (0.5 * std::sin(2.0 * juce::MathConstants<double>::pi * 440.0 * t)));
        buffer.setSample(1, i, (float) (0.25 * std::sin(2.0 * juce::MathConstants<double>::pi * 1000.0 * t)));
    }
}

TEST_F(HostedPlugin, DryPatchPassesTheInputThrough)
{
    parameterAt(3).setValueNotifyingHost(0.0f); // mix 0: only the dry signal at unity input and output gain
    plugin->prepareToPlay(sampleRate, blockSize);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        fillSines(buffer, block * blockSize, sampleRate);
        juce::AudioBuffer<float> input(buffer);
        plugin->processBlock(buffer, midi);

        if (block < 2)
            continue; // let any parameter ramp settle

        // Unity gain is reached to within 0.01 dB.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_NEAR(buffer.getSample(channel, i), input.getSample(channel, i),
                            1.2e-3f * std::abs(input.getSample(channel, i)) + 1.0e-6f)
                    << "block " << block << " channel " << channel << " sample " << i;
    }
}

TEST_F(HostedPlugin, DefaultPatchProcessesAudio)
{
    plugin->prepareToPlay(sampleRate, blockSize);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    double difference = 0.0, energy = 0.0;
    for (int block = 0; block < 16; ++block)
    {
        fillSines(buffer, block * blockSize, sampleRate);
        juce::AudioBuffer<float> input(buffer);
        plugin->processBlock(buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
            {
                const float out = buffer.getSample(channel, i);
                ASSERT_TRUE(std::isfinite(out));
                ASSERT_LE(std::abs(out), 8.0f);
                difference += std::abs(out - input.getSample(channel, i));
                energy += (double) out * out;
            }
    }
    EXPECT_GT(energy, 0.0);
    EXPECT_GT(difference, 0.0) << "the chorus leaves its mark on the default patch";
}
// The plug-in's own chunk inside a component state: the binary XML before the
// wrapper's trailer.
size_t pluginChunkSizeOf(const juce::MemoryBlock& component)
{
    return component.getSize() - trailerMagicLength - 2 * sizeof(juce::int64) - (size_t) trailerSizeField(component);
}

std::unique_ptr<juce::XmlElement> pluginXmlOf(const juce::MemoryBlock& hostState)
{
    const auto component = componentStateOf(hostState);
    return juce::AudioProcessor::getXmlFromBinary(component.getData(), (int) pluginChunkSizeOf(component));
}

// The component state with its plug-in chunk edited, the wrapper's trailer kept.
template <typename Edit>
juce::MemoryBlock componentWithEditedXml(const juce::MemoryBlock& component, Edit&& edit)
{
    const auto pluginChunkSize = pluginChunkSizeOf(component);
    auto xml = juce::AudioProcessor::getXmlFromBinary(component.getData(), (int) pluginChunkSize);
    if (xml == nullptr)
        return {};
    edit(*xml);

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary(*xml, result);
    result.append(static_cast<const char*>(component.getData()) + pluginChunkSize, component.getSize() - pluginChunkSize);
    return result;
}

// A state chunk carrying a custom tap map that a recipe made (Three Head from
// juce::Random(1); the unit tests check the fixture against the generator).
juce::MemoryBlock componentWithTapMap(const juce::MemoryBlock& component, const juce::XmlElement& map)
{
    return componentWithEditedXml(component, [&map](juce::XmlElement& xml)
    {
        xml.deleteAllChildElementsWithTagName("CustomTapMap");
        xml.addChildElement(new juce::XmlElement(map));
    });
}

std::unique_ptr<juce::XmlElement> tapMapOf(const juce::MemoryBlock& hostState)
{
    auto xml = pluginXmlOf(hostState);
    if (xml == nullptr || xml->getChildByName("CustomTapMap") == nullptr)
        return nullptr;
    return std::make_unique<juce::XmlElement>(*xml->getChildByName("CustomTapMap"));
}

TEST_F(HostedPlugin, RecipeMadeTapMapSurvivesTheHostAndIsHeard)
{
    plugin->prepareToPlay(sampleRate, blockSize);
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);

    const auto fixture = juce::parseXML(jorv::qnt::test::threeHeadRecipeMapXml);
    ASSERT_NE(fixture, nullptr);
    const auto withMap = withComponentState(saved, componentWithTapMap(componentStateOf(saved), *fixture));

    plugin->setStateInformation(withMap.getData(), (int) withMap.getSize());
    processSilence();
    juce::MemoryBlock reported;
    plugin->getStateInformation(reported);
    const auto reportedMap = tapMapOf(reported);
    ASSERT_NE(reportedMap, nullptr);
    jorv::qnt::test::expectSameXmlNumbers(*reportedMap, *fixture);

    // The same chunk with the map switched off sounds different.
    auto inactive = *fixture;
    inactive.setAttribute("active", 0);
    const auto withoutMap = withComponentState(saved, componentWithTapMap(componentStateOf(saved), inactive));

    auto render = [this](const juce::MemoryBlock& state)
    {
        plugin->setStateInformation(state.getData(), (int) state.getSize());
        plugin->prepareToPlay(sampleRate, blockSize);
        std::vector<float> out;
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < 12; ++block)
        {
            fillSines(buffer, block * blockSize, sampleRate);
            plugin->processBlock(buffer, midi);
            for (int i = 0; i < blockSize; ++i)
                out.push_back(buffer.getSample(0, i) + buffer.getSample(1, i));
        }
        return out;
    };
    const auto on = render(withMap);
    const auto off = render(withoutMap);

    double difference = 0.0, energy = 0.0;
    for (size_t i = (size_t) blockSize * 4; i < on.size(); ++i)
    {
        difference += std::abs(on[i] - off[i]);
        energy += std::abs(off[i]);
    }
    EXPECT_GT(difference, 0.05 * energy);
}

// The random locks travel with the host's project but not in a program slot.
TEST_F(HostedPlugin, RandomLocksSurviveTheHostButNotAProgramSlot)
{
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);
    const auto locked = withComponentState(saved, componentWithEditedXml(componentStateOf(saved), [](juce::XmlElement& xml)
    {
        xml.setAttribute("randomPrecludeMask", 8388607);
        xml.setAttribute("randomPreclusionsEnabled", 1);
    }));

    plugin->setStateInformation(locked.getData(), (int) locked.getSize());
    juce::MemoryBlock reported;
    plugin->getStateInformation(reported);
    const auto xml = pluginXmlOf(reported);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getIntAttribute("randomPrecludeMask"), 8388607);
    EXPECT_TRUE(xml->getBoolAttribute("randomPreclusionsEnabled"));

    const auto* slots = xml->getChildByName("HostProgramSlots");
    ASSERT_NE(slots, nullptr);
    int slotsWithState = 0;
    for (const auto* slot : slots->getChildIterator())
    {
        juce::MemoryBlock block;
        if (! block.fromBase64Encoding(slot->getStringAttribute("state")) || block.isEmpty())
            continue;
        ++slotsWithState;
        const auto slotXml = juce::AudioProcessor::getXmlFromBinary(block.getData(), (int) block.getSize());
        ASSERT_NE(slotXml, nullptr);
        EXPECT_FALSE(slotXml->hasAttribute("randomPrecludeMask"));
        EXPECT_FALSE(slotXml->hasAttribute("randomPreclusionsEnabled"));
    }
    EXPECT_GT(slotsWithState, 0) << "getState stores the current program's slot";
}

// The editor as a DAW shows it: created through the plug-in's view and put
// into a window of its own on the display (Xvfb under the test command).
// Disabled: under a bare Xvfb, JUCE 7.0.5's hosting of the plug-in's view
// ends the process with an X error (BadWindow on ChangeWindowAttributes)
// before the window shows; the Standalone window test covers a real window.
TEST_F(HostedPlugin, DISABLED_EditorOpensInARealWindow)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display";

    const auto prefs = juce::File::createTempFile(".json");
    ::setenv("JORVQNT_UI_PREFS_FILE_FOR_TESTS", prefs.getFullPathName().toRawUTF8(), 1);
    ASSERT_TRUE(plugin->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_GE(editor->getWidth(), 1100);
    EXPECT_LE(editor->getWidth(), 1320);
    EXPECT_GE(editor->getHeight(), 720);
    EXPECT_LE(editor->getHeight(), 920);

    editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
    editor->setVisible(true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(600); // the editor's timer ticks meanwhile
    ASSERT_NE(editor->getPeer(), nullptr);
    EXPECT_TRUE(editor->isShowing());
    processSilence(4);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);

    editor->removeFromDesktop();
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    ::unsetenv("JORVQNT_UI_PREFS_FILE_FOR_TESTS");
    EXPECT_FALSE(prefs.existsAsFile() && prefs.getSize() > 0); // opening and closing writes nothing
    prefs.deleteFile();
}
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI init;
    return RUN_ALL_TESTS();
}
