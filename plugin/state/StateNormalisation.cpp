/*
 * Makes a migrated state tree complete and legal, so that loaders and later saves see finite
 * values in range. normaliseLoadedState drives it: duplicates go first, then a capture records
 * which parameters the loaded state really set, then each host parameter gets a node with a legal
 * value. The side, width, filter and corner steps follow and read those nodes, using the capture
 * wherever a default must be told from a stored value. The tree is changed in place without undo,
 * and the order of the steps matters.
 */
#include "plugin/core/ParameterIds.h"
#include "plugin/core/Rounding.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/modulation/MorphCornerSet.h"
#include "plugin/state/StateStore.h"
#include "plugin/state/StateTreeFunctions.h"
#include "plugin/taps/CustomTapMapState.h"

#include <cmath>
#include <limits>

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;
using namespace jorv::qnt::statetree;

namespace
{
// The middle of 0 to 127, and the value a width side takes while it does not override.
constexpr float widthCentre = 63.5f;
constexpr float sameValueTolerance = 0.0001f;
constexpr int numSideOverrideControls = 4; // delay, depth, speed, feedback; width follows its lane

bool isSet(const juce::ValueTree& tree, const char* id) { return getParameterStatePlainValue(tree, id).has_value(); }

float plain(const juce::ValueTree& tree, const char* id) { return getParameterStatePlainValue(tree, id).value_or(0.0f); }

// A number property narrowed to float, non-finite giving fallback; missing gives missingValue.
float finiteOr(const juce::ValueTree& root, const juce::Identifier& property, float missingValue, float fallback)
{
    const float value = floatProperty(root, property, missingValue);
    return std::isfinite(value) ? value : fallback;
}

// What step 3 captures before the parameter nodes are rewritten.
struct LoadedStateCapture
{
    std::optional<float> envTrigger, syncMode, laneLeft, laneRight;
    bool anyLfoEnvTrigger = false, anyLfoSync = false;
    std::array<bool, numSideOverrideControls> leftSet {}, rightSet {}, leftEnableSet {}, rightEnableSet {};
};

// Has to run before normaliseParameterNodes, which gives missing parameters a node with a default.
// After that, the presence of a node no longer tells whether the loaded state held a value.
LoadedStateCapture captureLoadedState(const juce::ValueTree& root)
{
    LoadedStateCapture c;
    c.envTrigger = getParameterStatePlainValue(root, "envTrigger");
    c.syncMode = getParameterStatePlainValue(root, "syncMode");
    for (int lfo = 0; lfo < numLfos; ++lfo)
    {
        c.anyLfoEnvTrigger = c.anyLfoEnvTrigger || isSet(root, envLfoTriggerIds[(size_t) lfo]);
        c.anyLfoSync = c.anyLfoSync || isSet(root, lfoSyncIds[(size_t) lfo]);
    }
    c.laneLeft = getParameterStatePlainValue(root, mainSideLeftParameterIds[4]);
    c.laneRight = getParameterStatePlainValue(root, mainSideRightParameterIds[4]);
    for (size_t control = 0; control < (size_t) numSideOverrideControls; ++control)
    {
        c.leftSet[control] = isSet(root, mainSideLeftParameterIds[control]);
        c.rightSet[control] = isSet(root, mainSideRightParameterIds[control]);
        c.leftEnableSet[control] = isSet(root, mainSideLeftActiveParameterIds[control]);
        c.rightEnableSet[control] = isSet(root, mainSideRightActiveParameterIds[control]);
    }
    return c;
}

// Every host parameter ends with one node holding a finite, legal value.
void normaliseParameterNodes(juce::ValueTree& root, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    for (auto* raw : parameters)
    {
        // Parameters that are not ranged have no conversion between plain and normalised values,
        // so they get no node here.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(raw);
        if (parameter == nullptr)
            continue;

        const auto& id = parameter->getParameterID();
        const juce::Identifier rootProperty(id);
        auto node = findParameterStateNode(root, id);
        if (! node.isValid())
        {
            node = juce::ValueTree(ids::parameterStateType);
            node.setProperty(ids::parameterIdStateProperty, id, nullptr);
            root.appendChild(node, nullptr);
        }

        const float defaultPlain = parameter->convertFrom0to1(parameter->getDefaultValue());
        std::optional<float> stored;
        // A value on the node wins even when it is unreadable: the default is then used, not the
        // root property. The root property, a second place for the value, counts only when the
        // node has none, as with a node just created.
        if (const auto* value = node.getPropertyPointer(ids::parameterValueStateProperty))
            stored = finiteFloatFromVar(*value);
        else if (const auto* rootValue = root.getPropertyPointer(rootProperty))
            stored = finiteFloatFromVar(*rootValue);

        // The trip to normalised and back applies the parameter's own range and steps: in a range
        // of 0 to 127, a stored 200 comes back as 127. The finite checks come before each use,
        // since limiting does not reliably remove a NaN.
        float normalised = parameter->convertTo0to1(stored.value_or(defaultPlain));
        if (! std::isfinite(normalised))
            normalised = parameter->getDefaultValue();
        normalised = juce::jlimit(0.0f, 1.0f, normalised);
        float legal = parameter->convertFrom0to1(normalised);
        if (! std::isfinite(legal))
            legal = defaultPlain;

        node.setProperty(ids::parameterValueStateProperty, (double) legal, nullptr);
        // The node now holds the value, so the copy on the root goes and the two cannot disagree
        // later.
        root.removeProperty(rootProperty, nullptr);
    }
}

bool readsTrue(const juce::ValueTree& root, const juce::Identifier& property) { return (bool) root.getProperty(property, false); }

// Brings the root properties of each side in line with its parameters. It relies on
// normaliseParameterNodes having run, so that plain() finds a value for the host's parameters, and
// on the capture to tell which of these were stored.
void normaliseSideOverrides(juce::ValueTree& root, const LoadedStateCapture& captured)
{
    for (size_t c = 0; c < (size_t) numSideOverrideControls; ++c)
    {
        const float shared = plain(root, mainSideControlParameterIds[c]);
        // The side value is taken from the parameter; whatever the root's value property held is
        // overwritten below.
        const float leftC = juce::jlimit(0.0f, 127.0f, plain(root, mainSideLeftParameterIds[c]));
        const float rightC = juce::jlimit(0.0f, 127.0f, plain(root, mainSideRightParameterIds[c]));

        // A virtual value may lie up to one full range beyond either end, so from -127 to 254. A
        // missing or non-finite one takes the side's limited value.
        auto virtualValue = [&root](const juce::Identifier& property, float side)
        { return juce::jlimit(-127.0f, 254.0f, finiteOr(root, property, side, side)); };
        const float leftVirtual = virtualValue(ids::mainSideLeftVirtualValueProperties[c], leftC);
        const float rightVirtual = virtualValue(ids::mainSideRightVirtualValueProperties[c], rightC);

        auto activeFlag = [&](const juce::Identifier& property, const char* enableId, bool enableSet, float side, float sideVirtual)
        {
            // Either source can switch the override on. The enable parameter counts only if the
            // loaded state set it, because its node exists by now in any case and may hold just a
            // default.
            if (readsTrue(root, property) || (enableSet && plain(root, enableId) >= 0.5f))
                return true;
            // One of the two was stored and neither says on, so the side is off even if its value
            // differs. Without both, a shared 40 with a side of 52 counts as overridden, and with
            // a side of 40 and a virtual value of 40 it does not.
            if (root.hasProperty(property) || enableSet)
                return false;
            // A state from before both existed: overridden where the side differs.
            return std::abs(side - shared) > sameValueTolerance || std::abs(sideVirtual - shared) > sameValueTolerance;
        };
        const bool leftActive = activeFlag(ids::mainSideLeftActiveProperties[c], mainSideLeftActiveParameterIds[c],
                                           captured.leftEnableSet[c], leftC, leftVirtual);
        const bool rightActive = activeFlag(ids::mainSideRightActiveProperties[c], mainSideRightActiveParameterIds[c],
                                            captured.rightEnableSet[c], rightC, rightVirtual);

        root.setProperty(ids::mainSideLeftValueProperties[c], (double) leftC, nullptr);
        root.setProperty(ids::mainSideRightValueProperties[c], (double) rightC, nullptr);
        root.setProperty(ids::mainSideLeftVirtualValueProperties[c], (double) leftVirtual, nullptr);
        root.setProperty(ids::mainSideRightVirtualValueProperties[c], (double) rightVirtual, nullptr);
        root.setProperty(ids::mainSideLeftActiveProperties[c], leftActive, nullptr);
        root.setProperty(ids::mainSideRightActiveProperties[c], rightActive, nullptr);

        // Parameters the loaded state set keep the value their node already has; the others are
        // filled from what was worked out above, so that an override inferred from differing
        // values also reaches its enable parameter.
        if (! captured.leftSet[c])
            setParameterStatePlainValue(root, mainSideLeftParameterIds[c], leftC);
        if (! captured.rightSet[c])
            setParameterStatePlainValue(root, mainSideRightParameterIds[c], rightC);
        if (! captured.leftEnableSet[c])
            setParameterStatePlainValue(root, mainSideLeftActiveParameterIds[c], leftActive ? 1.0f : 0.0f);
        if (! captured.rightEnableSet[c])
            setParameterStatePlainValue(root, mainSideRightActiveParameterIds[c], rightActive ? 1.0f : 0.0f);
    }
}

// The settled state of one width side. While active is false, both numbers are the centre.
struct WidthSide
{
    float lane = widthCentre;
    float virtualValue = widthCentre;
    bool active = false;
};

// Settles one width side from up to four sources: the root's value, flag and virtual value, and
// the lane parameter as it was before the nodes were rewritten. The root decides whether the side
// is active as soon as it holds a flag or a value; the captured lane decides only when it holds
// neither.
WidthSide normaliseWidthSide(const juce::ValueTree& root, const juce::Identifier& valueProperty, const juce::Identifier& activeProperty,
                             const juce::Identifier& virtualProperty, const std::optional<float>& capturedLane)
{
    std::optional<float> stored;
    if (root.hasProperty(valueProperty))
    {
        // The stored value counts if its flag is true or, with no flag, if it lies off the centre.
        // So 80 without a flag counts, while 80 with a false flag does not.
        const float s = juce::jlimit(0.0f, 127.0f, finiteOr(root, valueProperty, widthCentre, widthCentre));
        if (root.hasProperty(activeProperty))
        {
            if (readsTrue(root, activeProperty))
                stored = s;
        }
        else if (std::abs(s - widthCentre) > sameValueTolerance)
            stored = s;
    }

    // The captured parameter is preferred to the root's value for the number itself, even where
    // the root decided that the side is active.
    float lane = capturedLane ? *capturedLane : stored.value_or(widthCentre);
    if (! std::isfinite(lane))
        lane = widthCentre;

    bool active;
    // With a false flag, stored is empty and the side is off, whatever the lane parameter held.
    // The last branch is for a state with just the lane parameter: 90 makes the side active, 63.5
    // does not.
    if (readsTrue(root, activeProperty))
        active = true;
    else if (root.hasProperty(activeProperty) || root.hasProperty(valueProperty) || stored || ! capturedLane)
        active = stored.has_value();
    else
        active = std::abs(lane - widthCentre) > sameValueTolerance;

    WidthSide side;
    side.active = active;
    // An inactive side drops its numbers for the centre, so no leftover value stays behind a
    // switched-off override.
    side.lane = active ? juce::jlimit(0.0f, 127.0f, lane) : widthCentre;
    side.virtualValue = juce::jlimit(-127.0f, 254.0f, active ? finiteOr(root, virtualProperty, side.lane, side.lane) : widthCentre);
    return side;
}

void normaliseWidthLane(juce::ValueTree& root, const LoadedStateCapture& captured)
{
    constexpr size_t width = 4;
    // Both sides are settled before anything is written, so neither is worked out from a tree that
    // is half changed.
    const auto left = normaliseWidthSide(root, ids::mainSideLeftValueProperties[width], ids::mainSideLeftActiveProperties[width],
                                         ids::mainSideLeftVirtualValueProperties[width], captured.laneLeft);
    const auto right = normaliseWidthSide(root, ids::mainSideRightValueProperties[width], ids::mainSideRightActiveProperties[width],
                                          ids::mainSideRightVirtualValueProperties[width], captured.laneRight);

    // The width scope is reset to 0 whatever was stored, unlike the scopes of the other four
    // controls, which are only limited.
    root.setProperty(ids::mainSideWidthScopeProperty, 0, nullptr);
    root.setProperty(ids::mainSideWidthLeftValueProperty, (double) left.lane, nullptr);
    root.setProperty(ids::mainSideWidthRightValueProperty, (double) right.lane, nullptr);
    root.setProperty(ids::mainSideWidthLeftVirtualValueProperty, (double) left.virtualValue, nullptr);
    root.setProperty(ids::mainSideWidthRightVirtualValueProperty, (double) right.virtualValue, nullptr);
    root.setProperty(ids::mainSideWidthLeftActiveProperty, left.active, nullptr);
    root.setProperty(ids::mainSideWidthRightActiveProperty, right.active, nullptr);
    // Written without asking the capture, unlike the other controls: an inactive side has to show
    // the centre in its parameter too.
    setParameterStatePlainValue(root, mainSideLeftParameterIds[width], left.lane);
    setParameterStatePlainValue(root, mainSideRightParameterIds[width], right.lane);
}

// Upper edge 0..127, lower edge 0..upper.
void orderFilterWindow(juce::ValueTree& root, const char* upperId, const char* lowerId)
{
    // The upper edge wins when the two cross: an upper edge of 40 with a lower one of 90 ends as
    // 40 and 40.
    const float upper = juce::jlimit(0.0f, 127.0f, plain(root, upperId));
    setParameterStatePlainValue(root, upperId, upper);
    setParameterStatePlainValue(root, lowerId, juce::jlimit(0.0f, upper, plain(root, lowerId)));
}

// The same ordering for two positions of a morph corner, where either value may be missing. The
// defaults are the patch's own edges.
void orderCornerFilterPair(juce::ValueTree& corner, int upperPosition, int lowerPosition, float upperDefault, float lowerDefault)
{
    const auto upperName = morphValuePropertyName(upperPosition);
    const auto lowerName = morphValuePropertyName(lowerPosition);
    // With neither edge stored, the corner stays without them and the loader goes on using the
    // patch's values. With one stored, the other is filled in: an upper edge of 50 in a patch
    // whose lower edge is 70 gets a lower edge of 50.
    if (! corner.hasProperty(upperName) && ! corner.hasProperty(lowerName))
        return;

    const float upper = juce::jlimit(0.0f, 127.0f, finiteOr(corner, upperName, upperDefault, upperDefault));
    corner.setProperty(upperName, (double) upper, nullptr);
    const float lower = juce::jlimit(0.0f, upper, finiteOr(corner, lowerName, lowerDefault, lowerDefault));
    corner.setProperty(lowerName, (double) lower, nullptr);
}

// The side scopes of delay to feedback as their loader reads them: a number,
// anything unreadable or non-finite giving 0, limited to 0..2.
void normaliseSideScopes(juce::ValueTree& root)
{
    for (size_t c = 0; c < (size_t) numSideOverrideControls; ++c)
    {
        const auto& property = ids::mainSideScopeProperties[c];
        // The cast drops the fraction after limiting, so 1.9 becomes 1 and 7 becomes 2. A missing
        // scope stays missing.
        if (root.hasProperty(property))
            root.setProperty(property, (int) juce::jlimit(0.0f, 2.0f, finiteOr(root, property, 0.0f, 0.0f)), nullptr);
    }
}

// A corner value the corner loader cannot read as a finite number is one it
// replaces with the patch's own value, exactly as if it were missing: it is
// removed, so no later save writes it back. The index and the flag are
// written as the loader takes them.
void normaliseMorphCorner(juce::ValueTree& corner)
{
    for (int position = 0; position < morphCaptureSize; ++position)
    {
        const auto name = morphValuePropertyName(position);
        if (const auto* value = corner.getPropertyPointer(name); value != nullptr && ! finiteFloatFromVar(*value))
            corner.removeProperty(name, nullptr);
    }
    corner.setProperty(ids::indexProperty, morphCornerIndexOf(corner), nullptr);
    if (corner.hasProperty(ids::capturedProperty))
        corner.setProperty(ids::capturedProperty, (bool) corner.getProperty(ids::capturedProperty), nullptr);
}

// Keeps the first direct child of this type, the one its loader reads, and
// removes later ones, which no reader ever checks.
void removeLaterCopies(juce::ValueTree& root, const juce::Identifier& type)
{
    const auto first = root.getChildWithName(type);
    // Runs backwards so that removing a child does not shift the ones still to be visited. Trees
    // compare by identity, not content, so a later copy with the same content as the first is
    // removed as well.
    for (int i = root.getNumChildren(); --i >= 0;)
        if (const auto child = root.getChild(i); child.hasType(type) && child != first)
            root.removeChild(i, nullptr);
}

// A number beyond what a float holds: NaN, an infinity, "1e999". Text that is
// no number at all ("abc") is not one.
bool isNonFiniteNumber(const juce::var& value)
{
    // Text is parsed as a double, so "1e999" becomes infinite and "abc" becomes 0, which is
    // finite. A finite 1e39 is still caught, being above the largest float.
    const double number = value.isString() ? value.toString().getDoubleValue() : (double) value;
    return ! std::isfinite(number) || std::abs(number) > (double) std::numeric_limits<float>::max();
}

// Parameter nodes no host parameter owns (from other builds) are kept as they
// are, but a non-finite "value" is one every reader skips as if it were
// missing, so it goes rather than being written back by the next save.
void removeNonFiniteParameterValues(juce::ValueTree& tree)
{
    for (auto child : tree)
    {
        // Both tests must agree before a value goes: text such as "abc" does not pass the second
        // one and stays, whatever the first makes of it. Nodes inside other subtrees are reached
        // by the recursion below.
        if (child.hasType(ids::parameterStateType))
            if (const auto* value = child.getPropertyPointer(ids::parameterValueStateProperty);
                value != nullptr && ! finiteFloatFromVar(*value) && isNonFiniteNumber(*value))
                child.removeProperty(ids::parameterValueStateProperty, nullptr);
        removeNonFiniteParameterValues(child);
    }
}

// Puts each of these settings on the root with a value of the right type and range, so that a
// loader finds them present. A missing one gets the default given in its line.
void normaliseRootSettings(juce::ValueTree& root, double currentManualTempo)
{
    // A missing tempo keeps the one the plugin is running at, while a stored one that is not
    // finite becomes 120. Others are limited, so 500 gives 300.
    const float tempo = floatProperty(root, ids::manualTempoBpmProperty, (float) currentManualTempo);
    root.setProperty(ids::manualTempoBpmProperty, std::isfinite(tempo) ? (double) juce::jlimit(20.0f, 300.0f, tempo) : 120.0, nullptr);
    root.setProperty(ids::dryAuditionEnabledProperty, (bool) root.getProperty(ids::dryAuditionEnabledProperty, false), nullptr);
    root.setProperty(ids::motionRecordQuantizeProperty, juce::jlimit(0, 4, intProperty(root, ids::motionRecordQuantizeProperty, 1)), nullptr);
    root.setProperty(ids::midiControlModeProperty, juce::jlimit(0, 6, intProperty(root, ids::midiControlModeProperty, 0)), nullptr);
    root.setProperty(ids::midiProgramChangeEnabledProperty, (bool) root.getProperty(ids::midiProgramChangeEnabledProperty, true), nullptr);
    root.setProperty(ids::midiPresetNoteLoadingEnabledProperty, (bool) root.getProperty(ids::midiPresetNoteLoadingEnabledProperty, false),
                     nullptr);
    root.setProperty(ids::midiPresetNoteChannelProperty, juce::jlimit(0, 16, intProperty(root, ids::midiPresetNoteChannelProperty, 0)),
                     nullptr);
}
} // namespace

