/*
 * Turns the bytes or XML of a saved patch into a tree in the current layout. Bytes are parsed to
 * XML and the XML to a tree, then bringToLoadedForm runs the migration steps in a fixed order and
 * ends with normaliseLoadedState. Schema numbers in the tree tell the steps here whether they
 * still have work to do. The core step also leaves the old parameter count in the tree, where
 * coreParameterCountForDestinationMigration finds it, so that step has to run first.
 */
#include "plugin/core/ParameterIds.h"
#include "plugin/core/Rounding.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/SchemaMigration.h"
#include "plugin/state/StateChunkReader.h"
#include "plugin/state/StateStore.h"
#include "plugin/state/StateTreeFunctions.h"

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;
using namespace jorv::qnt::statetree;

namespace
{
constexpr int outputGainDefault = 85;

struct InputFilterWindow
{
    float upper = 127.0f;
    float lower = 0.0f;
};

// Older layouts had one input filter frequency and a mode (low, band, high
// pass); the current one has a window from a lower to an upper edge.
InputFilterWindow windowFromFilterMode(float frequency, int mode)
{
    // Mode 1 sets the edges 18 above and below the frequency, each limited on its own: 120 gives a
    // window from 102 to 127.
    const float f = juce::jlimit(0.0f, 127.0f, frequency);
    switch (juce::jlimit(0, 2, mode))
    {
        case 1: return { juce::jlimit(0.0f, 127.0f, f + 18.0f), juce::jlimit(0.0f, 127.0f, f - 18.0f) };
        case 2: return { 127.0f, f };
        default: return { f, 0.0f };
    }
}

void convertInputFilterParameters(juce::ValueTree& root)
{
    // Both old values are read before the writes, because inputFilter itself becomes the upper
    // edge. A missing frequency counts as 127.
    const float f = getParameterStatePlainValue(root, "inputFilter").value_or(127.0f);
    const auto window = windowFromFilterMode(f, parameterIndexValue(root, "inputFilterMode"));
    setParameterStatePlainValue(root, "inputFilter", window.upper);
    setParameterStatePlainValue(root, "inputHighpass", window.lower);
}
} // namespace

