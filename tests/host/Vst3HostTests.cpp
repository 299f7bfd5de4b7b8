// Loads the built VST3 bundle through JUCE's own VST3 hosting and checks what
// a host sees of it: identity, buses, MIDI, the 194 parameters with their
// defaults and texts, programs and their switching, state save and restore,
// and the audio path.
#include "support/ExpectedParameters.h"
#include "support/ImpulseResponseMeasures.h"
#include "support/PresetLocalProperties.h"
#include "support/RecipeMapFixture.h"
#include "support/ScopedEnvironment.h"
#include "support/WetLevelSwitching.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>
#include <vector>

#ifndef JORVQNT_VST3_BUNDLE
 #error "JORVQNT_VST3_BUNDLE must name the built VST3 bundle"
#endif

namespace
{
using jorv::qnt::test::ExpectedParameter;
using jorv::qnt::test::ParameterKind;

// Host indexes 0 to 193 belong to the plug-in and those from 194 on to the wrapper. Both the table
// test and the test of the extra names rely on this boundary.
constexpr int numOwnParameters = 194;

// One hosted instance per test, created the way a DAW does: scan the bundle,
// then instantiate the plug-in class it describes.
class HostedPlugin : public ::testing::Test
{
protected:
    // At this rate a block of 512 samples lasts about 10.7 ms, so the 20 blocks that many renders
    // use cover roughly 213 ms. Several helpers outside the class repeat both numbers as literals
    // and have to change with them.
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    // Declared before the plug-in instance, so the format manager is destroyed after it. Tests
    // also use it to create further instances from the same description.
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;

    void SetUp() override
    {
        // The manager takes ownership of the format object, which is why nothing here deletes it.
        // The scan below uses a format object of its own.
        formats.addFormat(new juce::VST3PluginFormat());

        juce::OwnedArray<juce::PluginDescription> found;
        juce::VST3PluginFormat scanner;
        scanner.findAllTypesForFile(found, JORVQNT_VST3_BUNDLE);
        // One class is expected in the bundle. The check is fatal because the next line reads
        // element 0.
        ASSERT_EQ(found.size(), 1) << "bundle " << JORVQNT_VST3_BUNDLE;
        description = *found[0];

        juce::String error;
        // Creation reports its reason through the error text and returns null on failure. A fatal
        // failure in SetUp makes the test body be skipped, so tests may use the instance without
        // testing it again.
        plugin = formats.createPluginInstance(description, sampleRate, blockSize, error);
        ASSERT_NE(plugin, nullptr) << error;
    }

    void TearDown() override
    {
        // TearDown also runs when SetUp failed, in which case there may be no instance to release.
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin.reset();
    }

    // The index has to exist in the host's parameter list, since the pointer is dereferenced
    // without a test.
    juce::AudioProcessorParameter& parameterAt(int index) { return *plugin->getParameters()[index]; }

    // Prepares the plug-in, sets the first parameter (delay) and returns the host's state of that patch.
    juce::MemoryBlock preparedStateWithDelay(float normalisedDelay)
    {
        // The order matters: the parameter write is queued on the host side, the silent block
        // delivers it to the processor, and the state is read after that. Without the block the
        // saved patch could still hold the old delay.
        plugin->prepareToPlay(sampleRate, blockSize);
        parameterAt(0).setValueNotifyingHost(normalisedDelay);
        processSilence();
        juce::MemoryBlock saved;
        plugin->getStateInformation(saved);
        return saved;
    }

    // The wrapper's "Program" parameter, through which a VST3 host switches programs.
    juce::AudioProcessorParameter* programParameter()
    {
        // The 1024 is a length limit for the returned name, large enough that "Program" is not
        // cut. Callers have to test the result for null before they use it.
        for (auto* parameter : plugin->getParameters())
            if (parameter->getName(1024) == "Program")
                return parameter;
        return nullptr;
    }

