/*
 * Carries one randomise call from the raw settings to the written patch. randomisePatch reads the
 * settings, opens an undo transaction, builds a PatchRandomiser for that call alone, runs it and
 * then moves the seed on. The constructor seeds the generator and settles the decisions, and run
 * follows either the mutate or the normal sequence. Their steps share one stream of draws and
 * write through the small helpers here, so the order of steps decides which random number reaches
 * which parameter.
 */
#include "plugin/taps/PatchRandomiser.h"
#include "plugin/taps/PatchRandomiserControl.h"

#include "plugin/core/Rounding.h"
#include "plugin/core/StateIdentifiers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ids = jorv::qnt::stateid;

namespace jorv::qnt
{
// Members are initialised in the order the header declares them, and draws is built from generator
// and frame, so it must stay declared after both. The side snapshot is taken before any step
// writes, so it still shows overrides that clearOverrides later removes.
PatchRandomiser::PatchRandomiser(JorvQNTAudioProcessor& owner, const RandomiserSettings& settings, const Locks& lockFlags,
                                 bool enabled, bool splitVariant)
    : processor(owner),
      generator(randomGeneratorSeed(randomSeedKey(settings.profile, settings.seed))),
      frame(makeRandomiserFrame(settings)),
      draws(generator, frame),
      locks(lockFlags),
      locksEnabled(enabled),
      split(splitVariant),
      startSides(owner.getMainSideControlStore().getMainSideControlSnapshot())
{
    bool anySideOverride = false;
    // One active override on either side is enough, but a locked control does not count.
    for (size_t c = 0; c < sideControlLocks.size(); ++c)
        if (! locked(sideControlLocks[c]) && (startSides.leftActive[c] || startSides.rightActive[c]))
            anySideOverride = true;

    decisions = decideRandomiser(frame, split, anySideOverride);
}

void PatchRandomiser::run()
{
    // Mutate starts from the present values and keeps the side overrides. A step skipped by its
    // lock takes no draws, so in this sequence a lock does change the random numbers of later
    // steps.
    if (frame.is(randomMutate))
    {
        jitterCore();
        if (! locked(lockSwitches))
            jitterGritAndSwitches();
        if (! locked(lockXyMorph))
            jitterMorph();
        mutateLfos();
        mutateEnvelope();
        if (! locked(lockTapMap))
            jitterTapMap();
        jitterPerSide();
        if (! locked(lockTapMap))
            mutateTapRecipeAndChaos();
        if (frame.chaosActive && ! locked(lockXyMorph))
            jitterPerlin();
        return;
    }

    // The order matters: the picks made by drawFeatureTargets are read by the core, switch and
    // per-side steps, and the per-side step starts from side values that follow the main controls
    // just written.
    clearOverrides();
    drawFeatureTargets();
    writeCoreParameters();
    if (! locked(lockSwitches))
        writeSwitchesAndGrit();
    writePerSideValues();
    if (frame.chaosActive && ! locked(lockXyMorph))
        randomiseMorph();
    randomiseLfos();
    randomiseEnvelope();
    if (! locked(lockTapMap))
        randomiseTapMap();
}

//==============================================================================
float PatchRandomiser::current(const char* id, float fallback) const
{
    auto* parameter = processor.getValueTreeState().getParameter(id);
    if (parameter == nullptr)
        return fallback;
    // Converts to plain units; an unknown ID or a non-finite value gives the fallback.
    const float value = parameter->convertFrom0to1(parameter->getValue());
    return std::isfinite(value) ? value : fallback;
}

void PatchRandomiser::write(const char* id, float value) { processor.setParameterPlainValue(id, value, true); }

void PatchRandomiser::continuousWrite(const char* id, float target)
{
    // The target is its own fallback, so an unreadable value is simply set to it. With a pull of
    // 0.5, a value of 40 and a target of 80 end at 60.
    const float now = current(id, target);
    write(id, now + (target - now) * frame.pull);
}

// A switch follows its pick only as often as the pull says; the gate draw is
// skipped when the pull is (nearly) whole.
void PatchRandomiser::discreteWrite(const char* id, bool target)
{
    if (frame.pull < 0.999f)
    {
        const float gate = draws.u();
        if (gate > frame.pull)
            return;
    }
    write(id, target ? 1.0f : 0.0f);
}

void PatchRandomiser::mutateStep(const char* id, float fallback, float weight)
{
    const float chance = clamp01(weight * frame.stepChance);
    if (draws.u() >= chance)
        return;

    auto* parameter = processor.getValueTreeState().getParameter(id);
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange();
    // Steps move between whole numbers, and a range that rounds to a single value has nowhere to
    // step.
    const double lo = nearestEven(range.start), hi = nearestEven(range.end);
    if (hi <= lo)
        return;

    double value = std::clamp(nearestEven(current(id, fallback)), lo, hi);
    const float direction = draws.u();
    // At an end of the range the clamp undoes a step outward: a switch at 0 goes to 1 or, through
    // -1, stays at 0.
    value += direction < 0.5f ? 1.0 : -1.0;
    write(id, static_cast<float>(std::clamp(value, lo, hi)));
}

void PatchRandomiser::jitter(const char* id, float fallback, float width)
{
    const float now = current(id, fallback);
    const float u = draws.u();
    // Maps the draw evenly to either side of the present value: with a width of 8, a draw of 0.75
    // adds 4.
    write(id, now + width * (2.0f * u - 1.0f));
}

// The side's value as it plays now (its own value while its override is on,
// else the value it follows), pulled toward the target.
void PatchRandomiser::sideWrite(int control, int scope, float target)
{
    const auto sides = processor.getMainSideControlStore().getMainSideControlSnapshot();
    const float now = scope == 1 ? sides.leftEffectiveValues[(size_t) control] : sides.rightEffectiveValues[(size_t) control];
    // std::clamp would let a NaN through, so a non-finite target is replaced by the present value
    // first.
    if (! std::isfinite(target))
        target = now;
    const float value = now + (std::clamp(target, 0.0f, 127.0f) - now) * frame.pull;
    processor.getMainSideControlStore().setMainSideControlValueForScope(control, scope, value, true);
}
} // namespace jorv::qnt

