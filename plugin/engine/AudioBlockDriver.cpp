#include "plugin/engine/AudioEngine.h"

#include "plugin/core/PhysicalMappings.h"
#include "plugin/engine/ControlInterval.h"
#include "plugin/engine/FastMath.h"
#include "plugin/state/ProgramBank.h"

#include <array>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>

using namespace jorv::qnt;

namespace
{
constexpr float silenceThreshold = 0.0001f;
constexpr float inputLimit = 8.0f;

// Puts the previous value back on every exit, so callbacks nest and an
// exception leaving the callback cannot leave the flag set.
// The thread that runs the callback is kept beside the flag, so that a writer on
// another thread can tell the callback's own writes from its own.
class AudioCallbackScope
{
public:
    AudioCallbackScope(std::atomic<bool>& flagToSet, std::atomic<std::thread::id>& threadToSet) noexcept
        : flag(flagToSet), thread(threadToSet),
          previousThread(threadToSet.exchange(std::this_thread::get_id())),
          previous(flagToSet.exchange(true))
    {
    }

    ~AudioCallbackScope()
    {
        flag.store(previous);
        thread.store(previousThread);
    }

private:
    std::atomic<bool>& flag;
    std::atomic<std::thread::id>& thread;
    const std::thread::id previousThread;
    const bool previous;
};

float sanitisedInput(float sample) noexcept
{
    return std::isfinite(sample) ? std::clamp(sample, -inputLimit, inputLimit) : 0.0f;
}

// The same for each lane.
fastmath::Float4 sanitisedInputs(fastmath::Float4 samples) noexcept
{
    return fastmath::select(fastmath::isFinite(samples), fastmath::clamp(samples, -inputLimit, inputLimit), fastmath::Float4 {});
}

// True when some finite sample's magnitude exceeds the threshold: whether the
// sanitised input's peak does.
bool anyFiniteAbove(const float* samples, int n, float threshold) noexcept
{
    using fastmath::Float4;
    fastmath::Int4 found {};
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Float4 x;
        std::memcpy(&x, samples + i, sizeof(x));
        const Float4 magnitude = fastmath::abs(x);
        found |= (magnitude > threshold) & (magnitude < __builtin_huge_valf());
    }
    bool any = (found[0] | found[1] | found[2] | found[3]) != 0;
    for (; i < n; ++i)
        any = any || (std::fabs(samples[i]) > threshold && std::isfinite(samples[i]));
    return any;
}

// Every message the plug-in reacts to is at most three bytes long. Longer ones
// (system exclusive) are skipped: building them would allocate on the audio thread.
bool readShortMessage(const juce::MidiMessageMetadata& metadata, juce::MidiMessage& message) noexcept
{
    if (metadata.numBytes < 1 || metadata.numBytes > 3)
        return false;
    message = juce::MidiMessage(metadata.data, metadata.numBytes, static_cast<double>(metadata.samplePosition));
    return true;
}

bool isStartOrContinue(const juce::MidiMessage& message) noexcept
{
    return message.isMidiStart() || message.isMidiContinue();
}

std::uint64_t eventSampleTime(std::uint64_t blockStart, int position) noexcept
{
    return blockStart + static_cast<std::uint64_t>(std::max(position, 0));
}

bool tapMapsDiffer(const CustomTapSnapshot& a, const CustomTapSnapshot& b) noexcept
{
    if (a.active != b.active)
        return true;
    if (! a.active)
        return false;

    const auto moved = [](float x, float y) { return ! (std::fabs(x - y) <= 0.0025f); };
    if (a.spreadScope != b.spreadScope || a.skewScope != b.skewScope)
        return true;
    if (moved(a.spread, b.spread) || moved(a.skew, b.skew) || moved(a.spreadLeftOffset, b.spreadLeftOffset)
        || moved(a.spreadRightOffset, b.spreadRightOffset) || moved(a.skewLeftOffset, b.skewLeftOffset)
        || moved(a.skewRightOffset, b.skewRightOffset) || moved(a.alternatePolarity, b.alternatePolarity) || moved(a.jitter, b.jitter))
        return true;

    for (size_t i = 0; i < a.taps.size(); ++i)
    {
        const auto& x = a.taps[i];
        const auto& y = b.taps[i];
        if (x.muted != y.muted || x.movementShape != y.movementShape)
            return true;
        if (moved(x.position, y.position) || moved(x.level, y.level) || moved(x.phase, y.phase) || moved(x.polarity, y.polarity))
            return true;
    }
    return false;
}
} // namespace