    // Parameter writes from a VST3 host reach the plug-in's processor with the
    // next audio call, as they do in a DAW.
    void processSilence(int numBlocks = 1)
    {
        // Processing is in place, so the buffer needs as many channels as the larger of the two
        // sides. With a sidechain switched on the inputs outnumber the outputs.
        juce::AudioBuffer<float> buffer(juce::jmax(plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()),
                                        blockSize);
        juce::MidiBuffer midi;
        for (int i = 0; i < numBlocks; ++i)
        {
            // Clearing inside the loop matters: the buffer holds the output of the previous block,
            // which would otherwise be fed back in as input.
            buffer.clear();
            plugin->processBlock(buffer, midi);
        }
    }
};

TEST_F(HostedPlugin, IdentifiesAsJorvQNT)
{
    // The description comes from the bundle scan, before any instance exists. The last check asks
    // the running instance, so both sources have to agree on the name.
    EXPECT_EQ(description.name, "jorvQNT");
    EXPECT_EQ(description.pluginFormatName, "VST3");
    EXPECT_EQ(description.manufacturerName, "Jorv Soft");
    EXPECT_EQ(description.version, "1.0.0");
    EXPECT_FALSE(description.isInstrument);
    EXPECT_EQ(plugin->getName(), "jorvQNT");
}

TEST(Vst3Bundle, ExportsTheModuleEntryPoints)
{
    // The search is recursive because a VST3 bundle keeps its binary in a folder named after the
    // architecture below Contents. The pattern looks for Linux shared objects.
    const auto binaries = juce::File(JORVQNT_VST3_BUNDLE).getChildFile("Contents")
                              .findChildFiles(juce::File::findFiles, true, "*.so");
    ASSERT_EQ(binaries.size(), 1);

    juce::DynamicLibrary library;
    ASSERT_TRUE(library.open(binaries[0].getFullPathName()));
    // A VST3 host on Linux looks these symbols up by name. The check needs no instance and so
    // works without the hosting fixture.
    for (const char* entryPoint : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        EXPECT_NE(library.getFunction(entryPoint), nullptr) << entryPoint;
}

TEST_F(HostedPlugin, BusesAreInputSidechainAndOutput)
{
    // The counts are checked fatally because the buses are fetched by index and dereferenced
    // below.
    ASSERT_EQ(plugin->getBusCount(true), 2);
    ASSERT_EQ(plugin->getBusCount(false), 1);

    auto* input = plugin->getBus(true, 0);
    auto* sidechain = plugin->getBus(true, 1);
    auto* output = plugin->getBus(false, 0);

    EXPECT_EQ(input->getName(), "INPUT");
    EXPECT_TRUE(input->isEnabled());
    EXPECT_EQ(input->getCurrentLayout(), juce::AudioChannelSet::stereo());

    EXPECT_EQ(sidechain->getName(), "Sidechain");
    // A disabled bus has an empty current layout, so the next check asks for the last enabled
    // layout, which is what the bus gets when a host switches it on.
    EXPECT_FALSE(sidechain->isEnabled());
    EXPECT_EQ(sidechain->getLastEnabledLayout(), juce::AudioChannelSet::stereo());

    EXPECT_EQ(output->getName(), "Output");
    EXPECT_TRUE(output->isEnabled());
    EXPECT_EQ(output->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

TEST_F(HostedPlugin, HostNegotiatesLayoutsByTheBusRule)
{
    // Each case starts from the layout in use and changes one bus. A stereo sidechain next to the
    // stereo main buses is accepted, while a mono output under a stereo input is refused.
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
    // The same MIDI buffer carries input in and output out. It therefore has to be emptied by the
    // plug-in: the note and the controller left in it would look like MIDI the plug-in had
    // produced.
    EXPECT_TRUE(midi.isEmpty());
}

TEST_F(HostedPlugin, ReportsAnInfiniteTail)
{
    plugin->prepareToPlay(sampleRate, blockSize);
    // isinf() also accepts negative infinity, so the comparison with 0 on the next line is needed
    // to settle the sign.
    EXPECT_TRUE(std::isinf(plugin->getTailLengthSeconds()));
    EXPECT_GT(plugin->getTailLengthSeconds(), 0.0);
}

TEST_F(HostedPlugin, OwnParametersComeFirstWithNamesDefaultsAndTexts)
{
    const auto& parameters = plugin->getParameters();
    // Fatal, because the rows below index the parameter list directly. More parameters than 194
    // are fine, as the wrapper adds its own.
    ASSERT_GE(parameters.size(), numOwnParameters);

    for (const auto& row : jorv::qnt::test::expectedParameters())
    {
        SCOPED_TRACE(std::to_string(row.hostIndex) + " " + row.id);
        auto& p = parameterAt(row.hostIndex);
        EXPECT_EQ(p.getName(1024), row.name);
        EXPECT_NEAR(p.getDefaultValue(), row.normalisedDefault(), 1.0e-6f);
        // A fresh instance has to stand on its defaults, so the current value is compared with the
        // same number as the default. The text on the next line is then the text of the default
        // value.
        EXPECT_NEAR(p.getValue(), row.normalisedDefault(), 1.0e-6f);
        EXPECT_EQ(p.getCurrentValueAsText(), row.expectedDefaultText());

        if (row.kind == ParameterKind::choice)
        {
            const auto& choices = *row.choices;
            // With n choices, choice i sits at the normalised value i / (n - 1). For seven
            // choices, index 3 is 3 / 6 = 0.5. The loop asks for the text of each position, which
            // checks both the order and the spelling.
            EXPECT_EQ(p.getNumSteps(), choices.size());
            for (int i = 0; i < choices.size(); ++i)
                EXPECT_EQ(p.getText((float) i / (float) (choices.size() - 1), 1024), choices[i]) << "choice " << i;
        }
        else if (row.kind == ParameterKind::toggle)
        {
            // A toggle counts as two steps. The text for off is the same for all toggles, while
            // the text for on comes from the table.
            EXPECT_EQ(p.getNumSteps(), 2);
            EXPECT_EQ(p.getText(1.0f, 1024), row.onText);
            EXPECT_EQ(p.getText(0.0f, 1024), "Off");
        }
    }
}

TEST_F(HostedPlugin, WrapperParametersFollowTheOwnOnes)
{
    const auto& parameters = plugin->getParameters();
    // Names are collected from index 194 onwards, so the plug-in's own parameters cannot satisfy
    // the check for "Bypass". The list can be long, and the failure message is therefore cut to
    // 200 characters.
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
    // Program indexes count from 0 and names from 1 with three digits: index 0 is "Preset 001" and
    // index 127 is "Preset 128". The parameter spreads the 128 programs over 0 to 1, so program i
    // sits at i / 127.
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
    // The rows cover different kinds of parameters. For the wave, 3 / 6 is index 3 of seven
    // choices, which the text check at the end expects to read "SQR". In each row the two values
    // lie far enough apart that a restore cannot be confused with the edit.
    const Edit edits[] {
        { 0, 0.25f, 0.9f },                  // delay
        { 14, 1.0f, 0.0f },                  // twelveTap
        { 39, 3.0f / 6.0f, 1.0f },           // lfo1Wave "SQR"
        { 24, 0.5f, 0.1f },                  // rndSeed
    };

    for (const auto& e : edits)
        parameterAt(e.hostIndex).setValueNotifyingHost(e.saved);
    // Without this block the processor might not have received the writes yet, and the state would
    // hold the old values.
    processSilence();

    juce::MemoryBlock state;
    plugin->getStateInformation(state);
    ASSERT_GT(state.getSize(), 0u);

    for (const auto& e : edits)
        parameterAt(e.hostIndex).setValueNotifyingHost(e.changed);
    processSilence();
    // Shows that the edit really arrived. Otherwise the checks after the restore could pass on
    // values that had never moved.
    EXPECT_NEAR(parameterAt(0).getValue(), 0.9f, 1.0e-4f);

    plugin->setStateInformation(state.getData(), (int) state.getSize());
    processSilence();

    for (const auto& e : edits)
        EXPECT_NEAR(parameterAt(e.hostIndex).getValue(), e.saved, 1.0e-4f) << "host index " << e.hostIndex;
    // The plain delay is the normalised value times 127: 0.25 * 127 = 31.75.
    EXPECT_EQ(parameterAt(0).getCurrentValueAsText(), "31.75");
    EXPECT_EQ(parameterAt(39).getCurrentValueAsText(), "SQR");
}

// The host's state wraps the plug-in's component state (the plug-in chunk,
// then the wrapper's private trailer ending in its size field and the text
// "JUCEPrivateData") in its own XML. These helpers open and re-close it.
juce::MemoryBlock componentStateOf(const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;
    // The result stays empty when the host state is not readable or has no such element. Callers
    // that go on to index into the block check its size first.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int) hostState.getSize()))
        if (auto* child = xml->getChildByName("IComponent"))
            component.fromBase64Encoding(child->getAllSubText());
    return component;
}

juce::MemoryBlock withComponentState(const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
{
    // The host state has to be one the host itself saved: neither the parsed XML nor the child
    // element is tested for null. Everything in the host's XML apart from the component text is
    // carried over unchanged.
    auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int) hostState.getSize());
    auto* child = xml->getChildByName("IComponent");
    // The old text has to go first, because adding a text element appends to the content and does
    // not replace it.
    child->deleteAllTextElements();
    // This is JUCE's own base-64 form, which starts with the byte count. It has to be paired with
    // fromBase64Encoding() of the same class and is not interchangeable with standard base-64.
    child->addTextElement(component.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary(*xml, result);
    return result;
}

constexpr size_t trailerMagicLength = 15; // "JUCEPrivateData"

juce::int64 trailerSizeField(const juce::MemoryBlock& component)
{
    juce::int64 size = 0;
    // The field is the eight bytes just before the closing text, so it starts 15 + 8 = 23 bytes
    // from the end. In a component of 1000 bytes that is offset 977.
    component.copyTo(&size, (int) (component.getSize() - trailerMagicLength - sizeof(size)), sizeof(size));
    return size;
}

juce::MemoryBlock withTrailerSizeField(juce::MemoryBlock component, juce::int64 size)
{
    // The component was passed by value, so the caller's block keeps its original size field and
    // can be reused for the next damaged variant.
    component.copyFrom(&size, (int) (component.getSize() - trailerMagicLength - sizeof(size)), sizeof(size));
    return component;
}

TEST_F(HostedPlugin, DamagedStateFromTheHostChangesNothing)
{
    const auto saved = preparedStateWithDelay(0.25f);

    const auto component = componentStateOf(saved);
    // The sizes below are computed by unsigned subtraction from the component's size, so an empty
    // or tiny component has to stop the test here.
    ASSERT_GT(component.getSize(), 100u);
    ASSERT_EQ(juce::String(static_cast<const char*>(component.getData()) + component.getSize() - trailerMagicLength, trailerMagicLength),
              "JUCEPrivateData") << "the wrapper's trailer ends the state";
    const auto trailerSize = trailerSizeField(component);
    // Besides the closing text and the private data, the trailer has two words of eight bytes: the
    // size field and one in front of the private data that the field does not count. With a size
    // field of 100 the trailer takes 15 + 16 + 100 = 131 bytes, and the rest is the plug-in's
    // chunk.
    const auto pluginChunkSize = component.getSize() - trailerMagicLength - 2 * sizeof(juce::int64) - (size_t) trailerSize;

    // The running patch is moved away from the saved one. A delay of 0.25 afterwards means the
    // chunk was loaded, and 0.75 means it was refused.
    parameterAt(0).setValueNotifyingHost(0.75f);
    processSilence();

    juce::MemoryBlock noise(component.getSize());
    // The seed is fixed, so the noise is the same in each run.
    juce::Random(7).fillBitsRandomly(noise.getData(), noise.getSize());

    // A chunk cut short is read as far as it goes: it either loads what it
    // still holds of the saved patch or changes nothing; noise changes nothing.
    struct Damaged
    {
        const char* description;
        juce::MemoryBlock chunk;
        bool mayLoadWhatRemains;
    };
    // The first three entries replace the whole component and so also lose the wrapper's trailer.
    // The last keeps all the bytes and changes the size field alone.
    const Damaged damaged[] {
        { "plug-in chunk cut in half", juce::MemoryBlock(component.getData(), pluginChunkSize / 2), true },
        { "plug-in chunk without its last bytes", juce::MemoryBlock(component.getData(), pluginChunkSize - 20), true },
        { "noise", noise, false },
        // The wrapper then hands over a block that ends inside the plug-in's text.
        { "trailer claims more private data", withTrailerSizeField(component, trailerSize + 40), true },
    };

    for (const auto& [description, bad, mayLoad] : damaged)
    {
        // Set again for each case, because an earlier one may have loaded the saved 0.25.
        parameterAt(0).setValueNotifyingHost(0.75f);
        processSilence();
        const auto state = withComponentState(saved, bad);
        plugin->setStateInformation(state.getData(), (int) state.getSize());
        processSilence();
        const float delay = parameterAt(0).getValue();
        // Two outcomes are accepted where something may remain to load: the saved 0.25 or the
        // untouched 0.75. Any third value, such as the default delay, means a half-applied patch
        // and fails the check below.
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
    // The smallest complete chunk has nine bytes: four of magic, four of length and the closing
    // NUL. A shorter component gives an empty block.
    if (component.getSize() < 9)
        return {};
    // When the magic does not match, the length counts as 0 and the first nine bytes are returned.
    // The minimum below keeps a length that points past the end from reading beyond the component.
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
    // The chunk is copied before the trailer is appended, so the caller's block can be used again.
    juce::MemoryBlock replaced(chunk);
    replaced.append(static_cast<const char*>(component.getData()) + component.getSize() - trailer, trailer);
    return withComponentState(hostState, replaced);
}

juce::MemoryBlock pluginChunkOfTree(const juce::ValueTree& tree)
{
    // The tree has to be valid, since the XML made from it is dereferenced at once.
    // copyXmlToBinary() writes the header, the text and the closing NUL.
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(*tree.createXml(), block);
    return block;
}

juce::ValueTree treeOfPluginChunk(const juce::MemoryBlock& chunk)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(chunk.getData(), (int) chunk.getSize());
    // An unreadable chunk gives an invalid tree instead of an error. Its type is empty and its
    // properties are missing, so the callers' checks on them fail.
    return xml != nullptr ? juce::ValueTree::fromXml(*xml) : juce::ValueTree();
}

TEST_F(HostedPlugin, StateChunkLayoutAsTheHostSeesIt)
{
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);
    const auto chunk = pluginChunkOf(saved);
    ASSERT_GT(chunk.getSize(), 9u);
    const auto* bytes = static_cast<const unsigned char*>(chunk.getData());
    // These are the bytes of 0x21324356 with the lowest first, the same number that
    // pluginChunkOf() compares.
    EXPECT_EQ(bytes[0], 0x56);
    EXPECT_EQ(bytes[1], 0x43);
    EXPECT_EQ(bytes[2], 0x32);
    EXPECT_EQ(bytes[3], 0x21);
    const auto length = juce::ByteOrder::littleEndianInt(bytes + 4);
    // Eight header bytes, the text and one NUL make 9 + length. Equality also shows that
    // pluginChunkOf() did not have to shorten the chunk, so the read of the last byte below stays
    // inside it.
    ASSERT_EQ(chunk.getSize(), 9 + (size_t) length);
    EXPECT_EQ(bytes[8 + length], 0);
    const juce::String text(juce::CharPointer_UTF8(reinterpret_cast<const char*>(bytes + 8)), (size_t) length);
    // The XML is written on one line; a line break in the text would mean that the writer's format
    // had changed.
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
    const auto saved = preparedStateWithDelay(0.75f);
    const auto good = pluginChunkOf(saved);
    auto goodTree = treeOfPluginChunk(good);

    auto withRoot = [&goodTree](const char* root)
    {
        // The content is copied under a new root name, and the copy's delay is set to 10. If such
        // a chunk loads, the delay reads 10 / 127, about 0.079, which cannot be mistaken for the
        // 0.75 in place. The good tree itself is not changed.
        juce::ValueTree renamed(root);
        renamed.copyPropertiesAndChildrenFrom(goodTree, nullptr);
        for (auto child : renamed)
            if (child.getProperty("id").toString() == "delay")
                child.setProperty("value", 10.0, nullptr);
        return pluginChunkOfTree(renamed);
    };

    juce::MemoryBlock oversized(good);
    // The new bytes are zero-filled and the header still describes the intact text at the start.
    // The size of 16,777,217 bytes, one more than 16 MiB, is thus the only thing that sets this
    // chunk apart from the good one.
    oversized.setSize((size_t) 16 * 1024 * 1024 + 1, true);
    std::string deep;
    deep.reserve(16 * 1024 * 1024);
    // Each pass adds 24 characters, so the loop ends at 16,777,200. With nine bytes of header and
    // NUL the chunk has 16,777,209 bytes, seven below 16 MiB. It therefore stays within the size
    // limit and has to be refused for its 5,592,400 elements that open and never close.
    while (deep.size() < (size_t) 16 * 1024 * 1024 - 32)
        deep += "<a><a><a><a><a><a><a><a>";
    juce::MemoryBlock nested;
    {
        // The stream gets a scope of its own because it sets the block's final size when it is
        // destroyed. writeInt() stores the low byte first, as the header needs.
        juce::MemoryOutputStream out(nested, false);
        out.writeInt(0x21324356);
        out.writeInt((int) deep.size());
        out.write(deep.data(), deep.size());
        out.writeByte(0);
    }
    const auto plainXml = goodTree.createXml()->toString();

    // Plain XML has no header, and eight bytes are a header without text. The renamed root is
    // complete and readable, so it has to be refused for its name alone.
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
        // No reset is needed between the cases: a refused chunk leaves the delay at 0.75, which is
        // also the starting point of the next one.
        EXPECT_NEAR(parameterAt(0).getValue(), 0.75f, 1.0e-4f) << description;
    }

    const auto lowerCase = withPluginChunk(saved, withRoot("parameters"));
    plugin->setStateInformation(lowerCase.getData(), (int) lowerCase.getSize());
    processSilence();
    // The counterpart to the renamed root above. It goes through the same helper and loads, which
    // shows that the other was refused for its name and not for the way it was built.
    EXPECT_NEAR(parameterAt(0).getValue(), 10.0f / 127.0f, 1.0e-4f) << "root \"parameters\" loads";
}

// Damaged plug-in chunks from a fixed seed, handed over the way a host does
// (inside the host's state, with the wrapper's trailer intact): random bytes,
// cuts, flipped bits and hostile attribute texts. None crashes the plug-in,
// the audio stays finite, and afterwards the plug-in still saves a state that
// loads again and still takes back the saved patch. The wrapper's own size
// field stays within the component: the framework reads before the block when
// it claims more than the component holds, before any plug-in code runs.
TEST_F(HostedPlugin, DamagedStatesThroughTheWrapperNeverBreakThePatch)
{
    const auto saved = preparedStateWithDelay(0.25f);
    const auto good = pluginChunkOf(saved);
    ASSERT_GT(good.getSize(), 100u);
    // The good patch as one line of text, in which the last kind of damage replaces attribute
    // values.
    const auto goodText = treeOfPluginChunk(good).createXml()->toString(juce::XmlElement::TextFormat().singleLine());
    // Number texts that parse to something unusual or not at all: not-a-number, infinities, an
    // overflow of double, a value in float's denormal range, a decimal comma and plain letters.
    const char* const hostile[] { "nan", "inf", "-inf", "1e999", "", "1,5", "0x7f", "1e-45", "abc" };

    // All the damage draws from this one generator, so adding or removing a draw changes every
    // later round as well.
    juce::Random random(20261219);
    auto damage = [&](int kind)
    {
        // A new copy for each call, so damage does not add up over the rounds.
        juce::MemoryBlock bytes(good);
        auto* data = static_cast<unsigned char*>(bytes.getData());
        switch (kind)
        {
            case 0:
            {
                juce::MemoryBlock noise((size_t) random.nextInt(3000) + 1);
                random.fillBitsRandomly(noise.getData(), noise.getSize());
                // About half of the larger noise blocks get the good chunk's first eight bytes.
                // They pass the test of the magic and then claim the good chunk's length over
                // random text, which reaches deeper into the reader than pure noise.
                if (noise.getSize() > 8 && random.nextBool())
                    noise.copyFrom(good.getData(), 0, 8);
                return noise;
            }
            // nextInt(n) gives 0 to n - 1, so the cut is shorter than the good chunk and may be
            // empty.
            case 1: return juce::MemoryBlock(good.getData(), (size_t) random.nextInt((int) good.getSize()));
            case 2:
                // One to twenty single-bit flips anywhere in the chunk, header included. Two flips
                // can hit the same bit and cancel.
                for (int i = random.nextInt(20) + 1; --i >= 0;)
                    data[(size_t) random.nextInt((int) bytes.getSize())] ^= (unsigned char) (1 << random.nextInt(8));
                return bytes;
            default:
            {
                // Every attribute value in turn may become a hostile text.
                juce::String text;
                int at = 0;
                // Walks the text from one pair of quotes to the next, with "at" marking the first
                // character not yet copied. For a="1" b="2" the first pass copies a= and the value
                // or its replacement, and "at" then stands after the closing quote.
                for (int quote; (quote = goodText.indexOfChar(at, '"')) >= 0;)
                {
                    const int close = goodText.indexOfChar(quote + 1, '"');
                    if (close < 0)
                        break;
                    // About one value in five is replaced. The quotes are part of both
                    // alternatives, so the result keeps its pairs of quotes.
                    text << goodText.substring(at, quote)
                         << (random.nextInt(5) == 0 ? "\"" + juce::String(hostile[random.nextInt((int) std::size(hostile))]) + "\""
                                                    : goodText.substring(quote, close + 1));
                    at = close + 1;
                }
                text << goodText.substring(at);
                juce::MemoryBlock chunk;
                // If the changed text no longer parses, the chunk stays empty and the wrapper's
                // trailer is handed over alone.
                if (auto xml = juce::parseXML(text))
                    juce::AudioProcessor::copyXmlToBinary(*xml, chunk);
                return chunk;
            }
        }
    };

    juce::AudioBuffer<float> buffer(juce::jmax(plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), blockSize);
    // The kind of damage is the round modulo 4, so the 120 rounds give each of the four kinds 30
    // turns. The patch is not reset in between: each round starts from what the one before left.
    for (int round = 0; round < 120; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto state = withPluginChunk(saved, damage(round % 4));
        plugin->setStateInformation(state.getData(), (int) state.getSize());

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(channel, i, 0.5f * std::sin(0.03f * (float) i));
        juce::MidiBuffer midi;
        plugin->processBlock(buffer, midi);
        // Fatal, so the first bad sample ends the test with the round named by the trace.
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE(std::isfinite(buffer.getSample(channel, i)));
        for (auto* parameter : plugin->getParameters())
            ASSERT_TRUE(std::isfinite(parameter->getValue()));

        // What it saves now loads again as the same patch.
        juce::MemoryBlock now;
        plugin->getStateInformation(now);
        // Whatever the damaged chunk left in place is the reference: the state saved from it has
        // to bring back the same delay.
        const float delay = parameterAt(0).getValue();
        plugin->setStateInformation(now.getData(), (int) now.getSize());
        processSilence();
        ASSERT_NEAR(parameterAt(0).getValue(), delay, 1.0e-4f);

        // True in rounds 9, 19 and so on up to 119, twelve times in all. The delay is moved to
        // 0.75 first, so reading 0.25 afterwards has to come from the load.
        if (round % 10 == 9)
        {
            parameterAt(0).setValueNotifyingHost(0.75f);
            processSilence();
            plugin->setStateInformation(saved.getData(), (int) saved.getSize());
            processSilence();
            ASSERT_NEAR(parameterAt(0).getValue(), 0.25f, 1.0e-4f) << "the saved patch still loads";
        }
    }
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
    // Root settings that have no parameter of their own. They are written into the chunk because
    // the host has no other way to set them.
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
    // The comparison starts from this state, not from the edited chunk. The plug-in may write
    // loaded content in its own form, and the round trip has to be exact from that form on.
    juce::MemoryBlock first;
    plugin->getStateInformation(first);

    juce::String error;
    // A second instance holds none of the first one's settings, so what it saves has to come from
    // the chunk.
    auto fresh = formats.createPluginInstance(description, sampleRate, blockSize, error);
    ASSERT_NE(fresh, nullptr) << error;
    fresh->prepareToPlay(sampleRate, blockSize);
    fresh->setStateInformation(first.getData(), (int) first.getSize());
    juce::MemoryBlock second;
    fresh->getStateInformation(second);
    fresh->releaseResources();

    const auto firstChunk = pluginChunkOf(first);
    // Compared byte for byte, which also covers the order of elements and the format of numbers.
    EXPECT_EQ(pluginChunkOf(second), firstChunk);
    const auto result = treeOfPluginChunk(firstChunk);
    // Values read from XML are texts, so both sides are compared as text: 91.5 becomes "91.5" and
    // true becomes "1".
    for (const auto& [name, value] : properties)
        EXPECT_EQ(result.getProperty(name).toString(), value.toString()) << name;
    EXPECT_EQ(result.getChildWithName("MotionCapture").getNumChildren(), 1);
    // A third instance that is not edited supplies the default values for the count below.
    auto untouched = formats.createPluginInstance(description, sampleRate, blockSize, error);
    ASSERT_NE(untouched, nullptr) << error;
    juce::MemoryBlock defaults;
    untouched->getStateInformation(defaults);
    const auto defaultTree = treeOfPluginChunk(pluginChunkOf(defaults));
    // Counts the parameters whose saved value differs from the default, matched by ID. More than
    // 97 have to differ; without this check a patch that fell back to its defaults in both states
    // would pass as a perfect round trip.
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

    // The program slots are expected to be the last child of the root, so this check also fixes
    // their position.
    const auto slots = tree.getChild(tree.getNumChildren() - 1);
    ASSERT_EQ(slots.getType().toString(), "HostProgramSlots");
    EXPECT_EQ(slots.getProperty("version").toString(), "1");
    ASSERT_EQ(slots.getNumChildren(), 1);
    const auto slot = slots.getChild(0);
    EXPECT_EQ(slot.getType().toString(), "HostProgramSlot");
    EXPECT_EQ(slot.getProperty("index").toString(), "0");
    EXPECT_FALSE(slot.hasProperty("name"));

    juce::MemoryBlock block;
    // The slot's state is a chunk in the same binary form as the project's, packed into base-64.
    // The helper for plug-in chunks can therefore read it.
    ASSERT_TRUE(block.fromBase64Encoding(slot.getProperty("state").toString()));
    const auto stored = treeOfPluginChunk(block);
    ASSERT_EQ(stored.getType().toString(), "Parameters");
    const auto presetLocal = jorv::qnt::test::presetLocalPropertyNames();
    ASSERT_EQ(presetLocal.size(), 37);
    // These properties belong to the project and not to a program: each has to be present in the
    // outer tree and absent from the slot. Otherwise switching programs would change project
    // settings.
    for (const auto& name : presetLocal)
    {
        EXPECT_TRUE(tree.hasProperty(juce::Identifier(name))) << "the project keeps " << name;
        EXPECT_FALSE(stored.hasProperty(juce::Identifier(name))) << "the slot leaves out " << name;
    }
    // A slot holds neither the program index nor the list of slots. If it did, each save would
    // nest the slots inside themselves.
    EXPECT_FALSE(stored.hasProperty("hostProgramIndex"));
    EXPECT_FALSE(stored.getChildWithName("HostProgramSlots").isValid());
    for (const char* schema : { "lfoDestSchema", "lfoWaveSchema", "lfoParamSchema", "envDestSchema", "keyTrackDestSchema",
                                "coreParamSchema", "inputFilterWindowSchema" })
        EXPECT_TRUE(stored.hasProperty(schema)) << schema;
    // This setting is kept with the program, in contrast to the project properties checked above.
    EXPECT_TRUE(stored.hasProperty("stereoMirrorVisualSwapped"));
}

// The program the plug-in stands on, as its project chunk tells.
int savedProgramIndex(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation(state);
    // Returns -1 when the property is missing, which matches no program from 0 to 127.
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
    // Waits for at most 300 passes of 10 ms, so three seconds or a little more. Each pass saves
    // the state to read the index. Running out of time is not reported here, so the caller has to
    // check which program it got.
    for (int attempt = 0; attempt < 300 && savedProgramIndex(instance) != index; ++attempt)
    {
        buffer.clear();
        instance.processBlock(buffer, midi);
        juce::Thread::sleep(10);
    }
    // Further blocks after the index has changed, so that the caller does not read the parameters
    // at the very moment of the switch.
    for (int i = 0; i < 3; ++i)
    {
        buffer.clear();
        instance.processBlock(buffer, midi);
    }

    // The switch ran on the plug-in's own message thread, so the host keeps
    // the parameter edits it reported for its next flush to the controller.
    // Left there, a flush after the test sets a parameter (any state call
    // does one) would hand the controller the switch's older value, which it
    // passes on to the processor. One more state call flushes them while
    // they still match.
    savedProgramIndex(instance);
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
    // Read before any program change, as the value that a program without stored content has to
    // bring.
    const float defaultDelay = parameterAt(0).getValue();

    selectProgram(*program, 2);
    EXPECT_EQ(plugin->getCurrentProgram(), 2);
    // These edits are not saved explicitly. Leaving program 2 has to store them in its slot, which
    // the return to 2 further down confirms.
    parameterAt(0).setValueNotifyingHost(0.25f);
    parameterAt(14).setValueNotifyingHost(1.0f); // twelveTap
    processSilence();

    selectProgram(*program, 7);
    EXPECT_EQ(plugin->getCurrentProgram(), 7);
    EXPECT_NEAR(parameterAt(0).getValue(), defaultDelay, 1.0e-4f) << "a never-stored program brings the default patch";
    EXPECT_NEAR(parameterAt(14).getValue(), 0.0f, 1.0e-4f);
    // Program 7 gets a delay of its own, so that the two slots can be told apart after the reload.
    parameterAt(0).setValueNotifyingHost(0.9f);
    processSilence();

    selectProgram(*program, 2);
    EXPECT_NEAR(parameterAt(0).getValue(), 0.25f, 1.0e-4f);
    EXPECT_NEAR(parameterAt(14).getValue(), 1.0f, 1.0e-4f);

    juce::MemoryBlock project;
    // Saved while program 2 is current, so the project has to carry the live patch of 2 and the
    // stored one of 7.
    plugin->getStateInformation(project);

    juce::String error;
    auto reloaded = formats.createPluginInstance(description, sampleRate, blockSize, error);
    ASSERT_NE(reloaded, nullptr) << error;
    reloaded->prepareToPlay(sampleRate, blockSize);
    reloaded->setStateInformation(project.getData(), (int) project.getSize());
    // Both instances come from the same class, so the "Program" parameter has the same index in
    // each.
    auto* reloadedProgram = reloaded->getParameters()[program->getParameterIndex()];
    auto selectReloaded = [&](int index) { selectProgramAndWait(*reloaded, *reloadedProgram, index); };

    // The restored program is current without any selection. The selections after it show that the
    // other slot travelled too.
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
        // Time counts from the absolute sample number, so the phase runs on over block borders:
        // block 2 starts at sample 1024. The channels differ in frequency and level, which would
        // expose a swap or a mix of the two.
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
        // A copy is needed because processing overwrites the buffer. The comparison below allows
        // 0.12 percent of the sample, since 0.01 dB is a factor of about 1.00115, and a small
        // constant for samples near zero.
        juce::AudioBuffer<float> input(buffer);
        plugin->processBlock(buffer, midi);

        // The first two blocks are 1024 samples, about 21 ms.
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
    // Both sums run over all blocks and both channels. Energy shows that something comes out, and
    // the difference shows that it is not merely the input.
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
                // With inputs of at most 0.5, a sample beyond 8 would mean that the patch is
                // building up level.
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
    // Needs a component whose trailer is intact, because the size field is used as it stands and
    // the subtraction is unsigned.
    return component.getSize() - trailerMagicLength - 2 * sizeof(juce::int64) - (size_t) trailerSizeField(component);
}

std::unique_ptr<juce::XmlElement> pluginXmlOf(const juce::MemoryBlock& hostState)
{
    const auto component = componentStateOf(hostState);
    // Null when the chunk cannot be parsed. The pointers that callers take from the element are
    // valid only while they hold the returned object.
    return juce::AudioProcessor::getXmlFromBinary(component.getData(), (int) pluginChunkSizeOf(component));
}

// The component state with its plug-in chunk edited, the wrapper's trailer kept.
template <typename Edit>
juce::MemoryBlock componentWithEditedXml(const juce::MemoryBlock& component, Edit&& edit)
{
    // Measured before the edit, as it is also the place where the trailer starts in the original
    // component.
    const auto pluginChunkSize = pluginChunkSizeOf(component);
    auto xml = juce::AudioProcessor::getXmlFromBinary(component.getData(), (int) pluginChunkSize);
    // An empty block tells the caller that there was nothing to edit, and the edit is then not
    // run.
    if (xml == nullptr)
        return {};
    edit(*xml);

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary(*xml, result);
    // Everything after the old chunk is appended unchanged. The trailer's size field counts the
    // private data and not the chunk, so it stays correct when the edit makes the text longer or
    // shorter.
    result.append(static_cast<const char*>(component.getData()) + pluginChunkSize, component.getSize() - pluginChunkSize);
    return result;
}

// A state chunk carrying a custom tap map that a recipe made (Three Head from
// juce::Random(1); the unit tests check the fixture against the generator).
juce::MemoryBlock componentWithTapMap(const juce::MemoryBlock& component, const juce::XmlElement& map)
{
    return componentWithEditedXml(component, [&map](juce::XmlElement& xml)
    {
        // An existing map is removed first, so the chunk ends up with exactly one.
        xml.deleteAllChildElementsWithTagName("CustomTapMap");
        // The parent takes ownership of the child it is given, so it gets a copy on the heap and
        // the caller's map stays untouched.
        xml.addChildElement(new juce::XmlElement(map));
    });
}

std::unique_ptr<juce::XmlElement> tapMapOf(const juce::MemoryBlock& hostState)
{
    auto xml = pluginXmlOf(hostState);
    if (xml == nullptr || xml->getChildByName("CustomTapMap") == nullptr)
        return nullptr;
    // A copy is returned because the child belongs to the parsed document, which is destroyed when
    // this function ends.
    return std::make_unique<juce::XmlElement>(*xml->getChildByName("CustomTapMap"));
}

TEST_F(HostedPlugin, RecipeMadeTapMapSurvivesTheHostAndIsHeard)
{
    plugin->prepareToPlay(sampleRate, blockSize);
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);

    const auto fixture = juce::parseXML(jorv::qnt::test::threeHeadRecipeMapXml);
    // Fatal, because the fixture is dereferenced on the next line.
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
    // The copy differs from the fixture in this one attribute, so a difference in sound has to
    // come from the map being in use.
    inactive.setAttribute("active", 0);
    const auto withoutMap = withComponentState(saved, componentWithTapMap(componentStateOf(saved), inactive));

    auto render = [this](const juce::MemoryBlock& state)
    {
        // The state is loaded before the plug-in is prepared, and both renders feed the same sines
        // from sample 0. Their samples can then be compared one by one.
        plugin->setStateInformation(state.getData(), (int) state.getSize());
        plugin->prepareToPlay(sampleRate, blockSize);
        std::vector<float> out;
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < 12; ++block)
        {
            fillSines(buffer, block * blockSize, sampleRate);
            plugin->processBlock(buffer, midi);
            // The two channels are summed to one value per frame, which gives 12 * 512 = 6144
            // values.
            for (int i = 0; i < blockSize; ++i)
                out.push_back(buffer.getSample(0, i) + buffer.getSample(1, i));
        }
        return out;
    };
    const auto on = render(withMap);
    const auto off = render(withoutMap);

