#include "support/CreatureFixture.h"

namespace jorv::qnt::test
{
namespace
{
// Counts what the panel asks to have repainted.
class RepaintCounter final : public juce::CachedComponentImage
{
public:
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate(const juce::Rectangle<int>&) override
    {
        ++count;
        return true;
    }
    void releaseResources() override {}

    int count = 0;
};

// The panel in a window of its own, its timer called by hand at the test's clock.
class CreatureTimer : public CreatureTest
{
protected:
    CreaturePlayPanel& openOnScreen()
    {
        auto& p = makePanel();
        p.setSize(500, 360);
        p.addToDesktop(0);
        p.setVisible(true);
        repaints = new RepaintCounter();
        p.setCachedComponentImage(repaints); // owned by the panel
        return p;
    }

    // One tick at now + ms.
    void tickAfter(double ms, bool blockArrives)
    {
        nowMs += ms;
        if (blockArrives)
            ++source->blockCounter;
        panel->timerCallback();
    }

    RepaintCounter* repaints = nullptr;
};

TEST_F(CreatureTimer, BlocksArrivingKeepItAnimatingAtSixteenMilliseconds)
{
    auto& p = openOnScreen();
    ASSERT_TRUE(p.isOnScreen());
    for (int i = 1; i <= 120; ++i)
    {
        tickAfter(16.0, true);
        ASSERT_TRUE(p.isTimerRunning());
        EXPECT_EQ(p.getTimerInterval(), 16);
        EXPECT_NEAR(p.animationTime, (float) i / 60.0f, 1.0e-4f);
    }
}

// Blocks stop: within one tick after 1300 ms the timer drops to 250 ms,
// refreshes once (with the slime's 0.25 s step) and repaints no more.
TEST_F(CreatureTimer, BlocksStoppingLetItGoIdleAfterThirteenHundredMilliseconds)
{
    auto& p = openOnScreen();
    tickAfter(16.0, true);
    const double lastBlock = nowMs;
    while (nowMs + 16.0 - lastBlock <= 1300.0)
    {
        tickAfter(16.0, false);
        EXPECT_EQ(p.getTimerInterval(), 16);
    }
    const float clockBefore = p.animationTime;
    const int readsBefore = source->tapReads;
    repaints->count = 0;
    tickAfter(16.0, false); // now more than 1300 ms since the last block
    EXPECT_EQ(p.getTimerInterval(), 250);
    EXPECT_TRUE(p.idleTimerMode);
    EXPECT_EQ(source->tapReads, readsBefore + 1);
    EXPECT_EQ(p.animationTime, clockBefore);
    EXPECT_GT(repaints->count, 0);

    repaints->count = 0;
    for (int i = 0; i < 20; ++i)
        tickAfter(250.0, false);
    EXPECT_EQ(repaints->count, 0);
    EXPECT_EQ(source->tapReads, readsBefore + 1);
    EXPECT_EQ(p.animationTime, clockBefore);

    tickAfter(250.0, true); // audio again
    EXPECT_EQ(p.getTimerInterval(), 16);
    EXPECT_GT(p.animationTime, clockBefore);
}

// A suspended or bypassed processor counts as silent even while blocks arrive.
TEST_F(CreatureTimer, SuspendedOrBypassedGoesIdleWhileBlocksArrive)
{
    for (const bool suspended : { true, false })
    {
        auto& p = openOnScreen();
        source->suspended = suspended;
        source->bypassed = ! suspended;
        tickAfter(16.0, true);
        EXPECT_EQ(p.getTimerInterval(), 250) << suspended;
        const float clock = p.animationTime;
        tickAfter(250.0, true);
        EXPECT_EQ(p.animationTime, clock);
    }
}

// Showing the panel brings 16 ms back at once; hidden, ticks do nothing.
TEST_F(CreatureTimer, ShowingWakesItAndHiddenTicksDoNothing)
{
    auto& p = openOnScreen();
    source->suspended = true;
    tickAfter(16.0, false);
    ASSERT_EQ(p.getTimerInterval(), 250);

    p.setVisible(false);
    const int reads = source->tapReads;
    const float clock = p.animationTime;
    repaints->count = 0;
    source->suspended = false;
    for (int i = 0; i < 10; ++i)
        tickAfter(16.0, true);
    EXPECT_EQ(source->tapReads, reads);
    EXPECT_EQ(p.animationTime, clock);
    EXPECT_EQ(repaints->count, 0);

    p.setVisible(true);
    EXPECT_EQ(p.getTimerInterval(), 16);
    EXPECT_FALSE(p.idleTimerMode);
}

// A hovered tap or a glow still fading keeps it animating without audio;
// once all of it has faded the panel idles.
TEST_F(CreatureTimer, InteractionKeepsItAnimatingWithoutAudio)
{
    auto& p = openOnScreen();
    source->suspended = true;
    const struct { const char* what; std::function<void(CreaturePlayPanel&)> set; } cases[] {
        { "hovered tap", [](CreaturePlayPanel& c) { c.hoverTapIndex = 3; } },
        { "pressed side", [](CreaturePlayPanel& c) { c.pressedBodySide = 1; } },
        { "release pulse", [](CreaturePlayPanel& c) { c.tapReleasePulse[5] = 0.5f; } },
        { "release glow", [](CreaturePlayPanel& c) { c.releaseGlow = 0.5f; } },
    };
    for (const auto& c : cases)
    {
        c.set(p);
        tickAfter(16.0, false);
        EXPECT_EQ(p.getTimerInterval(), 16) << c.what;
        p.hoverTapIndex = -1;
        p.pressedBodySide = -1;
        p.tapReleasePulse.fill(0.0f);
        p.tapGrabGlow.fill(0.0f); // the hover's glow, raised by the animated tick
        p.tapGrabHalo.fill(0.0f);
        p.releaseGlow = 0.0f;
        tickAfter(16.0, false);
        EXPECT_EQ(p.getTimerInterval(), 250) << c.what;
    }
}
} // namespace
} // namespace jorv::qnt::test
