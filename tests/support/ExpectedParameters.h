/*
 * Builds a fixed table of the parameters a host should see, and derives from a row its normalised
 * default and the text for that default. Four small row makers turn short argument lists into full
 * records, so a row states only what its kind needs. The table is built at the first call to
 * expectedParameters and shared by later calls. Choice rows keep pointers to the lists defined
 * here and read their sizes during that build, so the lists must be constructed before the first
 * call. No row changes after the build.
 */
#pragma once

// The 194 host parameters as the product defines them, typed row by row from
// the parameter tables: host index, ID, display name, kind, plain range and
// step, default, choice list or on-text, and the text a host shows for the
// default. Shared by the unit tests and the VST3 host test, so both check the
// plug-in against the same independent table (never against the layout code).

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace jorv::qnt::test
{
// Plain limits and step of one parameter. Brace lists fill the members by position, as min, max,
// step, so reordering them would silently change every range.
struct ValueRange
{
    float min = 0.0f;
    // Inclusive: for a choice this is the last index, one less than the number of entries.
    float max = 1.0f;
    // Zero means no snapping once the range goes into a juce::NormalisableRange. Every range in
    // the table gives a step of its own.
    float step = 0.0f;
};

// The scale of most continuous controls. Its midpoint is 63.5 rather than a whole number, so a
// centred control such as morphX has 63.5 as its default.
inline constexpr ValueRange mono { 0.0f, 127.0f, 0.01f };
// Symmetric about zero, so a default of 0 normalises to (0 + 127) / 254 = 0.5, not to 0.
inline constexpr ValueRange bipolar { -127.0f, 127.0f, 0.01f };
// Same limits as mono but in whole steps, since the value is a note number. The defaults 36 and 84
// show as C1 and C5, which makes note 60 C3 in this octave numbering.
inline constexpr ValueRange midiNote { 0.0f, 127.0f, 1.0f };
// Whole steps on both sides of zero. The default 0 lies in the middle and normalises to 48 / 96 =
// 0.5.
inline constexpr ValueRange transpose { -48.0f, 48.0f, 1.0f };

// Decides how a row's default becomes text. A new kind needs its own case in expectedDefaultText,
// or it would be handled there as a float.
enum class ParameterKind { floating, choice, toggle };

// One row of the table, an aggregate that the row makers fill by position, so moving a member
// means changing all four of them. id and name share a type, as do onText and defaultText, so
// swapping the two in a pair would still compile.
struct ExpectedParameter
{
    // Equals the row's own position in the table, counted from 0, so a new row has to keep the two
    // in step.
    int hostIndex = 0;
    // Unique in the table, so this is the key to find a row by when its index is not known.
    const char* id = "";
    // Not unique: SPEED names the main control and one control of each LFO, and Page appears six
    // times, so a name alone does not identify a row.
    const char* name = "";
    ParameterKind kind = ParameterKind::floating;
    ValueRange range;                          // floats; choices 0..n-1 step 1; switches 0..1
    // A float for every kind, so that one formula can normalise it. The choice indices and the 0
    // or 1 of a switch are small whole numbers, which a float holds exactly.
    float defaultValue = 0.0f;                 // plain value, choice index, or 0/1
    // Not owned: points at one of the lists in this header, which live until the program ends.
    // Null for floats and switches.
    const juce::StringArray* choices = nullptr;
    // Set for switches only. They all share the same text for the other state, so no field is kept
    // for it.
    const char* onText = nullptr;
    // Null in four rows: rndAmount, rndSeed, rndOrder and rndChaos.
    const char* defaultText = nullptr;         // nullptr: the float class's own number text

    // Maps the plain default linearly onto 0..1. DELAY gives 54 / 127, about 0.425; the random
    // seed gives (271 - 1) / 9998, about 0.027; a multiplier at index 4 of 12 gives 4 / 11, about
    // 0.364. The formula holds only for ranges without a skew, and max must be above min, so a
    // choice list needs at least two entries.
    float normalisedDefault() const { return (defaultValue - range.min) / (range.max - range.min); }

    // Choices and switches return from inside the switch. A float uses its typed text or, where
    // there is none, the text the framework makes for a parameter with the same range and default.
    juce::String expectedDefaultText() const
    {
        switch (kind)
        {
            // The index is stored as a float and must be cast back before it can select an entry:
            // 4.0 in the multiplier list becomes 4 and gives 1x.
            case ParameterKind::choice: return (*choices)[(int) defaultValue];
            case ParameterKind::toggle: return defaultValue > 0.5f ? juce::String(onText) : juce::String("Off");
            // Leaves for the float code below. With no default label, a compiler that warns about
            // unhandled enumerators can point out a kind added later.
            case ParameterKind::floating: break;
        }

        // Typed text wins whenever it is present. It is needed where the display cannot be worked
        // out from range and default, such as +0.0 dB for 85 or C1 for 36.
        if (defaultText != nullptr)
            return defaultText;

        // The framework's own text for a float without text functions.
        juce::AudioParameterFloat reference({ "reference", 1 }, "reference",
                                            juce::NormalisableRange<float>(range.min, range.max, range.step), defaultValue);
        // A newly made parameter holds its default, so its current text is the text for that
        // default. Range and step go in as well, so the number is formatted under the row's own
        // conditions.
        return reference.getCurrentValueAsText();
    }
};

// Choice lists, index order.
inline const juce::StringArray inputFilterModes { "LPF", "BPF", "HPF" };
// The order is fixed but is no scale of strength: Medium is at 6, after Wild at 2. The default
// index 1 is Balanced.
inline const juce::StringArray randomScopes { "Light", "Balanced", "Wild", "Unsafe", "Slow", "Mutate", "Medium", "Fast" };
// Seven entries lie 1 / 6 apart on the normalised scale. Adding one, even at the end, would shift
// every normalised value except that of index 0; the same goes for each choice list.
inline const juce::StringArray envSources { "Input", "Post IFLT", "Sidechain", "Mid", "Side", "L", "R" };
inline const juce::StringArray envTriggers { "Off", "LFOs trigger" };
inline const juce::StringArray monoModes { "Stereo", "Mono", "L Mono", "R Mono" };
// XY and ENV come last, so indices 0 to 7 mean the same here as in keyTrackPages.
inline const juce::StringArray lfoPages { "Off", "Chorus", "LFO 1", "LFO 2", "LFO 3", "LFO 4", "LFO 5", "LFO 6", "XY", "ENV" };
// The first eight entries of lfoPages. In both lists LFO n is at index n + 1.
inline const juce::StringArray keyTrackPages { "Off", "Chorus", "LFO 1", "LFO 2", "LFO 3", "LFO 4", "LFO 5", "LFO 6" };
inline const juce::StringArray lfoTriggers { "Free", "Trig", "Hold", "One", "Half" };
inline const juce::StringArray lfoWaves { "TRI", "SIN", "SAW", "SQR", "EXP", "RMP", "RND" };
// Index 4 is 1x, the default of all six LFOs. 3/4x and 3/2x sit between the doublings, so the
// factor does not follow from the index by a plain power of two.
inline const juce::StringArray lfoMultipliers { "1/8x", "1/4x", "1/2x", "3/4x", "1x", "3/2x", "2x", "4x", "8x", "16x", "32x", "64x" };
inline const juce::StringArray lfoPlayResets { "Off", "Start", "Center" };
inline const juce::StringArray keyTrackModes { "Last", "Low", "High", "Avg" };
// ALL takes index 0, so index n is the text of channel n without an offset, and the list has 17
// entries.
inline const juce::StringArray midiChannels { "ALL", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16" };

// Shared by the six LFO and the four KTRACK destination rows; 28 entries give a range of 0 to 27.
// Letter case is part of the expected text: it is Delay L here, but DELAY L as the name of
// parameter 153.
inline const juce::StringArray chorusDestinations {
    "DELAY", "DEPTH", "SPEED", "MIX", "FEEDBACK", "WIDTH", "LOW PASS", "HIGH PASS", "INPUT LP", "INPUT", "INPUT HP", "OUTPUT",
    "SPREAD", "SKEW", "Spread L", "Spread R", "Skew L", "Skew R", "Delay L", "Delay R", "Depth L", "Depth R",
    "Speed L", "Speed R", "Feedback L", "Feedback R", "L CROSS", "R CROSS"
};

// Has 71 entries, with Off at 0. The LFO controls start at 19 and take six places per LFO, so
// control k (from 0) of LFO n is at 19 + 6 (n - 1) + k: L3 SLEW is 19 + 12 + 3 = 34. The entries
// of chorusDestinations appear in two runs, so an index there cannot be used here: 0 to 11 move up
// by 1, and 12 to 27 move up by 43, which puts SPREAD at 55 and R CROSS at 70.
inline const juce::StringArray envDestinations {
    "Off",
    "DELAY", "DEPTH", "SPEED", "MIX", "FEEDBACK", "WIDTH", "LOW PASS", "HIGH PASS", "INPUT LP", "INPUT", "INPUT HP", "OUTPUT",
    "XY X", "XY Y", "XY Depth", "Perlin Rate", "Perlin Depth", "Perlin Noise",
    "L1 SPEED", "L1 INTERLACE", "L1 OFFSET", "L1 SLEW", "L1 DEPTH -/+", "L1 PHASE",
    "L2 SPEED", "L2 INTERLACE", "L2 OFFSET", "L2 SLEW", "L2 DEPTH -/+", "L2 PHASE",
    "L3 SPEED", "L3 INTERLACE", "L3 OFFSET", "L3 SLEW", "L3 DEPTH -/+", "L3 PHASE",
    "L4 SPEED", "L4 INTERLACE", "L4 OFFSET", "L4 SLEW", "L4 DEPTH -/+", "L4 PHASE",
    "L5 SPEED", "L5 INTERLACE", "L5 OFFSET", "L5 SLEW", "L5 DEPTH -/+", "L5 PHASE",
    "L6 SPEED", "L6 INTERLACE", "L6 OFFSET", "L6 SLEW", "L6 DEPTH -/+", "L6 PHASE",
    "SPREAD", "SKEW", "Spread L", "Spread R", "Skew L", "Skew R", "Delay L", "Delay R",
    "Depth L", "Depth R", "Speed L", "Speed R", "Feedback L", "Feedback R", "L CROSS", "R CROSS"
};

namespace rows
{
// Makes a float row whose default text is typed by hand. The text is not checked against the
// default, so changing one means changing the other.
inline ExpectedParameter flt(int index, const char* id, const char* name, ValueRange range, float def, const char* text)
{
    // The two nulls are the choice list and the on-text, which a float does not use.
    return { index, id, name, ParameterKind::floating, range, def, nullptr, nullptr, text };
}

// Makes a float row without typed text, taking its limits and step directly because these rows use
// none of the named ranges.
inline ExpectedParameter rnd(int index, const char* id, const char* name, float lo, float hi, float step, float def)
{
    // The last null is defaultText; it sends expectedDefaultText to the framework's own
    // formatting.
    return { index, id, name, ParameterKind::floating, { lo, hi, step }, def, nullptr, nullptr, nullptr };
}

// Makes a choice row. The list is taken by reference and its address is kept, so pass one of the
// lists above; a temporary would leave the row with a dangling pointer.
inline ExpectedParameter choice(int index, const char* id, const char* name, const juce::StringArray& list, int def)
{
    // The range comes from the list's size at this moment: 12 multipliers give 0 to 11. The casts
    // are required, because a brace list does not allow an int variable to narrow to float.
    return { index, id, name, ParameterKind::choice, { 0.0f, (float) (list.size() - 1), 1.0f }, (float) def, &list, nullptr, nullptr };
}

// Makes a switch row. The on-text differs from switch to switch, for example Auto for
// gainCompensation and Tamed for feedbackTame.
inline ExpectedParameter toggle(int index, const char* id, const char* name, bool def, const char* onText)
{
    // The bool becomes 0 or 1 on a 0..1 range, so the plain and the normalised default are the
    // same number.
    return { index, id, name, ParameterKind::toggle, { 0.0f, 1.0f, 1.0f }, def ? 1.0f : 0.0f, nullptr, onText, nullptr };
}
} // namespace rows

// Host order. Column order of each row: host index, ID, display name, range,
// default, default text (floats), choice list and default index, or default
// and on-text (switches).
inline const std::vector<ExpectedParameter>& expectedParameters()
{
    using namespace rows;
    // Built once, on the first call. Related controls are not all adjacent: LFO n has nine rows
    // from 36 + 9 (n - 1), then its sync at 137 + n, play reset at 143 + n, slew at 178 + n and
    // phase at 187 + n, so LFO 3 starts at 54 and has its slew at 181. The six LFO blocks differ
    // in their defaults only in SPEED. KTRACK n has eight rows from 90 + 8 (n - 1), with channel
    // and transpose in pairs from 171. The L and R rows of delay, depth, speed and feedback repeat
    // the main control's default.
    static const std::vector<ExpectedParameter> table {
        flt(  0, "delay", "DELAY", mono, 54.0f, "54.00"),
        flt(  1, "depth", "DEPTH", mono, 42.0f, "42.00"),
        flt(  2, "speed", "SPEED", mono, 38.0f, "38.00"),
        flt(  3, "mix", "MIX", mono, 100.0f, "100.00"),
        flt(  4, "feedback", "FEEDBACK", mono, 22.0f, "22.00"),
        flt(  5, "width", "WIDTH", mono, 88.0f, "88.00"),
        flt(  6, "lowpass", "LOW PASS", mono, 112.0f, "112.00"),
        flt(  7, "highpass", "HIGH PASS", mono, 0.0f, "0.00"),
        flt(  8, "inputFilter", "INPUT FILTER", mono, 127.0f, "127.00"),
        choice(  9, "inputFilterMode", "Input Filter Mode", inputFilterModes, 0),
        flt( 10, "input", "INPUT", mono, 85.0f, "+0.0 dB"),
        flt( 11, "inputHighpass", "INPUT HP", mono, 0.0f, "0.00"),
        flt( 12, "outputGain", "OUTPUT", mono, 85.0f, "+0.0 dB"),
        toggle( 13, "syncMode", "Sync Mode", false, "Sync"),
        toggle( 14, "twelveTap", "12 Tap", false, "12 taps"),
        toggle( 15, "crossFeedback", "Cross Feedback", false, "Cross"),
        toggle( 16, "drift", "Drift", false, "Drift"),
        toggle( 17, "gainCompensation", "Gain Compensation", true, "Auto"),
        flt( 18, "outputGrit", "Output Grit", mono, 0.0f, "0.00"),
        flt( 19, "morphX", "XY X", mono, 63.5f, "63.50"),
        flt( 20, "morphY", "XY Y", mono, 63.5f, "63.50"),
        flt( 21, "morphDepth", "XY Depth", mono, 127.0f, "127.00"),
        choice( 22, "rndScope", "Random Scope", randomScopes, 1),
        rnd( 23, "rndAmount", "Random Amount", 0.0f, 1.0f, 0.001f, 0.74f),
        rnd( 24, "rndSeed", "Random Seed", 1.0f, 9999.0f, 1.0f, 271.0f),
        choice( 25, "envSource", "ENV Source", envSources, 0),
        choice( 26, "envDest", "ENV Param 1", envDestinations, 0),
        choice( 27, "envDest2", "ENV Param 2", envDestinations, 0),
        choice( 28, "envDest3", "ENV Param 3", envDestinations, 0),
        choice( 29, "envDest4", "ENV Param 4", envDestinations, 0),
        flt( 30, "envAmount", "ENV Amount", bipolar, 0.0f, "0.00"),
        flt( 31, "envAttack", "ENV Attack", mono, 18.0f, "18.00"),
        flt( 32, "envRelease", "ENV Release", mono, 54.0f, "54.00"),
        flt( 33, "envThreshold", "ENV Threshold", mono, 20.0f, "20.00"),
        choice( 34, "envTrigger", "ENV Trigger", envTriggers, 0),
        toggle( 35, "keyTrackHold", "KTRACK Hold", false, "Hold"),
        choice( 36, "lfo1Page", "Page", lfoPages, 0),
        choice( 37, "lfo1Dest", "DESTINATION", chorusDestinations, 0),
        choice( 38, "lfo1Trig", "TRIGGER", lfoTriggers, 0),
        choice( 39, "lfo1Wave", "WAVE", lfoWaves, 0),
        choice( 40, "lfo1Mult", "MULTIPLIER", lfoMultipliers, 4),
        flt( 41, "lfo1Speed", "SPEED", mono, 16.0f, "16.00"),
        flt( 42, "lfo1Interlace", "INTERLACE", mono, 0.0f, "0.00"),
        flt( 43, "lfo1Depth", "DEPTH -/+", bipolar, 0.0f, "0.00"),
        flt( 44, "lfo1Offset", "OFFSET", bipolar, 0.0f, "0.00"),
        choice( 45, "lfo2Page", "Page", lfoPages, 0),
        choice( 46, "lfo2Dest", "DESTINATION", chorusDestinations, 0),
        choice( 47, "lfo2Trig", "TRIGGER", lfoTriggers, 0),
        choice( 48, "lfo2Wave", "WAVE", lfoWaves, 0),
        choice( 49, "lfo2Mult", "MULTIPLIER", lfoMultipliers, 4),
        flt( 50, "lfo2Speed", "SPEED", mono, 32.0f, "32.00"),
        flt( 51, "lfo2Interlace", "INTERLACE", mono, 0.0f, "0.00"),
        flt( 52, "lfo2Depth", "DEPTH -/+", bipolar, 0.0f, "0.00"),
        flt( 53, "lfo2Offset", "OFFSET", bipolar, 0.0f, "0.00"),
        choice( 54, "lfo3Page", "Page", lfoPages, 0),
        choice( 55, "lfo3Dest", "DESTINATION", chorusDestinations, 0),
        choice( 56, "lfo3Trig", "TRIGGER", lfoTriggers, 0),
        choice( 57, "lfo3Wave", "WAVE", lfoWaves, 0),
        choice( 58, "lfo3Mult", "MULTIPLIER", lfoMultipliers, 4),
        flt( 59, "lfo3Speed", "SPEED", mono, 64.0f, "64.00"),
        flt( 60, "lfo3Interlace", "INTERLACE", mono, 0.0f, "0.00"),
        flt( 61, "lfo3Depth", "DEPTH -/+", bipolar, 0.0f, "0.00"),
        flt( 62, "lfo3Offset", "OFFSET", bipolar, 0.0f, "0.00"),
        choice( 63, "lfo4Page", "Page", lfoPages, 0),
        choice( 64, "lfo4Dest", "DESTINATION", chorusDestinations, 0),
        choice( 65, "lfo4Trig", "TRIGGER", lfoTriggers, 0),
        choice( 66, "lfo4Wave", "WAVE", lfoWaves, 0),
        choice( 67, "lfo4Mult", "MULTIPLIER", lfoMultipliers, 4),
        flt( 68, "lfo4Speed", "SPEED", mono, 8.0f, "8.00"),
        flt( 69, "lfo4Interlace", "INTERLACE", mono, 0.0f, "0.00"),
        flt( 70, "lfo4Depth", "DEPTH -/+", bipolar, 0.0f, "0.00"),
        flt( 71, "lfo4Offset", "OFFSET", bipolar, 0.0f, "0.00"),
        choice( 72, "lfo5Page", "Page", lfoPages, 0),
        choice( 73, "lfo5Dest", "DESTINATION", chorusDestinations, 0),
        choice( 74, "lfo5Trig", "TRIGGER", lfoTriggers, 0),
        choice( 75, "lfo5Wave", "WAVE", lfoWaves, 0),
        choice( 76, "lfo5Mult", "MULTIPLIER", lfoMultipliers, 4),
        flt( 77, "lfo5Speed", "SPEED", mono, 24.0f, "24.00"),
        flt( 78, "lfo5Interlace", "INTERLACE", mono, 0.0f, "0.00"),
        flt( 79, "lfo5Depth", "DEPTH -/+", bipolar, 0.0f, "0.00"),
        flt( 80, "lfo5Offset", "OFFSET", bipolar, 0.0f, "0.00"),
        choice( 81, "lfo6Page", "Page", lfoPages, 0),
        choice( 82, "lfo6Dest", "DESTINATION", chorusDestinations, 0),
        choice( 83, "lfo6Trig", "TRIGGER", lfoTriggers, 0),
        choice( 84, "lfo6Wave", "WAVE", lfoWaves, 0),
        choice( 85, "lfo6Mult", "MULTIPLIER", lfoMultipliers, 4),
        flt( 86, "lfo6Speed", "SPEED", mono, 48.0f, "48.00"),
        flt( 87, "lfo6Interlace", "INTERLACE", mono, 0.0f, "0.00"),
        flt( 88, "lfo6Depth", "DEPTH -/+", bipolar, 0.0f, "0.00"),
        flt( 89, "lfo6Offset", "OFFSET", bipolar, 0.0f, "0.00"),
        choice( 90, "keyTrack1Page", "KTRACK 1 DESTINATION", keyTrackPages, 0),
        choice( 91, "keyTrack1Dest", "KTRACK 1 Param", chorusDestinations, 0),
        flt( 92, "keyTrack1Low", "KTRACK 1 Low", midiNote, 36.0f, "C1"),
        flt( 93, "keyTrack1High", "KTRACK 1 High", midiNote, 84.0f, "C5"),
        flt( 94, "keyTrack1Min", "KTRACK 1 Min", mono, 0.0f, "0.00"),
        flt( 95, "keyTrack1Max", "KTRACK 1 Max", mono, 127.0f, "127.00"),
        flt( 96, "keyTrack1Glide", "KTRACK 1 Glide", mono, 0.0f, "0.00"),
        choice( 97, "keyTrack1Mode", "KTRACK 1 Mode", keyTrackModes, 0),
        choice( 98, "keyTrack2Page", "KTRACK 2 DESTINATION", keyTrackPages, 0),
        choice( 99, "keyTrack2Dest", "KTRACK 2 Param", chorusDestinations, 0),
        flt(100, "keyTrack2Low", "KTRACK 2 Low", midiNote, 36.0f, "C1"),
        flt(101, "keyTrack2High", "KTRACK 2 High", midiNote, 84.0f, "C5"),
        flt(102, "keyTrack2Min", "KTRACK 2 Min", mono, 0.0f, "0.00"),
        flt(103, "keyTrack2Max", "KTRACK 2 Max", mono, 127.0f, "127.00"),
        flt(104, "keyTrack2Glide", "KTRACK 2 Glide", mono, 0.0f, "0.00"),
        choice(105, "keyTrack2Mode", "KTRACK 2 Mode", keyTrackModes, 0),
        choice(106, "keyTrack3Page", "KTRACK 3 DESTINATION", keyTrackPages, 0),
        choice(107, "keyTrack3Dest", "KTRACK 3 Param", chorusDestinations, 0),
        flt(108, "keyTrack3Low", "KTRACK 3 Low", midiNote, 36.0f, "C1"),
        flt(109, "keyTrack3High", "KTRACK 3 High", midiNote, 84.0f, "C5"),
        flt(110, "keyTrack3Min", "KTRACK 3 Min", mono, 0.0f, "0.00"),
        flt(111, "keyTrack3Max", "KTRACK 3 Max", mono, 127.0f, "127.00"),
        flt(112, "keyTrack3Glide", "KTRACK 3 Glide", mono, 0.0f, "0.00"),
        choice(113, "keyTrack3Mode", "KTRACK 3 Mode", keyTrackModes, 0),
        choice(114, "keyTrack4Page", "KTRACK 4 DESTINATION", keyTrackPages, 0),
        choice(115, "keyTrack4Dest", "KTRACK 4 Param", chorusDestinations, 0),
        flt(116, "keyTrack4Low", "KTRACK 4 Low", midiNote, 36.0f, "C1"),
        flt(117, "keyTrack4High", "KTRACK 4 High", midiNote, 84.0f, "C5"),
        flt(118, "keyTrack4Min", "KTRACK 4 Min", mono, 0.0f, "0.00"),
        flt(119, "keyTrack4Max", "KTRACK 4 Max", mono, 127.0f, "127.00"),
        flt(120, "keyTrack4Glide", "KTRACK 4 Glide", mono, 0.0f, "0.00"),
        choice(121, "keyTrack4Mode", "KTRACK 4 Mode", keyTrackModes, 0),
        toggle(122, "morphActive", "XY Active", false, "Active"),
        flt(123, "morphPerlinRate", "XY Perlin Rate", mono, 63.5f, "63.50"),
        flt(124, "morphPerlinDepth", "XY Perlin Depth", mono, 0.0f, "0.00"),
        flt(125, "envAmount2", "ENV Amount 2", bipolar, 0.0f, "0.00"),
        flt(126, "envAmount3", "ENV Amount 3", bipolar, 0.0f, "0.00"),
        flt(127, "envAmount4", "ENV Amount 4", bipolar, 0.0f, "0.00"),
        choice(128, "monoMode", "Mono Mode", monoModes, 0),
        flt(129, "envHold", "ENV Hold", mono, 0.0f, "0.00"),
        flt(130, "morphPerlinRoughness", "XY Perlin Noise", mono, 0.0f, "0.00"),
        toggle(131, "envTriggerLfo1", "ENV Trigger LFO 1", false, "LFO 1"),
        toggle(132, "envTriggerLfo2", "ENV Trigger LFO 2", false, "LFO 2"),
        toggle(133, "envTriggerLfo3", "ENV Trigger LFO 3", false, "LFO 3"),
        toggle(134, "envTriggerLfo4", "ENV Trigger LFO 4", false, "LFO 4"),
        toggle(135, "envTriggerLfo5", "ENV Trigger LFO 5", false, "LFO 5"),
        toggle(136, "envTriggerLfo6", "ENV Trigger LFO 6", false, "LFO 6"),
        toggle(137, "feedbackTame", "Feedback Tame", false, "Tamed"),
        toggle(138, "lfo1Sync", "LFO 1 Sync", false, "Sync"),
        toggle(139, "lfo2Sync", "LFO 2 Sync", false, "Sync"),
        toggle(140, "lfo3Sync", "LFO 3 Sync", false, "Sync"),
        toggle(141, "lfo4Sync", "LFO 4 Sync", false, "Sync"),
        toggle(142, "lfo5Sync", "LFO 5 Sync", false, "Sync"),
        toggle(143, "lfo6Sync", "LFO 6 Sync", false, "Sync"),
        choice(144, "lfo1PlayReset", "LFO 1 Play Reset", lfoPlayResets, 0),
        choice(145, "lfo2PlayReset", "LFO 2 Play Reset", lfoPlayResets, 0),
        choice(146, "lfo3PlayReset", "LFO 3 Play Reset", lfoPlayResets, 0),
        choice(147, "lfo4PlayReset", "LFO 4 Play Reset", lfoPlayResets, 0),
        choice(148, "lfo5PlayReset", "LFO 5 Play Reset", lfoPlayResets, 0),
        choice(149, "lfo6PlayReset", "LFO 6 Play Reset", lfoPlayResets, 0),
        toggle(150, "feedbackSuperTame", "Feedback Super Tame", false, "Super"),
        toggle(151, "crossFeedbackWild", "Cross Feedback Wild", false, "Wild"),
        toggle(152, "driftWild", "Drift Wild", false, "Wild"),
        flt(153, "delayLeft", "DELAY L", mono, 54.0f, "54.00"),
        flt(154, "delayRight", "DELAY R", mono, 54.0f, "54.00"),
        flt(155, "depthLeft", "DEPTH L", mono, 42.0f, "42.00"),
        flt(156, "depthRight", "DEPTH R", mono, 42.0f, "42.00"),
        flt(157, "speedLeft", "SPEED L", mono, 38.0f, "38.00"),
        flt(158, "speedRight", "SPEED R", mono, 38.0f, "38.00"),
        flt(159, "feedbackLeft", "FEEDBACK L", mono, 22.0f, "22.00"),
        flt(160, "feedbackRight", "FEEDBACK R", mono, 22.0f, "22.00"),
        flt(161, "laneLeft", "LANE L", mono, 63.5f, "63.50"),
        flt(162, "laneRight", "LANE R", mono, 63.5f, "63.50"),
        toggle(163, "delayLeftEnabled", "DELAY L Active", false, "L"),
        toggle(164, "delayRightEnabled", "DELAY R Active", false, "R"),
        toggle(165, "depthLeftEnabled", "DEPTH L Active", false, "L"),
        toggle(166, "depthRightEnabled", "DEPTH R Active", false, "R"),
        toggle(167, "speedLeftEnabled", "SPEED L Active", false, "L"),
        toggle(168, "speedRightEnabled", "SPEED R Active", false, "R"),
        toggle(169, "feedbackLeftEnabled", "FEEDBACK L Active", false, "L"),
        toggle(170, "feedbackRightEnabled", "FEEDBACK R Active", false, "R"),
        choice(171, "keyTrack1Channel", "KTRACK 1 Channel", midiChannels, 0),
        flt(172, "keyTrack1Transpose", "KTRACK 1 Transpose", transpose, 0.0f, "0"),
        choice(173, "keyTrack2Channel", "KTRACK 2 Channel", midiChannels, 0),
        flt(174, "keyTrack2Transpose", "KTRACK 2 Transpose", transpose, 0.0f, "0"),
        choice(175, "keyTrack3Channel", "KTRACK 3 Channel", midiChannels, 0),
        flt(176, "keyTrack3Transpose", "KTRACK 3 Transpose", transpose, 0.0f, "0"),
        choice(177, "keyTrack4Channel", "KTRACK 4 Channel", midiChannels, 0),
        flt(178, "keyTrack4Transpose", "KTRACK 4 Transpose", transpose, 0.0f, "0"),
        flt(179, "lfo1Slew", "LFO 1 SLEW", mono, 0.0f, "0.00"),
        flt(180, "lfo2Slew", "LFO 2 SLEW", mono, 0.0f, "0.00"),
        flt(181, "lfo3Slew", "LFO 3 SLEW", mono, 0.0f, "0.00"),
        flt(182, "lfo4Slew", "LFO 4 SLEW", mono, 0.0f, "0.00"),
        flt(183, "lfo5Slew", "LFO 5 SLEW", mono, 0.0f, "0.00"),
        flt(184, "lfo6Slew", "LFO 6 SLEW", mono, 0.0f, "0.00"),
        flt(185, "envSensitivity", "ENV Sens", mono, 63.5f, "+0.0 dB"),
        rnd(186, "rndOrder", "Random Order", 0.0f, 1.0f, 0.001f, 0.0f),
        rnd(187, "rndChaos", "Random Chaos", 0.0f, 1.0f, 0.001f, 0.0f),
        flt(188, "lfo1Phase", "LFO 1 PHASE", mono, 0.0f, "0.00"),
        flt(189, "lfo2Phase", "LFO 2 PHASE", mono, 0.0f, "0.00"),
        flt(190, "lfo3Phase", "LFO 3 PHASE", mono, 0.0f, "0.00"),
        flt(191, "lfo4Phase", "LFO 4 PHASE", mono, 0.0f, "0.00"),
        flt(192, "lfo5Phase", "LFO 5 PHASE", mono, 0.0f, "0.00"),
        flt(193, "lfo6Phase", "LFO 6 PHASE", mono, 0.0f, "0.00"),
    };
    // Every call returns the same const vector, so references and pointers to its rows stay valid
    // until static objects are destroyed at exit.
    return table;
}
} // namespace jorv::qnt::test