    double difference = 0.0, energy = 0.0;
    // Skips the first four blocks, 2048 samples or about 43 ms, and compares the remaining eight.
    // The sum of the differences has to exceed five percent of the summed magnitude, well above
    // rounding noise.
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
        // 8388607 is 2^23 - 1, a mask with the lowest 23 bits set, so the loss of a single one of
        // them would show.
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
        // Slots without stored state have nothing to check. The counter below makes sure that at
        // least one slot was really looked at, since otherwise the loop could pass without testing
        // anything.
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
//==============================================================================
// MIDI program selection, with the preset folders pointed at temporary ones.
// Until a host attaches its run loop, the plug-in's timer runs on a message
// thread of its own: a selection is waited for while blocks keep coming.
class HostedPresetSelection : public HostedPlugin
{
protected:
    // Declared first because the variables after it build their values from its path. Members are
    // constructed before SetUp runs, so the environment is in place when the plug-in is created.
    jorv::qnt::test::ScopedTemporaryFolder folders;
    jorv::qnt::test::ScopedEnvironmentVariable userVariable { "JORVQNT_PRESET_DIR_FOR_TESTS",
                                                              folders.child("user").getFullPathName().toStdString() };
    jorv::qnt::test::ScopedEnvironmentVariable factoryVariable { "JORVQNT_FACTORY_PRESET_DIR_FOR_TESTS",
                                                                 folders.child("factory").getFullPathName().toStdString() };
    jorv::qnt::test::ScopedEnvironmentVariable noMigration { "JORVQNT_DISABLE_LEGACY_SUPPORT_MIGRATION_FOR_TESTS", std::string("1") };
    juce::ValueTree freshTree;