//==============================================================================
jorv::qnt::PatchRandomiserControl::PatchRandomiserControl(Context controlContext)
    : context(std::move(controlContext))
{
}

bool jorv::qnt::PatchRandomiserControl::randomisePatch(bool split)
{
    auto raw = [](jorv::qnt::ParameterValuePointer pointer)
    {
        return pointer != nullptr ? pointer->load() : std::numeric_limits<float>::quiet_NaN();
    };
    const auto& p = context.parameters;
    const auto settings = jorv::qnt::readRandomiserSettings(raw(p.rndScope), raw(p.rndAmount), raw(p.rndSeed), raw(p.rndOrder),
                                                            raw(p.rndChaos));
    // Returning here leaves the undo history and the seed untouched.
    if (settings.amount <= 0.0001f)
        return false;

    // Every parameter write of the call and every tree write made through the
    // undo manager land in this one transaction.
    context.undoManager.beginNewTransaction("Randomise patch");

    jorv::qnt::PatchRandomiser(context.processor, settings, randomPreclusions, randomPreclusionsEnabled, split).run();

    // The seed moves on only after the run that used it, so the next call starts from a different
    // one.
    context.setParameterPlainValue("rndSeed", (float) jorv::qnt::nextRandomSeed(settings.seed), true);
    context.patchRandomised();
    return true;
}

void jorv::qnt::PatchRandomiserControl::writeRandomPreclusionMaskToState()
{
    int mask = 0;
    // Lock n is bit n: locks 0 and 3 alone give 1 + 8 = 9. The stored mask depends on this
    // numbering, so reordering the locks would change what a saved state means.
    for (size_t n = 0; n < randomPreclusions.size(); ++n)
        if (randomPreclusions[n])
            mask |= 1 << n;
    const bool enabled = randomPreclusionsEnabled;

    const juce::ScopedLock lock(context.stateLock);
    // A ValueTree copy refers to the same tree, so this writes to the real root. The null undo
    // manager keeps the locks out of the undo history.
    auto root = context.stateRoot;
    root.setProperty(ids::randomPreclusionMaskStateProperty, mask, nullptr);
    root.setProperty(ids::randomPreclusionsEnabledStateProperty, enabled, nullptr);
}
