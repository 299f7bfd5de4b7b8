/*
 * Keeps three records of the per-side controls in step: the atomics other threads read, the host
 * parameters and the properties of the state tree. The set, move and clear operations limit their
 * input, update atomics and parameters, and end by writing the properties under the state lock.
 * That last step prefers parameter values to stored ones, so the parameters have to be set before
 * it. Loading runs the other way, from properties and parameters into the atomics, and steps aside
 * while properties are being written.
 */
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/core/MathBasics.h"
#include "plugin/core/ScopedGuardFlag.h"
#include "plugin/core/StateIdentifiers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;

// The per-side store: its writers, its loader and its root properties. The
// store mirrors seven root properties per control; the tree is the master,
// and the processor's own writes update both, their guard keeping the
// listener from reloading what was just written.

namespace
{
// The middle of the 0..127 lane range, 127 / 2, where a lane without an override rests.
constexpr float centreLane = 63.5f;

// A NaN passes through std::clamp unchanged, so callers replace non-finite values before they get
// here.
float clampedSide(float value) noexcept { return std::clamp(value, 0.0f, 127.0f); }
// One whole control range of room on either side of 0..127, so a side pushed past an end remembers
// how far it went.
float clampedVirtual(float value) noexcept { return std::clamp(value, -127.0f, 254.0f); }

// An enable switch: on at 0.5 and above; a non-finite value leaves the answer
// to the stored flag.
bool switchOn(ParameterValuePointer pointer, bool storedFlag) noexcept
{
    if (pointer == nullptr)
        return storedFlag;
    // Relaxed order is enough: the value stands alone and announces no other data.
    const float value = pointer->load(std::memory_order_relaxed);
    return std::isfinite(value) ? value >= 0.5f : storedFlag;
}

// A side value parameter when present and finite, else the given value.
float sideParameterOr(ParameterValuePointer pointer, float fallback) noexcept
{
    if (pointer == nullptr)
        return fallback;
    const float value = pointer->load(std::memory_order_relaxed);
    return std::isfinite(value) ? value : fallback;
}

// A numeric root property as float; the fallback when missing or not a number.
float numberProperty(const juce::ValueTree& root, const juce::Identifier& property, float fallback)
{
    const auto* value = root.getPropertyPointer(property);
    // Strings are accepted because a tree restored from XML holds its numbers as text.
    if (value == nullptr || ! (value->isDouble() || value->isInt() || value->isInt64() || value->isBool() || value->isString()))
        return fallback;
    const float number = static_cast<float>(static_cast<double>(*value));
    // Checked after the narrowing to float, so a double that turns infinite there also gives the
    // fallback.
    return std::isfinite(number) ? number : fallback;
}
} // namespace

//==============================================================================
bool MainSideControlStore::isMainSideControlActive(int control, int side) const noexcept
{
    // Anything outside the two sides and the known controls counts as not overridden, which also
    // keeps the array indices below in range.
    if (control < 0 || control >= numMainSideControls || side < 0 || side > 1)
        return false;
    const auto c = (size_t) control;
    const bool stored = side == 0 ? mainSideLeftActive[c].load(std::memory_order_relaxed) : mainSideRightActive[c].load(std::memory_order_relaxed);
    const auto& switches = side == 0 ? context.parameters.mainSideLeftActive : context.parameters.mainSideRightActive;
    return switchOn(switches[c], stored);
}

// Packs the active flags into one word. With only the left delay and the right width overridden,
// bits 0 and 5 + 4 = 9 are set, giving 1 + 512 = 513.
unsigned MainSideControlStore::readSideOverrides() const noexcept
{
    constexpr int widthControl = 4;
    unsigned bits = 0;
    // Read once before the loop, so a drag that starts or ends meanwhile cannot count for one
    // width lane and not the other.
    const bool gesture = isWidthLaneGestureActive();
    for (int side = 0; side < 2; ++side)
    {
        for (int control = 0; control < numMainSideControls; ++control)
            if (isMainSideControlActive(control, side))
                bits |= overrideBit(side, control);
        // Added on top of the stored flags, since a lane can be inactive in the store while the
        // drag already plays it.
        if (gesture)
            bits |= overrideBit(side, widthControl);
    }
    return bits;
}

