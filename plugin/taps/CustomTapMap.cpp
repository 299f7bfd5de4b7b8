/*
 * Keeps the custom tap pattern in two places, an in-memory model and a subtree of the plugin
 * state, and carries values between them. Loading reads the subtree over the default map and
 * publishes the result to the model in one call. Editing goes the other way: inside a write scope,
 * a copy of the model's members is changed and set back, the edited values go to the subtree
 * through the undo manager, and mapEdited is called last. Both directions use the taprule
 * functions to limit values. A separate normalising pass rewrites a given tree in place and
 * involves no model.
 */
#include "plugin/taps/CustomTapMap.h"

#include "plugin/core/StateIdentifiers.h"
#include "plugin/taps/CustomTapMapState.h"
#include "plugin/taps/CustomTapRules.h"
#include "plugin/taps/CustomTapWriteScope.h"

#include <cmath>
#include <utility>
#include <limits>

namespace ids = jorv::qnt::stateid;
namespace taprule = jorv::qnt::taprule;

namespace
{
// A stored double narrowed to float. Beyond the float range it becomes an
// infinity (which the value rules catch) rather than an undefined conversion.
float narrowToFloat(double value) noexcept
{
    // NaN fails both comparisons below and stays NaN, while 1e39 becomes positive infinity and
    // -1e39 negative infinity.
    constexpr auto largest = static_cast<double>(std::numeric_limits<float>::max());
    if (value > largest)
        return std::numeric_limits<float>::infinity();
    if (value < -largest)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// Property reads go through the value tree's own conversions, so a value that a
// restored state holds as text reads the same as one set as a number.
float readFloat(const juce::ValueTree& node, const juce::Identifier& property, float missing)
{
    // The pointer tells an absent property from one that holds zero; only the absent one gives the
    // caller's fallback.
    const auto* value = node.getPropertyPointer(property);
    return value != nullptr ? narrowToFloat(static_cast<double>(*value)) : missing;
}

int readInt(const juce::ValueTree& node, const juce::Identifier& property, int missing)
{
    const auto* value = node.getPropertyPointer(property);
    if (value == nullptr)
        return missing;

    // The variant's own double and 64-bit conversions are undefined or wrap for
    // values beyond the int range; saturate those instead.
    if (value->isDouble() || value->isInt64())
    {
        // Going through double makes one clamp serve both types: a stored 3000000000 reads as
        // 2147483647. NaN and the infinities are caught first and read as 0, because a NaN would
        // pass through the clamp unchanged and its cast to int is undefined.
        const auto number = static_cast<double>(*value);
        if (! std::isfinite(number))
            return 0;
        return static_cast<int>(std::clamp(number,
                                           static_cast<double>(std::numeric_limits<int>::min()),
                                           static_cast<double>(std::numeric_limits<int>::max())));
    }
    return static_cast<int>(*value);
}

bool readBool(const juce::ValueTree& node, const juce::Identifier& property)
{
    // An absent flag reads as false, so callers need no fallback of their own.
    const auto* value = node.getPropertyPointer(property);
    return value != nullptr && static_cast<bool>(*value);
}

// The map a "CustomTapMap" node describes, over the default map.
jorv::qnt::CustomTapSnapshot readCustomTapMap(const juce::ValueTree& root)
{
    // A root without the map node gives exactly this default map, so loading such a state resets
    // the model instead of leaving the previous pattern in it.
    auto map = jorv::qnt::defaultCustomTapMap();

    const auto node = root.getChildWithName(ids::customTapStateType);
    if (! node.isValid())
        return map;

    // Once the node exists, a missing map property reads as the false or 0 given here and not as
    // the default map's value. Only the taps fall back to the built-in pattern.
    map.active = readBool(node, ids::activeProperty);
    map.spread = taprule::global(readFloat(node, ids::spreadProperty, 0.0f));
    map.skew = taprule::global(readFloat(node, ids::skewProperty, 0.0f));
    map.spreadLeftOffset = taprule::global(readFloat(node, ids::spreadLeftOffsetProperty, 0.0f));
    map.spreadRightOffset = taprule::global(readFloat(node, ids::spreadRightOffsetProperty, 0.0f));
    map.skewLeftOffset = taprule::global(readFloat(node, ids::skewLeftOffsetProperty, 0.0f));
    map.skewRightOffset = taprule::global(readFloat(node, ids::skewRightOffsetProperty, 0.0f));
    map.spreadScope = taprule::shape(readInt(node, ids::spreadScopeProperty, 0));
    map.skewScope = taprule::shape(readInt(node, ids::skewScopeProperty, 0));
    map.alternatePolarity = taprule::amount(readFloat(node, ids::alternatePolarityProperty, 0.0f));
    map.jitter = taprule::amount(readFloat(node, ids::jitterProperty, 0.0f));

    // Taps without a shape of their own take the map's.
    const auto mapShape = taprule::shape(readInt(node, ids::movementShapeProperty, 0));

    // A later Tap naming the same index overrides an earlier one.
    for (const auto& child : node)
    {
        if (! child.hasType(ids::customTapType))
            continue;

        // The rule is applied before the index is used to subscript the taps. A Tap node without
        // an index is read as if it said 0.
        const auto index = taprule::tapIndex(readInt(child, ids::indexProperty, 0));
        // Starts from the built-in tap and not from what an earlier node put in the map, so a
        // later duplicate replaces the whole record. If the first node for tap 3 sets a level and
        // the second only a position, tap 3 ends with the default level.
        auto tap = jorv::qnt::defaultCustomTap(index);
        tap.position = taprule::position(readFloat(child, ids::positionProperty, tap.position));
        tap.level = taprule::level(readFloat(child, ids::levelProperty, tap.level));
        tap.phase = taprule::phase(readFloat(child, ids::phaseProperty, tap.phase));
        tap.polarity = taprule::polarity(readFloat(child, ids::polarityProperty, tap.polarity));
        tap.movementShape = taprule::shape(readInt(child, ids::movementShapeProperty, mapShape));
        tap.muted = readBool(child, ids::mutedProperty);
        map.taps[static_cast<std::size_t>(index)] = tap;
    }

    return map;
}
} // namespace

// Makes the stored map say literally what a load would read from it: text becomes numbers and
// values beyond the limits become the limited ones. A root without the node is left alone. The
// writes bypass the undo manager, so they cannot be undone as an edit.
void jorv::qnt::normaliseCustomTapMapState(juce::ValueTree& root)
{
    auto node = root.getChildWithName(ids::customTapStateType);
    if (! node.isValid())
        return;

    // Only properties that are already there are rewritten. Adding a missing one would change its
    // meaning: a Tap without a shape follows the map's shape, and writing one would pin it.
    auto rewrite = [](juce::ValueTree& tree, const juce::Identifier& property, const juce::var& value)
    {
        if (tree.hasProperty(property))
            tree.setProperty(property, value, nullptr);
    };

    // Read whole first, as the loader does; the map's shape is the default of
    // every tap that has none of its own, so it is read before it is rewritten.
    const auto map = readCustomTapMap(root);
    // The snapshot has no field for the map-wide shape, so it is read separately with the same
    // rule the loader uses.
    const auto mapShape = taprule::shape(readInt(node, ids::movementShapeProperty, 0));
    rewrite(node, ids::activeProperty, map.active);
    rewrite(node, ids::spreadProperty, static_cast<double>(map.spread));
    rewrite(node, ids::skewProperty, static_cast<double>(map.skew));
    rewrite(node, ids::spreadLeftOffsetProperty, static_cast<double>(map.spreadLeftOffset));
    rewrite(node, ids::spreadRightOffsetProperty, static_cast<double>(map.spreadRightOffset));
    rewrite(node, ids::skewLeftOffsetProperty, static_cast<double>(map.skewLeftOffset));
    rewrite(node, ids::skewRightOffsetProperty, static_cast<double>(map.skewRightOffset));
    rewrite(node, ids::spreadScopeProperty, map.spreadScope);
    rewrite(node, ids::skewScopeProperty, map.skewScope);
    rewrite(node, ids::alternatePolarityProperty, static_cast<double>(map.alternatePolarity));
    rewrite(node, ids::jitterProperty, static_cast<double>(map.jitter));
    rewrite(node, ids::movementShapeProperty, mapShape);

    // Each Tap node as the loader reads that node, duplicates included.
    for (auto child : node)
    {
        if (! child.hasType(ids::customTapType))
            continue;

        // The index is read before it is rewritten because it selects the fallback values. The
        // loop variable is a copied handle to the same node, so the rewrites below reach the real
        // tree.
        const auto index = taprule::tapIndex(readInt(child, ids::indexProperty, 0));
        const auto fallback = defaultCustomTap(index);
        rewrite(child, ids::indexProperty, index);
        // The side follows from the index and the loader does not read it, so a stored side that
        // disagrees with the index is replaced here.
        rewrite(child, ids::sideProperty, taprule::sideOfTap(index));
        // A fallback can enter this expression but is never stored, because rewrite skips a
        // property the node does not have.
        rewrite(child, ids::positionProperty, static_cast<double>(taprule::position(readFloat(child, ids::positionProperty, fallback.position))));
        rewrite(child, ids::levelProperty, static_cast<double>(taprule::level(readFloat(child, ids::levelProperty, fallback.level))));
        rewrite(child, ids::phaseProperty, static_cast<double>(taprule::phase(readFloat(child, ids::phaseProperty, fallback.phase))));
        rewrite(child, ids::polarityProperty, static_cast<double>(taprule::polarity(readFloat(child, ids::polarityProperty, fallback.polarity))));
        rewrite(child, ids::movementShapeProperty, taprule::shape(readInt(child, ids::movementShapeProperty, mapShape)));
        rewrite(child, ids::mutedProperty, readBool(child, ids::mutedProperty));
    }
}

//==============================================================================
jorv::qnt::CustomTapMap::CustomTapMap(Context mapContext)
    : context(std::move(mapContext))
{
}

// Replaces the whole model with what the state tree holds. It neither writes to the tree nor calls
// mapEdited, so a caller that needs the follow-up of an edit has to see to that itself.
void jorv::qnt::CustomTapMap::loadCustomTapMapFromState()
{
    // The lock only orders this publication against other writers that may run
    // on another thread (a host restoring state off the message thread).
    const juce::ScopedLock lock(context.stateLock);
    // Tree reading and publication both happen under the lock, so another writer that holds it
    // cannot slip in between them.
    model.setMembers(readCustomTapMap(context.stateRoot));
}

//==============================================================================
juce::ValueTree jorv::qnt::CustomTapMap::getOrCreateCustomTapMapState()
{
    // A copied ValueTree handle refers to the same node, so appending through this local changes
    // the real state tree.
    auto root = context.stateRoot;
    auto existing = root.getChildWithName(ids::customTapStateType);
    if (existing.isValid())
        return existing;

    juce::ValueTree node(ids::customTapStateType);
    // Filled from the model before it is attached, so listeners on the root meet a complete node.
    // Callers update the model first, so a node created during an edit already carries the new map
    // values. Tap values are not included; a tap gets its node when it is first edited.
    storeCustomTapMapPropertiesToState(node, model.getMembers());
    root.appendChild(node, &context.undoManager);
    return node;
}

// Every map property, from the map's values; the map-wide shape is always 0.
void jorv::qnt::CustomTapMap::storeCustomTapMapPropertiesToState(juce::ValueTree& node, const CustomTapSnapshot& map)
{
    node.setProperty(ids::activeProperty, map.active, &context.undoManager);
    node.setProperty(ids::spreadProperty, static_cast<double>(map.spread), &context.undoManager);
    node.setProperty(ids::skewProperty, static_cast<double>(map.skew), &context.undoManager);
    node.setProperty(ids::spreadLeftOffsetProperty, static_cast<double>(map.spreadLeftOffset), &context.undoManager);
    node.setProperty(ids::spreadRightOffsetProperty, static_cast<double>(map.spreadRightOffset), &context.undoManager);
    node.setProperty(ids::skewLeftOffsetProperty, static_cast<double>(map.skewLeftOffset), &context.undoManager);
    node.setProperty(ids::skewRightOffsetProperty, static_cast<double>(map.skewRightOffset), &context.undoManager);
    node.setProperty(ids::spreadScopeProperty, static_cast<int>(map.spreadScope), &context.undoManager);
    node.setProperty(ids::skewScopeProperty, static_cast<int>(map.skewScope), &context.undoManager);
    node.setProperty(ids::alternatePolarityProperty, static_cast<double>(map.alternatePolarity), &context.undoManager);
    node.setProperty(ids::jitterProperty, static_cast<double>(map.jitter), &context.undoManager);
    // Tap nodes that carry no shape, such as those created by muting, inherit this 0 on the next
    // load.
    node.setProperty(ids::movementShapeProperty, 0, &context.undoManager);
}

juce::ValueTree jorv::qnt::CustomTapMap::getOrCreateCustomTapState(juce::ValueTree& map, int index)
{
    const auto wanted = taprule::tapIndex(index);

    // The node a load would take for this index is the last one naming it (with
    // the same index reading as the loader's), so that is the node to write;
    // writing an earlier duplicate would be undone by the next load.
    juce::ValueTree found;
    // The loop runs to the end on purpose. With nodes for taps 2, 5 and 2 and tap 2 wanted, the
    // third node is returned.
    for (const auto& child : map)
        if (child.hasType(ids::customTapType) && taprule::tapIndex(readInt(child, ids::indexProperty, 0)) == wanted)
            found = child;

    if (found.isValid())
        return found;

    juce::ValueTree tap(ids::customTapType);
    // The index is set before the node is attached, so a listener told of the new child can
    // already see which tap it belongs to. The caller writes everything else.
    tap.setProperty(ids::indexProperty, wanted, &context.undoManager);
    map.appendChild(tap, &context.undoManager);
    return tap;
}

// Writes one complete tap, creating the map node and then the Tap node where needed. Numbers pass
// through the same rules as on loading, even though the setters have already applied them, so the
// stored record does not depend on the caller having done so.
void jorv::qnt::CustomTapMap::storeCustomTapToState(int index, const CustomTap& tap)
{
    const auto tapIndex = taprule::tapIndex(index);
    auto map = getOrCreateCustomTapMapState();
    auto node = getOrCreateCustomTapState(map, tapIndex);

    // A node found by its index may hold it as text or as a number that the rule had to change;
    // this stores the plain index.
    node.setProperty(ids::indexProperty, tapIndex, &context.undoManager);
    node.setProperty(ids::sideProperty, taprule::sideOfTap(tapIndex), &context.undoManager);
    node.setProperty(ids::positionProperty, static_cast<double>(taprule::position(tap.position)), &context.undoManager);
    node.setProperty(ids::levelProperty, static_cast<double>(taprule::level(tap.level)), &context.undoManager);
    node.setProperty(ids::phaseProperty, static_cast<double>(taprule::phase(tap.phase)), &context.undoManager);
    node.setProperty(ids::polarityProperty, static_cast<double>(taprule::polarity(tap.polarity)), &context.undoManager);
    node.setProperty(ids::movementShapeProperty, taprule::shape(tap.movementShape), &context.undoManager);
    node.setProperty(ids::mutedProperty, tap.muted, &context.undoManager);
}

// Stores the value as given, so the caller must have limited it. If the map node is created here,
// it already holds the value from the model and this write repeats it.
void jorv::qnt::CustomTapMap::storeCustomTapGlobalToState(const juce::Identifier& property, float value)
{
    getOrCreateCustomTapMapState().setProperty(property, static_cast<double>(value), &context.undoManager);
}

//==============================================================================
// Every edit runs inside one write frame: members (published for the audio
// thread at once), then the subtree, then the wet-path flush request.
template <typename Edit>
void jorv::qnt::CustomTapMap::editCustomTap(int tap, Edit&& edit)
{
    // Opened before the members are read and held until the function returns, so the read, the
    // change, both writes and mapEdited lie in one frame.
    const WriteScope frame(context);
    const auto index = static_cast<std::size_t>(taprule::tapIndex(tap));

    // A copy is edited and set back whole, because the model takes complete member sets. The other
    // taps and the map values travel along unchanged.
    auto members = model.getMembers();
    edit(members.taps[index]);
    model.setMembers(members);

    // Reads the tap back from the model, so the tree receives what the model now holds and not the
    // local copy.
    storeCustomTapToState(static_cast<int>(index), model.getMembers().taps[index]);
    context.mapEdited();
}

void jorv::qnt::CustomTapMap::setCustomTapPosition(int tap, float position)
{
    // The rule runs inside the edit, before the members are published, so an out-of-range argument
    // never reaches the model. The other tap setters follow the same pattern.
    editCustomTap(tap, [position](CustomTap& record) { record.position = taprule::position(position); });
}

void jorv::qnt::CustomTapMap::setCustomTapLevel(int tap, float level)
{
    editCustomTap(tap, [level](CustomTap& record) { record.level = taprule::level(level); });
}

void jorv::qnt::CustomTapMap::setCustomTapModulationPhase(int tap, float phase)
{
    editCustomTap(tap, [phase](CustomTap& record) { record.phase = taprule::phase(phase); });
}

void jorv::qnt::CustomTapMap::setCustomTapPolarityInverted(int tap, bool inverted)
{
    // With a polarity of -0.4, asking for not inverted gives 0.4. A polarity of 0 has no sign to
    // keep, so the lower bound turns it into 0.001 or -0.001 and the choice survives in the
    // member.
    editCustomTap(tap, [inverted](CustomTap& record)
    {
        // Keeps the tap's strength and only chooses its sign.
        const auto magnitude = std::clamp(std::abs(record.polarity), 0.001f, 1.0f);
        record.polarity = inverted ? -magnitude : magnitude;
    });
}

void jorv::qnt::CustomTapMap::setCustomTapMovementShape(int tap, int shape)
{
    editCustomTap(tap, [shape](CustomTap& record) { record.movementShape = taprule::shape(shape); });
}

// Does not go through editCustomTap, because that would store the tap's position, level, phase,
// polarity and shape as well. The order of steps is the same: model, tree, mapEdited.
void jorv::qnt::CustomTapMap::setCustomTapMuted(int tap, bool muted)
{
    const WriteScope frame(context);
    const auto index = taprule::tapIndex(tap);

    auto members = model.getMembers();
    members.taps[static_cast<std::size_t>(index)].muted = muted;
    model.setMembers(members);

    // Only the mute is written: a Tap node created here leaves the tap's other
    // values to the built-in pattern.
    auto map = getOrCreateCustomTapMapState();
    auto node = getOrCreateCustomTapState(map, index);
    node.setProperty(ids::indexProperty, index, &context.undoManager);
    node.setProperty(ids::sideProperty, taprule::sideOfTap(index), &context.undoManager);
    node.setProperty(ids::mutedProperty, muted, &context.undoManager);
    context.mapEdited();
}

//==============================================================================
void jorv::qnt::CustomTapMap::writeCustomTapGlobal(float CustomTapSnapshot::*field, const juce::Identifier& property, float value)
{
    const WriteScope frame(context);

    auto members = model.getMembers();
    members.*field = value;
    model.setMembers(members);

    storeCustomTapGlobalToState(property, value);
    context.mapEdited();
}

void jorv::qnt::CustomTapMap::setCustomTapSpread(float value)
{
    writeCustomTapGlobal(&CustomTapSnapshot::spread, ids::spreadProperty, taprule::global(value));
}

void jorv::qnt::CustomTapMap::setCustomTapSkew(float value)
{
    writeCustomTapGlobal(&CustomTapSnapshot::skew, ids::skewProperty, taprule::global(value));
}

void jorv::qnt::CustomTapMap::setCustomTapSpreadLeftOffset(float value)
{
    // Writing an offset leaves the stored scope alone; only the scope functions further down
    // change which side is being edited.
    writeCustomTapGlobal(&CustomTapSnapshot::spreadLeftOffset, ids::spreadLeftOffsetProperty, taprule::global(value));
}

void jorv::qnt::CustomTapMap::setCustomTapSpreadRightOffset(float value)
{
    writeCustomTapGlobal(&CustomTapSnapshot::spreadRightOffset, ids::spreadRightOffsetProperty, taprule::global(value));
}

void jorv::qnt::CustomTapMap::setCustomTapSkewLeftOffset(float value)
{
    writeCustomTapGlobal(&CustomTapSnapshot::skewLeftOffset, ids::skewLeftOffsetProperty, taprule::global(value));
}

void jorv::qnt::CustomTapMap::setCustomTapSkewRightOffset(float value)
{
    writeCustomTapGlobal(&CustomTapSnapshot::skewRightOffset, ids::skewRightOffsetProperty, taprule::global(value));
}

void jorv::qnt::CustomTapMap::setCustomTapAlternatePolarity(float value)
{
    // Alternate polarity and jitter use the amount rule where spread, skew and their offsets use
    // the global rule, matching the loader. Changing the rule in one place only would make a value
    // shift on reload.
    writeCustomTapGlobal(&CustomTapSnapshot::alternatePolarity, ids::alternatePolarityProperty, taprule::amount(value));
}

void jorv::qnt::CustomTapMap::setCustomTapJitter(float value)
{
    writeCustomTapGlobal(&CustomTapSnapshot::jitter, ids::jitterProperty, taprule::amount(value));
}

//==============================================================================
namespace
{
// Anything but linked (0) or left (1) edits the right side.
int storedScope(int scope) noexcept { return scope == 0 || scope == 1 ? scope : 2; }

// SPREAD and SKEW: a global with an offset per side, and the side the editor edits.
struct SidedControl
{
    // Pointers to members let one function handle both controls: they select the field in
    // whichever snapshot copy is being edited.
    std::int32_t jorv::qnt::CustomTapSnapshot::*scope;
    float jorv::qnt::CustomTapSnapshot::*global;
    float jorv::qnt::CustomTapSnapshot::*leftOffset;
    float jorv::qnt::CustomTapSnapshot::*rightOffset;
    // Held by reference, so the identifiers have to outlive the static tables built below.
    const juce::Identifier& scopeProperty;
    const juce::Identifier& globalProperty;
    const juce::Identifier& leftOffsetProperty;
    const juce::Identifier& rightOffsetProperty;
};

// True selects SPREAD and false SKEW. The tables are function-local statics, built on first use,
// so the returned reference stays valid after the call.
const SidedControl& sidedControl(bool spread)
{
    using Map = jorv::qnt::CustomTapSnapshot;
    // The entries must follow the declaration order of SidedControl. The global and the two
    // offsets share one type, as do the four identifiers, so a swapped pair would compile and
    // silently write the wrong value.
    static const SidedControl spreadControl { &Map::spreadScope, &Map::spread, &Map::spreadLeftOffset, &Map::spreadRightOffset,
                                              ids::spreadScopeProperty, ids::spreadProperty,
                                              ids::spreadLeftOffsetProperty, ids::spreadRightOffsetProperty };
    static const SidedControl skewControl { &Map::skewScope, &Map::skew, &Map::skewLeftOffset, &Map::skewRightOffset,
                                            ids::skewScopeProperty, ids::skewProperty,
                                            ids::skewLeftOffsetProperty, ids::skewRightOffsetProperty };
    return spread ? spreadControl : skewControl;
}
} // namespace

void jorv::qnt::CustomTapMap::writeCustomTapScope(bool spreadControl, int scope)
{
    const WriteScope frame(context);
    const auto& control = sidedControl(spreadControl);
    const auto stored = storedScope(scope);
    // Only scope 0 clears the offsets. Choosing left or right just records the side and keeps
    // both.
    const auto linking = scope == 0;

    auto members = model.getMembers();
    // The dot binds tighter than the pointer-to-member operator, so this reads as the member of
    // the snapshot that control.scope points to.
    members.*control.scope = stored;
    // Linking the sides drops their offsets, so both sides play the global value.
    if (linking)
        members.*control.leftOffset = members.*control.rightOffset = 0.0f;
    model.setMembers(members);

    auto map = getOrCreateCustomTapMapState();
    map.setProperty(control.scopeProperty, stored, &context.undoManager);
    if (linking)
    {
        // The tree needs the same zeros as the model, or the next load would bring the old offsets
        // back. With offsets of 0.2 and -0.1, linking stores 0 for both and leaves the global as
        // it was.
        map.setProperty(control.leftOffsetProperty, 0.0, &context.undoManager);
        map.setProperty(control.rightOffsetProperty, 0.0, &context.undoManager);
    }
    context.mapEdited();
}

// The value given for a side is that side's offset from the global. The scope
// and the value are written in two frames, one after the other.
void jorv::qnt::CustomTapMap::writeCustomTapForScope(bool spreadControl, int scope, float value)
{
    // A scope of 7 becomes side 2, so 2 is stored as the scope and the value goes to the right
    // offset. Side 0 clears both offsets and then sets the global. Each call runs mapEdited twice,
    // once per frame.
    const auto& control = sidedControl(spreadControl);
    const auto side = storedScope(scope);
    writeCustomTapScope(spreadControl, side);

    if (side == 0)
        writeCustomTapGlobal(control.global, control.globalProperty, taprule::global(value));
    else if (side == 1)
        writeCustomTapGlobal(control.leftOffset, control.leftOffsetProperty, taprule::global(value));
    else
        writeCustomTapGlobal(control.rightOffset, control.rightOffsetProperty, taprule::global(value));
}

// Links the scope and sets the global in a single frame, but unlike writeCustomTapScope it leaves
// the offsets in place: 0.1 and -0.1 stay so while the global moves. A scope of 0 therefore does
// not imply that the offsets are 0.
void jorv::qnt::CustomTapMap::moveCustomTapGlobalKeepingSides(bool spreadControl, float value)
{
    const WriteScope frame(context);
    const auto& control = sidedControl(spreadControl);
    const float global = taprule::global(value);

    auto members = model.getMembers();
    members.*control.scope = 0;
    members.*control.global = global;
    model.setMembers(members);

    auto map = getOrCreateCustomTapMapState();
    // Only the scope and the global are written, so the offsets already in the tree keep matching
    // the model. If the map node was just created, it took them from the model.
    map.setProperty(control.scopeProperty, 0, &context.undoManager);
    map.setProperty(control.globalProperty, static_cast<double>(global), &context.undoManager);
    context.mapEdited();
}

// The flag picks the table in sidedControl: true for spread, false for skew.
void jorv::qnt::CustomTapMap::setCustomTapSpreadScope(int scope) { writeCustomTapScope(true, scope); }
void jorv::qnt::CustomTapMap::setCustomTapSkewScope(int scope) { writeCustomTapScope(false, scope); }
void jorv::qnt::CustomTapMap::setCustomTapSpreadForScope(int scope, float value) { writeCustomTapForScope(true, scope, value); }
void jorv::qnt::CustomTapMap::setCustomTapSkewForScope(int scope, float value) { writeCustomTapForScope(false, scope, value); }