//==============================================================================
void AudioEngine::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const AudioCallbackScope callbackScope(insideAudioCallback, audioCallbackThread);
    const juce::ScopedNoDenormals noDenormals;
    audioBypassed.store(false);
    audioBlockCounter.fetch_add(1);

    clearSurplusOutputs(buffer);

    // a whole-state undo asked for every ramp to jump; otherwise they glide.
    if (smoothedValuesSnapRequest.exchange(false))
        setImmediateSmoothedValues();
    else
        setSmoothedTargets();

    dispatchBlockMidiToProgramSelection(midi);

    meterClearRequest.noteBlockStart();
    BlockContext block;
    block.numSamples = buffer.getNumSamples();
    block.controlInterval = effectiveControlInterval(requestedControlInterval.load(std::memory_order_relaxed), engine.sampleRate);
    block.blockStartSample = midiClock.state.sampleClock;
    block.timing = decideHostTiming();
    publishHostTiming(block.timing);

    readBlockParameterFlags(block);
    readSideOverrides(block);
    readModulationBlockFlags(block);
    noteBlockMidiControlEvents(block, midi);
    if (keyTrackResetRequest.exchange(false))
        clearKeyTrackNotes(false);

    // A host that skipped prepareToPlay gets its audio back untouched
    // rather than a crash on unsized buffers.
    const auto blockEnd = eventSampleTime(block.blockStartSample, block.numSamples);
    if (getTotalNumOutputChannels() == 0 || buffer.getNumChannels() == 0 || block.numSamples <= 0 || ! engine.prepared)
    {
        finishEmptyBlock(blockEnd);
        midi.clear();
        return;
    }

    bindBlockChannels(buffer, block);
    block.flushRequestSeen = wetFlushRequest.load();
    block.flushLevel = block.flushRequestSeen;
    measureInputSilence(block);
    evaluateSilentChange(block);
    prepareModulationBlock(block);
    if (block.silentChange)
        block.flushLevel = 2;
    serveBlockStartFlush(block);
    beginChannelEngineBlock(block);

    // The sample loop. While nothing can move a control, in runs of samples
    // that share their control values, each lasting until the next MIDI event;
    // otherwise between control points (engine/ControlInterval.h).
    auto nextEvent = midi.cbegin();
    const auto endOfEvents = midi.cend();
    SampleFrame frame;

    if (! controlsHoldStill(block))
        renderMovingControls(frame, block, nextEvent, endOfEvents);
    else
        for (int i = 0; i < block.numSamples;)
        {
            beginSample(frame, block, nextEvent, endOfEvents, i);
            const int runEnd = nextEvent != endOfEvents ? std::clamp((*nextEvent).samplePosition, i + 1, block.numSamples) : block.numSamples;

            readSampleInput(frame, block);
            analyseInputSample(frame, block);
            // The ramps that advance stand still here: one step leaves them where they are.
            engine.controlStep.set(1, engine.coefficients.levelDezipper, engine.coefficients.envelope);
            engine.controlStep.pointIndex = i;
            engine.ramps.advanceShared(1);
            takeSharedRampValues(frame);
            computeSampleControls(frame, block);
            ControlPoint point;
            takeControlPoint(point, frame, block);
            applyControls(point, block);
            followEnvelopeThroughRun(frame, block, runEnd);
            renderRun(frame, block, runEnd);
            i = runEnd;
        }

    publishMetersAndActivity(block);
    meterClearRequest.markPublished();
    publishModulationDisplayBlock(frame, block);

    midiClock.endBlock(blockEnd, engine.sampleRate);
    midiClockDetected.store(midiClock.state.detected, std::memory_order_relaxed);
    midiClockTransportRunning.store(midiClock.state.transportRunning, std::memory_order_relaxed);

    // B-end (the scopes restore the floating-point mode and the callback flag).
    midi.clear();
}

