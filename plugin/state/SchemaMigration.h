#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The schema steps that carry a loaded state tree of an older layout to the
// current one. Each reads its own schema property, runs only at or below its
// threshold and stamps the new version; they run in the fixed order of
// makeStateTreeFromBinary, each seeing what the earlier ones wrote.
namespace jorv::qnt::migration
{
// Lock masks move as unsigned 32-bit values and keep the 23 lock bits.
inline constexpr juce::uint32 lockMaskBits = (1u << 23) - 1u;

void migrateCoreParameterSchema(juce::ValueTree& root);
void migrateKeyTrackDestinationSchema(juce::ValueTree& root);
void migrateInputFilterWindowSchema(juce::ValueTree& root);
void migrateLfoParameters(juce::ValueTree& root);
void migrateLfoDestinationSchema(juce::ValueTree& root);
void migrateLfoWaveSchema(juce::ValueTree& root);
void migrateEnvelopeDestinationSchema(juce::ValueTree& root);

// How many core parameters (10, 11 or 12) the loaded layout had.
int coreParameterCountForDestinationMigration(const juce::ValueTree& root);
} // namespace jorv::qnt::migration