// The atomics start at zero with every side inactive; they hold real values only after a load or a
// write.
MainSideControlStore::MainSideControlStore(Context storeContext)
    : context(std::move(storeContext))
{
}

// Gives the stored value alone, without consulting the side's parameter or a running drag. An
// unknown control gives 0, and a side other than 0 reads the right one.
float MainSideControlStore::storedSideValue(int control, int side) const noexcept
{
    if (control < 0 || control >= numMainSideControls)
        return 0.0f;
    const auto c = (size_t) control;
    return side == 0 ? mainSideLeftValue[c].load(std::memory_order_relaxed) : mainSideRightValue[c].load(std::memory_order_relaxed);
}

MainSideControlStore::StoredControl MainSideControlStore::getStoredControl(int control) const noexcept
{
    // An index out of range is moved to the nearest control here, where storedSideValue would
    // answer 0.
    const auto c = (size_t) juce::jlimit(0, mainSideWidthControl, control);
    // The seven loads are separate, so a reader on another thread can catch fields from before and
    // after a write.
    return { mainSideScope[c].load(), mainSideLeftValue[c].load(), mainSideRightValue[c].load(),
             mainSideLeftVirtualValue[c].load(), mainSideRightVirtualValue[c].load(), mainSideLeftActive[c].load(),
             mainSideRightActive[c].load() };
}

//==============================================================================
void MainSideControlStore::initialiseMainSideControlState()
{
    // Copying a ValueTree copies a handle to the same node, so properties set through this local
    // land in the plug-in's own tree.
    auto root = context.stateRoot;
    if (! root.isValid())
        return;

    for (size_t c = 0; c < (size_t) numMainSideControls; ++c)
    {
        const auto snapshot = getMainSideControlSnapshot();
        // A side without a saved value starts where it would play anyway: a width lane at the
        // centre, the other controls at their shared value.
        const double neutral = c == mainSideWidthControl ? (double) centreLane : (double) snapshot.sharedValues[c];

        auto addMissing = [&root](const juce::Identifier& id, const juce::var& value)
        {
            // Existing properties stay untouched, and without an undo manager the filling-in does
            // not become something the user can undo.
            if (! root.hasProperty(id))
                root.setProperty(id, value, nullptr);
        };

        addMissing(ids::mainSideScopeProperties[c], 0);
        addMissing(ids::mainSideLeftValueProperties[c], neutral);
        addMissing(ids::mainSideRightValueProperties[c], neutral);
        // Runs after the side values are in place, so a missing virtual value takes the saved one:
        // a state with left 70 and no virtual value gets 70, not the neutral value.
        addMissing(ids::mainSideLeftVirtualValueProperties[c], root.getProperty(ids::mainSideLeftValueProperties[c], neutral));
        addMissing(ids::mainSideRightVirtualValueProperties[c], root.getProperty(ids::mainSideRightValueProperties[c], neutral));
        addMissing(ids::mainSideLeftActiveProperties[c], false);
        addMissing(ids::mainSideRightActiveProperties[c], false);
    }
}

