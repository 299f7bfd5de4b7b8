/*
 * Defines the plugin's parameters as a constexpr array, so ranges, defaults and lookups are
 * available at compile time. Small builder functions create a row of a given kind, and chained
 * modifiers on ParameterRow add ramp, motion, morph and lock data to it. The position of a row is
 * its identity inside the program: parameterRow turns an ID into that position, and the helpers
 * after it read defaults and fallbacks through it. Static checks stop the build when a row has no
 * ID or name, or when a fallback is requested for an unknown ID.
 */
#pragma once

#include "plugin/core/ParameterChoices.h"

#include <array>
#include <string_view>

// Every host parameter, one row each, in host order: ID, host name, kind,
// plain range and step, default, value text, ramp, fallback, whether motion
// can record it, its slot in a morph capture and the random lock that guards
// it. The layout, the raw-value pointers, the ramps and the fallbacks of every
// reader are taken from here, so a range or a default is written once.
namespace jorv::qnt
{
// Decides which JUCE parameter class makeParameter creates and which fields of the row it reads.
enum class ParameterKind : unsigned char { floating, choice, toggle };

// How a float's value reads as text (choices and switches read as their list
// entry or on-text).
enum class ValueText : unsigned char
{
    // machine comes first and is also the default in ParameterRow; it selects the general float
    // text. choice and toggle mark rows whose text comes from their list or on-text, so they
    // select no float format.
    machine, inputGain, outputGain, envSensitivity, bipolarMachine, midiNote, keyTrackTranspose, framework, choice, toggle
};

// The time over which the engine glides to a new value.
enum RampTime : unsigned char { noRamp, shortRamp, longRamp };

// The random lock that keeps the randomiser off a parameter: a core control's
// own lock (the side values and enable switches of delay, depth, speed and
// feedback share it), or the lock of a whole group.
namespace rnd
{
// The underlying type is signed because none is -1.
enum Lock : signed char
{
    // Rows that never call group() keep this value, among them the key-track rows, the LFO sync
    // and play-reset rows and the random settings themselves.
    none = -1,
    // These run from 0 to 11 and match the morph slots of the same controls: feedback is lock 4
    // and slot 4, outputGain is lock 11 and slot 11. Inserting a name in the middle would break
    // that match and shift the later numbers.
    delay, depth, speed, mix, feedback, width, lowpass, highpass, inputFilter, input, inputHighpass, outputGain,
    // Group locks have explicit numbers that continue after the core locks and leave a gap between
    // 13 and 21. One lock covers many rows: lfos is shared by the rows of all six LFOs that have a
    // morph slot.
    lfos = 12, envelope = 13, xyMorph = 21, switches = 22
};
} // namespace rnd

// Negative, so it can't be mistaken for slot 0, which belongs to delay.
inline constexpr int noMorphSlot = -1;

// A plain value type whose default member values describe a float from 0 to 1 with no ramp, no
// morph slot and no lock. Builders and modifiers therefore set only what differs from that.
struct ParameterRow
{
    // The strings are literals in the table, so a row owns nothing and can be copied freely, also
    // at compile time.
    const char* id = nullptr;
    const char* name = nullptr;
    // Stays floating unless choiceRow or toggleRow changes it.
    ParameterKind kind = ParameterKind::floating;
    // In plain units, not normalised to 0..1. In JUCE a step of 0 means continuous; the builders
    // below pass a step above 0 for the rows in the table.
    float min = 0.0f, max = 1.0f, step = 0.0f;
    float defaultValue = 0.0f; // plain value, choice index, or 0/1
    // Only consulted for floating rows, where floatAttributes turns it into a formatter.
    ValueText text = ValueText::machine;
    // Set by choiceRow together with kind; other rows keep none, which yields no texts.
    ChoiceList choices = ChoiceList::none;
    // Set by toggleRow and null on the other rows, so it should be read only after kind has been
    // checked.
    const char* onText = nullptr;
    // In the table, shortRamp is used on machine-scale controls, while longRamp is used on
    // switches such as twelveTap and also on monoMode and outputGrit.
    RampTime rampTime = noRamp;
    float fallback = 0.0f; // read when the parameter is missing or not finite
    // In the table only continuous values are marked; no choice or toggle row calls recorded().
    bool motionRecordable = false;
    // Independent of the row's position. lfo1Depth comes before lfo1Offset in the table but has
    // slot 26, while the offset has slot 24.
    int morphSlot = noMorphSlot;
    // Independent of the morph slot: inputFilterMode has a slot but no lock, and morphX has a lock
    // but no slot.
    rnd::Lock randomLock = rnd::none;