// Bypass keeps every DSP state where it was, so the chorus resumes seamlessly;
// the MIDI still drives the clock, program selection and key tracking.
void AudioEngine::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const AudioCallbackScope callbackScope(insideAudioCallback, audioCallbackThread);
    const bool enteringBypass = ! audioBypassed.exchange(true);
    audioBlockCounter.fetch_add(1);

    clearSurplusOutputs(buffer);
    clearModulationDisplayForBypass(enteringBypass);

    const auto blockStart = midiClock.state.sampleClock;
    juce::MidiMessage message;
    for (const auto metadata : midi)
    {
        if (! readShortMessage(metadata, message))
            continue;
        processStandaloneMidiClockMessage(message, eventSampleTime(blockStart, metadata.samplePosition));
        programBank->processMidiProgramSelectionMessage(message);
        if (message.isNoteOn())
            programBank->loadPresetFromMidiNote(message);
        processKeyTrackMidiMessage(message);
    }

    chorus.output.publishEmpty();
    advanceMidiClockToBlockEnd(eventSampleTime(blockStart, buffer.getNumSamples()));
    midi.clear();
}

void AudioEngine::setDryAuditionEnabled(bool enabled) noexcept
{
    const bool wasEnabled = dryAuditionEnabled.exchange(enabled);
    if (enabled && ! wasEnabled)
        raiseWetFlushRequest(1);
}

//==============================================================================
// Block set-up.

void AudioEngine::clearSurplusOutputs(juce::AudioBuffer<float>& buffer) noexcept
{
    const int mainInputs = getMainBusNumInputChannels();
    const int outputs = std::min(getTotalNumOutputChannels(), buffer.getNumChannels());
    if (buffer.hasBeenCleared())
        return;
    for (int channel = mainInputs; channel < outputs; ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());
}

void AudioEngine::dispatchBlockMidiToProgramSelection(const juce::MidiBuffer& midi)
{
    // Every event regardless of its position: a program change at the block's
    // last sample still selects its preset.
    juce::MidiMessage message;
    for (const auto metadata : midi)
        if (readShortMessage(metadata, message))
            programBank->processMidiProgramSelectionMessage(message);
}

void AudioEngine::readBlockParameterFlags(BlockContext& block) noexcept
{
    const auto* sync = rawParameterPointers.syncMode;
    const float syncValue = sync != nullptr ? sync->load(std::memory_order_relaxed) : 0.0f;
    block.syncOn = std::isfinite(syncValue) && syncValue >= 0.5f;

    const auto* hold = rawParameterPointers.keyTrackHold;
    const float holdValue = hold != nullptr ? hold->load(std::memory_order_relaxed) : 0.0f;
    block.keyTrackHoldOff = ! (std::isfinite(holdValue) && holdValue >= 0.5f);

    const double sr = engine.sampleRate;
    block.quietHoldInput = std::max(1, static_cast<int>(sr * 0.25));
    block.quietHoldTail = std::max(1, static_cast<int>(sr * 0.35));
}

void AudioEngine::finishEmptyBlock(std::uint64_t blockEnd) noexcept
{
    chorus.output.publishEmpty();
    clearModulationSnapshot();
    advanceMidiClockToBlockEnd(blockEnd);
}

void AudioEngine::advanceMidiClockToBlockEnd(std::uint64_t blockEnd) noexcept
{
    midiClock.endBlock(blockEnd, engine.sampleRate);
    midiClockDetected.store(midiClock.state.detected, std::memory_order_relaxed);
    midiClockTransportRunning.store(midiClock.state.transportRunning, std::memory_order_relaxed);
}

void AudioEngine::bindBlockChannels(juce::AudioBuffer<float>& buffer, BlockContext& block) noexcept
{
    const int channels = buffer.getNumChannels();
    const bool twoOutputs = channels >= 2 && getTotalNumOutputChannels() >= 2;

    // Write pointers also mark the buffer as no longer clear.
    block.outputLeft = buffer.getWritePointer(0);
    block.outputRight = twoOutputs ? buffer.getWritePointer(1) : nullptr;
    block.hasRightOutput = twoOutputs;

    block.stereoInput = twoOutputs && getMainBusNumInputChannels() >= 2;
    block.inputLeft = block.outputLeft;
    block.inputRight = block.stereoInput ? block.outputRight : block.outputLeft;

    block.sidechainLeft = block.sidechainRight = nullptr;
    if (const auto* sidechain = getBus(true, 1); sidechain != nullptr && sidechain->isEnabled())
    {
        const int sidechainChannels = sidechain->getNumberOfChannels();
        const int first = getChannelIndexInProcessBlockBuffer(true, 1, 0);
        if (sidechainChannels >= 1 && first >= 0 && first < channels)
        {
            block.sidechainLeft = buffer.getReadPointer(first);
            block.sidechainRight = sidechainChannels >= 2 && first + 1 < channels ? buffer.getReadPointer(first + 1) : block.sidechainLeft;
        }
    }
}

