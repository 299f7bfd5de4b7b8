#pragma once

// The names of the editor's nested widget and page classes. The editor derives
// from this class, so every one of them is reachable as
// JorvQNTAudioProcessorEditor::Name, and the editor can still hold them by value:
// their definitions only need this declaration, not the finished editor class.
// Source files that define their members include the editor header first, so
// the editor class is complete wherever one of them is.
class JorvQNTEditorTypes
{
public:
    // Visual style and shared widgets (editor/style/).
    class JorvLookAndFeel;
    class UtilityButton;
    class ShiftDoubleClickBypassSlider;
    class TouchPrecisionSlider;
    class ThemeColoursPanel;

    // Editor shell (editor/SurfaceModes.cpp).
    class ModeLabel;

    // Main-view core controls (editor/MainViewControls.h).
    class CoreSidePad;
    class TapGlobalPad;
    class FilterPlane;
    class InputFilterPlane;
    class LevelMeter;
    class DragReadoutLabel;

    // Pages and overlays (editor/panels/).
    class OverlayStandIn;
    class LfoPanel;
    class EnvPanel;
    class MorphPanel;
    class KTrackPanel;
    class AssignmentPopup;
    class MidiControlPanel;
    class TapPanel;
    class TapOverviewPanel;
    class RandomPanel;
    class HelpPopupOverlay;
    class HelpPanel;
    class PresetLibraryPanel;

protected:
    JorvQNTEditorTypes() = default;
    ~JorvQNTEditorTypes() = default;
};
