// The 194 host parameters, in host order. One row per parameter.
#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/ParameterLayout.h"
#include "plugin/core/ParameterIds.h"
#include "plugin/core/Rounding.h"
#include "plugin/core/ValueTexts.h"

namespace jorv::qnt
{
const juce::StringArray& randomScopeChoices()
{
    static const juce::StringArray choices { "Light", "Balanced", "Wild", "Unsafe", "Slow", "Mutate", "Medium", "Fast" };
    return choices;
}

float lfoMultiplierAmountForIndex(float index) noexcept
{
    static constexpr float amounts[] { 0.125f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f, 64.0f };
    return amounts[discreteIndex(index, 0, 11, 4)];
}

juce::StringArray makeLfoPageChoices()
{
    return { "Off", "Chorus", "LFO 1", "LFO 2", "LFO 3", "LFO 4", "LFO 5", "LFO 6", "XY", "ENV" };
}

juce::StringArray makeKeyTrackPageChoices()
{
    return { "Off", "Chorus", "LFO 1", "LFO 2", "LFO 3", "LFO 4", "LFO 5", "LFO 6" };
}

juce::StringArray makeChorusDestinationChoices()
{
    return { "DELAY", "DEPTH", "SPEED", "MIX", "FEEDBACK", "WIDTH", "LOW PASS", "HIGH PASS", "INPUT LP", "INPUT",
             "INPUT HP", "OUTPUT", "SPREAD", "SKEW", "Spread L", "Spread R", "Skew L", "Skew R", "Delay L", "Delay R",
             "Depth L", "Depth R", "Speed L", "Speed R", "Feedback L", "Feedback R", "L CROSS", "R CROSS" };
}

juce::StringArray makeEnvDestinationChoices()
{
    juce::StringArray choices { "Off", "DELAY", "DEPTH", "SPEED", "MIX", "FEEDBACK", "WIDTH", "LOW PASS", "HIGH PASS",
                                "INPUT LP", "INPUT", "INPUT HP", "OUTPUT",
                                "XY X", "XY Y", "XY Depth", "Perlin Rate", "Perlin Depth", "Perlin Noise" };
    for (int lfo = 1; lfo <= numLfos; ++lfo)
        for (const char* column : { "SPEED", "INTERLACE", "OFFSET", "SLEW", "DEPTH -/+", "PHASE" })
            choices.add("L" + juce::String(lfo) + " " + column);
    choices.addArray({ "SPREAD", "SKEW", "Spread L", "Spread R", "Skew L", "Skew R", "Delay L", "Delay R", "Depth L",
                       "Depth R", "Speed L", "Speed R", "Feedback L", "Feedback R", "L CROSS", "R CROSS" });
    return choices;
}

juce::StringArray makeMidiChannelFilterChoices()
{
    juce::StringArray choices { "ALL" };
    for (int channel = 1; channel <= 16; ++channel)
        choices.add(juce::String(channel));
    return choices;
}
} // namespace jorv::qnt