void StateStore::normaliseLoadedState(juce::ValueTree& root) const
{
    if (! root.isValid())
        return;

    // Duplicates go before the capture, so that the capture and the later steps read the same node
    // for a parameter.
    juce::StringArray seen;
    removeDuplicateParameterStateNodes(root, seen);
    removeParameterStateNodes(root, "keyTrackChannel");
    root.removeProperty("keyTrackChannel", nullptr);
    removeLaterCopies(root, ids::morphStateType);
    removeLaterCopies(root, ids::customTapStateType);

    const auto captured = captureLoadedState(root);

    // A single trigger setting is passed on to each LFO, but only if none has a trigger of its
    // own. Rounding to the nearest even means that 0.5 gives 0 and 1.5 gives 2, so neither
    // switches the triggers on.
    if (! captured.anyLfoEnvTrigger && captured.envTrigger && nearestEven(*captured.envTrigger) == 1.0)
        for (const auto* id : envLfoTriggerIds)
            setParameterStatePlainValue(root, id, 1.0f);

    // The same for sync, with a plain threshold of 0.5. Both run before normaliseParameterNodes,
    // while missing LFO nodes can still be filled from the older setting instead of a default.
    if (! captured.anyLfoSync && captured.syncMode && *captured.syncMode >= 0.5f)
        for (const auto* id : lfoSyncIds)
            setParameterStatePlainValue(root, id, 1.0f);

    normaliseParameterNodes(root, valueTreeState.processor.getParameters());
    removeNonFiniteParameterValues(root);
    normaliseSideOverrides(root, captured);
    normaliseWidthLane(root, captured);
    normaliseSideScopes(root);
    normaliseCustomTapMapState(root);

    // The patch's own windows are ordered before the corners are visited, because the edges read
    // below serve as defaults for corners that lack one.
    orderFilterWindow(root, "lowpass", "highpass");
    orderFilterWindow(root, "inputFilter", "inputHighpass");

    if (auto morph = morphCaptureOf(root); morph.isValid())
    {
        // Read once: each lookup walks the tree, and a chunk may hold corners
        // by the ten thousand ahead of the parameter nodes.
        const float lowpass = plain(root, "lowpass"), highpass = plain(root, "highpass");
        const float inputFilter = plain(root, "inputFilter"), inputHighpass = plain(root, "inputHighpass");
        for (auto corner : morph)
        {
            if (! corner.hasType(ids::morphCornerType))
                continue;
            // Runs ahead of normaliseMorphCorner, so a non-finite edge becomes the patch's value
            // here instead of being removed there. The second pair is 8 and 10, the positions
            // migrateCoreParameterSchema writes the input window to.
            orderCornerFilterPair(corner, 6, 7, lowpass, highpass);
            orderCornerFilterPair(corner, 8, 10, inputFilter, inputHighpass);
            normaliseMorphCorner(corner);
        }
    }

    normaliseDiscreteLfoMorphCaptureState(root);

    stampCurrentSchemaVersions(root);
    // The count describes the layout before migration. Left in, it would make
    // coreParameterCountForDestinationMigration answer 10 or 11 for a tree that now has 12.
    root.removeProperty(ids::coreParameterCountBeforeMigrationProperty, nullptr);

    normaliseRootSettings(root, plugin->manualTempoBpm());

    plugin->normaliseMidiControlLanes(root);

    root.setProperty(ids::stereoMirrorVisualSwappedProperty, (bool) root.getProperty(ids::stereoMirrorVisualSwappedProperty, false), nullptr);

    const auto mask = wholeNumberProperty(root, ids::randomPreclusionMaskStateProperty, 0);
    // Negative masks become 0, and of the others the low 23 bits are kept: 0x800001 gives 1.
    const int keptMask = mask > 0 ? (int) (mask & 0x7fffff) : 0;
    root.setProperty(ids::randomPreclusionMaskStateProperty, keptMask, nullptr);
    // Without a stored switch, the locks are on exactly when a bit is left after masking, so a
    // mask of 0x800000 alone leaves them off.
    root.setProperty(ids::randomPreclusionsEnabledStateProperty,
                     (bool) root.getProperty(ids::randomPreclusionsEnabledStateProperty, keptMask > 0), nullptr);
}
