// Exact entry typed into the core captions: which parameters take which
// value, the one edit-history step it makes, one complete host gesture per
// parameter written, and text that changes nothing at all.
#include <gtest/gtest.h>

#include "plugin/engine/MainSideControlStore.h"
#include "plugin/state/EditorHistory.h"
#include "support/DecimalCommaLocale.h"
#include "support/EditorGestureFixture.h"

#include <cmath>
#include <vector>

namespace
{
using jorv::qnt::test::Editor;

// Plain values worked out by hand from the value laws:
// INPUT -6 dB: 127 * (54 / 72)^(1 / 0.454); OUTPUT +3 dB: 85 + 3 / 18 * 42;
// synced delay rows sit 127 / 19 apart: 1/64D is row 18, 1/64T row 14.
const float inputMinus6Db = 127.0f * std::pow(54.0f / 72.0f, 1.0f / 0.454f);
// 0 dB sits at 85 and the remaining 42 units up to 127 cover 18 dB, so +3 dB adds 7 and gives 92.
const float outputPlus3Db = 85.0f + 3.0f / 18.0f * 42.0f;
// 18 x 127 / 19 = 120.316 and 14 x 127 / 19 = 93.579, both rounded to hundredths. The tolerance in
// runCases() leaves room for that.
const float syncedDelayRow18 = 120.32f;
const float syncedDelayRow14 = 93.58f;

struct Entry
{
    const char* what;
    // A pointer to member lets the tables exist before any editor does; runCases() binds it to the
    // editor it has opened.
    juce::Label Editor::*caption;
    const char* typed;
    std::vector<std::pair<const char*, float>> expected; // empty: nothing changes
    const char* step;                                   // the history step, nullptr for none
    bool rightSideActive = false;
    bool synced = false;
    // Chooses what the filter caption edits: the high-pass when true, the low-pass when false.
    bool inputFilterLeftHalf = false;
};

class EditorCaptionEntry : public jorv::qnt::test::EditorGestureTest
{
protected:
    // Every case starts from the same patch: linked sides, free timing, gains
    // at 0 dB, input filter open above 80.
    void startFrom(Editor& e, const Entry& c)
    {
        auto& store = processor.getMainSideControlStore();
        for (int control = 0; control < 4; ++control)
            store.clearMainSideControlOverrides(control, false);
        const std::pair<const char*, float> patch[] {
            { "delay", 54.0f }, { "speed", 38.0f }, { "mix", 100.0f },      { "input", 85.0f },
            { "outputGain", 85.0f }, { "inputFilter", 80.0f }, { "inputHighpass", 0.0f },
            { "syncMode", c.synced ? 1.0f : 0.0f },
        };
        for (const auto& [id, value] : patch)
            processor.setParameterPlainValue(id, value, false);
        // Control 0 is DELAY and scope 2 its right side. The 50 differs from every value typed, so
        // a case that leaves the right side untouched shows up.
        if (c.rightSideActive)
            store.setMainSideControlValueForScope(0, 2, 50.0f, false);
        // The editor is refreshed after the store and the parameters have changed, so the caption
        // starts from the sides this case has set.
        e.refreshMainSidePadsFromProcessor();
        e.inputFilterCaptionEditsHighpass = c.inputFilterLeftHalf;
        // The patch itself counts as a change. It is noted and flushed here, so that it cannot
        // merge with the typed edit or add a step to it.
        processor.getEditorHistory().noteEditorHistoryStateChanged({});
        processor.getEditorHistory().flushPendingEditorHistory(true);
    }

    void runCases(const std::vector<Entry>& cases)
    {
        // One editor serves the whole table, so a case must not rely on what an earlier one left
        // behind; startFrom() resets the patch each time.
        auto& e = openEditor();
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(c.what) + " typed \"" + c.typed + "\"");
            startFrom(e, c);
            const auto before = historySize();
            std::vector<float> untouched;
            for (auto* parameter : processor.getParameters())
                untouched.push_back(parameter->getValue());

            // The watch is created after startFrom(), so the writes that set up the patch are not
            // recorded.
            jorv::qnt::test::ParameterGestureWatch gestures(processor);
            (e.*c.caption).setText(c.typed, juce::sendNotificationSync);

            // Rounding to hundredths can be off by 0.005, so 0.006 accepts a rounded value and
            // still rejects the next hundredth.
            for (const auto& [id, value] : c.expected)
                EXPECT_NEAR(plainValue(id), value, 0.006f) << id;
            for (const auto& [id, count] : gestures.begun)
            {
                EXPECT_EQ(count, 1) << id << " begun";
                EXPECT_EQ(gestures.ended[id], 1) << id << " ended";
            }
            EXPECT_TRUE(gestures.allClosed());