// The side value parameters win over the stored value properties and, for
// delay to feedback, the enable switches over the stored flags; the virtual
// values and the width lane flags come only from the properties.
void MainSideControlStore::loadMainSideControlsFromState()
{
    // A raised flag means the properties are being written one by one; loading now could take a
    // mixture of old and new ones back into the store.
    if (context.writingGuard)
        return;

    const auto& root = context.stateRoot;
    const auto& p = context.parameters;
    for (size_t c = 0; c < (size_t) numMainSideControls; ++c)
    {
        const auto s = getMainSideControlSnapshot();
        // The last resort for a side that has neither a usable parameter nor a usable property.
        const float shared = finiteOr(s.sharedValues[c], 0.0f);
        // Limited before the conversion: a huge stored number has no int.
        const int scope = (int) juce::jlimit(0.0f, 2.0f, numberProperty(root, ids::mainSideScopeProperties[c], 0.0f));

        const bool leftActive = switchOn(p.mainSideLeftActive[c], (bool) root.getProperty(ids::mainSideLeftActiveProperties[c], false));
        const bool rightActive = switchOn(p.mainSideRightActive[c], (bool) root.getProperty(ids::mainSideRightActiveProperties[c], false));
        const float left = numberProperty(root, ids::mainSideLeftValueProperties[c], shared);
        const float right = numberProperty(root, ids::mainSideRightValueProperties[c], shared);
        // Falls back to the property's value, limited to 0..127, even where the side parameter
        // wins for the played value below.
        const float leftVirtual = numberProperty(root, ids::mainSideLeftVirtualValueProperties[c], clampedSide(left));
        const float rightVirtual = numberProperty(root, ids::mainSideRightVirtualValueProperties[c], clampedSide(right));

        mainSideScope[c] = scope;
        mainSideLeftValue[c] = clampedSide(sideParameterOr(p.mainSideLeft[c], left));
        mainSideRightValue[c] = clampedSide(sideParameterOr(p.mainSideRight[c], right));
        // Keeps the wider range, so a stored 140 survives loading although the side itself plays
        // at most 127.
        mainSideLeftVirtualValue[c] = clampedVirtual(leftVirtual);
        mainSideRightVirtualValue[c] = clampedVirtual(rightVirtual);
        mainSideLeftActive[c] = leftActive;
        mainSideRightActive[c] = rightActive;
    }
}

//==============================================================================
void MainSideControlStore::storeMainSideControlToState(int control)
{
    // An index out of range on either side selects width, so -1 gives 4; the public setters limit
    // theirs first and never depend on this.
    const auto c = (size_t) (control < 0 || control > mainSideWidthControl ? mainSideWidthControl : control);
    // Read once, so both lanes and the active state written below come from the same step of the
    // drag.
    const auto gesture = readWidthLaneEditorGestureSnapshot();
    const bool fromGesture = c == mainSideWidthControl && gesture.active;
    const auto& p = context.parameters;
    auto root = context.stateRoot;

    // Outside a drag the parameter wins over the atomic, so a caller that changed only the atomic
    // would see the parameter's older value written to the tree.
    const float left = fromGesture ? gesture.laneLeft : sideParameterOr(p.mainSideLeft[c], mainSideLeftValue[c].load());
    const float right = fromGesture ? gesture.laneRight : sideParameterOr(p.mainSideRight[c], mainSideRightValue[c].load());
    // A drag has no separate virtual values: its lanes serve as both, and both sides count as
    // active.
    const float leftVirtual = fromGesture ? gesture.laneLeft : mainSideLeftVirtualValue[c].load();
    const float rightVirtual = fromGesture ? gesture.laneRight : mainSideRightVirtualValue[c].load();
    const bool leftActive = fromGesture || switchOn(p.mainSideLeftActive[c], mainSideLeftActive[c].load());
    const bool rightActive = fromGesture || switchOn(p.mainSideRightActive[c], mainSideRightActive[c].load());

    // These go through the undo manager, unlike the defaults added at initialisation, so a change
    // to a side can be undone.
    root.setProperty(ids::mainSideScopeProperties[c], juce::jlimit(0, 2, mainSideScope[c].load()), &context.undoManager);
    root.setProperty(ids::mainSideLeftValueProperties[c], (double) clampedSide(finiteOr(left, 0.0f)), &context.undoManager);
    root.setProperty(ids::mainSideRightValueProperties[c], (double) clampedSide(finiteOr(right, 0.0f)), &context.undoManager);
    // Limited to -127..254 rather than 0..127, so that overshoot survives saving and reloading.
    root.setProperty(ids::mainSideLeftVirtualValueProperties[c], (double) clampedVirtual(finiteOr(leftVirtual, 0.0f)), &context.undoManager);
    root.setProperty(ids::mainSideRightVirtualValueProperties[c], (double) clampedVirtual(finiteOr(rightVirtual, 0.0f)), &context.undoManager);
    root.setProperty(ids::mainSideLeftActiveProperties[c], leftActive, &context.undoManager);
    root.setProperty(ids::mainSideRightActiveProperties[c], rightActive, &context.undoManager);
}