    void SetUp() override
    {
        HostedPlugin::SetUp();
        // The fatal checks in the base SetUp leave only that function, so the instance has to be
        // tested again before it is used here.
        ASSERT_NE(plugin, nullptr);
        folders.child("user").createDirectory();
        plugin->prepareToPlay(sampleRate, blockSize);
        juce::MemoryBlock state;
        plugin->getStateInformation(state);
        // The default patch as a tree. writePreset() copies it, so the test presets differ from it
        // in their delay alone.
        freshTree = treeOfPluginChunk(pluginChunkOf(state));
        ASSERT_TRUE(freshTree.isValid());
    }

    // A preset file: the default patch with its own delay, without program slots.
    juce::File writePreset(const juce::String& relativePath, float delay)
    {
        // A deep copy, so the delay written here does not reach the next preset.
        auto tree = freshTree.createCopy();
        tree.removeChild(tree.getChildWithName("HostProgramSlots"), nullptr);
        tree.removeProperty("hostProgramIndex", nullptr);
        // The delay is stored as a plain value from 0 to 127, not as a normalised one.
        for (auto node : tree)
            if (node.getProperty("id").toString() == "delay")
                node.setProperty("value", delay, nullptr);
        const auto file = folders.child(relativePath);
        file.getParentDirectory().createDirectory();
        const auto chunk = pluginChunkOfTree(tree);
        file.replaceWithData(chunk.getData(), chunk.getSize());
        return file;
    }

    void writeSet(std::initializer_list<std::pair<int, juce::File>> slots)
    {
        // Slot indexes in the set count from 0 while MIDI entries count from 1: slot 4 answers
        // program 5, and slot 127 answers entry 128.
        juce::String text = "<JorvQNTPresetSet version=\"1\">";
        for (const auto& [index, file] : slots)
            text << "<Slot index=\"" << index << "\" path=\"" << file.getFullPathName() << "\"/>";
        folders.child("user/Active.jorvqntset").replaceWithText(text + "</JorvQNTPresetSet>");
    }

