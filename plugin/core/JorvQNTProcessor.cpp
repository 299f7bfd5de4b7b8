/*
 * Assembles the plug-in and connects the host to its components: audio calls go to the engine,
 * program calls to the program bank and state calls to the state store. The constructor fills the
 * state with defaults, lets the components load from it, and only then attaches listeners and
 * starts the timer; the destructor stops the timer first and removes the listeners last. In
 * between, the timer serves program requests and pending motion points on the message thread.
 * Parameter writes from the editor's side pass through one checked function here.
 */
#include "plugin/core/JorvQNTProcessor.h"

#include "editor/JorvQNTEditor.h"
#include "plugin/state/PresetLibrary.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/EditorHistory.h"
#include "plugin/state/ProgramBank.h"
#include "plugin/state/StateStore.h"
#include "plugin/core/MessageThreadTurn.h"

#include <cmath>

#include <limits>

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;

namespace
{
// The parameters whose changes the motion recorder hears, in registration order.
std::vector<const char*> motionRecordableParameterIds()
{
    // Registration and removal both build their list here, so the two cannot drift apart. The
    // entries are borrowed pointers into the id tables. The loop takes each LFO's columns from
    // lfoSpeed to lfoPhase, both included, so a column placed between them in the enum is recorded
    // as well.
    std::vector<const char*> result(coreParameterIds.begin(), coreParameterIds.end());
    for (const auto& lfo : lfoParameterIds)
        for (int column = lfoSpeed; column <= lfoPhase; ++column)
            result.push_back(lfo[(size_t) column]);
    result.insert(result.end(), motionMorphParameterIds.begin(), motionMorphParameterIds.end());
    result.insert(result.end(), motionEnvParameterIds.begin(), motionEnvParameterIds.end());
    result.insert(result.end(), motionMainSideParameterIds.begin(), motionMainSideParameterIds.end());
    return result;
}
} // namespace

// The sidechain starts disabled, so a host has to switch it on; isBusesLayoutSupported decides
// which layouts are then accepted.
juce::AudioProcessor::BusesProperties JorvQNTAudioProcessor::makeBuses()
{
    return BusesProperties()
        .withInput("INPUT", juce::AudioChannelSet::stereo(), true)
        .withInput("Sidechain", juce::AudioChannelSet::stereo(), false)
        .withOutput("Output", juce::AudioChannelSet::stereo(), true);
}

JorvQNTAudioProcessor::JorvQNTAudioProcessor()
    : juce::AudioProcessor(makeBuses()),
      valueTreeState(*this, &undoManager, "Parameters", createParameterLayout()),
      stateStore(makeStateStore()),
      programBank(makeProgramBank()),
      presetLibrary(makePresetLibrary()),
      editorHistory(makeEditorHistory())
{
    // Looks the parameters up in the finished tree, so it can run only once valueTreeState has
    // been built.
    rawParameterPointers.resolve(valueTreeState);

    // Must come before the load calls below, which then find the default properties in the tree.
    writeRootDefaults();

    audioEngine.initialiseBlobControlAssignments();
    mainSideStore.initialiseMainSideControlState();

    valueTreeState.state.setProperty(ids::stereoMirrorVisualSwappedProperty, audioEngine.stereoMirrorVisualSwapped, nullptr);

    morphCorners.initialiseMorphCorners();

    // From here on the components read back what the steps above put into the state, so that both
    // start out with the same values.
    audioEngine.loadMidiControlLanesFromState();
    morphCorners.loadMorphCapturesFromState();
    mainSideStore.loadMainSideControlsFromState();
    customTapMap.loadCustomTapMapFromState();

    // Attached after the set-up writes, so that those writes are not taken for changes to the
    // patch.
    stateStore->attachStateListeners();
    registerMotionParameterListeners();

    // Taken last, when defaults and loaded components are all in place; a set-up step added after
    // it would be absent from the initial state.
    stateStore->captureInitialState();

    // Starts only when everything timerCallback uses exists; it then runs about 62 times a second.
    startTimer(16);
}

JorvQNTAudioProcessor::~JorvQNTAudioProcessor()
{
    // Stopped first, so that no callback serves a program request while the parts are being taken
    // down.
    stopTimer();
    // Finishing a slide restores its target, which re-attaches the listeners:
    // it goes before they are removed.
    programBank->cancelHostProgramSlide();
    // The listeners are held as plain pointers to the state store, so they must be removed while
    // it still exists.
    unregisterMotionParameterListeners();
    stateStore->detachStateListeners();
}

