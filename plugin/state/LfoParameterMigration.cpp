/*
 * Brings LFO data saved under schemas 1 to 3 up to schema 4. Missing parameters are filled in
 * first, then each morph corner's flat list of values is laid out again with wider LFO groups, and
 * then the random lock bits are moved to match. The new schema number is written last, so a second
 * run returns at once.
 */
#include "plugin/core/ParameterIds.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/SchemaMigration.h"
#include "plugin/state/StateTreeFunctions.h"

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt::statetree;

namespace jorv::qnt::migration
{
namespace
{
constexpr int firstLfoPosition = 17;
constexpr int trailingCornerValues = 81;

void rebuildCornerLfoColumns(juce::ValueTree& corner, int schema, int columns)
{
    // 17 leading values, six LFO groups and 81 trailing ones: 146 values for 8 columns, 152 for 9
    // and 158 for 10.
    const int oldCount = 6 * columns + 98;
    // Everything is copied out first because the wider groups overwrite old positions: from 8
    // columns, the first LFO now fills 17 to 27, while the second one's old values began at 25.
    std::vector<float> old((size_t) oldCount);
    for (int i = 0; i < oldCount; ++i)
        old[(size_t) i] = cornerValue(corner, i);

    for (int i = 0; i < firstLfoPosition; ++i)
        setCornerValue(corner, i, old[(size_t) i]);

    for (int lfo = 0; lfo < numLfos; ++lfo)
    {
        const int b = firstLfoPosition + columns * lfo;
        const int n = firstLfoPosition + numLfoColumns * lfo;
        auto put = [&corner, n](int column, double value) { setCornerValue(corner, n + column, value); };

        if (schema == 3)
        {
            for (int j = 0; j <= 9; ++j)
                put(j, old[(size_t) (b + j)]);
        }
        else
        {
            // Before schema 3 the depth sat in column 7, and schema 2 added the offset behind it
            // in column 8. Schema 1 has no offset, so it gets 0.
            for (int j = lfoPage; j <= lfoInterlace; ++j)
                put(j, old[(size_t) (b + j)]);
            put(lfoOffset, schema == 2 ? old[(size_t) (b + 8)] : 0.0f);
            put(lfoSlew, 0.0);
            put(lfoDepth, old[(size_t) (b + 7)]);
        }
        put(lfoPhase, 0.0);
    }

    const int oldTrailing = firstLfoPosition + 6 * columns;
    // 83 is 17 + 6 * 11, the first position after the widened groups. The trailing block moves
    // there from 65, 71 or 77, depending on the old column count.
    for (int i = 0; i < trailingCornerValues; ++i)
        setCornerValue(corner, 83 + i, old[(size_t) (oldTrailing + i)]);
}

juce::uint32 moveBit(juce::uint32 mask, int from, int to)
{
    return ((mask >> from) & 1u) << to;
}
} // namespace

void migrateLfoParameters(juce::ValueTree& root)
{
    const int schema = intProperty(root, ids::lfoParameterSchemaProperty, 1);
    if (schema > 3)
        return;

    // Only absent values are set, so a value already saved is kept.
    for (const int column : { (int) lfoOffset, (int) lfoSlew, (int) lfoPhase })
        for (const auto& lfo : lfoParameterIds)
            if (! getParameterStatePlainValue(root, lfo[(size_t) column]).has_value())
                setParameterStatePlainValue(root, lfo[(size_t) column], 0.0f);

    const int columns = schema <= 1 ? 8 : (schema == 2 ? 9 : 10);
    if (auto morph = morphCaptureOf(root); morph.isValid())
        for (auto corner : morph)
            if (corner.hasType(ids::morphCornerType))
                rebuildCornerLfoColumns(corner, schema, columns);

    // Two steps for schemas 1 and 2: this one gives the schema 3 order, the next opens bit 20 for
    // every old schema. Old bit 19, for example, goes to 20 and then to 21, while old bit 17 goes
    // to 19 and stays there.
    auto mask = (juce::uint32) intProperty(root, ids::randomPreclusionMaskStateProperty, 0);
    if (schema != 3)
        mask = (mask & 0x1ffffu) | moveBit(mask, 18, 17) | moveBit(mask, 17, 19) | moveBit(mask, 19, 20) | moveBit(mask, 20, 21);
    mask = (mask & 0xfffffu) | moveBit(mask, 20, 21) | moveBit(mask, 21, 22);
    root.setProperty(ids::randomPreclusionMaskStateProperty, (int) (mask & lockMaskBits), nullptr);

    root.setProperty(ids::lfoParameterSchemaProperty, 4, nullptr);
}
} // namespace jorv::qnt::migration