    // Like the three modifiers after it, this changes a copy and returns it, so the result has to
    // be used. Each one sets a different field, so the order in a chain doesn't matter.
    constexpr ParameterRow ramp(RampTime time) const noexcept { auto row = *this; row.rampTime = time; return row; }
    constexpr ParameterRow recorded() const noexcept { auto row = *this; row.motionRecordable = true; return row; }
    constexpr ParameterRow morph(int slot) const noexcept { auto row = *this; row.morphSlot = slot; return row; }
    // Takes the lock by value from the rnd namespace. A second call in the same chain would
    // replace the first lock, as a row holds only one.
    constexpr ParameterRow group(rnd::Lock lock) const noexcept { auto row = *this; row.randomLock = lock; return row; }
};

namespace tablerows
{
// The common base of the builders: the others call it directly or through its result, so a field
// that every row needs is filled here once.
constexpr ParameterRow floatRow(const char* id, const char* name, float min, float max, float step, float def, ValueText text) noexcept
{
    // Starts from the member defaults, which leaves kind as floating and ramp, motion, morph slot
    // and lock switched off until a modifier sets them.
    ParameterRow row;
    row.id = id;
    row.name = name;
    row.min = min;
    row.max = max;
    row.step = step;
    row.defaultValue = def;
    // The fallback is the default, and no builder or modifier changes it afterwards. A reader that
    // finds no usable value therefore behaves as if the parameter were at its default, for example
    // 54 for delay.
    row.fallback = def;
    row.text = text;
    return row;
}

// 0..127 in steps of 0.01, the machine's own scale.
constexpr ParameterRow machineRow(const char* id, const char* name, float def, ValueText text = ValueText::machine) noexcept
{
    // Only the text format varies between these rows: input and outputGain show a gain and
    // envSensitivity has its own text, yet their stored values stay on 0..127.
    return floatRow(id, name, 0.0f, 127.0f, 0.01f, def, text);
}

// Same step as machineRow but symmetric around 0, used for LFO depth and offset and for envelope
// amounts, where the sign matters.
constexpr ParameterRow bipolarRow(const char* id, const char* name, float def) noexcept
{
    return floatRow(id, name, -127.0f, 127.0f, 0.01f, def, ValueText::bipolarMachine);
}

// Shares the 0..127 range of machineRow but has a step of 1, so the value snaps to whole note
// numbers: 60.4 becomes 60.
constexpr ParameterRow midiNoteRow(const char* id, const char* name, float def) noexcept
{
    return floatRow(id, name, 0.0f, 127.0f, 1.0f, def, ValueText::midiNote);
}

// Takes no default argument because the default is fixed at 0, the middle of a symmetric range in
// whole steps.
constexpr ParameterRow transposeRow(const char* id, const char* name) noexcept
{
    return floatRow(id, name, -48.0f, 48.0f, 1.0f, 0.0f, ValueText::keyTrackTranspose);
}

// A float with the framework's own number text.
constexpr ParameterRow frameworkRow(const char* id, const char* name, float min, float max, float step, float def) noexcept
{
    // The range is passed in because these rows don't share a scale: rndAmount runs from 0 to 1 in
    // steps of 0.001, rndSeed from 1 to 9999 in whole numbers.
    return floatRow(id, name, min, max, step, def, ValueText::framework);
}

// The default is an index into the list and must lie below its entry count; nothing here clamps
// it.
constexpr ParameterRow choiceRow(const char* id, const char* name, ChoiceList list, int def) noexcept
{
    // The highest index is one less than the entry count, so a list of 12 entries gets the range
    // 0..11. The count comes from the list, so the range follows when entries are added.
    auto row = floatRow(id, name, 0.0f, (float) (choiceCount(list) - 1), 1.0f, (float) def, ValueText::choice);
    // Overrides the floating kind that floatRow leaves. kind and choices belong together, since
    // makeParameter reads the list only for this kind.
    row.kind = ParameterKind::choice;
    row.choices = list;
    return row;
}

// A switch reads "Off" or its on-text.
constexpr ParameterRow toggleRow(const char* id, const char* name, bool def, const char* onText) noexcept
{
    // Stored as a float of 0 or 1 so that switches share the default and fallback fields with
    // other rows. gainCompensation starts on, so its fallback is 1 as well.
    auto row = floatRow(id, name, 0.0f, 1.0f, 1.0f, def ? 1.0f : 0.0f, ValueText::toggle);
    // With this kind makeParameter reads the default through a 0.5 threshold and passes onText to
    // the switch attributes, ignoring the range.
    row.kind = ParameterKind::toggle;
    row.onText = onText;
    return row;
}
} // namespace tablerows

// Has to change together with the rows. Too many rows for this size don't compile, and too few
// leave empty ones that the check below rejects. It also sizes byRow in RawParameterPointers.
inline constexpr int numParameterRows = 194;

// Morph slots: the core controls 0..11 in core order, the utility values
// 12..16, then 11 per LFO from 17 in column order.
inline constexpr std::array<ParameterRow, numParameterRows> parameterTable = []
{
    using namespace tablerows;
    // Inserting or moving a row changes host order and the position that parameterRow reports, but
    // not the morph slots, which are written out by hand. LFO n has its slots from 17 + 11 * (n -
    // 1), in the order page, destination, trigger, wave, multiplier, speed, interlace, offset,
    // slew, depth, phase. For lfo3Depth that is 17 + 22 + 9 = 48, and the last slot in use is 82
    // for lfo6Phase. Slew and phase rows stand near the end of the table, yet their slots lie
    // inside their LFO's block.
    return std::array<ParameterRow, numParameterRows> {
        machineRow("delay", "DELAY", 54.0f).ramp(shortRamp).recorded().morph(0).group(rnd::delay),
        machineRow("depth", "DEPTH", 42.0f).ramp(shortRamp).recorded().morph(1).group(rnd::depth),
        machineRow("speed", "SPEED", 38.0f).ramp(shortRamp).recorded().morph(2).group(rnd::speed),
        machineRow("mix", "MIX", 100.0f).ramp(shortRamp).recorded().morph(3).group(rnd::mix),
        machineRow("feedback", "FEEDBACK", 22.0f).ramp(shortRamp).recorded().morph(4).group(rnd::feedback),
        machineRow("width", "WIDTH", 88.0f).ramp(shortRamp).recorded().morph(5).group(rnd::width),
        machineRow("lowpass", "LOW PASS", 112.0f).ramp(shortRamp).recorded().morph(6).group(rnd::lowpass),
        machineRow("highpass", "HIGH PASS", 0.0f).ramp(shortRamp).recorded().morph(7).group(rnd::highpass),
        machineRow("inputFilter", "INPUT FILTER", 127.0f).ramp(shortRamp).recorded().morph(8).group(rnd::inputFilter),
        choiceRow("inputFilterMode", "Input Filter Mode", ChoiceList::inputFilterModes, 0).morph(12),
        machineRow("input", "INPUT", 85.0f, ValueText::inputGain).ramp(shortRamp).recorded().morph(9).group(rnd::input),
        machineRow("inputHighpass", "INPUT HP", 0.0f).ramp(shortRamp).recorded().morph(10).group(rnd::inputHighpass),
        machineRow("outputGain", "OUTPUT", 85.0f, ValueText::outputGain).ramp(shortRamp).recorded().morph(11).group(rnd::outputGain),
        toggleRow("syncMode", "Sync Mode", false, "Sync").group(rnd::switches),
        toggleRow("twelveTap", "12 Tap", false, "12 taps").ramp(longRamp).morph(13).group(rnd::switches),
        toggleRow("crossFeedback", "Cross Feedback", false, "Cross").ramp(longRamp).morph(14).group(rnd::switches),
        toggleRow("drift", "Drift", false, "Drift").ramp(longRamp).morph(15).group(rnd::switches),
        toggleRow("gainCompensation", "Gain Compensation", true, "Auto").ramp(longRamp).morph(16).group(rnd::switches),
        machineRow("outputGrit", "Output Grit", 0.0f).ramp(longRamp).group(rnd::switches),
        machineRow("morphX", "XY X", 63.5f).ramp(shortRamp).recorded().group(rnd::xyMorph),
        machineRow("morphY", "XY Y", 63.5f).ramp(shortRamp).recorded().group(rnd::xyMorph),
        machineRow("morphDepth", "XY Depth", 127.0f).ramp(shortRamp).recorded().group(rnd::xyMorph),
        choiceRow("rndScope", "Random Scope", ChoiceList::randomScopes, 1),
        frameworkRow("rndAmount", "Random Amount", 0.0f, 1.0f, 0.001f, 0.74f),
        frameworkRow("rndSeed", "Random Seed", 1.0f, 9999.0f, 1.0f, 271.0f),
        choiceRow("envSource", "ENV Source", ChoiceList::envSources, 0).group(rnd::envelope),
        choiceRow("envDest", "ENV Param 1", ChoiceList::envDestinations, 0).group(rnd::envelope),
        choiceRow("envDest2", "ENV Param 2", ChoiceList::envDestinations, 0).group(rnd::envelope),
        choiceRow("envDest3", "ENV Param 3", ChoiceList::envDestinations, 0).group(rnd::envelope),
        choiceRow("envDest4", "ENV Param 4", ChoiceList::envDestinations, 0).group(rnd::envelope),
        bipolarRow("envAmount", "ENV Amount", 0.0f).recorded().group(rnd::envelope),
        machineRow("envAttack", "ENV Attack", 18.0f).recorded().group(rnd::envelope),
        machineRow("envRelease", "ENV Release", 54.0f).recorded().group(rnd::envelope),
        machineRow("envThreshold", "ENV Threshold", 20.0f).recorded().group(rnd::envelope),
        choiceRow("envTrigger", "ENV Trigger", ChoiceList::envTriggers, 0).group(rnd::envelope),
        toggleRow("keyTrackHold", "KTRACK Hold", false, "Hold"),
        choiceRow("lfo1Page", "Page", ChoiceList::lfoPages, 0).morph(17).group(rnd::lfos),
        choiceRow("lfo1Dest", "DESTINATION", ChoiceList::chorusDestinations, 0).morph(18).group(rnd::lfos),
        choiceRow("lfo1Trig", "TRIGGER", ChoiceList::lfoTriggers, 0).morph(19).group(rnd::lfos),
        choiceRow("lfo1Wave", "WAVE", ChoiceList::lfoWaves, 0).morph(20).group(rnd::lfos),
        choiceRow("lfo1Mult", "MULTIPLIER", ChoiceList::lfoMultipliers, 4).morph(21).group(rnd::lfos),
        machineRow("lfo1Speed", "SPEED", 16.0f).recorded().morph(22).group(rnd::lfos),
        machineRow("lfo1Interlace", "INTERLACE", 0.0f).recorded().morph(23).group(rnd::lfos),
        bipolarRow("lfo1Depth", "DEPTH -/+", 0.0f).recorded().morph(26).group(rnd::lfos),
        bipolarRow("lfo1Offset", "OFFSET", 0.0f).recorded().morph(24).group(rnd::lfos),
        choiceRow("lfo2Page", "Page", ChoiceList::lfoPages, 0).morph(28).group(rnd::lfos),
        choiceRow("lfo2Dest", "DESTINATION", ChoiceList::chorusDestinations, 0).morph(29).group(rnd::lfos),
        choiceRow("lfo2Trig", "TRIGGER", ChoiceList::lfoTriggers, 0).morph(30).group(rnd::lfos),
        choiceRow("lfo2Wave", "WAVE", ChoiceList::lfoWaves, 0).morph(31).group(rnd::lfos),
        choiceRow("lfo2Mult", "MULTIPLIER", ChoiceList::lfoMultipliers, 4).morph(32).group(rnd::lfos),
        machineRow("lfo2Speed", "SPEED", 32.0f).recorded().morph(33).group(rnd::lfos),
        machineRow("lfo2Interlace", "INTERLACE", 0.0f).recorded().morph(34).group(rnd::lfos),
        bipolarRow("lfo2Depth", "DEPTH -/+", 0.0f).recorded().morph(37).group(rnd::lfos),
        bipolarRow("lfo2Offset", "OFFSET", 0.0f).recorded().morph(35).group(rnd::lfos),
        choiceRow("lfo3Page", "Page", ChoiceList::lfoPages, 0).morph(39).group(rnd::lfos),
        choiceRow("lfo3Dest", "DESTINATION", ChoiceList::chorusDestinations, 0).morph(40).group(rnd::lfos),
        choiceRow("lfo3Trig", "TRIGGER", ChoiceList::lfoTriggers, 0).morph(41).group(rnd::lfos),
        choiceRow("lfo3Wave", "WAVE", ChoiceList::lfoWaves, 0).morph(42).group(rnd::lfos),
        choiceRow("lfo3Mult", "MULTIPLIER", ChoiceList::lfoMultipliers, 4).morph(43).group(rnd::lfos),
        machineRow("lfo3Speed", "SPEED", 64.0f).recorded().morph(44).group(rnd::lfos),
        machineRow("lfo3Interlace", "INTERLACE", 0.0f).recorded().morph(45).group(rnd::lfos),
        bipolarRow("lfo3Depth", "DEPTH -/+", 0.0f).recorded().morph(48).group(rnd::lfos),
        bipolarRow("lfo3Offset", "OFFSET", 0.0f).recorded().morph(46).group(rnd::lfos),
        choiceRow("lfo4Page", "Page", ChoiceList::lfoPages, 0).morph(50).group(rnd::lfos),
        choiceRow("lfo4Dest", "DESTINATION", ChoiceList::chorusDestinations, 0).morph(51).group(rnd::lfos),
        choiceRow("lfo4Trig", "TRIGGER", ChoiceList::lfoTriggers, 0).morph(52).group(rnd::lfos),
        choiceRow("lfo4Wave", "WAVE", ChoiceList::lfoWaves, 0).morph(53).group(rnd::lfos),
        choiceRow("lfo4Mult", "MULTIPLIER", ChoiceList::lfoMultipliers, 4).morph(54).group(rnd::lfos),
        machineRow("lfo4Speed", "SPEED", 8.0f).recorded().morph(55).group(rnd::lfos),
        machineRow("lfo4Interlace", "INTERLACE", 0.0f).recorded().morph(56).group(rnd::lfos),
        bipolarRow("lfo4Depth", "DEPTH -/+", 0.0f).recorded().morph(59).group(rnd::lfos),
        bipolarRow("lfo4Offset", "OFFSET", 0.0f).recorded().morph(57).group(rnd::lfos),
        choiceRow("lfo5Page", "Page", ChoiceList::lfoPages, 0).morph(61).group(rnd::lfos),
        choiceRow("lfo5Dest", "DESTINATION", ChoiceList::chorusDestinations, 0).morph(62).group(rnd::lfos),
        choiceRow("lfo5Trig", "TRIGGER", ChoiceList::lfoTriggers, 0).morph(63).group(rnd::lfos),
        choiceRow("lfo5Wave", "WAVE", ChoiceList::lfoWaves, 0).morph(64).group(rnd::lfos),
        choiceRow("lfo5Mult", "MULTIPLIER", ChoiceList::lfoMultipliers, 4).morph(65).group(rnd::lfos),
        machineRow("lfo5Speed", "SPEED", 24.0f).recorded().morph(66).group(rnd::lfos),
        machineRow("lfo5Interlace", "INTERLACE", 0.0f).recorded().morph(67).group(rnd::lfos),
        bipolarRow("lfo5Depth", "DEPTH -/+", 0.0f).recorded().morph(70).group(rnd::lfos),
        bipolarRow("lfo5Offset", "OFFSET", 0.0f).recorded().morph(68).group(rnd::lfos),
        choiceRow("lfo6Page", "Page", ChoiceList::lfoPages, 0).morph(72).group(rnd::lfos),
        choiceRow("lfo6Dest", "DESTINATION", ChoiceList::chorusDestinations, 0).morph(73).group(rnd::lfos),
        choiceRow("lfo6Trig", "TRIGGER", ChoiceList::lfoTriggers, 0).morph(74).group(rnd::lfos),
        choiceRow("lfo6Wave", "WAVE", ChoiceList::lfoWaves, 0).morph(75).group(rnd::lfos),
        choiceRow("lfo6Mult", "MULTIPLIER", ChoiceList::lfoMultipliers, 4).morph(76).group(rnd::lfos),
        machineRow("lfo6Speed", "SPEED", 48.0f).recorded().morph(77).group(rnd::lfos),
        machineRow("lfo6Interlace", "INTERLACE", 0.0f).recorded().morph(78).group(rnd::lfos),
        bipolarRow("lfo6Depth", "DEPTH -/+", 0.0f).recorded().morph(81).group(rnd::lfos),
        bipolarRow("lfo6Offset", "OFFSET", 0.0f).recorded().morph(79).group(rnd::lfos),
        choiceRow("keyTrack1Page", "KTRACK 1 DESTINATION", ChoiceList::keyTrackPages, 0),
        choiceRow("keyTrack1Dest", "KTRACK 1 Param", ChoiceList::chorusDestinations, 0),
        midiNoteRow("keyTrack1Low", "KTRACK 1 Low", 36.0f),
        midiNoteRow("keyTrack1High", "KTRACK 1 High", 84.0f),
        machineRow("keyTrack1Min", "KTRACK 1 Min", 0.0f),
        machineRow("keyTrack1Max", "KTRACK 1 Max", 127.0f),
        machineRow("keyTrack1Glide", "KTRACK 1 Glide", 0.0f),
        choiceRow("keyTrack1Mode", "KTRACK 1 Mode", ChoiceList::keyTrackModes, 0),
        choiceRow("keyTrack2Page", "KTRACK 2 DESTINATION", ChoiceList::keyTrackPages, 0),
        choiceRow("keyTrack2Dest", "KTRACK 2 Param", ChoiceList::chorusDestinations, 0),
        midiNoteRow("keyTrack2Low", "KTRACK 2 Low", 36.0f),
        midiNoteRow("keyTrack2High", "KTRACK 2 High", 84.0f),
        machineRow("keyTrack2Min", "KTRACK 2 Min", 0.0f),
        machineRow("keyTrack2Max", "KTRACK 2 Max", 127.0f),
        machineRow("keyTrack2Glide", "KTRACK 2 Glide", 0.0f),
        choiceRow("keyTrack2Mode", "KTRACK 2 Mode", ChoiceList::keyTrackModes, 0),
        choiceRow("keyTrack3Page", "KTRACK 3 DESTINATION", ChoiceList::keyTrackPages, 0),
        choiceRow("keyTrack3Dest", "KTRACK 3 Param", ChoiceList::chorusDestinations, 0),
        midiNoteRow("keyTrack3Low", "KTRACK 3 Low", 36.0f),
        midiNoteRow("keyTrack3High", "KTRACK 3 High", 84.0f),
        machineRow("keyTrack3Min", "KTRACK 3 Min", 0.0f),
        machineRow("keyTrack3Max", "KTRACK 3 Max", 127.0f),
        machineRow("keyTrack3Glide", "KTRACK 3 Glide", 0.0f),
        choiceRow("keyTrack3Mode", "KTRACK 3 Mode", ChoiceList::keyTrackModes, 0),
        choiceRow("keyTrack4Page", "KTRACK 4 DESTINATION", ChoiceList::keyTrackPages, 0),
        choiceRow("keyTrack4Dest", "KTRACK 4 Param", ChoiceList::chorusDestinations, 0),
        midiNoteRow("keyTrack4Low", "KTRACK 4 Low", 36.0f),
        midiNoteRow("keyTrack4High", "KTRACK 4 High", 84.0f),
        machineRow("keyTrack4Min", "KTRACK 4 Min", 0.0f),
        machineRow("keyTrack4Max", "KTRACK 4 Max", 127.0f),
        machineRow("keyTrack4Glide", "KTRACK 4 Glide", 0.0f),
        choiceRow("keyTrack4Mode", "KTRACK 4 Mode", ChoiceList::keyTrackModes, 0),
        toggleRow("morphActive", "XY Active", false, "Active").group(rnd::xyMorph),
        machineRow("morphPerlinRate", "XY Perlin Rate", 63.5f).ramp(shortRamp).recorded().group(rnd::xyMorph),
        machineRow("morphPerlinDepth", "XY Perlin Depth", 0.0f).ramp(shortRamp).recorded().group(rnd::xyMorph),
        bipolarRow("envAmount2", "ENV Amount 2", 0.0f).recorded().group(rnd::envelope),
        bipolarRow("envAmount3", "ENV Amount 3", 0.0f).recorded().group(rnd::envelope),
        bipolarRow("envAmount4", "ENV Amount 4", 0.0f).recorded().group(rnd::envelope),
        choiceRow("monoMode", "Mono Mode", ChoiceList::monoModes, 0).ramp(longRamp),
        machineRow("envHold", "ENV Hold", 0.0f).recorded().group(rnd::envelope),
        machineRow("morphPerlinRoughness", "XY Perlin Noise", 0.0f).ramp(shortRamp).recorded().group(rnd::xyMorph),
        toggleRow("envTriggerLfo1", "ENV Trigger LFO 1", false, "LFO 1").group(rnd::envelope),
        toggleRow("envTriggerLfo2", "ENV Trigger LFO 2", false, "LFO 2").group(rnd::envelope),
        toggleRow("envTriggerLfo3", "ENV Trigger LFO 3", false, "LFO 3").group(rnd::envelope),
        toggleRow("envTriggerLfo4", "ENV Trigger LFO 4", false, "LFO 4").group(rnd::envelope),
        toggleRow("envTriggerLfo5", "ENV Trigger LFO 5", false, "LFO 5").group(rnd::envelope),
        toggleRow("envTriggerLfo6", "ENV Trigger LFO 6", false, "LFO 6").group(rnd::envelope),
        toggleRow("feedbackTame", "Feedback Tame", false, "Tamed").ramp(longRamp),
        toggleRow("lfo1Sync", "LFO 1 Sync", false, "Sync"),
        toggleRow("lfo2Sync", "LFO 2 Sync", false, "Sync"),
        toggleRow("lfo3Sync", "LFO 3 Sync", false, "Sync"),
        toggleRow("lfo4Sync", "LFO 4 Sync", false, "Sync"),
        toggleRow("lfo5Sync", "LFO 5 Sync", false, "Sync"),
        toggleRow("lfo6Sync", "LFO 6 Sync", false, "Sync"),
        choiceRow("lfo1PlayReset", "LFO 1 Play Reset", ChoiceList::lfoPlayResets, 0),
        choiceRow("lfo2PlayReset", "LFO 2 Play Reset", ChoiceList::lfoPlayResets, 0),
        choiceRow("lfo3PlayReset", "LFO 3 Play Reset", ChoiceList::lfoPlayResets, 0),
        choiceRow("lfo4PlayReset", "LFO 4 Play Reset", ChoiceList::lfoPlayResets, 0),
        choiceRow("lfo5PlayReset", "LFO 5 Play Reset", ChoiceList::lfoPlayResets, 0),
        choiceRow("lfo6PlayReset", "LFO 6 Play Reset", ChoiceList::lfoPlayResets, 0),
        toggleRow("feedbackSuperTame", "Feedback Super Tame", false, "Super").ramp(longRamp).group(rnd::switches),
        toggleRow("crossFeedbackWild", "Cross Feedback Wild", false, "Wild").ramp(longRamp).group(rnd::switches),
        toggleRow("driftWild", "Drift Wild", false, "Wild").ramp(longRamp).group(rnd::switches),
        machineRow("delayLeft", "DELAY L", 54.0f).ramp(shortRamp).recorded().group(rnd::delay),
        machineRow("delayRight", "DELAY R", 54.0f).ramp(shortRamp).recorded().group(rnd::delay),
        machineRow("depthLeft", "DEPTH L", 42.0f).ramp(shortRamp).recorded().group(rnd::depth),
        machineRow("depthRight", "DEPTH R", 42.0f).ramp(shortRamp).recorded().group(rnd::depth),
        machineRow("speedLeft", "SPEED L", 38.0f).ramp(shortRamp).recorded().group(rnd::speed),
        machineRow("speedRight", "SPEED R", 38.0f).ramp(shortRamp).recorded().group(rnd::speed),
        machineRow("feedbackLeft", "FEEDBACK L", 22.0f).ramp(shortRamp).recorded().group(rnd::feedback),
        machineRow("feedbackRight", "FEEDBACK R", 22.0f).ramp(shortRamp).recorded().group(rnd::feedback),
        machineRow("laneLeft", "LANE L", 63.5f).ramp(shortRamp).recorded(),
        machineRow("laneRight", "LANE R", 63.5f).ramp(shortRamp).recorded(),
        toggleRow("delayLeftEnabled", "DELAY L Active", false, "L").group(rnd::delay),
        toggleRow("delayRightEnabled", "DELAY R Active", false, "R").group(rnd::delay),
        toggleRow("depthLeftEnabled", "DEPTH L Active", false, "L").group(rnd::depth),
        toggleRow("depthRightEnabled", "DEPTH R Active", false, "R").group(rnd::depth),
        toggleRow("speedLeftEnabled", "SPEED L Active", false, "L").group(rnd::speed),
        toggleRow("speedRightEnabled", "SPEED R Active", false, "R").group(rnd::speed),
        toggleRow("feedbackLeftEnabled", "FEEDBACK L Active", false, "L").group(rnd::feedback),
        toggleRow("feedbackRightEnabled", "FEEDBACK R Active", false, "R").group(rnd::feedback),
        choiceRow("keyTrack1Channel", "KTRACK 1 Channel", ChoiceList::midiChannels, 0),
        transposeRow("keyTrack1Transpose", "KTRACK 1 Transpose"),
        choiceRow("keyTrack2Channel", "KTRACK 2 Channel", ChoiceList::midiChannels, 0),
        transposeRow("keyTrack2Transpose", "KTRACK 2 Transpose"),
        choiceRow("keyTrack3Channel", "KTRACK 3 Channel", ChoiceList::midiChannels, 0),
        transposeRow("keyTrack3Transpose", "KTRACK 3 Transpose"),
        choiceRow("keyTrack4Channel", "KTRACK 4 Channel", ChoiceList::midiChannels, 0),
        transposeRow("keyTrack4Transpose", "KTRACK 4 Transpose"),
        machineRow("lfo1Slew", "LFO 1 SLEW", 0.0f).recorded().morph(25).group(rnd::lfos),
        machineRow("lfo2Slew", "LFO 2 SLEW", 0.0f).recorded().morph(36).group(rnd::lfos),
        machineRow("lfo3Slew", "LFO 3 SLEW", 0.0f).recorded().morph(47).group(rnd::lfos),
        machineRow("lfo4Slew", "LFO 4 SLEW", 0.0f).recorded().morph(58).group(rnd::lfos),
        machineRow("lfo5Slew", "LFO 5 SLEW", 0.0f).recorded().morph(69).group(rnd::lfos),
        machineRow("lfo6Slew", "LFO 6 SLEW", 0.0f).recorded().morph(80).group(rnd::lfos),
        machineRow("envSensitivity", "ENV Sens", 63.5f, ValueText::envSensitivity),
        frameworkRow("rndOrder", "Random Order", 0.0f, 1.0f, 0.001f, 0.0f),
        frameworkRow("rndChaos", "Random Chaos", 0.0f, 1.0f, 0.001f, 0.0f),
        machineRow("lfo1Phase", "LFO 1 PHASE", 0.0f).recorded().morph(27).group(rnd::lfos),
        machineRow("lfo2Phase", "LFO 2 PHASE", 0.0f).recorded().morph(38).group(rnd::lfos),
        machineRow("lfo3Phase", "LFO 3 PHASE", 0.0f).recorded().morph(49).group(rnd::lfos),
        machineRow("lfo4Phase", "LFO 4 PHASE", 0.0f).recorded().morph(60).group(rnd::lfos),
        machineRow("lfo5Phase", "LFO 5 PHASE", 0.0f).recorded().morph(71).group(rnd::lfos),
        machineRow("lfo6Phase", "LFO 6 PHASE", 0.0f).recorded().morph(82).group(rnd::lfos),
    };
}();

// A row left out would stand at the end without an ID.
static_assert([]
{
    // Checks names as well as IDs. The ID check matters for parameterRow, which compares against
    // each row's ID and could not do so with a null pointer.
    for (const auto& row : parameterTable)
        if (row.id == nullptr || row.name == nullptr)
            return false;
    return true;
}(), "every row names its parameter");

// The row of an ID (exact, case-sensitive), -1 when there is none.
inline constexpr int parameterRow(std::string_view id) noexcept
{
    // A linear search that compares up to 194 strings, meant for compile time or setup. If two
    // rows had the same ID, the first would win. "delay" gives 0 and "mix" gives 3, while "Mix"
    // gives -1.
    for (int i = 0; i < numParameterRows; ++i)
        if (id == parameterTable[(size_t) i].id)
            return i;
    // Callers have to test for this before indexing, because a cast of -1 to size_t becomes a huge
    // index.
    return -1;
}

// The default of an ID; in a constant expression a missing ID does not compile.
constexpr float parameterDefault(std::string_view id) noexcept
{
    // The result of the lookup isn't tested, so when this is called at run time the ID must be
    // known to exist. parameterDefault("lfo1Mult") gives 4, an index and not the rate factor.
    return parameterTable[(size_t) parameterRow(id)].defaultValue;
}

// The rows of a list of IDs, -1 for an ID that is no row (or null).
template <size_t size>
constexpr std::array<int, size> parameterRows(const std::array<const char*, size>& ids) noexcept
{
    // The result has the same length and order as the input, so a caller can use one index for
    // both.
    std::array<int, size> rows {};
    // The null test protects the string_view conversion and keeps the slot in place: the IDs
    // delay, null, mix become 0, -1, 3.
    for (size_t i = 0; i < size; ++i)
        rows[i] = ids[i] != nullptr ? parameterRow(ids[i]) : -1;
    return rows;
}

// The nested form, for tables such as one ID list per LFO. It has to follow the single-list
// overload: the arguments are standard library types, so a declaration placed later in this
// namespace would not be found by the call inside.
template <size_t inner, size_t outer>
constexpr std::array<std::array<int, inner>, outer> parameterRows(const std::array<std::array<const char*, inner>, outer>& ids) noexcept
{
    std::array<std::array<int, inner>, outer> rows {};
    // Resolves one inner list at a time with the overload above, so null and unknown IDs become -1
    // here too.
    for (size_t i = 0; i < outer; ++i)
        rows[i] = parameterRows(ids[i]);
    return rows;
}

// The fallback of a row found at compile time (parameterRows above).
constexpr float rowFallback(int row) noexcept { return parameterTable[(size_t) row].fallback; }

// The fallback of a row named at compile time, e.g.
// parameterFallback<parameterRow("delay")>: a missing ID does not compile,
// and the audio thread reads a constant, never compares strings.
template <int row>
inline constexpr float parameterFallback = []
{
    // Turns an unknown ID into a readable build error, since parameterRow gives -1 for it. For
    // delay the row is 0 and the constant becomes 54.
    static_assert(row >= 0 && row < numParameterRows, "no parameter with this ID");
    return parameterTable[(size_t) row].fallback;
}();
} // namespace jorv::qnt
