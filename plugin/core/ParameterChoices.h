/*
 * Holds the selectable texts of the plug-in's choice parameters and answers how many entries each
 * list has. A ChoiceList value names a list, and choiceCount turns that name into a length, usable
 * in constant expressions. Most lists are one array whose length is read directly; the envelope
 * destinations are counted from three pieces, and the MIDI channels have a count but no texts
 * here.
 */
#pragma once

#include <array>
#include <cstddef>

// The texts of every choice parameter, index order. Constant data, so the
// parameter table can take each list's length at compile time; the layout
// turns them into the framework's string arrays.
namespace jorv::qnt
{
namespace choices
{
// The length is written by hand in each of these arrays and is what choiceCount reports. Adding a
// text without raising it fails to compile; raising it without adding a text leaves a null pointer
// at the end.
inline constexpr std::array<const char*, 3> inputFilterModes { "LPF", "BPF", "HPF" };
// Position is the value, not strength or speed: Slow is 4, while Medium and Fast are 6 and 7.
inline constexpr std::array<const char*, 8> randomScopes { "Light", "Balanced", "Wild", "Unsafe", "Slow", "Mutate", "Medium", "Fast" };
inline constexpr std::array<const char*, 7> envSources { "Input", "Post IFLT", "Sidechain", "Mid", "Side", "L", "R" };
inline constexpr std::array<const char*, 2> envTriggers { "Off", "LFOs trigger" };
inline constexpr std::array<const char*, 4> monoModes { "Stereo", "Mono", "L Mono", "R Mono" };
inline constexpr std::array<const char*, 10> lfoPages { "Off", "Chorus", "LFO 1", "LFO 2", "LFO 3", "LFO 4", "LFO 5", "LFO 6", "XY", "ENV" };
// Same order as the first eight entries of lfoPages, so an index means the same page in both; LFO
// n sits at n + 1.
inline constexpr std::array<const char*, 8> keyTrackPages { "Off", "Chorus", "LFO 1", "LFO 2", "LFO 3", "LFO 4", "LFO 5", "LFO 6" };
inline constexpr std::array<const char*, 5> lfoTriggers { "Free", "Trig", "Hold", "One", "Half" };
inline constexpr std::array<const char*, 7> lfoWaves { "TRI", "SIN", "SAW", "SQR", "EXP", "RMP", "RND" };
// Unity is index 4. The 3/4x and 3/2x entries break the doubling, so a factor can't be worked out
// as a power of two from the index.
inline constexpr std::array<const char*, 12> lfoMultipliers { "1/8x", "1/4x", "1/2x", "3/4x", "1x", "3/2x", "2x", "4x", "8x", "16x", "32x", "64x" };
inline constexpr std::array<const char*, 3> lfoPlayResets { "Off", "Start", "Center" };
inline constexpr std::array<const char*, 4> keyTrackModes { "Last", "Low", "High", "Avg" };

// The first twelve follow the order of coreParameterIds; the other sixteen repeat
// envDestinationTail in the same order.
inline constexpr std::array<const char*, 28> chorusDestinations {
    "DELAY", "DEPTH", "SPEED", "MIX", "FEEDBACK", "WIDTH", "LOW PASS", "HIGH PASS", "INPUT LP", "INPUT",
    "INPUT HP", "OUTPUT", "SPREAD", "SKEW", "Spread L", "Spread R", "Skew L", "Skew R", "Delay L", "Delay R",
    "Depth L", "Depth R", "Speed L", "Speed R", "Feedback L", "Feedback R", "L CROSS", "R CROSS"
};

// The envelope destinations: these first, then "L<n> <column>" for each LFO
// n = 1..6 and each of the LFO columns below, then the side and tap entries.
inline constexpr std::array<const char*, 19> envDestinationHead {
    "Off", "DELAY", "DEPTH", "SPEED", "MIX", "FEEDBACK", "WIDTH", "LOW PASS", "HIGH PASS",
    "INPUT LP", "INPUT", "INPUT HP", "OUTPUT",
    "XY X", "XY Y", "XY Depth", "Perlin Rate", "Perlin Depth", "Perlin Noise"
};
// Same order as lfoSpeed to lfoPhase in LfoColumn. Counting columns from 0, LFO n's column c is
// envelope destination 19 + 6 * (n - 1) + c: L1 SPEED is 19, L6 PHASE is 54.
inline constexpr std::array<const char*, 6> envDestinationLfoColumns { "SPEED", "INTERLACE", "OFFSET", "SLEW", "DEPTH -/+", "PHASE" };
inline constexpr int envDestinationLfos = 6;
// Starts at destination 55, after 19 head and 36 LFO entries, and ends at 70.
inline constexpr std::array<const char*, 16> envDestinationTail {
    "SPREAD", "SKEW", "Spread L", "Spread R", "Skew L", "Skew R", "Delay L", "Delay R", "Depth L",
    "Depth R", "Speed L", "Speed R", "Feedback L", "Feedback R", "L CROSS", "R CROSS"
};

// "ALL", then the MIDI channels 1..16.
inline constexpr int midiChannelEntries = 17;
} // namespace choices

// A new list needs an enumerator here and a case in choiceCount.
enum class ChoiceList : unsigned char
{
    none, inputFilterModes, randomScopes, envSources, envDestinations, envTriggers, monoModes, lfoPages, keyTrackPages,
    chorusDestinations, lfoTriggers, lfoWaves, lfoMultipliers, lfoPlayResets, keyTrackModes, midiChannels
};

// Gives 0 for none and for a value without a case.
inline constexpr int choiceCount(ChoiceList list) noexcept
{
    switch (list)
    {
        case ChoiceList::inputFilterModes: return (int) choices::inputFilterModes.size();
        case ChoiceList::randomScopes: return (int) choices::randomScopes.size();
        case ChoiceList::envSources: return (int) choices::envSources.size();
        // 19 + 6 * 6 + 16 = 71 entries.
        case ChoiceList::envDestinations:
            return (int) (choices::envDestinationHead.size() + choices::envDestinationLfos * choices::envDestinationLfoColumns.size()
                          + choices::envDestinationTail.size());
        case ChoiceList::envTriggers: return (int) choices::envTriggers.size();
        case ChoiceList::monoModes: return (int) choices::monoModes.size();
        case ChoiceList::lfoPages: return (int) choices::lfoPages.size();
        case ChoiceList::keyTrackPages: return (int) choices::keyTrackPages.size();
        case ChoiceList::chorusDestinations: return (int) choices::chorusDestinations.size();
        case ChoiceList::lfoTriggers: return (int) choices::lfoTriggers.size();
        case ChoiceList::lfoWaves: return (int) choices::lfoWaves.size();
        case ChoiceList::lfoMultipliers: return (int) choices::lfoMultipliers.size();
        case ChoiceList::lfoPlayResets: return (int) choices::lfoPlayResets.size();
        case ChoiceList::keyTrackModes: return (int) choices::keyTrackModes.size();
        case ChoiceList::midiChannels: return choices::midiChannelEntries;
        case ChoiceList::none: break;
    }
    return 0;
}
} // namespace jorv::qnt
