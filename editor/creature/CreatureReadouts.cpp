/*
 * Turns taps and body sides into the short texts of the readout line. A body side names two
 * targets, one per axis; each is resolved to a value, either the side's own or the linked
 * parameter's, and then to a name and a formatted number. Values that are not finite are replaced
 * before formatting, so the line stays readable.
 */
#include "editor/creature/CreatureMaths.h"
#include "editor/creature/CreaturePlayPanel.h"
#include "editor/creature/CreatureTargetIds.h"

#include "plugin/core/ParameterIds.h"
#include "plugin/core/ValueTexts.h"

// The readout line of the creature: a tap's values, and the two controls a
// body side plays with their current values. Numbers are written in the C
// locale whatever the process runs in.

using namespace jorv::qnt::ui::creature;

namespace
{
// Indexed by core control, so the order must match that of the core values.
const std::array<const char*, 12> coreNames { "DELAY", "DEPTH", "SPEED", "MIX", "FEEDBACK", "WIDTH",
                                              "LOW PASS", "HIGH PASS", "INPUT FILTER", "INPUT", "INPUT HP", "OUTPUT" };


// A parameter's text for a plain value; empty when it gives none.
juce::String parameterText(const juce::RangedAudioParameter& parameter, float value)
{
    // The clamp cannot repair a NaN, so a conversion that is not finite shows the parameter's
    // current value instead.
    float normalised = parameter.convertTo0to1(value);
    normalised = std::isfinite(normalised) ? std::clamp(normalised, 0.0f, 1.0f) : parameter.getValue();
    return parameter.getText(normalised, 32);
}
} // namespace

float CreaturePlayPanel::readParameterPlainValueForBodySide(juce::StringRef id, float fallback, int side) const
{
    // A routed target on a real side reads that side's own lane. With any other side, or a target
    // that is not routed, the linked parameter is read.
    if ((side == 0 || side == 1) && isMainSideRoutedBlobTarget(id))
    {
        const auto snapshot = source->getMainSideControlSnapshot();
        const auto control = (size_t) mainSideControlIndexForRoutedTarget(id);
        switch (mainSideScopeForSpecialBlobTarget(id))
        {
            case 1: return snapshot.leftValues[control];
            case 2: return snapshot.rightValues[control];
            default: return snapshot.sharedValues[control];
        }
    }
    return readParameterPlainValue(linkedBlobGestureTargetId(id), fallback);
}

juce::String CreaturePlayPanel::tapName(int tap) const
{
    // Out-of-range taps are clamped: 0 gives L1, 5 gives L6, 6 gives R1 and 11 gives R6.
    const int t = std::clamp(tap, 0, numTaps - 1);
    return t < 6 ? "L" + juce::String(t + 1) : "R" + juce::String(t - 5);
}

juce::String CreaturePlayPanel::tapReadout(int tap) const
{
    if (tap < 0 || tap >= numTaps)
        return {};
    const auto& row = tapSnapshot.taps[(size_t) tap];
    if (row.muted)
        return tapName(tap) + " muted";
    const auto& values = tapSnapshot.active ? row.customTap : row.builtInTap;
    // A position that is not finite reads as 1 and such a level as 0, while finite ones are
    // clamped.
    const float position = std::isfinite(values.position) ? std::clamp(values.position, 0.05f, 2.35f) : 1.0f;
    const float level = std::isfinite(values.level) ? std::clamp(values.level, 0.0f, 1.0f) : 0.0f;
    return tapName(tap) + " POSITION " + jorv::qnt::formatFixed(position, 3) + " LEVEL " + jorv::qnt::formatFixed(level, 2)
           + " MOD PHASE " + jorv::qnt::formatFixed(phaseFraction(values.phase), 2);
}

juce::String CreaturePlayPanel::bodyControlReadout(int side) const
{
    if (side != 0 && side != 1)
        return {};
    // Side 0 plays axes 0 and 1, side 1 plays axes 2 and 3.
    const auto x = blobControlTargetId(2 * side), y = blobControlTargetId(2 * side + 1);
    return "L+R " + bodyAxisReadout("X", x, readParameterPlainValueForBodySide(x, 0.0f, side)) + "  "
           + bodyAxisReadout("Y", y, readParameterPlainValueForBodySide(y, 0.0f, side));
}

juce::String CreaturePlayPanel::bodyAxisReadout(const char* axis, juce::StringRef id, float value) const
{
    const auto linked = linkedBlobGestureTargetId(id);
    juce::String prefix = juce::String(axis) + " ";
    if (linked == "none")
        return prefix + "Off";

    const float v = std::isfinite(value) ? value : 0.0f;
    const int sideControl = mainSideControlIndexForSpecialBlobTarget(id);
    const int scope = mainSideScopeForSpecialBlobTarget(id);
    const int core = coreIndexForParameterId(linked);
    // A side control shows its own parameter and not the linked one, so the text below matches the
    // value of that side.
    auto* parameter = findParameter(sideControl >= 0 ? juce::String(jorv::qnt::mainSideControlParameterIds[(size_t) sideControl]) : linked);

    // The first match wins, from the most specific name to the bare id. A parameter named "LFO 1
    // RATE" would read "L1 RATE".
    juce::String name;
    if (sideControl == 4)
        name = scope == 1 ? "WIDTH L" : "WIDTH R";
    else if (sideControl >= 0)
        name = juce::String(coreNames[(size_t) coreIndexForMainSideControl(sideControl)]) + (scope == 1 ? " L" : " R");
    else if (linked == "customTapSpread")
        name = "SPREAD";
    else if (linked == "customTapSkew")
        name = "SKEW";
    else if (core >= 0)
        name = coreNames[(size_t) core];
    else if (parameter != nullptr)
        name = parameter->getName(24).replace("LFO ", "L").trim();
    else
        name = linked;

    // Custom tap amounts are signed and skip the parameter's text. Without a parameter, or when
    // its text is empty, the plain value appears with one decimal.
    juce::String text;
    if (isCustomTapBlobTarget(id))
        text = jorv::qnt::formatFixed(std::clamp(v, -1.0f, 1.0f), 2);
    else if (parameter != nullptr)
        text = parameterText(*parameter, v);
    if (text.isEmpty())
        text = jorv::qnt::formatFixed(v, 1);
    return prefix + name + " " + text;
}

juce::RangedAudioParameter* CreaturePlayPanel::findParameter(juce::StringRef id) const
{
    // Null without a connection, which callers must expect; the axis readout then falls back to
    // the id and the plain number.
    return playConnection != nullptr ? playConnection->getValueTreeState().getParameter(id) : nullptr;
}