// Changes the atomics alone and checks nothing: the control index and both values must already be
// in range. Any overshoot a side had is dropped, because its virtual value becomes its plain one.
void MainSideControlStore::fileMainSideControl(int control, int scope, float left, float right, bool leftActive, bool rightActive) noexcept
{
    const auto c = (size_t) control;
    mainSideScope[c] = scope;
    mainSideLeftValue[c] = left;
    mainSideRightValue[c] = right;
    mainSideLeftVirtualValue[c] = left;
    mainSideRightVirtualValue[c] = right;
    mainSideLeftActive[c] = leftActive;
    mainSideRightActive[c] = rightActive;
}

void MainSideControlStore::fileRecordedSide(int control, int side, int scope, float value, float virtualValue, bool active) noexcept
{
    // Only the atomics change in this method. The host parameters are left to the caller, as are
    // the properties.
    const auto index = (size_t) juce::jlimit(0, mainSideWidthControl, control);
    const bool left = side <= 0;
    // Width has no left or right scope, so a recorded one is replaced by 0. A non-finite virtual
    // value below falls back to the plain value.
    mainSideScope[index].store(index == (size_t) mainSideWidthControl ? 0 : std::clamp(scope, 0, 2));
    (left ? mainSideLeftValue : mainSideRightValue)[index].store(std::clamp(value, 0.0f, 127.0f));
    (left ? mainSideLeftVirtualValue : mainSideRightVirtualValue)[index].store(
        std::clamp(std::isfinite(virtualValue) ? virtualValue : value, -127.0f, 254.0f));
    (left ? mainSideLeftActive : mainSideRightActive)[index].store(active);
}

void MainSideControlStore::storeMainSideControlUnderStateLock(int control)
{
    // Locals end in reverse order, so the writing flag is lowered before the lock is released and
    // another holder of the lock never finds it still raised by this write.
    const juce::ScopedLock lock(context.stateLock);
    const ScopedGuardFlag guard(context.writingGuard);
    storeMainSideControlToState(control);
}

