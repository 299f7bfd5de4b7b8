/*
 * Brings modulation choices stored under older numberings to the current one, in place in the
 * state tree. Each of the four migrations reads its own schema number from the root, leaves early
 * when that number is past the old range, rewrites the stored values and stamps the new number
 * last. The LFO migrations cover two copies of each setting, the parameters and the morph corners,
 * and send both through the same helpers. Where the count of core parameters matters, it decides
 * where the later entries start.
 */
#include "plugin/core/ParameterIds.h"
#include "plugin/core/Rounding.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/SchemaMigration.h"
#include "plugin/state/StateTreeFunctions.h"

#include <cmath>

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt::statetree;

namespace jorv::qnt::migration
{
namespace
{
constexpr int chorusPage = 1;

// Calls visit(corner, base) for every LFO block of every corner, base being
// the position of the LFO's Page.
template <typename Visit>
void forEachCornerLfo(juce::ValueTree& root, Visit&& visit)
{
    auto morph = morphCaptureOf(root);
    if (! morph.isValid())
        return;
    for (auto corner : morph)
        if (corner.hasType(ids::morphCornerType))
            for (int lfo = 0; lfo < numLfos; ++lfo)
                visit(corner, 17 + numLfoColumns * lfo);
}

int roundedCornerValue(const juce::ValueTree& corner, int position)
{
    // The clamp keeps the cast defined for a large stored value, since converting a double outside
    // the int range is undefined.
    return (int) nearestEven(juce::jlimit(-1.0e9, 1.0e9, (double) cornerValue(corner, position)));
}

// A Chorus-page destination of a layout with count core parameters: the
// positions after the core ones move up to make room for the new core ones.
int shiftedChorusDestination(int dest, int count)
{
    // The first position after the core ones lands on 12. With count 9, destination 9 becomes 12
    // and 10 becomes 13, while 8 stays.
    return dest >= count ? dest - count + 12 : dest;
}

// The new LFO destination for page and dest, or dest itself where the page
// has no destination to move.
int migratedLfoDestination(int page, int dest, int schema, int count)
{
    if (page == chorusPage)
    {
        // The three places trade numbers before the shift, while they still have their old ones.
        // One nested choice does it, as assignments in a row would send 7 to 9 and then on to 8.
        // With count 9, an old 7 becomes 9 and then 12.
        if (schema <= 1)
            dest = dest == 7 ? 9 : (dest == 8 ? 7 : (dest == 9 ? 8 : dest));
        return shiftedChorusDestination(dest, count);
    }
    if (page >= 2 && page <= 7 && schema <= 5)
        return dest == 7 ? 9 : (dest == 8 ? 7 : dest);
    return dest;
}

struct WaveChange
{
    int wave;
    int sign;
};

// In schema 2 the odd numbers carry the negative sign, so 3 becomes wave 1 with sign -1; schema 1
// groups them differently, so 6 becomes wave 0 with sign -1. A number outside 0..12 gives wave 0
// with sign 1, which also keeps the table index in range.
WaveChange migratedWave(int old, int schema)
{
    static constexpr WaveChange fromSchema2[] { { 0, 1 }, { 0, -1 }, { 1, 1 }, { 1, -1 }, { 2, 1 }, { 2, -1 }, { 3, 1 },
                                                { 3, -1 }, { 4, 1 }, { 4, -1 }, { 5, 1 }, { 5, -1 }, { 6, 1 } };
    static constexpr WaveChange fromSchema1[] { { 0, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 6, 1 }, { 0, -1 },
                                                { 2, -1 }, { 3, -1 }, { 4, -1 }, { 5, -1 }, { 1, 1 }, { 1, -1 } };
    if (old < 0 || old > 12)
        return { 0, 1 };
    return schema == 2 ? fromSchema2[old] : fromSchema1[old];
}

// The wave's sign replaces that of the stored depth: with sign -1, 40 becomes -40 and 200 becomes
// -127.
float migratedDepth(float depth, int sign)
{
    return (float) sign * std::min(std::abs(depth), 127.0f);
}
} // namespace

void migrateKeyTrackDestinationSchema(juce::ValueTree& root)
{
    const int schema = intProperty(root, ids::keyTrackDestinationSchemaProperty, 1);
    if (schema > 7)
        return;

    const int count = coreParameterCountForDestinationMigration(root);
    for (const auto& lane : keyTrackParameterIds)
    {
        const char* pageId = lane[0];
        const char* destId = lane[1];
        const int page = parameterIndexValue(root, pageId);
        const int dest = parameterIndexValue(root, destId);
        int newPage = page, d = dest;

        // Schema 7 passes the guard above only to have its values clamped, so it takes the other
        // branch even on the Chorus page.
        if (schema != 7 && page == chorusPage)
        {
            if (schema <= 1 && dest >= count)
                d = dest - count + 12;
            if (schema == 3)
            {
                // Schema 3 had one more entry at the front of the Chorus list: 0 now selects page
                // 0 and the rest move down, so 5 becomes 4.
                newPage = d == 0 ? 0 : chorusPage;
                if (d != 0)
                    d -= 1;
            }
            else
                newPage = chorusPage;
        }
        else
        {
            newPage = juce::jlimit(0, 7, page);
            if (schema <= 4 && newPage >= 2 && dest == 3)
                d = 4;
        }

        const int newDest = newPage == 0 ? 0 : juce::jlimit(0, newPage == chorusPage ? 27 : 5, d);
        if (newPage != page)
            setParameterStatePlainValue(root, pageId, (float) newPage);
        if (newDest != dest)
            setParameterStatePlainValue(root, destId, (float) newDest);
    }
    root.setProperty(ids::keyTrackDestinationSchemaProperty, 7, nullptr);
}

void migrateLfoDestinationSchema(juce::ValueTree& root)
{
    const int schema = intProperty(root, ids::lfoDestinationSchemaProperty, 1);
    if (schema > 7)
        return;

    const int count = coreParameterCountForDestinationMigration(root);
    for (const auto& lfo : lfoParameterIds)
    {
        const int page = parameterIndexValue(root, lfo[lfoPage]);
        if (page < chorusPage || page > 7)
            continue;
        const int dest = parameterIndexValue(root, lfo[lfoDest]);
        setParameterStatePlainValue(root, lfo[lfoDest], (float) migratedLfoDestination(page, dest, schema, count));
    }

    // A corner has its own page and destination, so the page comes from the corner and not from
    // the parameter.
    forEachCornerLfo(root, [schema, count](juce::ValueTree& corner, int base)
    {
        const int page = roundedCornerValue(corner, base + lfoPage);
        if (page < chorusPage || page > 7)
            return;
        const int dest = roundedCornerValue(corner, base + lfoDest);
        setCornerValue(corner, base + lfoDest, migratedLfoDestination(page, dest, schema, count));
    });

    root.setProperty(ids::lfoDestinationSchemaProperty, 8, nullptr);
}

void migrateLfoWaveSchema(juce::ValueTree& root)
{
    const int schema = intProperty(root, ids::lfoWaveSchemaProperty, 1);
    if (schema > 2)
        return;

    for (const auto& lfo : lfoParameterIds)
    {
        // One change decides both values, so the old wave must be read before it is overwritten.
        const auto change = migratedWave(parameterIndexValue(root, lfo[lfoWave]), schema);
        const float depth = getParameterStatePlainValue(root, lfo[lfoDepth]).value_or(0.0f);
        setParameterStatePlainValue(root, lfo[lfoWave], (float) change.wave);
        setParameterStatePlainValue(root, lfo[lfoDepth], migratedDepth(depth, change.sign));
    }

    forEachCornerLfo(root, [schema](juce::ValueTree& corner, int base)
    {
        const auto change = migratedWave(roundedCornerValue(corner, base + lfoWave), schema);
        setCornerValue(corner, base + lfoWave, change.wave);
        setCornerValue(corner, base + lfoDepth, migratedDepth(cornerValue(corner, base + lfoDepth), change.sign));
    });

    root.setProperty(ids::lfoWaveSchemaProperty, 3, nullptr);
}

void migrateEnvelopeDestinationSchema(juce::ValueTree& root)
{
    // A tree without the number counts as schema 0, the single-destination layout, while the other
    // migrations assume 1.
    const int schema = intProperty(root, ids::envDestinationSchemaProperty, 0);
    if (schema > 9)
        return;

    const int count = coreParameterCountForDestinationMigration(root);
    // Each phase reads back what the one before it wrote, so the phases must keep their order.
    auto destination = [&root](size_t slot) { return juce::jlimit(0, 70, parameterIndexValue(root, envDestinationIds[slot])); };
    auto write = [&root](size_t slot, int value) { setParameterStatePlainValue(root, envDestinationIds[slot], (float) value); };

    // Phase 1: the layouts before the four-slot one, and entries added later.
    if (schema == 3 || schema == 4)
    {
        for (size_t slot = 0; slot < 4; ++slot)
        {
            const int d = destination(slot);
            write(slot, d >= count + 6 ? d + 1 : d);
        }
    }
    else if (schema == 2)
    {
        for (size_t slot = 0; slot < 4; ++slot)
        {
            const int d = destination(slot);
            write(slot, d >= count + 3 ? d + 4 : d);
        }
    }
    else if (schema == 1)
    {
        for (size_t slot = 0; slot < 4; ++slot)
        {
            const int d = juce::jlimit(0, 24, parameterIndexValue(root, envDestinationIds[slot]));
            // Old 1 becomes 19 and 24 becomes 42, the range phase 3 expects. These numbers already
            // allow for the new core parameters, which is why phase 2 skips this schema.
            write(slot, d == 0 ? 0 : d + 18);
        }
    }
    else if (schema <= 0)
    {
        // The single-destination layout: the one destination, counted from Off.
        const int v = parameterIndexValue(root, envDestinationIds[0]);
        // An old 0 becomes 1, and values above count + 1 are held there first, so the result is at
        // most count + 2.
        write(0, v < 0 ? 1 : std::min(v, count + 1) + 1);
        for (size_t slot = 1; slot < 4; ++slot)
            write(slot, 0);
    }
    // Schemas 5 to 9 already had four destinations in this form: phase 1 leaves them.

    // Phase 2: the core parameters added since.
    if (schema != 1)
        for (size_t slot = 0; slot < 4; ++slot)
            if (const int d = destination(slot); d > count)
                write(slot, d - count + 12);

    // Phase 3: from four entries per LFO to six. LFO 6's entries land on its
    // own current places and phase 4 leaves them there.
    std::array<bool, 4> keptInPlace {};
    if (schema <= 7)
        for (size_t slot = 0; slot < 4; ++slot)
        {
            const int d = destination(slot);
            const int a = d - 19;
            int value = d;
            if (a >= 0 && a <= 23)
            {
                // The last of the four old entries goes to offset 4. Old 42 gives a = 23 and c =
                // 4, so value = 19 + 30 + 4 = 53.
                const int c = a % 4 == 3 ? 4 : a % 4;
                value = 19 + 6 * (a / 4) + c;
                // Old 39 and old 43 both become 49 here, so the number alone cannot tell them
                // apart. The flag keeps the first at 49, while phase 4 moves the second on to 55.
                keptInPlace[slot] = a >= 20;
            }
            else if (d >= 43)
                value = d + 6;
            write(slot, std::min(value, 70));
        }

    // Phase 4: the per-side entries inserted before the last ones.
    for (size_t slot = 0; slot < 4; ++slot)
        if (const int d = destination(slot); d >= 49 && ! keptInPlace[slot])
            write(slot, std::min(d, 64) + 6);

    // Phase 5: the layouts with one amount for all destinations.
    if (schema <= 3)
    {
        // Slot 0 keeps its stored amount; the other three get a clamped copy, or 0 when none is
        // stored.
        const float amount = juce::jlimit(-127.0f, 127.0f, getParameterStatePlainValue(root, envAmountIds[0]).value_or(0.0f));
        for (size_t slot = 1; slot < 4; ++slot)
            setParameterStatePlainValue(root, envAmountIds[slot], amount);
    }

    root.setProperty(ids::envDestinationSchemaProperty, 10, nullptr);
}
} // namespace jorv::qnt::migration
