#include "plugin/core/ParameterIds.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/state/ProgramBank.h"
#include "plugin/state/StateChunkReader.h"
#include "plugin/state/StateChunkWriter.h"
#include "plugin/state/StateStore.h"
#include "plugin/state/StateTreeFunctions.h"

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;
using namespace jorv::qnt::statetree;


void StateStore::writeRootSettingsToState(juce::ValueTree& root)
{
    stampCurrentSchemaVersions(root);
    plugin->writeRootSettingsToState(root);
}

void StateStore::copyCurrentStateToBlock(juce::MemoryBlock& block, bool includeHostProgramSlots, bool keepPresetLocalSettings)
{
    block.reset();

    const juce::ScopedLock lock(guards.stateLock);
    auto root = valueTreeState.state;
    if (! root.isValid())
        return;

    writeRootSettingsToState(root);
    plugin->initialiseBlobControlAssignments();
    plugin->mainSideStore().initialiseMainSideControlState();
    plugin->motionRecorder().writeMotionStateToState();

    // The value-tree state's own copy: the parameters flushed into their
    // nodes under its lock, then the whole tree. A host reaches only the
    // parameters, and can leave them where a restore would not (a high-pass
    // edge above its low-pass edge, a side value its stored flag disowns), so
    // the copy is written as a restore will read it: the patch saved is the
    // patch restored, and saving that again gives the same chunk.
    auto copy = valueTreeState.copyState();
    bringToLoadedForm(copy);

    if (! keepPresetLocalSettings)
        removePresetLocalSettingsFromState(copy);

    if (includeHostProgramSlots)
        plugin->programBank().appendHostProgramSlots(copy);

    writeStateChunk(copy, block);
}

namespace jorv::qnt
{
namespace
{
// About the bytes of the element's one-line text (escapes aside).
size_t estimatedXmlBytes(const juce::XmlElement& element)
{
    if (element.isTextElement())
        return element.getText().getNumBytesAsUTF8();
    size_t bytes = 2 * element.getTagName().getNumBytesAsUTF8() + 5;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        bytes += element.getAttributeName(i).getNumBytesAsUTF8() + element.getAttributeValue(i).getNumBytesAsUTF8() + 4;
    for (const auto* child : element.getChildIterator())
        bytes += estimatedXmlBytes(*child);
    return bytes;
}
} // namespace

void writeStateChunk(juce::ValueTree& tree, juce::MemoryBlock& block)
{
    block.reset();
    writeNumbersAsLocaleFreeText(tree);
    if (auto xml = tree.createXml())
    {
        // The framework's stream grows its block a megabyte at a time: a
        // project with many full program slots is hundreds of megabytes, and
        // each step would copy all that came before. Sized up front, the
        // block is only trimmed at the end.
        block.ensureSize(estimatedXmlBytes(*xml) + 128);
        juce::AudioProcessor::copyXmlToBinary(*xml, block);
    }
}
} // namespace jorv::qnt

void StateStore::normaliseDiscreteLfoMorphCaptureState(juce::ValueTree& state) const
{
    auto morph = morphCaptureOf(state);
    if (! morph.isValid())
        return;

    // Morphing never changes an LFO's page, destination, trigger, wave or
    // multiplier: every corner holds the patch's own.
    std::array<std::array<float, 5>, numLfos> discrete {};
    for (size_t lfo = 0; lfo < (size_t) numLfos; ++lfo)
        for (int column = lfoPage; column <= lfoMult; ++column)
            discrete[lfo][(size_t) column] = getParameterStatePlainValue(state, lfoParameterIds[lfo][(size_t) column])
                                                 .value_or(column == lfoMult ? 4.0f : 0.0f);

    for (auto corner : morph)
    {
        if (! corner.hasType(ids::morphCornerType))
            continue;
        for (int lfo = 0; lfo < numLfos; ++lfo)
            for (int column = lfoPage; column <= lfoMult; ++column)
                setCornerValue(corner, 17 + 11 * lfo + column, (double) discrete[(size_t) lfo][(size_t) column]);
    }
}