void JorvQNTAudioProcessor::writeRootDefaults()
{
    // A ValueTree is a handle to shared data, so writing to this copy changes the real state. The
    // null undo manager keeps the defaults out of the undo history.
    auto root = valueTreeState.state;
    root.setProperty(ids::lfoDestinationSchemaProperty, 8, nullptr);
    root.setProperty(ids::lfoWaveSchemaProperty, 3, nullptr);
    root.setProperty(ids::lfoParameterSchemaProperty, 4, nullptr);
    root.setProperty(ids::manualTempoBpmProperty, audioEngine.manualTempoBpm.load(), nullptr);
    root.setProperty(ids::motionRecordQuantizeProperty, juce::jlimit(0, 4, audioEngine.motionRecordQuantizeIndex), nullptr);
    root.setProperty(ids::midiControlModeProperty, audioEngine.midiControlMode.load(), nullptr);
    root.setProperty(ids::midiProgramChangeEnabledProperty, true, nullptr);
    root.setProperty(ids::midiPresetNoteLoadingEnabledProperty, false, nullptr);
    root.setProperty(ids::midiPresetNoteChannelProperty, 0, nullptr);

    // Lane defaults are constants, not read from the lane records.
    for (size_t lane = 0; lane < 4; ++lane)
    {
        root.setProperty(ids::midiControlLaneSourceProperties[lane], 0, nullptr);
        root.setProperty(ids::midiControlLaneCcProperties[lane], 1, nullptr);
        root.setProperty(ids::midiControlLaneTargetProperties[lane], 0, nullptr);
        root.setProperty(ids::midiControlLaneMinProperties[lane], 0.0, nullptr);
        root.setProperty(ids::midiControlLaneMaxProperties[lane], 127.0, nullptr);
        root.setProperty(ids::midiControlLaneGlideProperties[lane], 24.0, nullptr);
        root.setProperty(ids::midiControlLaneChannelProperties[lane], 0, nullptr);
    }

    root.setProperty(ids::envDestinationSchemaProperty, 10, nullptr);
    root.setProperty(ids::keyTrackDestinationSchemaProperty, 7, nullptr);
    root.setProperty(ids::coreParameterSchemaProperty, 2, nullptr);
    root.setProperty(ids::inputFilterWindowSchemaProperty, 2, nullptr);

    // Packs the flags into one number, bit i for entry i: entries 0 and 3 set give 1 + 8 = 9.
    // Reordering the array would change what a stored mask means.
    int mask = 0;
    for (size_t i = 0; i < patchRandomiser.randomPreclusions.size(); ++i)
        if (patchRandomiser.randomPreclusions[i])
            mask |= 1 << i;
    root.setProperty(ids::randomPreclusionMaskStateProperty, mask, nullptr);
}

// The state store is the listener, not this object. JUCE calls a parameter listener on whichever
// thread changes the parameter, which may be the audio thread. Ids without a parameter in the tree
// are skipped.
void JorvQNTAudioProcessor::registerMotionParameterListeners()
{
    for (const char* id : motionRecordableParameterIds())
        if (valueTreeState.getParameter(id) != nullptr)
            valueTreeState.addParameterListener(id, stateStore.get());
}

// Uses the same list and the same test as the registration, so each listener added there is
// removed here.
void JorvQNTAudioProcessor::unregisterMotionParameterListeners()
{
    for (const char* id : motionRecordableParameterIds())
        if (valueTreeState.getParameter(id) != nullptr)
            valueTreeState.removeParameterListener(id, stateStore.get());
}

const juce::String JorvQNTAudioProcessor::getName() const { return "jorvQNT"; }

// The audio calls, answered by the audio engine.
void JorvQNTAudioProcessor::prepareToPlay(double sampleRate, int samplesPerBlock) { audioEngine.prepareToPlay(sampleRate, samplesPerBlock); }
void JorvQNTAudioProcessor::reset() { audioEngine.reset(); }
void JorvQNTAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) { audioEngine.processBlock(buffer, midi); }
// Replaces JUCE's default bypass, so the engine also receives the blocks the host runs while
// bypassed.
void JorvQNTAudioProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    audioEngine.processBlockBypassed(buffer, midi);
}
// Frees nothing, so the engine keeps what prepareToPlay set up, and a later prepareToPlay has to
// work on top of it.
void JorvQNTAudioProcessor::releaseResources() {}
// Tells the host that sound may continue without end after the input stops, so it should not cut
// the plug-in off when the input falls silent.
double JorvQNTAudioProcessor::getTailLengthSeconds() const { return std::numeric_limits<double>::infinity(); }
bool JorvQNTAudioProcessor::acceptsMidi() const { return true; }
bool JorvQNTAudioProcessor::producesMidi() const { return false; }
bool JorvQNTAudioProcessor::isMidiEffect() const { return false; }
bool JorvQNTAudioProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* JorvQNTAudioProcessor::createEditor()
{
    // The caller is the host, through the plug-in wrapper: an exception
    // reaching it ends the host's process. An editor that cannot be built is
    // no editor; the host shows none and the plug-in keeps playing.
    try
    {
        // A factory that has been set takes the place of the standard editor, and its exceptions
        // are caught here too.
        if (editorFactory)
            return editorFactory(*this);
        // The caller owns the returned editor. The editor is given editorConnection, which
        // therefore has to outlive it.
        return new JorvQNTAudioProcessorEditor(*this, editorConnection);
    }
    catch (...)
    {
        return nullptr;
    }
}