//==============================================================================
void MainSideControlStore::setMainSideControlValueForScope(int control, int scope, float value, bool withGesture)
{
    const int c = juce::jlimit(0, mainSideWidthControl, control);
    const auto index = (size_t) c;
    scope = juce::jlimit(0, 2, scope);
    // A non-finite value becomes 0 and others are limited, so 140 is set as 127 in the store and
    // the parameter alike.
    const float v = clampedSide(finiteOr(value, 0.0f));

    if (c == mainSideWidthControl)
    {
        // The lane's flag goes on before its parameter moves, so motion
        // recording already counts the first step as an overridden lane's.
        mainSideScope[index] = 0;
        if (scope == 1)
        {
            // A lane set directly starts its virtual value afresh at the same number. The width
            // and the opposite lane keep what they have.
            mainSideLeftValue[index] = v;
            mainSideLeftVirtualValue[index] = v;
            mainSideLeftActive[index] = true;
            context.setParameterPlainValue(mainSideLeftParameterIds[index], v, withGesture);
        }
        else if (scope == 2)
        {
            mainSideRightValue[index] = v;
            mainSideRightVirtualValue[index] = v;
            mainSideRightActive[index] = true;
            context.setParameterPlainValue(mainSideRightParameterIds[index], v, withGesture);
        }
        else
            context.setParameterPlainValue(mainSideControlParameterIds[index], v, withGesture);
    }
    else
    {
        mainSideScope[index] = scope;
        if (scope == 0)
        {
            // Set before the quiet flag goes up, so motion recording can still take the shared
            // control's own move.
            context.setParameterPlainValue(mainSideControlParameterIds[index], v, withGesture);
            fileMainSideControl(c, 0, v, v, false, false);

            // Following the shared value is not a gesture of the sides.
            const ScopedGuardFlag quiet(context.motionSuppressRecording);
            // Both values move before the switches go off, so a reader in between finds v on each
            // side whichever way it sees the switch.
            context.setParameterPlainValue(mainSideLeftParameterIds[index], v, withGesture);
            context.setParameterPlainValue(mainSideRightParameterIds[index], v, withGesture);
            context.setParameterPlainValue(mainSideLeftActiveParameterIds[index], 0.0f, withGesture);
            context.setParameterPlainValue(mainSideRightActiveParameterIds[index], 0.0f, withGesture);
        }
        else if (scope == 1)
        {
            // Only the left side changes; the right side and the shared parameter stay as they
            // are.
            mainSideLeftValue[index] = v;
            mainSideLeftVirtualValue[index] = v;
            mainSideLeftActive[index] = true;
            // The value goes first: with the switch on first, a reader in between could play the
            // side's previous value.
            context.setParameterPlainValue(mainSideLeftParameterIds[index], v, withGesture);
            context.setParameterPlainValue(mainSideLeftActiveParameterIds[index], 1.0f, withGesture);
        }
        else
        {
            mainSideRightValue[index] = v;
            mainSideRightVirtualValue[index] = v;
            mainSideRightActive[index] = true;
            context.setParameterPlainValue(mainSideRightParameterIds[index], v, withGesture);
            context.setParameterPlainValue(mainSideRightActiveParameterIds[index], 1.0f, withGesture);
        }
    }
    // Comes last because it reads the side parameters and switches back when it fills in the
    // properties.
    storeMainSideControlUnderStateLock(c);
}

void MainSideControlStore::moveMainSideControlWithSides(int control, float linked, float leftVirtual, float rightVirtual,
                                                         bool leftActive, bool rightActive)
{
    const int c = juce::jlimit(0, mainSideWidthControl, control);
    const auto index = (size_t) c;
    // The shared value has no virtual counterpart, so whatever lies beyond 0..127 is dropped here,
    // while the sides keep theirs.
    const float v = clampedSide(finiteOr(linked, 0.0f));
    mainSideScope[index] = 0;
    context.setParameterPlainValue(mainSideControlParameterIds[index], v, false);
    {
        const ScopedGuardFlag quiet(context.motionSuppressRecording);
        const auto moveSide = [&](bool active, float virtualValue, std::atomic<float>& storedVirtual,
                                  std::atomic<float>& storedValue, std::atomic<bool>& storedActive, const char* valueId,
                                  const char* enableId)
        {
            // An inactive side needs no write: it follows the shared value, and its stored numbers
            // stay as they were.
            if (! active)
                return;
            // A virtual 140 is kept as 140 and played as 127. If the next move starts from it and
            // goes down by 20, the side lands on 120 rather than 107, and its distance from the
            // other side survives.
            const float held = clampedVirtual(finiteOr(virtualValue, 0.0f));
            storedVirtual = held;
            storedValue = clampedSide(held);
            storedActive = true;
            context.setParameterPlainValue(valueId, clampedSide(held), false);
            // A control without an enable parameter has only the stored flag to mark its override.
            if (enableId != nullptr)
                context.setParameterPlainValue(enableId, 1.0f, false);
        };
        moveSide(leftActive, leftVirtual, mainSideLeftVirtualValue[index], mainSideLeftValue[index], mainSideLeftActive[index],
                 mainSideLeftParameterIds[index], mainSideLeftActiveParameterIds[index]);
        moveSide(rightActive, rightVirtual, mainSideRightVirtualValue[index], mainSideRightValue[index],
                 mainSideRightActive[index], mainSideRightParameterIds[index], mainSideRightActiveParameterIds[index]);
    }
    storeMainSideControlUnderStateLock(c);
}