    // The project's root settings changed as a host would restore them.
    void restoreSettings(std::initializer_list<std::pair<const char*, juce::var>> settings)
    {
        juce::MemoryBlock state;
        // Starts from the current state, so the sounding patch stays and the settings of earlier
        // calls add up. Only the named properties change.
        plugin->getStateInformation(state);
        auto tree = treeOfPluginChunk(pluginChunkOf(state));
        for (const auto& [name, value] : settings)
            tree.setProperty(name, value, nullptr);
        const auto changed = withPluginChunk(state, pluginChunkOfTree(tree));
        plugin->setStateInformation(changed.getData(), (int) changed.getSize());
    }

    float delayPlain() { return parameterAt(0).getValue() * 127.0f; }

    // Sends the messages in one block, then keeps blocks coming until the
    // delay reaches the expected value or about half a second has passed.
    void send(std::initializer_list<juce::MidiMessage> messages, float expectedDelay)
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        int position = 0;
        // Each message gets the next sample position, which keeps the given order within the
        // block. A bank select thus stays ahead of a program change sent with it.
        for (const auto& message : messages)
            midi.addEvent(message, position++);
        plugin->processBlock(buffer, midi);
        // Polls up to 50 times with 10 ms between, and stops as soon as the delay is within 0.01
        // of the target. A call whose target equals the current delay returns without waiting,
        // which suits messages that are not expected to load anything by themselves.
        for (int attempt = 0; attempt < 50 && std::abs(delayPlain() - expectedDelay) > 0.01f; ++attempt)
        {
            juce::Thread::sleep(10);
            processSilence();
        }
        // Two more blocks, so the caller does not read the parameters in the middle of a load.
        processSilence(2);
    }

    // Sends messages that must load nothing, and waits long enough for a load.
    void sendIgnored(std::initializer_list<juce::MidiMessage> messages)
    {
        // The delay cannot reach -1000, so send() waits its full half second. A load that should
        // not happen has that time to show itself.
        send(messages, -1000.0f);
    }
};

juce::MidiMessage programChange(int channel, int program) { return juce::MidiMessage::programChange(channel, program); }
juce::MidiMessage controller(int channel, int number, int value) { return juce::MidiMessage::controllerEvent(channel, number, value); }

TEST_F(HostedPresetSelection, ProgramChangesLoadPresetsInNameOrder)
{
    // The files are written in the reverse of the expected order, so the order of creation cannot
    // pass for sorting. By name without regard to case they sort as "Pad 1", "Pad 10", "pad 2":
    // character by character, not by the number in the name.
    writePreset("user/pad 2.jorvqntpreset", 30.0f);
    writePreset("user/Pad 10.jorvqntpreset", 20.0f);
    writePreset("user/Pad 1.jorvqntpreset", 10.0f);
    const float defaultDelay = delayPlain();

    // Programs count from 1 in the list, and program 0 brings back the default patch. It comes
    // last, when a preset is loaded and the return can be seen.
    const std::pair<int, float> cases[] { { 1, 10.0f }, { 2, 20.0f }, { 3, 30.0f }, { 0, defaultDelay } };
    for (const auto& [program, delay] : cases)
    {
        send({ programChange(1, program) }, delay);
        EXPECT_NEAR(delayPlain(), delay, 0.01f) << "program " << program;
        EXPECT_EQ(savedProgramIndex(*plugin), program);
    }

    // Past the end of the list: nothing changes.
    send({ programChange(1, 2) }, 20.0f);
    // There are three presets, so program 4 is the first one past the end. Both the delay and the
    // reported program have to stay at those of program 2.
    sendIgnored({ programChange(1, 4) });
    EXPECT_NEAR(delayPlain(), 20.0f, 0.01f);
    EXPECT_EQ(savedProgramIndex(*plugin), 2);
}

TEST_F(HostedPresetSelection, BankSelectsArePerChannel)
{
    // The folder "far" lies beside the user folder, so these presets can be reached through the
    // paths in the set.
    const auto four = writePreset("far/Four.jorvqntpreset", 40.0f);
    const auto last = writePreset("far/Last.jorvqntpreset", 50.0f);
    writeSet({ { 4, four }, { 127, last } });

    // Bank selects in a block of their own, then the program change.
    send({ controller(1, 0, 0), controller(1, 32, 1) }, delayPlain());
    // The bank select before it chose bank 1 on this channel, so the entry is 1 * 128 + 0 = 128,
    // slot index 127. That message arrived in an earlier block, so the bank has to be remembered
    // between blocks.
    send({ programChange(1, 0) }, 50.0f);
    EXPECT_NEAR(delayPlain(), 50.0f, 0.01f) << "entry 128, the set's last slot";
    // The index that is reported is the program number without its bank, hence 0 and not 128.
    EXPECT_EQ(savedProgramIndex(*plugin), 0);

    // Channel 2's bank does not reach channel 3.
    send({ controller(2, 32, 1) }, delayPlain());
    // Channel 3 has no bank select, so program 5 is entry 5, slot index 4. If channel 2's bank
    // applied here, the entry would be 1 * 128 + 5 = 133.
    send({ programChange(3, 5) }, 40.0f);
    EXPECT_NEAR(delayPlain(), 40.0f, 0.01f) << "entry 5, not 133";
    EXPECT_EQ(savedProgramIndex(*plugin), 5);
}

TEST_F(HostedPresetSelection, SetWithOneSlotAnswersOnlyItsProgram)
{
    // This preset lies in the user folder, where the name order would make it program 1. With a
    // set present it must not load.
    writePreset("user/Pad 1.jorvqntpreset", 10.0f);
    writeSet({ { 4, writePreset("far/Four.jorvqntpreset", 40.0f) } });
    const float start = delayPlain();

    // Programs 4 and 6 are the neighbours of the filled entry and would expose a count that is off
    // by one. Program 1 would load the preset in the folder if the set did not take its place.
    for (int program : { 1, 2, 3, 4, 6 })
    {
        sendIgnored({ programChange(1, program) });
        EXPECT_NEAR(delayPlain(), start, 0.01f) << "program " << program;
    }
    send({ programChange(1, 5) }, 40.0f);
    EXPECT_NEAR(delayPlain(), 40.0f, 0.01f);
}

TEST_F(HostedPresetSelection, FilterSwitchAndNotesDecideWhatLoads)
{
    writePreset("user/A.jorvqntpreset", 10.0f);
    writePreset("user/B.jorvqntpreset", 20.0f);
    const float start = delayPlain();

    // Channel 5 alone may select from here on. The same program number is sent on channel 6 and
    // then on 5, so the channel is the one thing that differs.
    restoreSettings({ { "midiPresetNoteChannel", 5 } });
    sendIgnored({ programChange(6, 1) });
    EXPECT_NEAR(delayPlain(), start, 0.01f) << "channel 6 is filtered out";
    send({ programChange(5, 1) }, 10.0f);
    EXPECT_NEAR(delayPlain(), 10.0f, 0.01f);

    // Channel 0 lifts the filter: the note on channel 1 further down loads a preset under this
    // setting.
    restoreSettings({ { "midiPresetNoteChannel", 0 }, { "midiProgramChangeEnabled", false } });
    sendIgnored({ programChange(1, 2) });
    EXPECT_NEAR(delayPlain(), 10.0f, 0.01f) << "program changes are switched off";

    // Program changes stay switched off, since the settings build on the state in place. The note
    // below therefore has to work through a switch of its own.
    restoreSettings({ { "midiPresetNoteLoadingEnabled", true } });
    sendIgnored({ juce::MidiMessage::noteOn(1, 2, (juce::uint8) 0) });
    EXPECT_NEAR(delayPlain(), 10.0f, 0.01f) << "velocity 0 is a note-off";
    // Note number 2 picks entry 2, as program 2 would, and loads "B" with its delay of 20.
    send({ juce::MidiMessage::noteOn(1, 2, (juce::uint8) 90) }, 20.0f);
    EXPECT_NEAR(delayPlain(), 20.0f, 0.01f);
}


//==============================================================================
// Per-side overrides, heard through the host from a loaded state.

using PlainSettings = std::vector<std::pair<const char*, double>>;

// The host's state with parameters of the plug-in chunk replaced, on a still
// patch (no modulation depth, no shared feedback, fully wet, width 127) whose
// two width lanes are active at `lanes` (127 keeps each engine on its own side).
juce::MemoryBlock stateWithSides(const juce::MemoryBlock& hostState, const PlainSettings& settings, double lanes = 127.0)
{
    PlainSettings all { { "depth", 0.0 }, { "feedback", 0.0 }, { "width", 127.0 }, { "mix", 127.0 }, { "laneLeft", lanes }, { "laneRight", lanes } };
    // The caller's settings come after the base ones. They are applied in order, so when an ID
    // occurs twice the caller's value wins.
    all.insert(all.end(), settings.begin(), settings.end());
    const auto lane = juce::String(lanes);
    return withComponentState(hostState, componentWithEditedXml(componentStateOf(hostState), [&](juce::XmlElement& xml)
    {
        // Each setting is searched for among the PARAM elements by its ID. An ID that is not found
        // changes nothing and is not reported.
        for (const auto& [id, value] : all)
            for (auto* node : xml.getChildWithTagNameIterator("PARAM"))
                if (node->getStringAttribute("id") == id)
                    node->setAttribute("value", value);
        // The lanes also live in root attributes, apart from their parameters, so both places are
        // set to the same value.
        for (const char* name : { "widthLeftActive", "widthRightActive" })
            xml.setAttribute(name, "1");
        for (const char* name : { "widthLeftValue", "widthRightValue", "widthLeftVirtualValue", "widthRightVirtualValue" })
            xml.setAttribute(name, lane);
    }));
}

// What each output channel makes of a unit impulse in the chosen input
// channels, after the loaded state has settled.
class HostedSides : public HostedPlugin
{
protected:
    // Half a second at 48 kHz. The render works in whole blocks, so 47 of them are played and the
    // response has 24,064 samples.
    static constexpr int responseLength = 24000;

