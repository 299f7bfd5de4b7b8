// The keyboard's LFO clipboard through the editor's key handler: copy, cut,
// paste and reset of the selected LFO, the route checks of a paste, one
// history step each, and the places where the keys do nothing.
#include "support/LfoPageFixture.h"

#include <gtest/gtest.h>

namespace jorv::qnt::test
{
namespace
{
// Sends key presses straight to the editor's shortcut handler and checks the parameters, the
// clipboard fields, the readout and the history. The keys act on the LFO selected last, so a test
// shows the source before copying and the target before pasting. The handler's return value tells
// whether it took the key, which is checked apart from whether anything changed.
class LfoClipboardTest : public LfoPageTest
{
protected:
    // Ctrl is the default because the clipboard keys need it, the delete keys included. The origin
    // stands for the component the key came from; null means none in particular.
    bool keys(int code, juce::ModifierKeys mods = ctrl, juce::Component* origin = nullptr)
    {
        // The text character is 0, so the shortcut has to be recognised by its key code and
        // modifiers.
        return editor->handleEditorShortcutKey(juce::KeyPress(code, mods, 0), origin);
    }
    juce::String lfoId(int n, const char* column) { return "lfo" + juce::String(n) + column; }
    // The raw pointer belongs to a temporary string that lives until the end of this full
    // expression, so it must not be stored.
    float value(int n, const char* column) { return plainValue(lfoId(n, column).toRawUTF8()); }
    void setLfo(int n, const char* column, float v) { set(lfoId(n, column).toRawUTF8(), v); }
};
} // namespace

TEST_F(LfoClipboardTest, PasteBeforeAnyCopyAsksForOne)
{
    showLfo(1);
    settleHistory();
    const auto entriesBefore = historySize();
    // The key counts as handled although there is nothing to paste; the readout explains why.
    EXPECT_TRUE(keys('v'));
    EXPECT_EQ(readout(), "COPY AN LFO FIRST");
    EXPECT_EQ(historySize(), entriesBefore);
}

TEST_F(LfoClipboardTest, APasteClearsARouteOntoItselfAndKeepsItElsewhere)
{
    showLfo(2);
    // Page 4 is LFO 3, as LFO n is page n + 1. The same copy is therefore a self route on LFO 3
    // and a valid route on LFO 5.
    const std::pair<const char*, float> lfo2[] { { "Page", 4 }, { "Dest", 6 }, { "Trig", 1 }, { "Wave", 3 }, { "Mult", 7 },
                                                 { "Speed", 50 }, { "Interlace", 12 }, { "Offset", -20 }, { "Slew", 9 },
                                                 { "Depth", 66 }, { "Phase", 30 }, { "Sync", 1 }, { "PlayReset", 2 } };
    for (const auto& [column, v] : lfo2)
        setLfo(2, column, v);
    EXPECT_TRUE(keys('c'));
    EXPECT_EQ(readout(), "COPIED LFO 2");
    // Zero-based, so LFO 2 is stored as 1.
    EXPECT_EQ(editor->lfoClipboardSourceIndex, 1);

    auto& lfo3 = showLfo(3);
    settleHistory();
    const auto entriesBefore = historySize();
    // The upper-case code must act like the lower-case one used elsewhere.
    EXPECT_TRUE(keys('V', ctrl));
    // Page and destination are cleared together, since a destination means nothing without its
    // page; the other eleven values are pasted unchanged.
    EXPECT_FLOAT_EQ(value(3, "Page"), 0.0f);
    EXPECT_FLOAT_EQ(value(3, "Dest"), 0.0f);
    for (const auto& [column, v] : lfo2)
        if (juce::String(column) != "Page" && juce::String(column) != "Dest")
            EXPECT_FLOAT_EQ(value(3, column), v) << column;
    EXPECT_EQ(readout(), "PASTED LFO 2 > LFO 3 / SELF ROUTE CLEARED");
    EXPECT_EQ(historySize(), entriesBefore + 1);
    EXPECT_EQ(lastStepName(), "Paste LFO 2 to LFO 3");
    // Box ids start at 1, so page 0 is item 1.
    EXPECT_EQ(lfo3.destinationBox.getSelectedId(), 1);
    EXPECT_EQ(lfo3.syncButton.getButtonText(), "SYNC");

    // The clipboard still holds the original route: clearing it on LFO 3 changed the pasted
    // values, not the copy.
    showLfo(5);
    EXPECT_TRUE(keys('v'));
    EXPECT_FLOAT_EQ(value(5, "Page"), 4.0f);
    EXPECT_FLOAT_EQ(value(5, "Dest"), 6.0f);
    EXPECT_EQ(readout(), "PASTED LFO 2 > LFO 5");

    // One undo takes the whole paste back.
    editor->performEditorUndo();
    EXPECT_FLOAT_EQ(value(5, "Page"), 0.0f);
    // The starting speed differs from LFO to LFO: 24 belongs to LFO 5, 32 to LFO 2.
    EXPECT_FLOAT_EQ(value(5, "Speed"), 24.0f);
    EXPECT_FLOAT_EQ(value(5, "Depth"), 0.0f);
}

TEST_F(LfoClipboardTest, ADestinationThePageLacksIsReplaced)
{
    struct Case
    {
        const char* name;
        float page, dest, pastedDest;
    };
    // The replacement depends on the page: destination 5 on an LFO page, 0 on the others shown
    // here. The source is LFO 1 and the target LFO 6, and page 5 is LFO 4, so the self-route rule
    // stays out of the way.
    const Case cases[] { { "an LFO page with 2: SPEED", 5, 2, 5 }, { "XY with 7: X", 8, 7, 0 },
                         { "ENV keeps 7", 9, 7, 7 },                { "ENV with 9", 9, 9, 0 },
                         { "CHORUS keeps 27", 1, 27, 27 },          { "OFF with 3", 0, 3, 0 } };
    for (const auto& c : cases)
    {
        showLfo(1);
        setLfo(1, "Page", c.page);
        // Set directly as a parameter, which allows a pair that the page's own menu would not
        // offer.
        setLfo(1, "Dest", c.dest);
        EXPECT_TRUE(keys('c'));
        showLfo(6);
        EXPECT_TRUE(keys('v'));
        EXPECT_FLOAT_EQ(value(6, "Page"), c.page) << c.name;
        EXPECT_FLOAT_EQ(value(6, "Dest"), c.pastedDest) << c.name;
        EXPECT_EQ(readout(), "PASTED LFO 1 > LFO 6") << c.name;
    }
}

TEST_F(LfoClipboardTest, CutAndResetBlankTheLfoAsOneStepEach)
{
    showLfo(5);
    setLfo(5, "Speed", 99.0f);
    setLfo(5, "Depth", -40.0f);
    // Blank for the multiplier is 4, which is X1, so it is moved to 0 to show that blanking does
    // not simply write zeros.
    setLfo(5, "Mult", 0.0f);
    settleHistory();
    EXPECT_TRUE(keys('x'));
    EXPECT_FLOAT_EQ(value(5, "Speed"), 24.0f);
    EXPECT_FLOAT_EQ(value(5, "Depth"), 0.0f);
    EXPECT_FLOAT_EQ(value(5, "Mult"), 4.0f);
    EXPECT_EQ(readout(), "CUT LFO 5 TO CLIPBOARD");
    EXPECT_EQ(lastStepName(), "Cut LFO 5");
    EXPECT_TRUE(editor->lfoClipboardHasValues);
    EXPECT_EQ(editor->lfoClipboardSourceIndex, 4);
    // Index 5 is Speed in the order Page, Dest, Trig, Wave, Mult, Speed. The values must be stored
    // before the LFO is blanked, or this would read 24.
    EXPECT_FLOAT_EQ(editor->lfoClipboardValues[5], 99.0f) << "the clipboard holds what was cut";

    for (const int code : { (int) juce::KeyPress::deleteKey, (int) juce::KeyPress::backspaceKey })
    {
        showLfo(2);
        setLfo(2, "Slew", 30.0f);
        settleHistory();
        const auto entriesBefore = historySize();
        EXPECT_TRUE(keys(code));
        EXPECT_FLOAT_EQ(value(2, "Slew"), 0.0f);
        EXPECT_FLOAT_EQ(value(2, "Speed"), 32.0f);
        EXPECT_EQ(readout(), "RESET LFO 2 TO BLANK");
        EXPECT_EQ(historySize(), entriesBefore + 1);
        EXPECT_EQ(lastStepName(), "Reset LFO 2");
    }
}

TEST_F(LfoClipboardTest, TheKeysDoNothingWhereTheyDoNotBelong)
{
    showLfo(4);
    setLfo(4, "Slew", 30.0f);
    // Nothing in this test may fill the clipboard, so the flag also catches a copy made by an
    // earlier key.
    const auto untouched = [&](const char* name) {
        EXPECT_FLOAT_EQ(value(4, "Slew"), 30.0f) << name;
        EXPECT_FALSE(editor->lfoClipboardHasValues) << name;
    };
    // False leaves the key unhandled, free for others to use.
    EXPECT_FALSE(keys(juce::KeyPress::deleteKey, {}));
    untouched("Delete alone");
    EXPECT_FALSE(keys('c', ctrl.withFlags(juce::ModifierKeys::shiftModifier)));
    untouched("Ctrl+Shift+C");

    juce::TextEditor field;
    // The field is made a child so that the key comes from a text field inside the editor, where
    // these keys belong to text editing.
    editor->addChildComponent(field);
    for (const int code : { (int) 'c', (int) juce::KeyPress::deleteKey })
        EXPECT_FALSE(keys(code, ctrl, &field));
    editor->removeChildComponent(&field);
    untouched("a text field");

    editor->setActiveMode(Editor::tapsMode, false);
    for (const int code : { (int) 'c', (int) juce::KeyPress::deleteKey })
        EXPECT_FALSE(keys(code));
    untouched("the taps page");

    // Back on the LFO page, so that the open popup is the one thing left that can block the keys.
    editor->setActiveMode(Editor::lfoMode, false);
    editor->showHelpPopup(false);
    for (const int code : { (int) 'c', (int) juce::KeyPress::deleteKey })
        EXPECT_FALSE(keys(code));
    untouched("an open overlay");
}
} // namespace jorv::qnt::test
