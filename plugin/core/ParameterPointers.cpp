/*
 * Connects the parameter table to the live values inside the JUCE value tree state. At compile
 * time it checks that the fixed ID lists name only table rows, with null entries allowed. At
 * setup, resolve first fills one pointer per row and then hands the same pointers out under named
 * fields and indexed groups. The string lookups are done there, so later reads only follow a
 * pointer.
 */
#include "plugin/core/ParameterPointers.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace jorv::qnt
{
namespace
{
// A null entry passes, because some lists keep an empty slot to stay aligned with a shared index.
// A misspelled ID gives row -1 and stops the build through the static_assert below.
template <typename List>
constexpr bool everyIdIsARow(const List& ids)
{
    for (const char* id : ids)
        if (id != nullptr && parameterRow(id) < 0)
            return false;
    return true;
}

// Applies the same check to a table of lists, such as one ID list per LFO.
template <typename Table>
constexpr bool everyIdIsARowIn(const Table& table)
{
    for (const auto& ids : table)
        if (! everyIdIsARow(ids))
            return false;
    return true;
}

// The fixed ID tables name parameters of the table and nothing else.
static_assert(everyIdIsARow(coreParameterIds) && everyIdIsARowIn(lfoParameterIds) && everyIdIsARowIn(lfoClipboardParameterIds)
              && everyIdIsARow(lfoSyncIds) && everyIdIsARow(lfoPlaybackResetIds) && everyIdIsARow(lfoPageIds)
              && everyIdIsARow(lfoDestinationIds) && everyIdIsARowIn(keyTrackParameterIds)
              && everyIdIsARowIn(keyTrackExtendedParameterIds) && everyIdIsARow(envAmountIds) && everyIdIsARow(envDestinationIds)
              && everyIdIsARow(envLfoTriggerIds) && everyIdIsARow(mainSideControlParameterIds)
              && everyIdIsARow(mainSideLeftParameterIds) && everyIdIsARow(mainSideRightParameterIds)
              && everyIdIsARow(mainSideLeftActiveParameterIds) && everyIdIsARow(mainSideRightActiveParameterIds)
              && everyIdIsARow(motionMorphParameterIds) && everyIdIsARow(motionEnvParameterIds)
              && everyIdIsARow(motionMainSideParameterIds) && everyIdIsARow(blobControlDefaults));
} // namespace

// The state must already hold its parameters and must outlive this struct, since the pointers
// refer to atomics the state owns.
void RawParameterPointers::resolve(juce::AudioProcessorValueTreeState& state)
{
    // byRow and parameterTable have the same length and order, so one index serves both. This loop
    // has to run first because the lookup below reads from byRow.
    for (size_t row = 0; row < byRow.size(); ++row)
        byRow[row] = state.getRawParameterValue(parameterTable[row].id);

    // Finds a pointer by ID without asking the state again. An ID that is null or has no row gives
    // null, for which readParameter returns its fallback.
    auto get = [this](const char* id) -> ParameterValuePointer
    {
        // The null test comes first because parameterRow takes a string_view, which must not be
        // built from a null pointer.
        const int row = id != nullptr ? parameterRow(id) : -1;
        return row >= 0 ? byRow[(size_t) row] : nullptr;
    };

    delay = get("delay"); depth = get("depth"); speed = get("speed"); mix = get("mix"); feedback = get("feedback");
    feedbackTame = get("feedbackTame"); feedbackSuperTame = get("feedbackSuperTame"); width = get("width");
    lowpass = get("lowpass"); highpass = get("highpass"); inputFilter = get("inputFilter");
    inputHighpass = get("inputHighpass"); inputFilterMode = get("inputFilterMode"); input = get("input");
    outputGain = get("outputGain"); syncMode = get("syncMode"); twelveTap = get("twelveTap");
    crossFeedback = get("crossFeedback"); crossFeedbackWild = get("crossFeedbackWild"); drift = get("drift");
    driftWild = get("driftWild"); gainCompensation = get("gainCompensation"); monoMode = get("monoMode");
    outputGrit = get("outputGrit"); morphX = get("morphX"); morphY = get("morphY"); morphDepth = get("morphDepth");
    morphPerlinRate = get("morphPerlinRate"); morphPerlinDepth = get("morphPerlinDepth");
    morphPerlinRoughness = get("morphPerlinRoughness"); morphActive = get("morphActive"); rndScope = get("rndScope");
    rndAmount = get("rndAmount"); rndSeed = get("rndSeed"); rndOrder = get("rndOrder"); rndChaos = get("rndChaos");

    // One control index c addresses the left and right values and their enable switches. A null ID
    // in the enable lists leaves that slot null and keeps the other controls aligned.
    for (size_t c = 0; c < (size_t) numMainSideControls; ++c)
    {
        mainSideLeft[c] = get(mainSideLeftParameterIds[c]);
        mainSideRight[c] = get(mainSideRightParameterIds[c]);
        mainSideLeftActive[c] = get(mainSideLeftActiveParameterIds[c]);
        mainSideRightActive[c] = get(mainSideRightActiveParameterIds[c]);
    }
    keyTrackHold = get("keyTrackHold");

    // Sync and play reset have ID lists of their own, so they are stored beside the columns and
    // not as part of them.
    for (size_t l = 0; l < (size_t) numLfos; ++l)
    {
        for (size_t c = 0; c < (size_t) numLfoColumns; ++c)
            lfos[l].columns[c] = get(lfoParameterIds[l][c]);
        lfos[l].sync = get(lfoSyncIds[l]);
        lfos[l].playReset = get(lfoPlaybackResetIds[l]);
    }

    envelope.source = get("envSource");
    // Destination s and amount s belong together: slot 0 pairs envDest with envAmount, and slot 3
    // pairs envDest4 with envAmount4.
    for (size_t s = 0; s < 4; ++s)
    {
        envelope.destinations[s] = get(envDestinationIds[s]);
        envelope.amounts[s] = get(envAmountIds[s]);
    }
    envelope.threshold = get("envThreshold");
    envelope.attack = get("envAttack");
    envelope.hold = get("envHold");
    envelope.release = get("envRelease");
    envelope.sensitivity = get("envSensitivity");
    envelope.trigger = get("envTrigger");
    // One trigger switch per LFO, indexed from 0, so envTriggerLfo1 is entry 0.
    for (size_t l = 0; l < (size_t) numLfos; ++l)
        envelope.triggerLfos[l] = get(envLfoTriggerIds[l]);

    // Each lane takes its columns from two ID tables, and the inner index must follow the order of
    // the table it reads.
    for (size_t k = 0; k < (size_t) numKeyTrackLanes; ++k)
    {
        for (size_t c = 0; c < (size_t) numKeyTrackColumns; ++c)
            keyTracks[k].columns[c] = get(keyTrackParameterIds[k][c]);
        for (size_t c = 0; c < (size_t) numKeyTrackExtendedColumns; ++c)
            keyTracks[k].extended[c] = get(keyTrackExtendedParameterIds[k][c]);
    }

    // get returns the pointers already held in byRow, so a core entry and its named field read the
    // same atomic and can't drift apart.
    for (size_t c = 0; c < (size_t) numCoreParameters; ++c)
        core[c] = get(coreParameterIds[c]);
}
} // namespace jorv::qnt