    std::array<std::vector<float>, 2> impulseResponse(const juce::MemoryBlock& state, bool leftIn, bool rightIn)
    {
        // The state is loaded before the plug-in is prepared, so each response starts from the
        // loaded patch and not from the tail of the previous one.
        plugin->setStateInformation(state.getData(), (int) state.getSize());
        plugin->prepareToPlay(sampleRate, blockSize);
        processSilence(4); // serves the restore's wet-path flush and lets the ramps land

        juce::AudioBuffer<float> buffer(juce::jmax(plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        std::array<std::vector<float>, 2> response;
        for (int start = 0; start < responseLength; start += blockSize)
        {
            buffer.clear();
            // The impulse is the first sample of the first block after the silence. An index in
            // the response is therefore the time in samples since the impulse.
            if (start == 0)
            {
                buffer.setSample(0, 0, leftIn ? 1.0f : 0.0f);
                buffer.setSample(1, 0, rightIn ? 1.0f : 0.0f);
            }
            plugin->processBlock(buffer, midi);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    response[(size_t) channel].push_back(buffer.getSample(channel, i));
        }
        return response;
    }

    static double arrival(const std::vector<float>& response) { return jorv::qnt::test::energyWeightedArrival(response); }
    static double energyOf(const std::vector<float>& response, int from) { return jorv::qnt::test::energyFrom(response, (size_t) from); }
    static double largestDifference(const std::vector<float>& a, const std::vector<float>& b)
    {
        return jorv::qnt::test::largestDifference(a, b);
    }

    juce::MemoryBlock savedState()
    {
        juce::MemoryBlock saved;
        plugin->getStateInformation(saved);
        return saved;
    }
};

TEST_F(HostedSides, EachSideHasItsOwnDelay)
{
    const auto saved = savedState();
    // The values for left and right are the same in both variants and only the switches differ. A
    // difference in sound then comes from the override and not from the stored numbers.
    auto state = [&saved](double sharedDelay, bool overridden)
    {
        return stateWithSides(saved, { { "delay", sharedDelay }, { "delayLeft", 20.0 }, { "delayRight", 100.0 },
                                       { "delayLeftEnabled", overridden ? 1.0 : 0.0 }, { "delayRightEnabled", overridden ? 1.0 : 0.0 } });
    };

    // Delay 20 is about 2.2 ms, delay 100 about 24.5 ms (105 and 1180 samples at 48 kHz).
    const auto split = impulseResponse(state(54.0, true), true, true);
    // The bounds are wide because the arrival is weighted by energy over the whole response. The
    // expected 105 samples lie within 40 to 500 and the expected 1180 within 800 to 2000, and the
    // two ranges do not overlap.
    EXPECT_GT(arrival(split[0]), 40.0);
    EXPECT_LT(arrival(split[0]), 500.0);
    EXPECT_GT(arrival(split[1]), 800.0);
    EXPECT_LT(arrival(split[1]), 2000.0);

    // Linked, both sides play the shared delay 54 (about 9 ms).
    const auto linked = impulseResponse(state(54.0, false), true, true);
    // The sides may differ by a fifth when linked. The bounds after it place them around 9 ms,
    // which is about 432 samples.
    EXPECT_NEAR(arrival(linked[0]), arrival(linked[1]), 0.2 * arrival(linked[0]));
    EXPECT_GT(arrival(linked[0]), 250.0);
    EXPECT_LT(arrival(linked[0]), 800.0);

    // An overridden side ignores the shared delay.
    const auto moved = impulseResponse(state(120.0, true), true, true);
    EXPECT_LT(largestDifference(moved[0], split[0]), 1.0e-4);
    EXPECT_LT(largestDifference(moved[1], split[1]), 1.0e-4);
}

TEST_F(HostedSides, PerSideFeedbackRingsOnOneEngineOnly)
{
    // The shared feedback is 0 in the base patch, so a tail can only come from the left override.
    const auto state = stateWithSides(savedState(), { { "feedbackLeft", 120.0 }, { "feedbackLeftEnabled", 1.0 } });
    const auto response = impulseResponse(state, true, true);
    // Measured from sample 4800, 100 ms after the impulse. The right side has to stay below a
    // thousandth of the left tail's energy.
    const double leftTail = energyOf(response[0], 4800);
    EXPECT_GT(leftTail, 1.0e-4);
    EXPECT_LT(energyOf(response[1], 4800), 1.0e-3 * leftTail) << "the right engine has no feedback of its own";
}

// Width 127 alone sends each engine to the opposite side (its lanes are 0);
// both lanes active at 127 keep each engine on its own side.
TEST_F(HostedSides, FullWidthWithBothLanesActiveKeepsEachEngineOnItsSide)
{
    const auto saved = savedState();
    const auto fromLeft = impulseResponse(stateWithSides(saved, {}), true, false);
    EXPECT_GT(energyOf(fromLeft[0], 16), 1.0e-3);
    // A factor of 1e-6 in energy is 60 dB. The other output is summed from sample 0, so an early
    // leak would count as well.
    EXPECT_LT(energyOf(fromLeft[1], 0), 1.0e-6 * energyOf(fromLeft[0], 16));

    const auto fromRight = impulseResponse(stateWithSides(saved, {}), false, true);
    // The mirror of the case above, so that a fault on one engine alone does not go unseen.
    EXPECT_LT(energyOf(fromRight[0], 0), 1.0e-6 * energyOf(fromRight[1], 16));

    // With both lanes at the centre each engine reaches both outputs.
    const auto centred = impulseResponse(stateWithSides(saved, {}, 63.5), true, false);
    // At the centre the opposite output has to carry more than half the energy of the near one, in
    // contrast to the millionth allowed above.
    EXPECT_GT(energyOf(centred[1], 16), 0.5 * energyOf(centred[0], 16));
}

//==============================================================================
// Envelope follower, key tracking and the MIDI control map as a host drives them.

// A parameter of ours by its ID, at its host index.
juce::AudioProcessorParameter& ownParameter(juce::AudioPluginInstance& instance, const char* id)
{
    for (const auto& row : jorv::qnt::test::expectedParameters())
        if (juce::String(row.id) == id)
            return *instance.getParameters()[row.hostIndex];
    // An unknown ID fails the test but does not end it. The first parameter is returned so that
    // the reference stays valid for the caller.
    ADD_FAILURE() << "no parameter " << id;
    return *instance.getParameters()[0];
}

void setPlain(juce::AudioPluginInstance& instance, const char* id, float plain)
{
    // Turns the plain value into the 0 to 1 range with the limits of the table row: in a range of
    // 0 to 127, the plain value 31.75 becomes 0.25. The write reaches the processor with the next
    // audio call or preparation, not at once.
    for (const auto& row : jorv::qnt::test::expectedParameters())
        if (juce::String(row.id) == id)
            ownParameter(instance, id).setValueNotifyingHost((plain - row.range.min) / (row.range.max - row.range.min));
}

// The RMS of channel 0 over the last of `blocks` blocks of a quiet sine on the
// main input (and `sidechainLevel` times a second sine on the sidechain, when
// the layout carries one), with `midi` sent in the first block.
float renderLevel(juce::AudioPluginInstance& instance, juce::MidiBuffer midi, int blocks, float mainLevel, float sidechainLevel = 0.0f)
{
    // The loop writes channels 0 and 1 without a test, so the layout needs at least two. The
    // instance has to be prepared for 48 kHz and blocks of 512, the numbers used here.
    const int channels = juce::jmax(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer(channels, 512);
    float rms = 0.0f;
    for (int block = 0; block < blocks; ++block)
    {
        buffer.clear();
        for (int i = 0; i < 512; ++i)
        {
            const double t = (double) (block * 512 + i) / 48000.0;
            const auto tone = (float) std::sin(2.0 * juce::MathConstants<double>::pi * 330.0 * t);
            buffer.setSample(0, i, mainLevel * tone);
            buffer.setSample(1, i, mainLevel * tone);
            // Channels 2 and 3 exist as inputs only when the sidechain is enabled. With a plain
            // stereo layout the loop does not run and the sidechain level has no effect.
            for (int channel = 2; channel < juce::jmin(4, instance.getTotalNumInputChannels()); ++channel)
                buffer.setSample(channel, i, sidechainLevel * (float) std::sin(2.0 * juce::MathConstants<double>::pi * 90.0 * t));
        }
        // An empty buffer for each block, filled in the first one alone, so a note is struck once
        // and then held.
        juce::MidiBuffer events;
        if (block == 0)
            events = midi;
        instance.processBlock(buffer, events);
        // Overwritten in each block, so the result is the level of the last one, when ramps have
        // had time to settle. With no blocks at all it stays 0.
        rms = buffer.getRMSLevel(0, 0, 512);
    }
    return rms;
}

TEST_F(HostedPlugin, KeyTrackLaneOnOutputMutesOnTheLowestNoteAndRaisesOnTheHighest)
{
    const auto levelWithNote = [this](int note)
    {
        juce::String error;
        // Each level comes from a new instance, so neither a held note nor a smoothed gain carries
        // over to the next measurement.
        auto instance = formats.createPluginInstance(description, sampleRate, blockSize, error);
        setPlain(*instance, "keyTrack1Page", 1.0f);
        setPlain(*instance, "keyTrack1Dest", 11.0f); // OUTPUT
        setPlain(*instance, "mix", 0.0f);
        instance->prepareToPlay(sampleRate, blockSize);
        juce::MidiBuffer midi;
        // A negative note sends nothing and gives the reference level.
        if (note >= 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, note, 0.8f), 0);
        // The input is small because +18 dB multiplies it by about 7.9: a peak of 0.02 becomes
        // about 0.16, far from full scale. Without gain the RMS is about 0.014, above the 0.005
        // that the reference has to exceed.
        const float level = renderLevel(*instance, midi, 20, 0.02f);
        instance->releaseResources();
        return level;
    };

    const float reference = levelWithNote(-1);
    ASSERT_GT(reference, 0.005f);
    // A factor of 0.001 in level means at least 60 dB below the reference.
    EXPECT_LT(levelWithNote(36), reference * 0.001f) << "note 36 mutes";
    EXPECT_NEAR(juce::Decibels::gainToDecibels(levelWithNote(84) / reference), 18.0f, 0.5f) << "note 84 gives +18 dB";
}

// A CUSTOM MAP lane, controller 7 to "Mix", loaded with the project. In VST3 the
// host turns the controller into a change of the wrapper's MIDI controller
// parameter, which the wrapper hands back to the plug-in as a control change.
TEST_F(HostedPlugin, CustomMapLaneFromALoadedStateFollowsTheController)
{
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);
    const auto withLane = withComponentState(saved, componentWithEditedXml(componentStateOf(saved), [](juce::XmlElement& xml)
    {
        xml.setAttribute("midiControlMode", 6);
        xml.setAttribute("midiControlLane1Source", 1);
        xml.setAttribute("midiControlLane1Cc", 7);
        xml.setAttribute("midiControlLane1Target", 9);
        // A glide of 0 leaves no slide of the lane itself to wait for.
        xml.setAttribute("midiControlLane1Glide", 0.0);
    }));
    plugin->setStateInformation(withLane.getData(), (int) withLane.getSize());
    plugin->prepareToPlay(sampleRate, blockSize);

    // The wet part of the output against a dry render of the same input, once
    // the level de-zipper has settled on the controller's value.
    const auto wetness = [this](int controllerValue)
    {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, controllerValue), 0);
        // The instance is kept between the calls, so each call has to move the mix away from where
        // the last one left it. The third call shows that the way back works too.
        const int channels = juce::jmax(plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer(channels, blockSize);
        double difference = 0.0;
        for (int block = 0; block < 64; ++block)
        {
            fillSines(buffer, block * blockSize, sampleRate);
            juce::AudioBuffer<float> input(buffer);
            juce::MidiBuffer events;
            if (block == 0)
                events = midi;
            plugin->processBlock(buffer, events);
            // The controller is sent in the first of 64 blocks and the last four are measured,
            // about 640 ms later. Dividing by 4 * 512 gives the mean absolute difference per
            // sample.
            if (block >= 60)
                for (int i = 0; i < blockSize; ++i)
                    difference += std::abs(buffer.getSample(0, i) - input.getSample(0, i));
        }
        return difference / (4.0 * blockSize);
    };