bool JorvQNTAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    // A missing bus counts as disabled, so a layout without a main output fails the first test
    // below.
    const auto mainOutput = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layouts.outputBuses.getReference(0);
    const auto mainInput = layouts.inputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layouts.inputBuses.getReference(0);

    if (mainOutput != juce::AudioChannelSet::mono() && mainOutput != juce::AudioChannelSet::stereo())
        return false;
    // Input and output must have the same width: mono to mono and stereo to stereo pass, mono to
    // stereo is refused.
    if (mainInput != mainOutput)
        return false;
    if (layouts.inputBuses.size() > 2 || layouts.outputBuses.size() != 1)
        return false;
    // With no input bus the comparison above has already failed, so past this line there are
    // exactly two and index 1 exists.
    if (layouts.inputBuses.size() == 1)
        return true;

    const auto sidechain = layouts.inputBuses.getReference(1);
    // The sidechain may differ in width from the main buses, for example mono beside a stereo
    // main.
    return sidechain.isDisabled() || sidechain == juce::AudioChannelSet::mono() || sidechain == juce::AudioChannelSet::stereo();
}

void JorvQNTAudioProcessor::timerCallback()
{
    programBank->serveProgramRequests();

    // Motion changes that met a host's save or restore holding the state lock.
    motionRecorder.recordPendingMotionPoints();
}

// The host's program calls, answered by the program bank.
int JorvQNTAudioProcessor::getNumPrograms() { return programBank->getNumPrograms(); }
int JorvQNTAudioProcessor::getCurrentProgram() { return programBank->getCurrentProgram(); }
void JorvQNTAudioProcessor::setCurrentProgram(int index) { programBank->setCurrentProgram(index); }
const juce::String JorvQNTAudioProcessor::getProgramName(int index) { return programBank->getProgramName(index); }
void JorvQNTAudioProcessor::changeProgramName(int index, const juce::String& newName) { programBank->changeProgramName(index, newName); }

// The host's state calls, answered by the state store.
void JorvQNTAudioProcessor::getStateInformation(juce::MemoryBlock& destData) { stateStore->getStateInformation(destData); }

void JorvQNTAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // The edit history's entries lead to patches around the one the host
    // replaced: it starts again from the restored patch at its next use on
    // the message thread, whether or not an editor is open. The request is
    // raised inside the restore's message-thread turn, so no edit lands
    // between the restore and the request and becomes the history's start.
    const jorv::qnt::ScopedMessageThreadTurn messageThreadTurn;
    // The reset is asked for only when the restore reports success; otherwise the history keeps
    // its entries.
    if (stateStore->restoreHostState(data, sizeInBytes))
        editorHistory->requestEditorHistoryReset();
}

void JorvQNTAudioProcessor::setParameterPlainValue(const char* parameterId, float plainValue, bool withGesture)
{
    // Not-a-number compares false with everything, so neither the clamp nor the tolerance test
    // further down would stop it from reaching the host.
    if (! std::isfinite(plainValue) || parameterId == nullptr)
        return;

    auto* parameter = valueTreeState.getParameter(parameterId);
    if (parameter == nullptr)
        return;

    // Checked again after conversion, because a parameter's range can turn a finite value into one
    // that is not.
    const float normalised = parameter->convertTo0to1(plainValue);
    if (! std::isfinite(normalised))
        return;

    const float target = juce::jlimit(0.0f, 1.0f, normalised);
    // A change this small ends here with no notification and no gesture. On a linear range of 0 to
    // 100 that is a difference of up to 0.001.
    if (std::abs(parameter->getValue() - target) <= 0.00001f)
        return;

    // Opened only after all the early returns, so each begin meets its end. A caller that passes
    // false can put several writes inside a gesture of its own.
    if (withGesture)
        parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(target);
    if (withGesture)
        parameter->endChangeGesture();
}

void JorvQNTAudioProcessor::setMillisecondClock(jorv::qnt::MillisecondClock clock)
{
    // Held during the replacement, so code that reads the clock under the same lock does not meet
    // it half changed.
    const juce::ScopedLock switchLock(programBank->getHostProgramSwitchLock());
    // An empty clock selects the system one, so millisecondClock can be called without testing it
    // first.
    millisecondClock = clock ? std::move(clock) : jorv::qnt::MillisecondClock { jorv::qnt::systemMillisecondClock };
}

// The plug-in factory's entry point.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The caller takes ownership of the new processor.
    return new JorvQNTAudioProcessor();
}
