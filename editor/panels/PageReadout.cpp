/*
 * Passes a page's message up to the editor that contains it, or drops it.
 */
#include "editor/panels/PageReadout.h"

#include "editor/JorvQNTEditor.h"

namespace jorv::qnt::ui
{
void showPageReadout(juce::Component& page, const juce::String& text, bool sticky)
{
    if (! page.isShowing())
        return;
    if (auto* editor = page.findParentComponentOfClass<JorvQNTAudioProcessorEditor>())
        editor->showReadoutMessage(text, sticky);
}
} // namespace jorv::qnt::ui
