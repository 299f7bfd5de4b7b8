/*
 * Places the page's widgets and draws what lies behind them. resized() picks either a wide layout,
 * with each lane in one row, or a compact one with the range bars under the controls, and the
 * choice survives only as child bounds. paint() reads those bounds back to decide card insets,
 * column labels and connecting lines, so moving a widget can also change the drawing. paint()
 * records each lane's lit state in drawnActive, and repaintWhatChanged() compares that with a
 * fresh snapshot to decide whether to repaint.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/KTrackPanel.h"

#include "editor/style/TextFitting.h"
#include "editor/style/ThemePalette.h"
#include "plugin/core/EditorConnection.h"

#include <algorithm>
#include <cmath>

namespace
{
// A w x h child centred in `slot`; it keeps its size when the slot is smaller.
juce::Rectangle<int> centredIn(juce::Rectangle<int> slot, int w, int h)
{
    // Integer halves: in a 30-wide slot a 28-wide child starts 1 pixel in, while a 34-wide one
    // starts 2 pixels before the slot and overhangs both sides.
    return { slot.getX() + (slot.getWidth() - w) / 2, slot.getY() + (slot.getHeight() - h) / 2, w, h };
}

// A compact control's width at controls width `a`: the narrow width, growing
// by coefficient/86 per pixel above 350 up to 436.
int compactWidth(int a, int narrow, int coefficient) noexcept
{
    // Both flat parts meet the slope: growth is 0 at 350 and the whole coefficient at 436. With
    // narrow 54 and coefficient 18, a = 393 gives 54 + 18 * 43 / 86 = 63.
    if (a > 435)
        return narrow + coefficient;
    if (a < 351)
        return narrow;
    return narrow + (int) std::nearbyint((double) (coefficient * (a - 350)) / 86.0);
}
} // namespace

std::array<int, 6> JorvQNTEditorTypes::KTrackPanel::compactControlWidths(int a) noexcept
{
    // The narrow widths add up to 330 and the coefficients to 86. With the five 4-pixel gaps in
    // resized() the row therefore fills exactly 350 at a = 350 and 436 at a = 436, so widening one
    // control means narrowing another. In between, each width is rounded on its own and the total
    // can differ slightly from a.
    return { compactWidth(a, 54, 18), compactWidth(a, 62, 26), compactWidth(a, 44, 8),
             compactWidth(a, 52, 10), compactWidth(a, 54, 10), compactWidth(a, 64, 14) };
}

void JorvQNTEditorTypes::KTrackPanel::resized()
{
    const int width = getWidth(), height = getHeight();
    juce::Rectangle<int> content(14, 12, std::max(width - 28, 0), std::max(height - 24, 0));

    auto header = content.removeFromTop(24);
    const int hh = header.getHeight();
    titleLabel.setBounds(header.removeFromLeft(64));
    header.removeFromLeft(6);
    rndButton.setBounds(centredIn(header.removeFromLeft(30), 28, 22));
    header.removeFromLeft(4);
    initButton.setBounds(centredIn(header.removeFromLeft(30), 28, 22));
    header.removeFromLeft(8);
    // Taken from the right before the readout gets its bounds, so the readout receives whatever is
    // left. 102 is CLR 42, a gap of 6 and HOLD 54.
    auto block = header.removeFromRight(102);
    // removeFromTop() gives less than 24 when the panel is too short; the offset then keeps the
    // 24-high buttons centred on the shortened header.
    const int buttonY = 12 + (hh - 24) / 2;
    const auto clrSlot = block.removeFromRight(42);
    clrButton.setBounds(clrSlot.getX(), buttonY, clrSlot.getWidth(), 24);
    block.removeFromRight(6);
    const auto holdSlot = block.removeFromRight(54);
    holdButton.setBounds(holdSlot.getX(), buttonY, holdSlot.getWidth(), 24);
    readoutLabel.setBounds(header);

    content.removeFromTop(8);
    auto body = content;
    const int bh = body.getHeight();
    // Wide needs a panel at least 848 wide and 356 high, since margins, header and gap take 56 of
    // the height.
    const bool wide = width - 28 >= 820 && bh >= 300;
    const int rowHeight = wide ? bh / 4 : std::max(bh / 4, 1);
    // Compact lanes share out the division's remainder from the top: a body of 203 gives rows of
    // 51, 51, 51 and 50. The wide layout leaves it at the bottom.
    int spare = wide ? 0 : std::max(bh - 4 * rowHeight, 0);
    const int insetY = wide ? 5 : 2;

    for (auto& lane : lanes)
    {
        int rowH = rowHeight;
        if (spare > 0)
        {
            ++rowH;
            --spare;
        }
        auto area = body.removeFromTop(rowH).reduced(4, insetY);
        const int lh = area.getHeight();
        if (wide)
        {
            lane.laneLabel.setBounds(area.removeFromLeft(34));
            lane.pageBox.setBounds(centredIn(area.removeFromLeft(82), 78, 28));
            area.removeFromLeft(5);
            lane.destinationBox.setBounds(centredIn(area.removeFromLeft(80), 76, 28));
            area.removeFromLeft(5);
            lane.channelBox.setBounds(centredIn(area.removeFromLeft(62), 60, 28));
            area.removeFromLeft(4);
            lane.transposeSlider.setBounds(centredIn(area.removeFromLeft(60), 60, 32));
            area.removeFromLeft(4);
            lane.glideSlider.setBounds(centredIn(area.removeFromRight(82), 78, 42));
            area.removeFromRight(8);
            lane.modeBox.setBounds(centredIn(area.removeFromRight(66), 62, 28));
            area.removeFromRight(8);
            // Measured after both sides have been taken, so m is what the two bars share. At panel
            // width 848 it is 312, and each bar gets 153.
            const int m = area.getWidth();
            const int barY = area.getY() + (lh - 34) / 2;
            const int noteWidth = std::min(m, std::max(96, (m - 6) / 2));
            lane.noteBar.setBounds(area.getX(), barY, noteWidth, 34);
            area.removeFromLeft(noteWidth);
            area.removeFromLeft(6);
            lane.valueBar.setBounds(area.getX(), barY, area.getWidth(), 34);
        }
        else
        {
            lane.laneLabel.setBounds(area.removeFromLeft(30));
            area.removeFromLeft(4);
            const int a = area.getWidth();
            const int r = std::min(lh, 28);
            auto controls = area.removeFromTop(r);
            const int comboHeight = std::min(lh, 26);
            const auto widths = compactControlWidths(a);
            const std::array<std::pair<juce::Component*, int>, 6> row { {
                { &lane.pageBox, widths[0] },
                { &lane.destinationBox, widths[1] },
                { &lane.channelBox, widths[2] },
                { &lane.transposeSlider, widths[3] },
                { &lane.modeBox, widths[4] },
                { &lane.glideSlider, widths[5] },
            } };
            for (size_t k = 0; k < row.size(); ++k)
            {
                if (k > 0)
                    controls.removeFromLeft(4);
                // Below a = 350 the slots no longer fit. removeFromLeft() clamps to what remains,
                // so Glide, being last, shrinks first.
                const auto slot = controls.removeFromLeft(row[k].second);
                const bool isCombo = dynamic_cast<juce::ComboBox*>(row[k].first) != nullptr;
                row[k].first->setBounds(isCombo ? juce::Rectangle<int>(slot.getX(), slot.getY() + (r - comboHeight) / 2,
                                                                       slot.getWidth(), comboHeight)
                                                : slot);
            }
            area.removeFromTop(3);
            // The bars get the height left under the controls and the 3-pixel gap, up to 30, and
            // may end up with none in a very low lane.
            const int barHeight = std::max(std::min(area.getHeight(), 30), 0);
            const int barY = area.getY() + (area.getHeight() - barHeight) / 2;
            auto bars = juce::Rectangle<int>(area.getX(), barY, a, barHeight);
            // When a - 6 is odd the value bar takes the extra pixel: a = 351 gives 172 and 173.
            lane.noteBar.setBounds(bars.removeFromLeft(std::max((a - 6) / 2, 0)));
            bars.removeFromLeft(6);
            lane.valueBar.setBounds(bars);
        }
        // Empty bounds leave these sliders nothing to draw or click; the range bars occupy the
        // space instead.
        for (auto* hidden : { &lane.lowSlider, &lane.highSlider, &lane.minSlider, &lane.maxSlider })
            hidden->setBounds({});
    }
}

void JorvQNTEditorTypes::KTrackPanel::repaintWhatChanged()
{
    const auto snapshot = connection.readModulationDisplayBlock();
    for (int i = 0; i < (int) lanes.size(); ++i)
        if (laneIsActive(i, snapshot) != drawnActive[(size_t) i])
        {
            // One differing lane is enough, because the whole panel is repainted. drawnActive is
            // left alone here, so ticks keep asking until paint() has really drawn the new state.
            repaint();
            return;
        }
}

void JorvQNTEditorTypes::KTrackPanel::paint(juce::Graphics& g)
{
    using namespace jorv::qnt::ui;
    const auto back = panel;
    // Divides by 1.1 and truncates, so a channel of 100 becomes 90; alpha is passed on unchanged.
    const auto darker = [](juce::uint8 c) { return (juce::uint8) (int) ((float) c * (1.0f / 1.1f)); };
    g.fillAll(juce::Colour(darker(back.getRed()), darker(back.getGreen()), darker(back.getBlue()), back.getAlpha()));

    const auto snapshot = connection.readModulationDisplayBlock();
    const float innerRight = (float) (getWidth() - 14);
    for (int i = 0; i < (int) lanes.size(); ++i)
    {
        const auto& lane = lanes[(size_t) i];
        const bool active = laneIsActive(i, snapshot);
        // Stores the state this pass draws, from its own snapshot. If that differs from the one
        // the tick saw, the next tick still compares against what is on screen.
        drawnActive[(size_t) i] = active;
        // Infers the layout from the bounds. In a wide lane the bar lies beside the page box; in a
        // compact lane 60 high the box ends 27 below the top and the bar starts at 31.
        const bool sameRow = lane.noteBar.getY() <= lane.pageBox.getBottom();
        const auto labelBounds = lane.laneLabel.getBounds().toFloat();
        const float inset = sameRow ? 6.0f : 2.0f;
        // The limit keeps the card's width from going negative on a very narrow panel.
        const float cardX = std::min(labelBounds.getX(), innerRight);
        const juce::Rectangle<float> card(cardX, labelBounds.getY() - inset, innerRight - cardX,
                                          labelBounds.getHeight() + 2.0f * inset);
        g.setColour(surface.withAlpha((juce::uint8) (i % 2 == 0 ? 0x2e : 0x1a)));
        g.fillRoundedRectangle(card, 5.0f);
        // Half a pixel in, the 1-pixel stroke stays inside the card's edge.
        const auto outline = card.reduced(0.5f);
        g.setColour(cream.withAlpha((juce::uint8) (active ? 0x33 : 0x11)));
        g.drawRoundedRectangle(outline, 5.0f, 1.0f);
        // Adds a strong outline, an inner green one and a bar at the left edge, so a lit lane does
        // not depend on the faint alpha step from 0x11 to 0x33.
        if (active && visualAccessibilityMode)
        {
            g.setColour(cream.withAlpha((juce::uint8) 0xe0));
            g.drawRoundedRectangle(outline, 5.0f, 1.8f);
            g.setColour(green.withAlpha((juce::uint8) 0xb8));
            g.drawRoundedRectangle(card.getX() + 2.5f, card.getY() + 2.5f, card.getWidth() - 5.0f, card.getHeight() - 5.0f, 3.0f, 1.0f);
            g.setColour(cream.withAlpha((juce::uint8) 0xdb));
            g.fillRoundedRectangle(card.getX(), card.getY() + 7.0f, 4.0f, card.getHeight() - 14.0f, 1.5f);
        }

        const float transposeCentre = (float) lane.transposeSlider.getY() + (float) lane.transposeSlider.getHeight() / 2.0f;
        const auto connect = [&](const juce::Component& left, const juce::Component& right) {
            if (left.getWidth() <= 0 || left.getHeight() <= 0 || right.getWidth() <= 0 || right.getHeight() <= 0)
                return;
            const float leftCentre = (float) left.getY() + (float) left.getHeight() / 2.0f;
            const float rightCentre = (float) right.getY() + (float) right.getHeight() / 2.0f;
            const int gap = right.getX() - left.getRight();
            // Joins only neighbours on about the same height with space between them. In the
            // compact layout the note bar sits below and further left, so only channel and
            // transpose are linked.
            if (std::abs(leftCentre - rightCentre) > 6.0f || gap <= 0)
                return;
            g.setColour(active ? green.withAlpha((juce::uint8) 0x52) : muted.withAlpha((juce::uint8) 0x26));
            // Both links use the transpose slider's centre, which keeps them in one straight line,
            // and overlap each neighbour by half a pixel.
            g.fillRoundedRectangle((float) left.getRight() - 0.5f, transposeCentre - 1.0f, (float) gap + 1.0f, 2.0f, 1.0f);
        };
        connect(lane.channelBox, lane.transposeSlider);
        connect(lane.transposeSlider, lane.noteBar);

        if (sameRow)
        {
            drawComboLabel(g, lane.pageBox, "PAGE");
            drawComboLabel(g, lane.destinationBox, "PARAM");
            drawComboLabel(g, lane.channelBox, "CH");
            drawColumnLabel(g, lane.transposeSlider.getBounds(), "TRANS");
            drawColumnLabel(g, lane.noteBar.getBounds(), "NOTE RANGE");
            drawColumnLabel(g, lane.valueBar.getBounds(), "VALUE RANGE");
            drawComboLabel(g, lane.modeBox, "MODE");
            drawColumnLabel(g, lane.glideSlider.getBounds(), "GLIDE");
        }
    }
}
