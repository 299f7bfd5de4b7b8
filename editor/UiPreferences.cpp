/*
 * Turns the editor preferences into JSON text and back. The writer assembles the text by hand in a
 * fixed order, while the reader hands the text to JUCE's parser and then maps or limits each value
 * before storing it. Page names tie the two together: the writer indexes pageNames with
 * activeMode, and the reader searches the same array for the index.
 */
#include "editor/UiPreferences.h"

namespace jorv::qnt::ui
{
namespace
{
constexpr std::array<const char*, 6> pageNames { "taps", "lfo", "env", "xy", "ktrack", "random" };

bool isGlideChoice(int milliseconds) noexcept
{
    return milliseconds == 100 || milliseconds == 250 || milliseconds == 500 || milliseconds == 1000;
}

// The comparison is exact, so the caller trims and lower-cases first. Two further names map onto
// existing pages: "morph" gives 3, the index of "xy", and "help" gives 0. An unknown name gives
// the fallback.
int pageForName(const juce::String& name, int fallback)
{
    for (size_t i = 0; i < pageNames.size(); ++i)
        if (name == pageNames[i])
            return (int) i;
    if (name == "morph")
        return 3;
    if (name == "help")
        return 0;
    return fallback;
}
} // namespace

juce::String uiPreferencesText(const UiPreferences& preferences, const ThemePalette& palette)
{
    const juce::String newLine("\r\n");
    const juce::String visual = preferences.visualAccessibilityMode ? "true" : "false";
    // Guards the array index below: an activeMode such as 6 or -1 is written as "taps".
    const bool knownPage = preferences.activeMode >= 0 && preferences.activeMode < (int) pageNames.size();

    juce::String text;
    text << "{" << newLine;
    text << "  \"visualAccessibilityMode\": " << visual << "," << newLine;
    text << "  \"highContrastModulationCues\": " << visual << "," << newLine;
    text << "  \"presetSlideDurationMs\": " << juce::String(preferences.presetSlideDurationMs) << "," << newLine;
    // Modes 0 and 2 are both written as "deep", so a 0 reads back as 2.
    text << "  \"uiMode\": \"" << (preferences.uiMode == 1 ? "play" : "deep") << "\"," << newLine;
    text << "  \"activeMode\": \"" << (knownPage ? pageNames[(size_t) preferences.activeMode] : "taps") << "\"," << newLine;
    text << "  \"selectedLfoIndex\": " << juce::String(preferences.selectedLfoIndex) << "," << newLine;
    text << "  \"themeColours\": {" << newLine;
    for (size_t i = 0; i < allColourSlots.size(); ++i)
    {
        const auto slot = allColourSlots[i];
        text << "    \"" << colourSlotKey(slot) << "\": \"" << hexStringForColour(colourForSlot(palette, slot)) << "\"";
        text << (i + 1 < allColourSlots.size() ? "," : "") << newLine;
    }
    text << "  }" << newLine;
    text << "}" << newLine;
    return text;
}

bool readUiPreferencesText(const juce::String& text, UiPreferences& preferences, std::optional<ThemePalette>& theme)
{
    // The root value holds the reference that keeps the object alive, so it must outlast the
    // pointer. Failing here comes before any write to the outputs.
    const auto root = juce::JSON::parse(text);
    auto* object = root.getDynamicObject();
    if (object == nullptr || ! root.isObject())
        return false;

    if (object->hasProperty("visualAccessibilityMode"))
        preferences.visualAccessibilityMode = (bool) object->getProperty("visualAccessibilityMode");
    else
        preferences.visualAccessibilityMode = (bool) object->getProperty("highContrastModulationCues");

    const int glide = (int) object->getProperty("presetSlideDurationMs");
    // A value outside the four choices becomes 0: 300 gives 0, and so does a missing key, which
    // converts to 0.
    preferences.presetSlideDurationMs = isGlideChoice(glide) ? glide : 0;

    // Compared ignoring case but not trimmed: " deep" stays on the play surface.
    const auto surfaceName = object->getProperty("uiMode").toString();
    if (surfaceName.equalsIgnoreCase("main"))
        preferences.uiMode = 0;
    else if (surfaceName.equalsIgnoreCase("deep"))
        preferences.uiMode = 2;
    else if (surfaceName.equalsIgnoreCase("play"))
        preferences.uiMode = 1;

    if (object->hasProperty("activeMode"))
        preferences.activeMode = pageForName(object->getProperty("activeMode").toString().trim().toLowerCase(),
                                             preferences.activeMode);

    if (object->hasProperty("selectedLfoIndex"))
        preferences.selectedLfoIndex = juce::jlimit(0, 5, (int) object->getProperty("selectedLfoIndex"));

    const auto colours = object->getProperty("themeColours");
    if (auto* colourObject = colours.getDynamicObject(); colourObject != nullptr && colours.isObject())
    {
        // Starts from the defaults, not from the theme in use, so a missing or unreadable colour
        // falls back to its default. Without a colour object, theme is left untouched.
        auto palette = defaultThemePalette;
        for (const auto slot : allColourSlots)
        {
            const auto value = colourObject->getProperty(colourSlotKey(slot));
            juce::Colour parsed;
            if (value.isString() && parseHexColour(value.toString(), parsed))
                colourForSlot(palette, slot) = parsed;
        }
        theme = palette;
    }
    return true;
}
} // namespace jorv::qnt::ui