void AudioEngine::measureInputSilence(BlockContext& block) const noexcept
{
    const int inputChannels = std::min(getMainBusNumInputChannels(), block.stereoInput ? 2 : 1);
    bool loud = false;
    for (int channel = 0; channel < inputChannels && ! loud; ++channel)
        loud = anyFiniteAbove(channel == 0 ? block.inputLeft : block.inputRight, block.numSamples, silenceThreshold);
    block.inputSilent = inputChannels <= 0 || ! loud;
}

// An edit that changes the sound's delay structure while nothing plays would
// otherwise replay the old tail through the new taps: such a change raises the
// flush to level 2, unless strong feedback means the tail is meant to ring.
void AudioEngine::evaluateSilentChange(BlockContext& block) noexcept
{
    block.tapSnapshot = customTapMap.getCustomTapSnapshot();

    const auto& p = rawParameterPointers;
    const float delay = readParameter(p.delay, parameterFallback<parameterRow("delay")>);
    const float depth = readParameter(p.depth, parameterFallback<parameterRow("depth")>);
    const float speed = readParameter(p.speed, parameterFallback<parameterRow("speed")>);
    const float twelveTap = readParameter(p.twelveTap, parameterFallback<parameterRow("twelveTap")>);
    const float feedbackNorm = std::clamp(readParameter(p.feedback, parameterFallback<parameterRow("feedback")>) / 127.0f, 0.0f, 1.0f);

    auto& previous = engine.silentChange;
    if (previous.valid && block.inputSilent && feedbackNorm <= 0.38f)
    {
        block.silentChange = std::fabs(delay - previous.delay) > 0.35f
                          || std::fabs(depth - previous.depth) > 0.35f
                          || (std::max(previous.depth, depth) > 1.0f && std::fabs(speed - previous.speed) > 2.0f)
                          || std::fabs(twelveTap - previous.twelveTap) > 0.25f
                          || block.syncOn != previous.syncOn
                          || tapMapsDiffer(previous.tapMap, block.tapSnapshot);
    }

    previous.delay = delay;
    previous.depth = depth;
    previous.speed = speed;
    previous.twelveTap = twelveTap;
    previous.syncOn = block.syncOn;
    previous.tapMap = block.tapSnapshot;
    previous.valid = true;
}

// while nothing has sounded since the last flush, or while the wet path
// is silent anyway and the input is quiet, the flush costs nothing audible.
void AudioEngine::serveBlockStartFlush(BlockContext& block) noexcept
{
    // The input stage's gain cache starts the block with the raw control.
    const auto* inputPointer = rawParameterPointers.input;
    const float rawInput = inputPointer != nullptr ? inputPointer->load(std::memory_order_relaxed) : 85.0f;
    block.inputGain.gainOf(rawInput);

    bool flush = true;
    if (chorus.output.isInputActive())
    {
        const bool wetMuted = readParameter(rawParameterPointers.mix, parameterFallback<parameterRow("mix")>) / 127.0f <= mapping::muteThreshold
                           || dryAuditionEnabled.load(std::memory_order_relaxed);
        flush = block.inputSilent && (mapping::isGainMuted(rawInput) || wetMuted);
    }

    if (! flush)
        return;

    flushWetPath();
    if (block.inputSilent)
        clearServedWetFlushRequest(block);
}

void AudioEngine::clearServedWetFlushRequest(BlockContext& block) noexcept
{
    lowerServedWetFlushRequest(wetFlushRequest, block.flushRequestSeen);
    block.flushLevel = 0;
}

//==============================================================================
// Sample loop.