void MainSideControlStore::clearMainSideControlOverrides(int control, bool withGesture)
{
    const int c = juce::jlimit(0, mainSideWidthControl, control);
    const auto index = (size_t) c;
    const auto& p = context.parameters;

    if (c == mainSideWidthControl)
    {
        const auto gesture = readWidthLaneEditorGestureSnapshot();
        // The tolerance takes in rounding from parameter conversion: 63.50005 counts as centred,
        // 63.6 does not.
        const auto centred = [](float lane) { return std::abs(lane - centreLane) <= 0.0001f; };
        const auto currentCentred = [](float lane)
        {
            // A lane that reads non-finite counts as centred, so it alone does not force a
            // rewrite.
            const float finite = finiteOr(lane, centreLane);
            return finite >= 0.0f && std::abs(std::min(finite, 127.0f) - centreLane) <= 0.0001f;
        };
        // The lane as it currently stands: from the drag if one runs, else from the parameter,
        // else from the store.
        const float laneLeft = gesture.active ? gesture.laneLeft : sideParameterOr(p.mainSideLeft[index], mainSideLeftValue[index]);
        const float laneRight = gesture.active ? gesture.laneRight : sideParameterOr(p.mainSideRight[index], mainSideRightValue[index]);
        // Returns only if the store and the current lanes both rest at the centre. A match in one
        // alone is not enough, as a parameter may have moved without the store. Returning here
        // spares the host needless parameter changes.
        if (mainSideScope[index] == 0 && ! gesture.active && ! mainSideLeftActive[index] && ! mainSideRightActive[index]
            && centred(mainSideLeftValue[index]) && centred(mainSideRightValue[index]) && centred(mainSideLeftVirtualValue[index])
            && centred(mainSideRightVirtualValue[index]) && currentCentred(laneLeft) && currentCentred(laneRight))
            return;

        // Recentres the lanes only; the width parameter keeps its value.
        fileMainSideControl(c, 0, centreLane, centreLane, false, false);
        context.setParameterPlainValue(mainSideLeftParameterIds[index], centreLane, withGesture);
        context.setParameterPlainValue(mainSideRightParameterIds[index], centreLane, withGesture);
        storeMainSideControlUnderStateLock(c);
        return;
    }

    const bool leftActive = switchOn(p.mainSideLeftActive[index], mainSideLeftActive[index]);
    const bool rightActive = switchOn(p.mainSideRightActive[index], mainSideRightActive[index]);
    // A scope of 1 or 2 still has to be reset even when neither side is active, so it does not
    // return here.
    if (mainSideScope[index] == 0 && ! leftActive && ! rightActive)
        return;

    // Already finite and within 0..127 in the snapshot. With a shared delay of 54 and sides at 70
    // and 30, both sides end at 54 and inactive, and the shared parameter is not touched.
    const float v = getMainSideControlSnapshot().sharedValues[index];
    fileMainSideControl(c, 0, v, v, false, false);
    {
        // Covers just the parameter writes that bring the sides back, and is lowered before the
        // properties are stored.
        const ScopedGuardFlag quiet(context.motionSuppressRecording);
        context.setParameterPlainValue(mainSideLeftParameterIds[index], v, withGesture);
        context.setParameterPlainValue(mainSideRightParameterIds[index], v, withGesture);
        context.setParameterPlainValue(mainSideLeftActiveParameterIds[index], 0.0f, withGesture);
        context.setParameterPlainValue(mainSideRightActiveParameterIds[index], 0.0f, withGesture);
    }
    storeMainSideControlUnderStateLock(c);
}