    EXPECT_LT(wetness(0), 1.0e-4) << "controller 7 at 0: mix 0";
    EXPECT_GT(wetness(127), 0.01) << "controller 7 at 127: the wet signal joins";
    EXPECT_LT(wetness(0), 1.0e-4) << "and back";
}

// The envelope acts through the routing of the LFO engine: these renders run
// once that routing is part of the build.
TEST_F(HostedPlugin, EnvelopeOnOutputDucksALoudTone)
{
    const auto level = [this](bool envelope, float input)
    {
        juce::String error;
        auto instance = formats.createPluginInstance(description, sampleRate, blockSize, error);
        setPlain(*instance, "mix", 0.0f);
        // Without the envelope the same patch gives the reference for that input level, so the two
        // renders differ in the routing alone.
        if (envelope)
        {
            setPlain(*instance, "envDest", 12.0f); // OUTPUT
            // A negative amount makes a louder input lower the output. The loud tone has to fall
            // below half its reference, while a tone of 0.001 keeps more than 80 percent.
            setPlain(*instance, "envAmount", -64.0f);
            setPlain(*instance, "envThreshold", 0.0f);
        }
        instance->prepareToPlay(sampleRate, blockSize);
        const float rms = renderLevel(*instance, {}, 20, input);
        instance->releaseResources();
        return rms;
    };
    EXPECT_LT(level(true, 0.5f), 0.5f * level(false, 0.5f)) << "a loud tone is ducked";
    EXPECT_GT(level(true, 0.001f), 0.8f * level(false, 0.001f)) << "a quiet one hardly";
}

TEST_F(HostedPlugin, SidechainFeedsTheEnvelope)
{
    auto layout = plugin->getBusesLayout();
    layout.inputBuses.getReference(1) = juce::AudioChannelSet::stereo();
    // The layout is set before the plug-in is prepared. With the sidechain on there are four input
    // channels, which is what makes renderLevel() fill channels 2 and 3.
    ASSERT_TRUE(plugin->setBusesLayout(layout));
    setPlain(*plugin, "mix", 0.0f);
    setPlain(*plugin, "envSource", 2.0f); // "Sidechain"
    setPlain(*plugin, "envDest", 12.0f);  // OUTPUT
    setPlain(*plugin, "envAmount", -64.0f);
    setPlain(*plugin, "envThreshold", 0.0f);
    plugin->prepareToPlay(sampleRate, blockSize);

    const float quietSidechain = renderLevel(*plugin, {}, 20, 0.1f, 0.0f);
    // The main input is 0.1 in both renders, so the drop in level has to come from the sidechain.
    // The quiet render runs first on the same instance, so no ducking from the loud one is left in
    // the reference.
    const float loudSidechain = renderLevel(*plugin, {}, 20, 0.1f, 0.8f);
    EXPECT_LT(loudSidechain, 0.5f * quietSidechain) << "signal only on the sidechain ducks the output";
}

//==============================================================================
// Recorded motion and the XY morph corners through the host's project.

// The host's state with the plug-in's patch edited.
template <typename Edit>
juce::MemoryBlock withEditedPatch(const juce::MemoryBlock& hostState, Edit&& edit)
{
    return withComponentState(hostState, componentWithEditedXml(componentStateOf(hostState), std::forward<Edit>(edit)));
}

juce::MemoryBlock withMotionCapture(const juce::MemoryBlock& hostState, const juce::String& motionXml)
{
    return withEditedPatch(hostState, [&motionXml](juce::XmlElement& xml) {
        // An existing capture is removed before the new one is added. Text that does not parse
        // leaves the state without motion.
        xml.deleteAllChildElementsWithTagName("MotionCapture");
        if (auto motion = juce::parseXML(motionXml))
            xml.addChildElement(motion.release());
    });
}

TEST_F(HostedPlugin, FreshStateCarriesNoMotionAndNoMorphCorners)
{
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);
    const auto xml = pluginXmlOf(saved);
    ASSERT_NE(xml, nullptr);
    // The elements have to be missing altogether; an empty element would fail here.
    EXPECT_EQ(xml->getChildByName("MotionCapture"), nullptr);
    EXPECT_EQ(xml->getChildByName("MorphCapture"), nullptr);
}

TEST_F(HostedPlugin, CraftedMotionIsSavedBackInTheWritersForm)
{
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);
    // One lane of the three can be kept. The attributes around it are odd on purpose: a version of
    // 9, indexes with gaps, a loop of 99 seconds and points out of time order.
    const auto crafted = withMotionCapture(saved, "<MotionCapture version=\"9\">"
                                                  "<Lane index=\"5\" parameterId=\"lfo1Page\" points=\"0.1:1\"/>"
                                                  "<Lane index=\"9\" parameterId=\"depthRight\" loopSeconds=\"99\" "
                                                  "points=\"0.75:-10.5,0.25:10\"/>"
                                                  "<Lane parameterId=\"customTapSkew\" loopSeconds=\"0\" points=\"x\"/>"
                                                  "</MotionCapture>");
    plugin->setStateInformation(crafted.getData(), (int) crafted.getSize());
    processSilence();

    juce::MemoryBlock reported;
    plugin->getStateInformation(reported);
    const auto xml = pluginXmlOf(reported);
    ASSERT_NE(xml, nullptr);
    const auto* motion = xml->getChildByName("MotionCapture");
    ASSERT_NE(motion, nullptr);
    // The writer puts its own values in place of the loaded ones: version 9 becomes 2, and the
    // lane with index 9 becomes lane 0 once the others are gone.
    EXPECT_EQ(motion->getIntAttribute("version"), 2);
    ASSERT_EQ(motion->getNumChildElements(), 1) << "invalid lanes dropped";
    const auto* lane = motion->getChildElement(0);
    EXPECT_EQ(lane->getIntAttribute("index"), 0) << "lanes packed";
    EXPECT_EQ(lane->getStringAttribute("parameterId"), "depthRight");
    EXPECT_EQ(lane->getIntAttribute("targetKind"), 6);
    EXPECT_EQ(lane->getIntAttribute("targetPrimary"), 1);
    EXPECT_EQ(lane->getIntAttribute("targetSecondary"), 1);
    // The 99 seconds are limited to 60. The points come back sorted by position and written with
    // six decimals, so 0.25 stands before 0.75.
    EXPECT_DOUBLE_EQ(lane->getDoubleAttribute("loopSeconds"), 60.0);
    EXPECT_EQ(lane->getStringAttribute("points"), "0.250000:10.000000,0.750000:-10.500000");
}

TEST_F(HostedPlugin, ALoadedLanePlaysAndAMutedOneDoesNot)
{
    plugin->prepareToPlay(sampleRate, blockSize);
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);

    // The two states differ in the muted flag alone. The lane has a single point at -85, an offset
    // that takes the output gain to 0 for the whole loop.
    auto energyWith = [this, &saved](const char* muted)
    {
        const auto state = withMotionCapture(saved, juce::String("<MotionCapture muted=\"") + muted
                                                        + "\"><Lane parameterId=\"outputGain\" loopSeconds=\"1\" "
                                                          "points=\"0.000000:-85.000000\"/></MotionCapture>");
        plugin->setStateInformation(state.getData(), (int) state.getSize());
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        double energy = 0.0;
        for (int block = 0; block < 24; ++block)
        {
            fillSines(buffer, block * blockSize, sampleRate);
            plugin->processBlock(buffer, midi);
            // The first twelve blocks, 128 ms, are left out so that the gain has settled. Energy
            // is then summed over the other twelve and both channels.
            if (block >= 12)
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        energy += (double) buffer.getSample(channel, i) * buffer.getSample(channel, i);
        }
        return energy;
    };

    EXPECT_LT(energyWith("0"), 1.0e-6) << "OUTPUT 85 - 85 silences";
    EXPECT_GT(energyWith("1"), 1.0) << "muted, the patch plays at its own output gain";
}

TEST_F(HostedPlugin, FourMorphCornersSurviveTheHost)
{
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);
    // The values have to lie inside each slot's range and still differ where possible, so that a
    // mixed-up corner or slot shows. Slots 7 and 10 get 2 to 5, slots 88 to 135 run from 0.69 to
    // 0.925, slots from 136 on alternate between 0 and 1, and the rest lie between 30 and 38.
    const auto value = [](int corner, int slot) -> double
    {
        if (slot == 7 || slot == 10)
            return 2.0 + corner;              // high-pass edges under their low-pass edges
        if (slot >= 88 && slot < 136)
            return 0.25 + 0.005 * slot;       // tap position, level, phase, polarity
        if (slot >= 136)
            return slot % 2;
        return 30.0 + corner + 0.5 * (slot % 11);
    };
    const auto withCorners = withEditedPatch(saved, [&value](juce::XmlElement& xml) {
        xml.deleteAllChildElementsWithTagName("MorphCapture");
        auto* morph = xml.createNewChildElement("MorphCapture");
        for (int corner = 0; corner < 4; ++corner)
        {
            auto* node = morph->createNewChildElement("Corner");
            node->setAttribute("index", corner);
            // Corner 1 is stored as not captured. Its values are compared all the same, so they
            // have to survive along with the flag.
            node->setAttribute("captured", corner != 1);
            for (int slot = 0; slot < 164; ++slot)
                node->setAttribute("v" + juce::String(slot), value(corner, slot));
        }
    });
    plugin->setStateInformation(withCorners.getData(), (int) withCorners.getSize());
    processSilence();

    juce::MemoryBlock reported;
    plugin->getStateInformation(reported);
    const auto xml = pluginXmlOf(reported);
    ASSERT_NE(xml, nullptr);
    const auto* morph = xml->getChildByName("MorphCapture");
    ASSERT_NE(morph, nullptr);
    ASSERT_EQ(morph->getNumChildElements(), 4);
    for (int corner = 0; corner < 4; ++corner)
    {
        const auto* node = morph->getChildElement(corner);
        EXPECT_EQ(node->getIntAttribute("index"), corner);
        EXPECT_EQ(node->getBoolAttribute("captured"), corner != 1);
        for (int slot = 0; slot < 164; ++slot)
        {
            // Slots 17 to 82 form six groups of eleven, and the first five of each group are left
            // out of the exact comparison. Slot 28 is skipped because (28 - 17) % 11 is 0, while
            // slot 22 gives 5 and is compared.
            const bool discreteLfoSlot = slot >= 17 && slot <= 82 && (slot - 17) % 11 < 5;
            if (! discreteLfoSlot)
                EXPECT_DOUBLE_EQ(node->getDoubleAttribute("v" + juce::String(slot)), value(corner, slot)) << corner << " v" << slot;
        }
    }
}

