/*
 * Turns captions into short face codes and picks an accent from the code rather than from the
 * caption, so different spellings of one control share a colour. The lookup runs exact tables and
 * prefix rules in turn, and the first hit wins, which makes the order of the steps part of the
 * result. The chorus destination names form a separate table addressed by index.
 */
#include "editor/style/FaceCodes.h"

#include "editor/style/ThemePalette.h"

#include <array>

namespace jorv::qnt::ui
{
namespace
{
struct ExactCode
{
    const char* caption;
    const char* code;
};

// Captions matched exactly, before the prefix rules.
constexpr std::array<ExactCode, 17> leadingCodes { {
    { "DELAY", "DEL" },
    { "DEPTH", "DEP" },
    { "SPEED", "SPD" },
    { "PRESET", "PSET" },
    { "PRESET LIST", "PSET" },
    { "FEEDBACK", "FB" },
    { "WIDTH", "WID" },
    { "LOW PASS", "LP" },
    { "HIGH PASS", "HP" },
    { "INPUT LP", "IFLT" },
    { "INPUT FILTER", "IFLT" },
    { "INP FILTER", "IFLT" },
    { "INPUT", "INP" },
    { "INPUT GAIN", "INP" },
    { "INP GAIN", "INP" },
    { "OUTPUT", "OUT" },
    { "OUTPUT GAIN", "OUT" },
} };

// Captions matched exactly between the prefix rules.
constexpr std::array<ExactCode, 5> middleCodes { {
    { "MIX", "MIX" },
    { "PERLIN RATE", "P.RT" },
    { "PERLIN DEPTH", "P.DP" },
    { "PERLIN NOISE", "P.NZ" },
    { "AMOUNT", "AMT" },
} };

// Captions matched exactly after every prefix rule.
constexpr std::array<ExactCode, 13> trailingCodes { {
    { "ATTACK", "ATK" },
    { "HOLD", "HLD" },
    { "RELEASE", "REL" },
    { "THRESHOLD", "THR" },
    { "SEED", "SEED" },
    { "INTERLACE", "INTL" },
    { "OFFSET", "OFS" },
    { "SLEW", "SLW" },
    { "X", "X" },
    { "Y", "Y" },
    { "DEPTH -/+", "DEP" },
    { "DEP +/-", "DEP" },
    { "RANDOM AMOUNT", "AMT" },
} };

template <size_t size>
const char* exactCode(const std::array<ExactCode, size>& table, const juce::String& caption)
{
    // Compares whole strings, so "INPUT" does not catch "INPUT LP"; the caller must pass a
    // trimmed, upper-case caption.
    for (const auto& row : table)
        if (caption == row.caption)
            return row.code;
    return nullptr;
}

bool isOneOf(const juce::String& code, std::initializer_list<const char*> codes)
{
    for (const auto* candidate : codes)
        if (code == candidate)
            return true;
    return false;
}

// The position is the destination's index, so reordering changes what an index means. Entries from
// 14 ("SPREAD L") on are the per-side forms, and isIndentedDestinationItem relies on that
// boundary.
constexpr std::array<const char*, numChorusDestinations> chorusDestinationNames {
    "DELAY",    "DEPTH",   "SPEED",   "MIX",     "FEEDBACK", "WIDTH",   "FB LOW PASS", "FB HIGH PASS", "INPUT LP", "INPUT",
    "INPUT HP", "OUTPUT",  "SPREAD",  "SKEW",    "SPREAD L", "SPREAD R", "SKEW L",     "SKEW R",       "DELAY L",  "DELAY R",
    "DEPTH L",  "DEPTH R", "SPEED L", "SPEED R", "FEEDBACK L", "FEEDBACK R", "WIDTH L", "WIDTH R"
};
} // namespace

juce::String compactRotaryFaceName(juce::String caption)
{
    caption = caption.trim().toUpperCase();

    if (const auto* code = exactCode(leadingCodes, caption))
        return code;
    // Takes in the side variants as well: "SPREAD L" and "SPREAD R" both give "SPR".
    if (caption.startsWith("SPREAD"))
        return "SPR";
    if (caption.startsWith("SKEW"))
        return "SKW";
    // Must run before the next rule, which would turn "PERLIN DEPTH" into "AMT" instead of "P.DP".
    if (const auto* code = exactCode(middleCodes, caption))
        return code;
    if (caption.startsWith("P") && caption.contains("DEPTH"))
        return "AMT";
    // Kept whole, so this result can be longer than five characters.
    if (caption.startsWith("AMT "))
        return caption;
    if (const auto* code = exactCode(trailingCodes, caption))
        return code;
    // "PHASE 2" ends here as "PHASE", a code that coreAccentForLabel knows.
    return caption.substring(0, 5);
}

juce::Colour coreAccentForLabel(const juce::String& caption)
{
    // A caption that is already a face code comes through unchanged ("SPR" stays "SPR"), so either
    // form may be passed.
    const auto code = compactRotaryFaceName(caption);

    if (code == "FB")
        return coral;
    if (isOneOf(code, { "SPD", "DEP", "SPR", "SKW", "WID" }))
        return lfoBlue.interpolatedWith(green, 0.22f);
    if (isOneOf(code, { "LP", "HP", "IFLT", "INP", "OUT" }))
        return yellow.interpolatedWith(green, 0.18f);
    if (isOneOf(code, { "INTL", "OFS", "SLW", "PHASE", "P.RT", "P.DP", "P.NZ", "X", "Y" }))
        return lfoBlue.interpolatedWith(green, 0.10f).brighter(0.12f);
    // A prefix test, because "AMT " captions keep their tail.
    if (code.startsWith("AMT") || isOneOf(code, { "ATK", "HLD", "REL", "THR" }))
        return yellow.interpolatedWith(green, 0.28f).brighter(0.10f);
    if (code == "SEED")
        return yellow.interpolatedWith(coral, 0.18f).brighter(0.08f);
    // Reached by "DEL", "MIX" and "PSET" as well as by unknown captions.
    return green;
}

juce::String chorusDestinationNameForIndex(int index)
{
    // Limited before the cast, since a negative index would become a huge unsigned one.
    return chorusDestinationNames[static_cast<size_t>(juce::jlimit(0, numChorusDestinations - 1, index))];
}
} // namespace jorv::qnt::ui
