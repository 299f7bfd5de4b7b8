/*
 * Supplies one expected tap map as XML text and a recursive comparison of two XML trees for tests.
 * The comparison walks the expected element, its attributes and then its children, and looks up
 * the matching item in the actual element. Attributes are matched by name, so their order is free,
 * while child elements are matched by index, so the same taps in another order fail.
 */
#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace jorv::qnt::test
{
// The "CustomTapMap" subtree that the Three Head recipe writes into a fresh
// processor from juce::Random(1), as XML. The host test loads it into the
// VST3 bundle; a unit test checks that the generator still writes it.
inline constexpr const char* threeHeadRecipeMapXml = R"(
<CustomTapMap active="1" spread="-0.1000220328569412" skew="-0.05037757754325867" spreadLeftOffset="0.0" spreadRightOffset="0.0" skewLeftOffset="0.0" skewRightOffset="0.0" spreadScope="0" skewScope="0" alt="0.7883169651031494" jitter="0.0619155541062355" movementShape="0">
    <Tap index="0" side="0" position="0.6800000071525574" level="0.2800696790218353" phase="0.4792905449867249" polarity="-0.5303282737731934" movementShape="0" muted="0"/>
    <Tap index="1" side="0" position="1.0" level="0.3540510237216949" phase="0.4268300533294678" polarity="0.5829021334648132" movementShape="0" muted="0"/>
    <Tap index="2" side="0" position="1.320000052452087" level="0.327600508928299" phase="0.3516829013824463" polarity="-0.9666544198989868" movementShape="0" muted="0"/>
    <Tap index="3" side="0" position="0.7400000095367432" level="0.1644603312015533" phase="0.09669828414916992" polarity="0.65704345703125" movementShape="0" muted="0"/>
    <Tap index="4" side="0" position="1.059999942779541" level="0.1461476236581802" phase="0.03871774673461914" polarity="-0.5533021688461304" movementShape="0" muted="0"/>
    <Tap index="5" side="0" position="1.399999976158142" level="0.1876906752586365" phase="0.9636907577514648" polarity="0.5378281474113464" movementShape="0" muted="0"/>
    <Tap index="6" side="1" position="0.7200000286102295" level="0.3079918324947357" phase="0.01580226421356201" polarity="0.5432710647583008" movementShape="0" muted="0"/>
    <Tap index="7" side="1" position="1.039999961853027" level="0.3919888138771057" phase="0.959574818611145" polarity="-0.6922076940536499" movementShape="1" muted="0"/>
    <Tap index="8" side="1" position="1.379999995231628" level="0.2750368714332581" phase="0.885526180267334" polarity="0.8193930983543396" movementShape="0" muted="0"/>
    <Tap index="9" side="1" position="0.800000011920929" level="0.1713389009237289" phase="0.6375787258148193" polarity="-0.8192111253738403" movementShape="0" muted="0"/>
    <Tap index="10" side="1" position="1.120000004768372" level="0.1183832064270973" phase="0.5747885704040527" polarity="0.7725179195404053" movementShape="0" muted="0"/>
    <Tap index="11" side="1" position="1.480000019073486" level="0.1952799409627914" phase="0.4998688697814941" polarity="-0.5331343412399292" movementShape="0" muted="0"/>
</CustomTapMap>
)";

// Same element and attribute names; attribute values equal as numbers.
inline void expectSameXmlNumbers(const juce::XmlElement& actual, const juce::XmlElement& expected)
{
    // A failed ASSERT leaves this call alone, not the callers above it in the recursion: after a
    // mismatch in one child the parent goes on to the next.
    ASSERT_EQ(actual.getTagName(), expected.getTagName());
    // Equal counts plus the lookup of each expected name below mean that an extra attribute in the
    // actual element can't go unnoticed.
    ASSERT_EQ(actual.getNumAttributes(), expected.getNumAttributes()) << expected.getTagName();
    for (int i = 0; i < expected.getNumAttributes(); ++i)
    {
        const auto name = expected.getAttributeName(i);
        ASSERT_TRUE(actual.hasAttribute(name)) << name;
        // Both texts are parsed as double, so 0.0 and 0 match; the attributes therefore need
        // numeric text. EXPECT_DOUBLE_EQ allows a few units in the last place, and as a non-fatal
        // check it lets the loop report the other attributes too.
        EXPECT_DOUBLE_EQ(actual.getDoubleAttribute(name), expected.getDoubleAttribute(name)) << name;
    }
    // The counts must match before the loop: getChildElement gives null past the end, and the loop
    // dereferences its result.
    ASSERT_EQ(actual.getNumChildElements(), expected.getNumChildElements());
    for (int i = 0; i < expected.getNumChildElements(); ++i)
        expectSameXmlNumbers(*actual.getChildElement(i), *expected.getChildElement(i));
}
} // namespace jorv::qnt::test
