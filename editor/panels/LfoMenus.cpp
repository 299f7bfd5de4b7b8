#include "editor/JorvQNTEditor.h"
#include "editor/panels/LfoPanel.h"

#include "editor/style/PopupClick.h"
#include "plugin/core/EditorConnection.h"
#include "plugin/state/EditorHistory.h"

// The page's two menus: the rate multiplier (right-click on the motion plane)
// and what a DAW play start does to the LFO (right-click on the clock-mode
// button). Each is built from the parameter and chosen from by item ID, so a
// choice runs the same code whether it comes from the menu or a test.
namespace
{
constexpr std::array<const char*, 3> playResetCaptions { "PLAY RESET OFF", "PLAY RESET START", "PLAY RESET CENTER" };
constexpr std::array<const char*, 3> playResetSuffixes { " / DAW START IGNORED", " / DAW START AT PHASE",
                                                         " / DAW START NEUTRAL OUTPUT" };

// Shows `menu` at a screen point once the other menus and the assignment
// popup are closed; `chosen` runs only for a real choice while the page lives.
void showPageMenuAt(JorvQNTEditorTypes::LfoPanel& page, juce::PopupMenu menu, juce::Point<int> screenPosition,
                    void (JorvQNTEditorTypes::LfoPanel::*chosen)(int))
{
    juce::PopupMenu::dismissAllActiveMenus();
    if (auto* editor = page.findParentComponentOfClass<JorvQNTAudioProcessorEditor>())
        editor->closeAssignmentPopup();
    juce::Component::SafePointer<JorvQNTEditorTypes::LfoPanel> safe(&page);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea({ screenPosition.x, screenPosition.y, 1, 1 }),
                       [safe, chosen](int id) {
                           if (safe != nullptr && id > 0)
                               ((*safe).*chosen)(id);
                       });
}
} // namespace

juce::PopupMenu JorvQNTEditorTypes::LfoPanel::buildMultiplierMenu() const
{
    const int current = juce::roundToInt(plainValue(parameterIds[multSlot], 4.0f));
    juce::PopupMenu menu;
    for (int id = 1; id <= 12; ++id)
    {
        const bool ticked = id == 1 ? current <= 0 : (id == 12 ? current >= 11 : current == id - 1);
        menu.addItem(id, multiplierLabel((float) (id - 1)), true, ticked);
    }
    return menu;
}

void JorvQNTEditorTypes::LfoPanel::handleMultiplierMenuResult(int itemId)
{
    if (itemId <= 0)
        return;
    setParameterValue(parameterIds[multSlot], (float) (itemId - 1));
    updateSpeedMultiplierFace();
    showPanelReadout("LFO " + juce::String(lfoNumber) + " MULTIPLIER " + multiplierLabel((float) (itemId - 1)), false);
}

void JorvQNTEditorTypes::LfoPanel::showMultiplierMenu(juce::Point<int> screenPosition)
{
    showPageMenuAt(*this, buildMultiplierMenu(), screenPosition, &LfoPanel::handleMultiplierMenuResult);
}

juce::PopupMenu JorvQNTEditorTypes::LfoPanel::buildPlaybackResetMenu() const
{
    const int current = juce::roundToInt(plainValue(parameterIds[playResetSlot], 0.0f));
    juce::PopupMenu menu;
    menu.addItem(1, playResetCaptions[0], true, current <= 0);
    menu.addItem(2, playResetCaptions[1], true, current == 1);
    menu.addItem(3, playResetCaptions[2], true, current >= 2);
    return menu;
}

void JorvQNTEditorTypes::LfoPanel::handlePlaybackResetMenuResult(int itemId)
{
    if (itemId <= 0)
        return;
    const int value = std::min(itemId - 1, 2);
    auto& history = connection.getEditorHistory();
    history.prepareEditorHistoryAction();
    setParameterValue(parameterIds[playResetSlot], (float) value);
    history.commitEditorHistoryAction("Set LFO play reset");
    showPanelReadout("LFO " + juce::String(lfoNumber) + " " + playResetCaptions[(size_t) value] + playResetSuffixes[(size_t) value],
                     false);
}

void JorvQNTEditorTypes::LfoPanel::showPlaybackResetMenu(juce::Point<int> screenPosition)
{
    showPageMenuAt(*this, buildPlaybackResetMenu(), screenPosition, &LfoPanel::handlePlaybackResetMenuResult);
}

void JorvQNTEditorTypes::LfoPanel::SyncModeButton::mouseDown(const juce::MouseEvent& event)
{
    // A popup press neither arms nor toggles the button.
    if (jorv::qnt::ui::isPopupClick(event))
    {
        if (onPopupMenu)
            onPopupMenu(event.getScreenPosition());
        return;
    }
    juce::TextButton::mouseDown(event);
}

void JorvQNTEditorTypes::LfoPanel::SyncModeButton::mouseUp(const juce::MouseEvent& event)
{
    if (jorv::qnt::ui::isPopupClick(event))
        return;
    juce::TextButton::mouseUp(event);
}