namespace
{
using namespace jorv::qnt;
using Parameters = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

juce::ParameterID pid(const char* id) { return { id, 1 }; }

void addMonoParameterWithAttributes(Parameters& p, const char* id, const juce::String& name, float def,
                                    juce::AudioParameterFloatAttributes attributes)
{
    p.push_back(std::make_unique<juce::AudioParameterFloat>(pid(id), name, juce::NormalisableRange<float>(0.0f, 127.0f, 0.01f),
                                                            def, std::move(attributes)));
}

void addMonoParameter(Parameters& p, const char* id, const juce::String& name, float def)
{
    addMonoParameterWithAttributes(p, id, name, def, monoFloatAttributes());
}

void addBipolarMachineParameter(Parameters& p, const char* id, const juce::String& name, float def)
{
    p.push_back(std::make_unique<juce::AudioParameterFloat>(pid(id), name, juce::NormalisableRange<float>(-127.0f, 127.0f, 0.01f),
                                                            def, bipolarMachineFloatAttributes()));
}

void addMidiNoteParameter(Parameters& p, const char* id, const juce::String& name, float def)
{
    p.push_back(std::make_unique<juce::AudioParameterFloat>(pid(id), name, juce::NormalisableRange<float>(0.0f, 127.0f, 1.0f),
                                                            def, midiNoteFloatAttributes()));
}

void addKeyTrackTransposeParameter(Parameters& p, const char* id, const juce::String& name)
{
    p.push_back(std::make_unique<juce::AudioParameterFloat>(pid(id), name, juce::NormalisableRange<float>(-48.0f, 48.0f, 1.0f),
                                                            0.0f, keyTrackTransposeAttributes()));
}

void addChoiceParameter(Parameters& p, const char* id, const juce::String& name, const juce::StringArray& choices, int def)
{
    p.push_back(std::make_unique<juce::AudioParameterChoice>(pid(id), name, choices, def));
}

void addBoolParameter(Parameters& p, const char* id, const juce::String& name, bool def, const juce::String& onText)
{
    p.push_back(std::make_unique<juce::AudioParameterBool>(pid(id), name, def, switchAttributes(onText)));
}

void addRandomiserFloat(Parameters& p, const char* id, const juce::String& name, float lo, float hi, float step, float def)
{
    p.push_back(std::make_unique<juce::AudioParameterFloat>(pid(id), name, juce::NormalisableRange<float>(lo, hi, step), def,
                                                            frameworkFloatAttributes()));
}

// Nine parameters of one LFO, host order Page, Dest, Trig, Wave, Mult, Speed, Interlace, Depth, Offset.
void addLfoParameters(Parameters& p, const char* page, const char* dest, const char* trig, const char* wave, const char* mult,
                      const char* speed, const char* interlace, const char* depth, const char* offset, float defaultSpeed)
{
    addChoiceParameter(p, page, "Page", makeLfoPageChoices(), 0);
    addChoiceParameter(p, dest, "DESTINATION", makeChorusDestinationChoices(), 0);
    addChoiceParameter(p, trig, "TRIGGER", { "Free", "Trig", "Hold", "One", "Half" }, 0);
    addChoiceParameter(p, wave, "WAVE", { "TRI", "SIN", "SAW", "SQR", "EXP", "RMP", "RND" }, 0);
    addChoiceParameter(p, mult, "MULTIPLIER", { "1/8x", "1/4x", "1/2x", "3/4x", "1x", "3/2x", "2x", "4x", "8x", "16x", "32x", "64x" }, 4);
    addMonoParameter(p, speed, "SPEED", defaultSpeed);
    addMonoParameter(p, interlace, "INTERLACE", 0.0f);
    addBipolarMachineParameter(p, depth, "DEPTH -/+", 0.0f);
    addBipolarMachineParameter(p, offset, "OFFSET", 0.0f);
}

// Eight parameters of one key-track lane, host order Page, Dest, Low, High, Min, Max, Glide, Mode.
void addKeyTrackParameters(Parameters& p, int lane, const char* page, const char* dest, const char* low, const char* high,
                           const char* min, const char* max, const char* glide, const char* mode)
{
    const juce::String prefix = "KTRACK " + juce::String(lane) + " ";
    addChoiceParameter(p, page, prefix + "DESTINATION", makeKeyTrackPageChoices(), 0);
    addChoiceParameter(p, dest, prefix + "Param", makeChorusDestinationChoices(), 0);
    addMidiNoteParameter(p, low, prefix + "Low", 36.0f);
    addMidiNoteParameter(p, high, prefix + "High", 84.0f);
    addMonoParameter(p, min, prefix + "Min", 0.0f);
    addMonoParameter(p, max, prefix + "Max", 127.0f);
    addMonoParameter(p, glide, prefix + "Glide", 0.0f);
    addChoiceParameter(p, mode, prefix + "Mode", { "Last", "Low", "High", "Avg" }, 0);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout JorvQNTAudioProcessor::createParameterLayout()
{
    Parameters p;
    p.reserve(numParameters);

    //                 ID                  name              default
    addMonoParameter(p, "delay",           "DELAY",          54.0f);
    addMonoParameter(p, "depth",           "DEPTH",          42.0f);
    addMonoParameter(p, "speed",           "SPEED",          38.0f);
    addMonoParameter(p, "mix",             "MIX",            100.0f);
    addMonoParameter(p, "feedback",        "FEEDBACK",       22.0f);
    addMonoParameter(p, "width",           "WIDTH",          88.0f);
    addMonoParameter(p, "lowpass",         "LOW PASS",       112.0f);
    addMonoParameter(p, "highpass",        "HIGH PASS",      0.0f);
    addMonoParameter(p, "inputFilter",     "INPUT FILTER",   127.0f);
    addChoiceParameter(p, "inputFilterMode", "Input Filter Mode", { "LPF", "BPF", "HPF" }, 0);
    addMonoParameterWithAttributes(p, "input", "INPUT", 85.0f, inputGainFloatAttributes());
    addMonoParameter(p, "inputHighpass",   "INPUT HP",       0.0f);
    addMonoParameterWithAttributes(p, "outputGain", "OUTPUT", 85.0f, outputGainFloatAttributes());

    //                 ID                  name                 default  on-text
    addBoolParameter(p, "syncMode",        "Sync Mode",         false,   "Sync");
    addBoolParameter(p, "twelveTap",       "12 Tap",            false,   "12 taps");
    addBoolParameter(p, "crossFeedback",   "Cross Feedback",    false,   "Cross");
    addBoolParameter(p, "drift",           "Drift",             false,   "Drift");
    addBoolParameter(p, "gainCompensation","Gain Compensation", true,    "Auto");

    addMonoParameter(p, "outputGrit",      "Output Grit",    0.0f);
    addMonoParameter(p, "morphX",          "XY X",           63.5f);
    addMonoParameter(p, "morphY",          "XY Y",           63.5f);
    addMonoParameter(p, "morphDepth",      "XY Depth",       127.0f);

    addChoiceParameter(p, "rndScope", "Random Scope", randomScopeChoices(), 1);
    //                   ID           name             min   max     step    default
    addRandomiserFloat(p, "rndAmount", "Random Amount", 0.0f, 1.0f,    0.001f, 0.74f);
    addRandomiserFloat(p, "rndSeed",   "Random Seed",   1.0f, 9999.0f, 1.0f,   271.0f);

    addChoiceParameter(p, "envSource", "ENV Source", { "Input", "Post IFLT", "Sidechain", "Mid", "Side", "L", "R" }, 0);
    addChoiceParameter(p, "envDest",   "ENV Param 1", makeEnvDestinationChoices(), 0);
    addChoiceParameter(p, "envDest2",  "ENV Param 2", makeEnvDestinationChoices(), 0);
    addChoiceParameter(p, "envDest3",  "ENV Param 3", makeEnvDestinationChoices(), 0);
    addChoiceParameter(p, "envDest4",  "ENV Param 4", makeEnvDestinationChoices(), 0);
    addBipolarMachineParameter(p, "envAmount", "ENV Amount", 0.0f);
    addMonoParameter(p, "envAttack",    "ENV Attack",    18.0f);
    addMonoParameter(p, "envRelease",   "ENV Release",   54.0f);
    addMonoParameter(p, "envThreshold", "ENV Threshold", 20.0f);
    addChoiceParameter(p, "envTrigger", "ENV Trigger", { "Off", "LFOs trigger" }, 0);
    addBoolParameter(p, "keyTrackHold", "KTRACK Hold", false, "Hold");

    for (int lfo = 0; lfo < numLfos; ++lfo)
    {
        const auto& ids = lfoParameterIds[(size_t) lfo];
        addLfoParameters(p, ids[lfoPage], ids[lfoDest], ids[lfoTrig], ids[lfoWave], ids[lfoMult], ids[lfoSpeed],
                         ids[lfoInterlace], ids[lfoDepth], ids[lfoOffset], lfoDefaultSpeedValues[(size_t) lfo]);
    }

    for (int lane = 0; lane < numKeyTrackLanes; ++lane)
    {
        const auto& ids = keyTrackParameterIds[(size_t) lane];
        addKeyTrackParameters(p, lane + 1, ids[0], ids[1], ids[2], ids[3], ids[4], ids[5], ids[6], ids[7]);
    }

    addBoolParameter(p, "morphActive", "XY Active", false, "Active");
    addMonoParameter(p, "morphPerlinRate",  "XY Perlin Rate",  63.5f);
    addMonoParameter(p, "morphPerlinDepth", "XY Perlin Depth", 0.0f);
    addBipolarMachineParameter(p, "envAmount2", "ENV Amount 2", 0.0f);
    addBipolarMachineParameter(p, "envAmount3", "ENV Amount 3", 0.0f);
    addBipolarMachineParameter(p, "envAmount4", "ENV Amount 4", 0.0f);
    addChoiceParameter(p, "monoMode", "Mono Mode", { "Stereo", "Mono", "L Mono", "R Mono" }, 0);
    addMonoParameter(p, "envHold", "ENV Hold", 0.0f);
    addMonoParameter(p, "morphPerlinRoughness", "XY Perlin Noise", 0.0f);

    for (int lfo = 1; lfo <= numLfos; ++lfo)
        addBoolParameter(p, envLfoTriggerIds[(size_t) lfo - 1], "ENV Trigger LFO " + juce::String(lfo), false, "LFO " + juce::String(lfo));

    addBoolParameter(p, "feedbackTame", "Feedback Tame", false, "Tamed");

    for (int lfo = 1; lfo <= numLfos; ++lfo)
        addBoolParameter(p, lfoSyncIds[(size_t) lfo - 1], "LFO " + juce::String(lfo) + " Sync", false, "Sync");
    for (int lfo = 1; lfo <= numLfos; ++lfo)
        addChoiceParameter(p, lfoPlaybackResetIds[(size_t) lfo - 1], "LFO " + juce::String(lfo) + " Play Reset", { "Off", "Start", "Center" }, 0);

    addBoolParameter(p, "feedbackSuperTame", "Feedback Super Tame", false, "Super");
    addBoolParameter(p, "crossFeedbackWild", "Cross Feedback Wild", false, "Wild");
    addBoolParameter(p, "driftWild",         "Drift Wild",          false, "Wild");

    addMonoParameter(p, "delayLeft",     "DELAY L",    54.0f);
    addMonoParameter(p, "delayRight",    "DELAY R",    54.0f);
    addMonoParameter(p, "depthLeft",     "DEPTH L",    42.0f);
    addMonoParameter(p, "depthRight",    "DEPTH R",    42.0f);
    addMonoParameter(p, "speedLeft",     "SPEED L",    38.0f);
    addMonoParameter(p, "speedRight",    "SPEED R",    38.0f);
    addMonoParameter(p, "feedbackLeft",  "FEEDBACK L", 22.0f);
    addMonoParameter(p, "feedbackRight", "FEEDBACK R", 22.0f);
    addMonoParameter(p, "laneLeft",      "LANE L",     63.5f);
    addMonoParameter(p, "laneRight",     "LANE R",     63.5f);

    addBoolParameter(p, "delayLeftEnabled",     "DELAY L Active",    false, "L");
    addBoolParameter(p, "delayRightEnabled",    "DELAY R Active",    false, "R");
    addBoolParameter(p, "depthLeftEnabled",     "DEPTH L Active",    false, "L");
    addBoolParameter(p, "depthRightEnabled",    "DEPTH R Active",    false, "R");
    addBoolParameter(p, "speedLeftEnabled",     "SPEED L Active",    false, "L");
    addBoolParameter(p, "speedRightEnabled",    "SPEED R Active",    false, "R");
    addBoolParameter(p, "feedbackLeftEnabled",  "FEEDBACK L Active", false, "L");
    addBoolParameter(p, "feedbackRightEnabled", "FEEDBACK R Active", false, "R");

    for (int lane = 1; lane <= numKeyTrackLanes; ++lane)
    {
        const auto& ids = keyTrackExtendedParameterIds[(size_t) lane - 1];
        const juce::String prefix = "KTRACK " + juce::String(lane) + " ";
        addChoiceParameter(p, ids[0], prefix + "Channel", makeMidiChannelFilterChoices(), 0);
        addKeyTrackTransposeParameter(p, ids[1], prefix + "Transpose");
    }

    for (int lfo = 1; lfo <= numLfos; ++lfo)
        addMonoParameter(p, lfoParameterIds[(size_t) lfo - 1][lfoSlew], "LFO " + juce::String(lfo) + " SLEW", 0.0f);

    addMonoParameterWithAttributes(p, "envSensitivity", "ENV Sens", 63.5f, envSensitivityFloatAttributes());
    addRandomiserFloat(p, "rndOrder", "Random Order", 0.0f, 1.0f, 0.001f, defaultRndOrder);
    addRandomiserFloat(p, "rndChaos", "Random Chaos", 0.0f, 1.0f, 0.001f, defaultRndChaos);

    for (int lfo = 1; lfo <= numLfos; ++lfo)
        addMonoParameter(p, lfoParameterIds[(size_t) lfo - 1][lfoPhase], "LFO " + juce::String(lfo) + " PHASE", 0.0f);

    jassert(p.size() == (size_t) numParameters);
    return { std::make_move_iterator(p.begin()), std::make_move_iterator(p.end()) };
}