void AudioEngine::dispatchSampleMidiEvent(const juce::MidiMessage& message, int position, SampleFrame& frame, BlockContext& block)
{
    processStandaloneMidiClockMessage(message, eventSampleTime(block.blockStartSample, position));

    const bool noteOn = message.isNoteOn(); // velocity 0 counts as a note-off
    if (noteOn)
        programBank->loadPresetFromMidiNote(message);

    processKeyTrackMidiMessage(message);
    dispatchModulationMidiEvent(message, frame);

    if (noteOn)
        frame.noteTriggered = true;
    if (isStartOrContinue(message))
        frame.restart = true;
}

// Sample i's frame: its flags, then the MIDI events up to it.
void AudioEngine::beginSample(SampleFrame& frame, BlockContext& block, juce::MidiBufferIterator& nextEvent,
                                        juce::MidiBufferIterator endOfEvents, int i)
{
    frame.index = i;
    frame.restart = i == 0 && block.timing.playStarted; // MIDI Start/Continue set it below
    frame.noteTriggered = false;
    frame.perSideModulation = {};
    midiControlEventsAtPoint = false;

    // Most samples have no event: the message is made only for one that has.
    if (nextEvent == endOfEvents || (*nextEvent).samplePosition > i)
        return;
    noteMidiControlSourcesBeforeEvents();
    juce::MidiMessage message;
    for (; nextEvent != endOfEvents && (*nextEvent).samplePosition <= i; ++nextEvent)
        if (readShortMessage(*nextEvent, message))
            dispatchSampleMidiEvent(message, (*nextEvent).samplePosition, frame, block);
}

// Samples start .. start + n - 1 of the block's input, clamped, non-finite
// samples as 0; a mono input feeds both sides.
void AudioEngine::readRunInput(RunInput& input, const BlockContext& block, int start, int n) noexcept
{
    using fastmath::Float4;
    input.length = std::clamp(n, 0, RunInput::capacity);
    for (int k = 0; k < input.length; k += 4)
    {
        const int count = std::min(4, input.length - k);
        const Float4 left = sanitisedInputs(fastmath::loadLanes(block.inputLeft + start + k, count));
        const Float4 right = block.stereoInput ? sanitisedInputs(fastmath::loadLanes(block.inputRight + start + k, count)) : left;
        fastmath::storeLanes(input.inL.data() + k, left, count);
        fastmath::storeLanes(input.inR.data() + k, right, count);
    }
}

void AudioEngine::readSampleInput(SampleFrame& frame, const BlockContext& block) const noexcept
{
    const int i = frame.index;
    frame.inL = sanitisedInput(block.inputLeft[i]);
    frame.inR = block.stereoInput ? sanitisedInput(block.inputRight[i]) : frame.inL;
    frame.rawPeak = std::min(1.0f, std::max(std::fabs(frame.inL), std::fabs(frame.inR)));
}

// True when nothing can move a control value inside this block: every ramp
// that advances at rest, no modulation source, MIDI control mode or motion
// lane playing, and the custom tap map settled. The sample loop then computes
// the controls once per run instead of once per sample, with the same result.
bool AudioEngine::controlsHoldStill(const BlockContext& block) const noexcept
{
    if (block.modulationNeeded || block.anyLfo || block.motionPlaybackActive)
        return false;
    if (block.levelModulation && ! levelModulationAtRest(block))
        return false;
    return engine.ramps.advancingRampsAtRest(block.sideOverrides) && chorus.isTapMapAtRest(block.tapSnapshot);
}

// The control stages of a sample whose shared ramp values the frame holds
// already (takeSharedRampValues): the modulation merge and the per-side
// values (with the side ramps).
void AudioEngine::computeSampleControls(SampleFrame& frame, BlockContext& block) noexcept
{
    frame.beatPosition = beatPositionAt(block.timing, frame.index);

    // the modulation merge.
    runEnvelopeFollowerStage(frame, block);
    runModulationSources(frame, block);
    mergePerSideValues(frame, block);
}