// The pad blends the captured corners by its position. Only one corner is
// captured, with the output gain at 0 (silence) and every other value as the
// patch has it: the patch falls silent exactly when the pad sits on that corner.
TEST_F(HostedPlugin, ThePadOnACornerPlaysThatCornersCapture)
{
    struct Case
    {
        int silentCorner;
        float x, y;
        bool silent;
    };
    // X and Y at 127 select corner 3 and both at 0 select corner 0. The third row moves X alone,
    // which has to leave corner 3. The two rows for corner 0 show that the silence follows the
    // stored index and not just the pad's position.
    const Case cases[] {
        { 3, 127.0f, 127.0f, true }, // X and Y at 127: corner 3
        { 3, 0.0f, 0.0f, false },
        { 3, 127.0f, 0.0f, false },
        { 0, 127.0f, 127.0f, false },
        { 0, 0.0f, 0.0f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("corner " + std::to_string(c.silentCorner) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        juce::String error;
        auto instance = formats.createPluginInstance(description, sampleRate, blockSize, error);
        ASSERT_NE(instance, nullptr) << error;
        juce::MemoryBlock saved;
        instance->getStateInformation(saved);
        // Any corners in the state are replaced by this single one.
        const auto withCorner = withEditedPatch(saved, [&c](juce::XmlElement& xml) {
            xml.deleteAllChildElementsWithTagName("MorphCapture");
            auto* corner = xml.createNewChildElement("MorphCapture")->createNewChildElement("Corner");
            corner->setAttribute("index", c.silentCorner);
            corner->setAttribute("captured", true);
            corner->setAttribute("v11", 0.0); // output gain; the values not stored stay as the patch has them
        });
        instance->setStateInformation(withCorner.getData(), (int) withCorner.getSize());
        // Set after the state is loaded, because the restore would otherwise overwrite the morph
        // parameters with the saved ones.
        setPlain(*instance, "morphActive", 1.0f);
        setPlain(*instance, "morphDepth", 127.0f);
        setPlain(*instance, "morphX", c.x);
        setPlain(*instance, "morphY", c.y);
        instance->prepareToPlay(sampleRate, blockSize);
        // Without the silent corner in effect the quiet sine passes at the patch's own gain and
        // stays above 0.01.
        const float level = renderLevel(*instance, {}, 20, 0.2f);
        instance->releaseResources();
        if (c.silent)
            EXPECT_LT(level, 1.0e-5f);
        else
            EXPECT_GT(level, 0.01f);
    }
}

// The editor as a DAW shows it: created through the plug-in's view and put
// into a window of its own on the display (Xvfb under the test command).
TEST_F(HostedPlugin, EditorOpensInARealWindow)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display";

    // This yields an unused file name without creating the file, so a file found there at the end
    // would have been written by the editor. The name has to be in the environment before the
    // editor is created.
    const auto prefs = juce::File::createTempFile(".json");
    ::setenv("JORVQNT_UI_PREFS_FILE_FOR_TESTS", prefs.getFullPathName().toRawUTF8(), 1);
    ASSERT_TRUE(plugin->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_GE(editor->getWidth(), 1100);
    EXPECT_LE(editor->getWidth(), 1320);
    EXPECT_GE(editor->getHeight(), 720);
    EXPECT_LE(editor->getHeight(), 920);

    // Creates the native window that the next steps need; without it the editor would have no peer
    // and would not count as showing.
    editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
    editor->setVisible(true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(600); // the editor's timer ticks meanwhile
    ASSERT_NE(editor->getPeer(), nullptr);
    EXPECT_TRUE(editor->isShowing());
    // Audio runs while the editor is open, and the messages that follow give the editor time to
    // react to it.
    processSilence(4);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);

    // Closed as a host closes it: the editor before its window. Taking the
    // window off the desktop first would destroy the plug-in's embedded
    // window with it, and the host's embedding would then touch a window that
    // no longer exists (an X error that ends the process).
    editor.reset();
    // Work that closing has posted gets a chance to run before the test looks for a written file.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    ::unsetenv("JORVQNT_UI_PREFS_FILE_FOR_TESTS");
    EXPECT_FALSE(prefs.existsAsFile() && prefs.getSize() > 0); // opening and closing writes nothing
    prefs.deleteFile();
}
} // namespace

//==============================================================================
// LFOs heard through the bundle.

namespace
{
// Sets an own parameter from its plain value through the host side.
void setHostedPlainValue(juce::AudioPluginInstance& instance, const char* id, float plainValue)
{
    // A match returns from inside the loop, so reaching the end means that the ID is unknown.
    // FAIL() leaves only this helper; the calling test goes on and is marked as failed.
    for (const auto& row : jorv::qnt::test::expectedParameters())
        if (juce::String(row.id) == id)
        {
            instance.getParameters()[row.hostIndex]->setValueNotifyingHost((plainValue - row.range.min) / (row.range.max - row.range.min));
            return;
        }
    FAIL() << "no parameter " << id;
}
} // namespace

TEST_F(HostedPlugin, SquareLfoOnMixSwitchesTheLevelAtItsRate)
{
    struct Case { int lfo; float speed; int multiplier; double factor; };
    // The expected rate is 0.035 * 320^(speed / 127) times the factor. Speed 90 gives about 2.09
    // Hz, and speed 70 gives about 0.84 Hz, doubled by its multiplier to about 1.68 Hz. A
    // different LFO in each row shows that the columns of both are connected.
    const Case cases[] { { 1, 90.0f, 4, 1.0 }, { 4, 70.0f, 6, 2.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("LFO " + std::to_string(c.lfo));
        juce::String error;
        auto instance = formats.createPluginInstance(description, sampleRate, blockSize, error);
        ASSERT_NE(instance, nullptr) << error;
        // Builds names such as "lfo1Page". The temporary string lives until the end of the full
        // statement, long enough for the c_str() passed in each call below.
        const auto id = [&c](const char* column) { return "lfo" + std::to_string(c.lfo) + column; };
        setHostedPlainValue(*instance, id("Page").c_str(), 1.0f);  // Chorus
        setHostedPlainValue(*instance, id("Dest").c_str(), 3.0f);  // MIX
        setHostedPlainValue(*instance, id("Wave").c_str(), 3.0f);  // SQR
        setHostedPlainValue(*instance, id("Speed").c_str(), c.speed);
        setHostedPlainValue(*instance, id("Mult").c_str(), (float) c.multiplier);
        setHostedPlainValue(*instance, id("Depth").c_str(), 127.0f);
        instance->prepareToPlay(sampleRate, blockSize);

        // 160 blocks are about 1.7 seconds, which holds about three and a half cycles of the first
        // case and almost three of the second.
        const auto s = jorv::qnt::test::measureWetLevelSwitching(jorv::qnt::test::wetLevelEnvelope(*instance, 160, blockSize), 4, sampleRate);
        const double expected = 0.035 * std::pow(320.0, c.speed / 127.0) * c.factor;
        EXPECT_NEAR(s.hz, expected, expected * 0.03);
        EXPECT_TRUE(s.startsHigh) << "the square starts with its positive half: mix up";
        instance->releaseResources();
    }
}

TEST_F(HostedPlugin, LfoDepthSignInvertsAndZeroDoesNothing)
{
    // A new instance for each depth keeps the LFO's phase and the patch independent of earlier
    // renders. The speed of 90 is about 2.09 Hz, so 80 blocks hold nearly two cycles.
    const auto render = [this](float depth) {
        juce::String error;
        auto instance = formats.createPluginInstance(description, sampleRate, blockSize, error);
        EXPECT_NE(instance, nullptr) << error;
        setHostedPlainValue(*instance, "lfo1Page", 1.0f);
        setHostedPlainValue(*instance, "lfo1Dest", 3.0f);
        setHostedPlainValue(*instance, "lfo1Wave", 3.0f);
        setHostedPlainValue(*instance, "lfo1Speed", 90.0f);
        setHostedPlainValue(*instance, "lfo1Depth", depth);
        instance->prepareToPlay(sampleRate, blockSize);
        auto env = jorv::qnt::test::wetLevelEnvelope(*instance, 80, blockSize);
        instance->releaseResources();
        return env;
    };
    const auto inverted = jorv::qnt::test::measureWetLevelSwitching(render(-127.0f), 4, sampleRate);
    EXPECT_FALSE(inverted.startsHigh) << "depth -127 starts with the mix down";
    // Makes sure that switching was measured at all; a flat level could also fail to start high.
    EXPECT_GT(inverted.hz, 0.0);

    // Depth 0 sounds exactly like the patch without the LFO.
    const auto still = render(0.0f);
    plugin->prepareToPlay(sampleRate, blockSize);
    // The fixture's own instance has no LFO set and renders the same number of blocks. The sizes
    // are compared first because the loop reads both results by the same index.
    const auto plain = jorv::qnt::test::wetLevelEnvelope(*plugin, 80, blockSize);
    ASSERT_EQ(still.size(), plain.size());
    for (size_t i = 0; i < still.size(); ++i)
        ASSERT_FLOAT_EQ(still[i], plain[i]) << i;
}

TEST_F(HostedPlugin, SyncedLfoFollowsTheManualTempoOfALoadedState)
{
    // Sets the LFO to a synced quarter note, prepares the instance and measures its rate over 300
    // blocks, 3.2 seconds. A quarter lasts 60 / tempo seconds, so 120 gives 2 Hz and 60 gives 1
    // Hz.
    const auto syncedQuarterHz = [this](juce::AudioPluginInstance& instance) {
        setHostedPlainValue(instance, "lfo1Page", 1.0f);
        setHostedPlainValue(instance, "lfo1Dest", 3.0f);
        setHostedPlainValue(instance, "lfo1Wave", 3.0f);
        setHostedPlainValue(instance, "lfo1Speed", 67.0f); // 1/4
        setHostedPlainValue(instance, "lfo1Sync", 1.0f);
        setHostedPlainValue(instance, "lfo1Depth", 127.0f);
        instance.prepareToPlay(sampleRate, blockSize);
        return jorv::qnt::test::measureWetLevelSwitching(jorv::qnt::test::wetLevelEnvelope(instance, 300, blockSize), 4, sampleRate).hz;
    };
    EXPECT_NEAR(syncedQuarterHz(*plugin), 2.0, 0.04) << "manual tempo 120";

    juce::MemoryBlock saved;
    // Taken after the first measurement, with the LFO settings already in the patch. The edit
    // changes the tempo alone, so the halved rate comes from the restored value.
    plugin->getStateInformation(saved);
    const auto slower = withComponentState(saved, componentWithEditedXml(componentStateOf(saved), [](juce::XmlElement& xml) {
        xml.setAttribute("manualTempoBpm", 60.0);
    }));
    juce::String error;
    auto reloaded = formats.createPluginInstance(description, sampleRate, blockSize, error);
    ASSERT_NE(reloaded, nullptr) << error;
    reloaded->setStateInformation(slower.getData(), (int) slower.getSize());
    EXPECT_NEAR(syncedQuarterHz(*reloaded), 1.0, 0.02) << "manual tempo 60 from the state";
    reloaded->releaseResources();
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Stands before the tests run and lasts until they are done. It makes this thread JUCE's
    // message thread, which the editor test needs for its dispatch loop.
    juce::ScopedJuceInitialiser_GUI init;
    return RUN_ALL_TESTS();
}
