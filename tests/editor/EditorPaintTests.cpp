// The whole editor painted into an image, for each surface and deep page, at
// the smallest and largest window sizes. The PNGs are kept next to the test
// binary (editor-paint/) for a person to look at.
#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/RenderProbes.h"

using namespace jorv::qnt::test;

namespace
{
juce::Image paintWhole(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, true);
    return image;
}
} // namespace

TEST_F(EditorTest, TheWholeEditorPaintsOnEverySurfaceAndPage)
{
    auto& e = openEditor();
    const auto folderForPngs = artefactFolder("editor-paint");
    const juce::Point<int> sizes[] { { 1100, 720 }, { 1320, 920 } };
    for (const auto size : sizes)
    {
        e.setSize(size.x, size.y);
        e.setUiMode(Editor::playUiMode, false);
        const auto play = paintWhole(e);
        ASSERT_EQ(play.getWidth(), size.x);
        EXPECT_FALSE(isBlank(play));
        EXPECT_TRUE(writePng(play, folderForPngs.getChildFile("play-" + juce::String(size.x) + ".png")));

        e.setUiMode(Editor::deepUiMode, false);
        juce::Image previous;
        for (int page = 0; page < 6; ++page)
        {
            e.setActiveMode(page, false);
            const auto deep = paintWhole(e);
            EXPECT_FALSE(sameImage(deep, play)) << page;
            if (previous.isValid())
            {
                EXPECT_FALSE(sameImage(deep, previous)) << page; // each page draws its own plate
            }
            previous = deep;
            EXPECT_TRUE(writePng(deep, folderForPngs.getChildFile("deep-" + juce::String(page) + "-"
                                                                   + juce::String(size.x) + ".png")));
        }
    }

    // A readout on screen is part of the picture.
    e.setUiMode(Editor::playUiMode, false);
    const auto before = paintWhole(e);
    e.showReadoutMessage("readout on screen", true);
    const auto after = paintWhole(e);
    EXPECT_FALSE(sameImage(before, after));
    EXPECT_TRUE(writePng(after, folderForPngs.getChildFile("play-readout.png")));
}