// The audio stages of the samples from frame.index (whose input is read and
// analysed already) up to runEnd, under the controls computed for the run:
// the input's stages over stretches of the run, then the engines in the
// chunks they can take at once.
void AudioEngine::renderRun(SampleFrame& frame, BlockContext& block, int runEnd) noexcept
{
    // The run's first sample: read and analysed before its controls.
    const int runStart = frame.index;
    const float firstTransient = chorus.output.getTransient();

    // Chunks wait for the output stage in a short queue (queueRunChunk).
    int queueStart = frame.index;
    const auto finishQueue = [&](int end) {
        chorus.finishQueuedChunks(block.outputLeft + queueStart, block.outputRight != nullptr ? block.outputRight + queueStart : nullptr);
        queueStart = end;
    };

    RunInput input;
    for (int stretchStart = runStart; stretchStart < runEnd; stretchStart += RunInput::capacity)
    {
        const int stretchEnd = std::min(runEnd, stretchStart + RunInput::capacity);
        readRunInput(input, block, stretchStart, stretchEnd - stretchStart);
        const int skip = stretchStart == runStart ? 1 : 0;
        chorus.output.analyseInputRun(input.inL.data() + skip, input.inR.data() + skip, input.length - skip, block.stereoInput,
                                      input.rawPeak.data() + skip, input.transient.data() + skip);
        if (skip > 0)
        {
            input.rawPeak[0] = frame.rawPeak;
            input.transient[0] = firstTransient;
        }
        filterEngineInputs(input, block);

        for (int start = stretchStart; start < stretchEnd;)
        {
            const int quiet = input.quietSamples(start - stretchStart, ChannelEngines::maxChunkLength);
            int length = chorus.chunkLength(stretchEnd - start, quiet);
            if (length == 1 && chorus.hasQueuedChunks())
            {
                finishQueue(start);
                length = chorus.chunkLength(stretchEnd - start, quiet);
            }
            ChorusChunkAudio audio;
            input.chunk(audio, start - stretchStart, length);
            chorus.output.noteInputPeaks(audio.rawPeak, start == runStart ? 1 : 0, length);

            chorus.driveRunChunk(audio);
            block.flushLevel = chorus.getFlushLevel();
            for (int k = 0; k < length; ++k)
                advanceMotionClock(block);

            // A single sample (nothing is queued before it, see above) takes the
            // output stage's single-sample path, which spares it the queue's
            // set-up (runs of one sample come with MIDI events at every sample).
            if (length == 1)
            {
                chorus.finishSingleSample(block.outputLeft + start, block.outputRight != nullptr ? block.outputRight + start : nullptr);
                queueStart = ++start;
                continue;
            }
            chorus.queueRunChunk();
            start += length;
            if (chorus.isChunkQueueFull() || start >= runEnd)
                finishQueue(start);
        }
    }
}

// The control point at sample `index` of the block, the previous one at
// previousPoint (-1: the previous block's last sample): the ramps advance to
// the sample, the envelope detector hears the samples in between (through
// the input's ramps as they moved between the two points) and the motion
// clock moves on to the sample; then the sample's MIDI events, its input,
// and the other control stages advanced by the samples since the previous
// point.
void AudioEngine::computeControlPoint(SampleFrame& frame, BlockContext& block, juce::MidiBufferIterator& nextEvent,
                                                juce::MidiBufferIterator endOfEvents, int index, int previousPoint)
{
    const int samples = index - previousPoint;
    engine.controlStep.set(samples, engine.coefficients.levelDezipper, engine.coefficients.envelope);
    engine.controlStep.pointIndex = index;
    engine.ramps.advanceShared(samples);
    const auto previousRamps = frame.coreBase;
    takeSharedRampValues(frame);
    if (previousPoint >= 0 && samples > 1)
        followEnvelopeThroughRun(frame, block, index, &previousRamps); // frame.index is previousPoint's
    if (previousPoint >= 0)
        advanceMotionClock(block, samples);
    beginSample(frame, block, nextEvent, endOfEvents, index);
    readSampleInput(frame, block);
    computeSampleControls(frame, block);
}