namespace jorv::qnt::migration
{
void migrateCoreParameterSchema(juce::ValueTree& root)
{
    // A tree without a schema number counts as version 1. The stamp at the end keeps a second call
    // from moving the values again.
    if (intProperty(root, ids::coreParameterSchemaProperty, 1) > 1)
        return;

    const bool hasWindow = intProperty(root, ids::inputFilterWindowSchemaProperty, 1) > 1
                        || getParameterStatePlainValue(root, "inputHighpass").has_value();
    const int count = hasWindow ? 11 : 10;
    root.setProperty(ids::coreParameterCountBeforeMigrationProperty, count, nullptr);

    if (! hasWindow)
        convertInputFilterParameters(root);

    if (auto morph = morphCaptureOf(root); morph.isValid())
    {
        for (auto corner : morph)
        {
            if (! corner.hasType(ids::morphCornerType))
                continue;

            // Copied out before any write, because old and new positions overlap: with a count of
            // 10, position 10 moves to 12 and 12 to 14, so moving in place would overwrite values
            // still to be read.
            std::vector<float> old((size_t) count + 152);
            for (int i = 0; i < (int) old.size(); ++i)
                old[(size_t) i] = cornerValue(corner, i);

            for (int i = 0; i < 10; ++i)
                setCornerValue(corner, i, old[(size_t) i]);
            if (hasWindow)
                setCornerValue(corner, 10, old[10]);
            else
            {
                // Limited first, so that the cast to int stays in range whatever number the corner
                // holds.
                const auto mode = (int) nearestEven(juce::jlimit(-1.0e9, 1.0e9, (double) old[10]));
                const auto window = windowFromFilterMode(old[8], mode);
                setCornerValue(corner, 8, window.upper);
                setCornerValue(corner, 10, window.lower);
            }
            // Position 11 is new in this layout, so the corner has no value of its own for it.
            setCornerValue(corner, 11, outputGainDefault);
            for (int i = count; i <= count + 151; ++i)
                setCornerValue(corner, i - count + 12, old[(size_t) i]);
        }
    }

    // Lock bits from the first moved parameter on make room for the new core ones.
    const auto mask = (juce::uint32) intProperty(root, ids::randomPreclusionMaskStateProperty, 0);
    // With a count of 10, bit 9 stays, bit 10 becomes bit 12, and bits 10 and 11 end up clear. The
    // mask is unsigned so that the right shift brings in zeros.
    const auto low = mask & ((1u << count) - 1u);
    const auto high = (mask >> count) << 12;
    root.setProperty(ids::randomPreclusionMaskStateProperty, (int) ((low | high) & migration::lockMaskBits), nullptr);

    root.setProperty(ids::coreParameterSchemaProperty, 2, nullptr);
    if (! hasWindow)
        root.setProperty(ids::inputFilterWindowSchemaProperty, 2, nullptr);
}

void migrateInputFilterWindowSchema(juce::ValueTree& root)
{
    if (intProperty(root, ids::inputFilterWindowSchemaProperty, 1) > 1)
        return;
    // A tree that already has the lower edge is just stamped; converting it would overwrite that
    // edge.
    if (! getParameterStatePlainValue(root, "inputHighpass").has_value())
        convertInputFilterParameters(root);
    root.setProperty(ids::inputFilterWindowSchemaProperty, 2, nullptr);
}

int coreParameterCountForDestinationMigration(const juce::ValueTree& root)
{
    // The recorded count comes first: after the core step the schema already reads 2, which would
    // give 12 for a tree that came with 10 or 11.
    if (const int stored = intProperty(root, ids::coreParameterCountBeforeMigrationProperty, -1); stored >= 0)
        return std::min(stored, 12);
    if (intProperty(root, ids::coreParameterSchemaProperty, 2) > 1)
        return 12;
    if (intProperty(root, ids::inputFilterWindowSchemaProperty, 1) > 1)
        return 11;
    return getParameterStatePlainValue(root, "inputHighpass").has_value() ? 11 : 10;
}
} // namespace jorv::qnt::migration

bool StateStore::makeStateTreeFromBinary(const void* data, int sizeInBytes, juce::ValueTree& result) const
{
    if (data == nullptr || sizeInBytes < 1 || sizeInBytes > maxStateBytes)
        return false;

    const auto xml = parseStateXmlFromBinary(data, sizeInBytes);
    return xml != nullptr && makeStateTreeFromXml(*xml, result);
}

bool StateStore::makeStateTreeFromXml(const juce::XmlElement& xml, juce::ValueTree& result) const
{
    if (! xml.getTagName().equalsIgnoreCase(valueTreeState.state.getType().toString()))
        return false;

    // From here on the caller's tree is replaced, even when the result is invalid and the call
    // fails.
    result = juce::ValueTree::fromXml(xml);
    if (! result.isValid())
        return false;

    bringToLoadedForm(result);
    return true;
}

void StateStore::bringToLoadedForm(juce::ValueTree& tree) const
{
    removeChildrenOfType(tree, ids::hostProgramSlotsType);
    tree.removeProperty(ids::hostProgramIndexProperty, nullptr);
    // A count that came with the loaded text would be taken for the one the core step records, so
    // it goes before the steps run.
    tree.removeProperty(ids::coreParameterCountBeforeMigrationProperty, nullptr);

    // Each step runs only on the layouts it knows; the key-track step also
    // limits the destinations of a tree of the current layout.
    migration::migrateCoreParameterSchema(tree);
    migration::migrateKeyTrackDestinationSchema(tree);
    migration::migrateInputFilterWindowSchema(tree);
    migrateLfoParameterSchema(tree);
    migration::migrateLfoDestinationSchema(tree);
    migration::migrateLfoWaveSchema(tree);
    migration::migrateEnvelopeDestinationSchema(tree);

    // Last, because it looks parameters and corner positions up by their places in the current
    // layout.
    normaliseLoadedState(tree);
}

void StateStore::migrateLfoParameterSchema(juce::ValueTree& state) const
{
    migration::migrateLfoParameters(state);
}
