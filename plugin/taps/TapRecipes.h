/*
 * Defines the recipe numbering that the rest of the generation relies on, together with the tables
 * and small tests built on it. A recipe's value indexes the info table, forms its menu item id
 * and, through range comparisons, decides its family and its position rule. The values and the
 * order of the tables therefore have to change together. Lookups that take a recipe from outside
 * clamp it first, while the family tests compare the value as it comes.
 */
#pragma once

#include <array>
#include <cstddef>

// The 48 tap-map recipes as data: their values, display names, the recipe
// menu's submenus and sections, and the families the shared generation steps
// tell apart. The generator lives in TapRecipeGenerator.*.
namespace jorv::qnt
{
// The fixed int type lets a value outside the list be held and then clamped. The values run
// without gaps, and whole groups are recognised by their first and last members, so a recipe
// inserted in the middle renumbers all that follow and must fall inside the right group.
enum CustomTapRecipe : int
{
    CentredGrid = 0,
    HarmonicRatio,
    EuclideanGrid,
    Polyrhythm,
    MirroredGrid,
    EqualTempered,
    GoldenRatio,
    PrimeRatio,
    QuartalStack,
    PentatonicSpread,
    MinorNine,
    WholeTone,
    Diminished,
    Suspended,
    Overtone,
    // Value 15 and the upper bound of the musical group: customTapRecipePositions sends everything
    // up to here to the musical rules.
    Undertone,
    Tresillo,
    Clave,
    BellPattern,
    Polymetre3x5,
    Polymetre5x7,
    Polymetre7x12,
    // Value 22, the end of the rhythm group both for the choice of position rule and for
    // isRhythmRecipe.
    TupletCloud,
    Fibonacci,
    PrimeLadder,
    FareyFractions,
    VanDerCorput,
    Halton,
    Chebyshev,
    ModuloRings,
    PrecisionLattice,
    PrimeMicroShift,
    // Value 32, which closes the sequence group and also the precision family, the last three
    // recipes of that group.
    CombMicroscope,
    ThreeHead,
    SixHead,
    CassetteWear,
    SpliceCluster,
    AzimuthDrift,
    CapstanSlip,
    ReelFlange,
    // Value 40 and the last tape recipe. It sits here by value although the menu shows it right
    // after Six Head, so menu neighbours do not tell which family range a recipe belongs to.
    DubHeadStack,
    Cellular,
    GrayCode,
    LogisticClamp,
    Attractor,
    BlueNoise,
    // Value 46, the last recipe with a position rule of its own.
    PhaseLattice,
    // Must stay the highest value, because clampedCustomTapRecipe uses it as the upper limit.
    MutateCurrent
};

// Has to equal MutateCurrent + 1, as it sizes the info table and the menu order. Too large a count
// would leave trailing info entries with null names.
inline constexpr int numCustomTapRecipes = 48;

// The editor's recipe menu item id of a recipe is this plus its value.
inline constexpr int customTapRecipeMenuIdBase = 700;

// The texts are pointers to string literals, so entries can be constexpr and nobody has to free
// them.
struct CustomTapRecipeInfo
{
    // Repeats the entry's own index. customTapRecipeName looks up by position and does not compare
    // this field, so a row in the wrong place would give a wrong name without any error.
    CustomTapRecipe recipe;
    const char* displayName;
    const char* submenu; // empty for Mutate Current, a main-menu item of its own
    const char* section;
};

// Indexed by value.
inline constexpr std::array<CustomTapRecipeInfo, numCustomTapRecipes> customTapRecipeInfos {{
    { CentredGrid, "Centred Grid", "MUSICAL / INTERVALS", "CLASSIC QNT" },
    { HarmonicRatio, "Harmonic Ratio", "MUSICAL / INTERVALS", "CLASSIC QNT" },
    { EuclideanGrid, "Euclidean Grid", "MUSICAL / INTERVALS", "CLASSIC QNT" },
    { Polyrhythm, "Polyrhythm", "MUSICAL / INTERVALS", "CLASSIC QNT" },
    { MirroredGrid, "Mirrored Grid", "MUSICAL / INTERVALS", "CLASSIC QNT" },
    { EqualTempered, "Equal Tempered", "MUSICAL / INTERVALS", "CLASSIC QNT" },
    { GoldenRatio, "Golden Ratio", "MUSICAL / INTERVALS", "CLASSIC QNT" },
    { PrimeRatio, "Prime Ratio", "MUSICAL / INTERVALS", "CLASSIC QNT" },
    { QuartalStack, "Quartal Stack", "MUSICAL / INTERVALS", "HARMONY" },
    { PentatonicSpread, "Pentatonic Spread", "MUSICAL / INTERVALS", "HARMONY" },
    { MinorNine, "Minor Nine", "MUSICAL / INTERVALS", "HARMONY" },
    { WholeTone, "Whole Tone", "MUSICAL / INTERVALS", "HARMONY" },
    { Diminished, "Diminished", "MUSICAL / INTERVALS", "HARMONY" },
    { Suspended, "Suspended", "MUSICAL / INTERVALS", "HARMONY" },
    { Overtone, "Overtone", "MUSICAL / INTERVALS", "HARMONY" },
    { Undertone, "Undertone", "MUSICAL / INTERVALS", "HARMONY" },
    { Tresillo, "Tresillo", "RHYTHM / GRID", "GRID FEEL" },
    { Clave, "Clave", "RHYTHM / GRID", "GRID FEEL" },
    { BellPattern, "Bell Pattern", "RHYTHM / GRID", "GRID FEEL" },
    { Polymetre3x5, "3:5 Polymetre", "RHYTHM / GRID", "POLYMETRE" },
    { Polymetre5x7, "5:7 Polymetre", "RHYTHM / GRID", "POLYMETRE" },
    { Polymetre7x12, "7:12 Polymetre", "RHYTHM / GRID", "POLYMETRE" },
    { TupletCloud, "Tuplet Cloud", "RHYTHM / GRID", "POLYMETRE" },
    { Fibonacci, "Fibonacci", "MATH / SEQUENCES", "NUMBER FAMILIES" },
    { PrimeLadder, "Prime Ladder", "MATH / SEQUENCES", "NUMBER FAMILIES" },
    { FareyFractions, "Farey Fractions", "MATH / SEQUENCES", "NUMBER FAMILIES" },
    { VanDerCorput, "Van Der Corput", "MATH / SEQUENCES", "DISTRIBUTION" },
    { Halton, "Halton", "MATH / SEQUENCES", "DISTRIBUTION" },
    { Chebyshev, "Chebyshev", "MATH / SEQUENCES", "DISTRIBUTION" },
    { ModuloRings, "Modulo Rings", "MATH / SEQUENCES", "DISTRIBUTION" },
    { PrecisionLattice, "Precision Lattice", "MATH / SEQUENCES", "PRECISION" },
    { PrimeMicroShift, "Prime Micro Shift", "MATH / SEQUENCES", "PRECISION" },
    { CombMicroscope, "Comb Microscope", "MATH / SEQUENCES", "PRECISION" },
    { ThreeHead, "Three Head", "TAPE / HEADS", "HEAD PLACEMENT" },
    { SixHead, "Six Head", "TAPE / HEADS", "HEAD PLACEMENT" },
    { CassetteWear, "Cassette Wear", "TAPE / HEADS", "TAPE MOTION" },
    { SpliceCluster, "Splice Cluster", "TAPE / HEADS", "TAPE MOTION" },
    { AzimuthDrift, "Azimuth Drift", "TAPE / HEADS", "TAPE MOTION" },
    { CapstanSlip, "Capstan Slip", "TAPE / HEADS", "TAPE MOTION" },
    { ReelFlange, "Reel Flange", "TAPE / HEADS", "TAPE MOTION" },
    { DubHeadStack, "Dub Head Stack", "TAPE / HEADS", "HEAD PLACEMENT" },
    { Cellular, "Cellular", "EXPERIMENTAL", "DETERMINISTIC EXPERIMENTS" },
    { GrayCode, "Gray Code", "EXPERIMENTAL", "DETERMINISTIC EXPERIMENTS" },
    { LogisticClamp, "Logistic Clamp", "EXPERIMENTAL", "DETERMINISTIC EXPERIMENTS" },
    { Attractor, "Attractor", "EXPERIMENTAL", "DETERMINISTIC EXPERIMENTS" },
    { BlueNoise, "Blue Noise", "EXPERIMENTAL", "DETERMINISTIC EXPERIMENTS" },
    { PhaseLattice, "Phase Lattice", "EXPERIMENTAL", "DETERMINISTIC EXPERIMENTS" },
    { MutateCurrent, "Mutate Current", "", "" },
}};

// The recipes in the order the menu lists them: value order, except that Dub
// Head Stack joins its section right after Six Head. Mutate Current is last.
inline constexpr std::array<CustomTapRecipe, numCustomTapRecipes> customTapRecipeMenuOrder {{
    CentredGrid, HarmonicRatio, EuclideanGrid, Polyrhythm, MirroredGrid, EqualTempered, GoldenRatio, PrimeRatio,
    QuartalStack, PentatonicSpread, MinorNine, WholeTone, Diminished, Suspended, Overtone, Undertone,
    Tresillo, Clave, BellPattern, Polymetre3x5, Polymetre5x7, Polymetre7x12, TupletCloud,
    Fibonacci, PrimeLadder, FareyFractions, VanDerCorput, Halton, Chebyshev, ModuloRings,
    PrecisionLattice, PrimeMicroShift, CombMicroscope,
    ThreeHead, SixHead, DubHeadStack, CassetteWear, SpliceCluster, AzimuthDrift, CapstanSlip, ReelFlange,
    Cellular, GrayCode, LogisticClamp, Attractor, BlueNoise, PhaseLattice, MutateCurrent,
}};

// Mutate Current's own item in the editor's main tap menu.
inline constexpr const char* mutateCurrentMenuText = "MUTATE CURRENT MAP";

// Out-of-range values clamp: below 0 is Centred Grid, 47 and above Mutate Current.
inline constexpr CustomTapRecipe clampedCustomTapRecipe(int value) noexcept
{
    // Takes an int so that raw numbers and enumerators both fit: -3 becomes 0, 60 becomes 47, and
    // 12 stays 12.
    return static_cast<CustomTapRecipe>(value < 0 ? 0 : (value > MutateCurrent ? static_cast<int>(MutateCurrent) : value));
}

// Ids run from 700 to 747 and follow the value, not the place in the menu: Dub Head Stack is 740
// although it is listed between Six Head at 734 and Cassette Wear at 735.
inline constexpr int customTapRecipeMenuId(CustomTapRecipe recipe) noexcept
{
    return customTapRecipeMenuIdBase + static_cast<int>(clampedCustomTapRecipe(recipe));
}

inline constexpr const char* customTapRecipeName(CustomTapRecipe recipe) noexcept
{
    // The clamp keeps the index inside the table, so even an out-of-range recipe gets a name.
    return customTapRecipeInfos[static_cast<std::size_t>(clampedCustomTapRecipe(recipe))].displayName;
}

// Families the shared steps treat differently.
inline constexpr bool isRhythmRecipe(CustomTapRecipe r) noexcept { return r >= Tresillo && r <= TupletCloud; }
// Covers values 30 to 32, a part of the sequence group; the other sequence recipes belong to no
// family here.
inline constexpr bool isPrecisionRecipe(CustomTapRecipe r) noexcept { return r >= PrecisionLattice && r <= CombMicroscope; }
// Covers 33 to 40 and so includes the three head stack recipes.
inline constexpr bool isTapeRecipe(CustomTapRecipe r) noexcept { return r >= ThreeHead && r <= DubHeadStack; }
// A subset of the tape family that is not contiguous, hence the separate comparisons. Code that
// treats both differently has to test this one first.
inline constexpr bool isHeadStackRecipe(CustomTapRecipe r) noexcept { return r == ThreeHead || r == SixHead || r == DubHeadStack; }
// Covers 41 to 46. Mutate Current at 47 is left out and belongs to none of the families, so it
// takes the general ranges in the shared steps.
inline constexpr bool isExperimentalRecipe(CustomTapRecipe r) noexcept { return r >= Cellular && r <= PhaseLattice; }
} // namespace jorv::qnt