// The block while controls move, from control point to control point. Each
// stretch of samples between two points (a segment) is played under values
// moving linearly from the first point's to the last one's, worked out ahead
// of it: a segment ends on the next regular point, a whole multiple of the
// interval in the MIDI clock's sample count, so that the regular points fall
// on the same samples however the host cuts the audio into blocks (that
// point's values are where the segment heads, and the next segment starts
// from them), or on a MIDI event's sample, whose point is worked out after
// the event like a regular one where the event only sets where glides head
// (a controller of the map: one point less per controller, -8.2 %
// instructions on the full patch), or else on the sample before the event or
// the block's end (which the segment reaches exactly; the event's sample then
// starts a segment with a point of its own, as its values may jump there).
//
// The samples go in chunks (as long as the engines allow, see
// ChorusEngine::movingChunkLength), each sample with the values of its place
// in its segment in its own lane. The input is read and analysed in stretches
// ahead of the chunks (as in renderRun). A sample whose switches (voice
// lists, feedback off, duck, ...) differ from its chunk's first one starts
// the next chunk instead, its controls already set.
void AudioEngine::renderMovingControls(SampleFrame& frame, BlockContext& block, juce::MidiBufferIterator& nextEvent,
                                                 juce::MidiBufferIterator endOfEvents)
{
    const int interval = std::max(1, block.controlInterval);
    // The segment's two points; where a segment starts on the previous one's
    // end, the two trade places instead of copying.
    std::array<ControlPoint, 2> points;
    ControlPoint* from = &points[0];
    ControlPoint* to = &points[1];
    int segmentStart = 0, segmentEnd = 0, span = 0;
    int lastPoint = -1;
    bool pointAtSegmentEnd = false; // the segment's last point is its end (a regular one)

    const auto beginSegment = [&](int start) {
        if (start == 0 || ! pointAtSegmentEnd)
        {
            computeControlPoint(frame, block, nextEvent, endOfEvents, start, lastPoint);
            lastPoint = start;
            takeControlPoint(*from, frame, block);
        }
        else
        {
            std::swap(from, to);
        }
        const int nextEventAt = nextEvent != endOfEvents ? std::max((*nextEvent).samplePosition, start + 1) : block.numSamples;
        const int nextRegular = start + interval - static_cast<int>((block.blockStartSample + static_cast<std::uint64_t>(start)) % static_cast<std::uint64_t>(interval));
        const int end = std::min({ nextRegular, nextEventAt, block.numSamples });
        pointAtSegmentEnd = end < block.numSamples
                         && (end < nextEventAt ? end == nextRegular : midiEventsOnlyRetargetGlides(nextEvent, endOfEvents, end, block));
        const int last = pointAtSegmentEnd ? end : end - 1;
        span = last - start;
        if (span > 0)
        {
            computeControlPoint(frame, block, nextEvent, endOfEvents, last, lastPoint);
            lastPoint = last;
            takeControlPoint(*to, frame, block);
        }
        chorus.beginSegment(from->derived, span > 0 ? to->derived : from->derived);
        segmentStart = start;
        segmentEnd = end;
    };

    RunInput input;
    ChorusChunkAudio audio; // every chunk overwrites it all: not cleared per chunk
    int stretchStart = 0;
    for (int i = 0; i < block.numSamples;)
    {
        if (i == 0 || i == stretchStart + input.length)
        {
            stretchStart = i;
            readRunInput(input, block, i, std::min(RunInput::capacity, block.numSamples - i));
            chorus.output.analyseInputRun(input.inL.data(), input.inR.data(), input.length, block.stereoInput, input.rawPeak.data(),
                                          input.transient.data());
        }
        if (i == segmentEnd)
            beginSegment(i);
        const int offset = i - stretchStart;
        const int length = std::min(segmentEnd - i, chorus.movingChunkLength(input.length - offset, input.quietSamples(offset, ChannelEngines::maxChunkLength)));

        fastmath::Float8 t {};
        for (int k = 0; k < length; ++k)
            t[k] = span > 0 ? static_cast<float>(i + k - segmentStart) / static_cast<float>(span) : 0.0f;
        setSegmentLanes(*from, span > 0 ? *to : *from, t, length, input, offset, block);

        input.chunk(audio, offset, length);
        chorus.output.noteInputPeaks(audio.rawPeak, 0, length);
        chorus.driveMovingChunk(audio, block.outputLeft + i, block.outputRight != nullptr ? block.outputRight + i : nullptr);
        block.flushLevel = chorus.getFlushLevel();
        i += length;
    }
    // The motion clock stands after the block's last sample.
    advanceMotionClock(block, block.numSamples - lastPoint);
}