            // A text that changes nothing must not even open a gesture or rewrite the same value,
            // and here the parameters are compared exactly.
            if (c.step == nullptr)
            {
                EXPECT_EQ(historySize(), before);
                EXPECT_TRUE(gestures.begun.empty());
                EXPECT_TRUE(gestures.written.empty());
                for (size_t i = 0; i < untouched.size(); ++i)
                    EXPECT_EQ(processor.getParameters()[(int) i]->getValue(), untouched[i]) << i;
            }
            else
            {
                EXPECT_EQ(historySize(), before + 1);
                // A failed EXPECT does not stop the test, so an empty history must be ruled out
                // before its last entry is read.
                if (historySize() > 0)
                    EXPECT_EQ(lastStepName(), c.step);
            }
        }
    }
};

// A side word in the text decides the side; without one the active side is edited, so "30" goes to
// the right and the shared delay stays at 54. "LINK" also switches both side values off. A side
// word without a value changes nothing, and "stop" counts as a speed only while synced.
const std::vector<Entry> sideEntries {
    { "DELAY, right side active", &Editor::delayCaption, "30",
      { { "delayRight", 30.0f }, { "delayRightEnabled", 1.0f }, { "delay", 54.0f } }, "Edit delay side", true },
    { "DELAY, right side active", &Editor::delayCaption, "LINK 30",
      { { "delay", 30.0f }, { "delayLeftEnabled", 0.0f }, { "delayRightEnabled", 0.0f } }, "Edit delay side", true },
    { "DELAY", &Editor::delayCaption, "DELAY 30 L",
      { { "delayLeft", 30.0f }, { "delayLeftEnabled", 1.0f }, { "delay", 54.0f } }, "Edit delay side" },
    { "DELAY, 30 right", &Editor::delayCaption, "30 right", { { "delayRight", 30.0f } }, "Edit delay side" },
    { "DELAY, sync", &Editor::delayCaption, "1/64D", { { "delay", syncedDelayRow18 } }, "Edit delay side", false, true },
    { "DELAY, sync", &Editor::delayCaption, "1/64T R",
      { { "delayRight", syncedDelayRow14 }, { "delay", 54.0f } }, "Edit delay side", false, true },
    { "SPEED, sync", &Editor::speedCaption, "stop", { { "speed", 0.0f } }, "Edit speed side", false, true },
    { "SPEED, free", &Editor::speedCaption, "stop", {}, nullptr },
    { "DELAY", &Editor::delayCaption, "L", {}, nullptr },
    { "DELAY, sync", &Editor::delayCaption, "R", {}, nullptr, false, true },
};

// Numbers beyond the range land on its ends, and the high-pass stops at the low-pass: 100 becomes
// 80. INPUT and OUTPUT read a bare number as dB, so "-6" and "-6 dB" both give about 67.4. MIX
// knows neither side words nor "MUTE", so those leave it alone.
const std::vector<Entry> plainEntries {
    { "MIX", &Editor::mixCaption, "200", { { "mix", 127.0f } }, "Edit mix" },
    { "MIX", &Editor::mixCaption, "-5", { { "mix", 0.0f } }, "Edit mix" },
    { "MIX", &Editor::mixCaption, "L", {}, nullptr },
    { "MIX", &Editor::mixCaption, "MUTE", {}, nullptr },
    { "INPUT", &Editor::inputCaption, "-6 dB", { { "input", inputMinus6Db } }, "Edit input" },
    { "INPUT", &Editor::inputCaption, "-6", { { "input", inputMinus6Db } }, "Edit input" },
    { "INPUT", &Editor::inputCaption, "+20 dB", { { "input", 127.0f } }, "Edit input" },
    { "INPUT", &Editor::inputCaption, "mute", { { "input", 0.0f } }, "Edit input" },
    { "INPUT", &Editor::inputCaption, "loud", {}, nullptr },
    { "OUTPUT", &Editor::outputCaption, "-inf", { { "outputGain", 0.0f } }, "Edit output" },
    { "OUTPUT", &Editor::outputCaption, "3", { { "outputGain", outputPlus3Db } }, "Edit output" },
    { "INPUT FILTER left half, LP 80", &Editor::inputFilterCaption, "20", { { "inputHighpass", 20.0f } },
      "Edit input high-pass", false, false, true },
    { "INPUT FILTER left half, LP 80", &Editor::inputFilterCaption, "100", { { "inputHighpass", 80.0f } },
      "Edit input high-pass", false, false, true },
    { "INPUT FILTER right half", &Editor::inputFilterCaption, "90", { { "inputFilter", 90.0f } },
      "Edit input low-pass" },
};
} // namespace

TEST_F(EditorCaptionEntry, PerSideControlsTakeTheSideTheTextNames) { runCases(sideEntries); }

TEST_F(EditorCaptionEntry, OtherControlsTakeTheirOwnWords) { runCases(plainEntries); }

TEST_F(EditorCaptionEntry, DecimalCommaLocaleReadsTheSameValues)
{
    const jorv::qnt::test::ScopedProcessLocale locale(jorv::qnt::test::ProcessLocale::decimalComma);
    // The rows are picked by position: INPUT "-6 dB", OUTPUT "3" and the synced "1/64D". A row
    // inserted ahead of them in either table would silently change what this test covers.
    runCases({ plainEntries[4], plainEntries[10], sideEntries[4] });
}
