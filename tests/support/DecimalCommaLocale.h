#pragma once

// Runs a test with the process locale set to one that writes a decimal comma
// (C library and C++ global locale), as a host started in Germany would, and
// restores the previous locales afterwards.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale>
#include <memory>
#include <stdexcept>
#include <string>

namespace jorv::qnt::test
{
enum class ProcessLocale
{
    classic,
    decimalComma
};

inline std::string processLocaleName(const ::testing::TestParamInfo<ProcessLocale>& info)
{
    return info.param == ProcessLocale::classic ? "ClassicLocale" : "DecimalCommaLocale";
}

class ScopedProcessLocale
{
public:
    explicit ScopedProcessLocale(ProcessLocale wanted)
    {
        if (const char* current = std::setlocale(LC_ALL, nullptr))
            previousC = current;
        if (wanted == ProcessLocale::classic)
            return;

        for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8" })
        {
            if (std::setlocale(LC_ALL, name) == nullptr)
                continue;
            char printed[16];
            std::snprintf(printed, sizeof(printed), "%.1f", 1.5);
            if (std::strcmp(printed, "1,5") != 0)
                continue;
            try
            {
                std::locale::global(std::locale(name));
            }
            catch (const std::runtime_error&)
            {
                // The C library locale alone still proves the point for printf/strtod.
            }
            active = name;
            return;
        }
        std::setlocale(LC_ALL, previousC.c_str());
    }

    ~ScopedProcessLocale()
    {
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, previousC.c_str());
    }

    // Empty when no decimal-comma locale is installed.
    const std::string& activeName() const noexcept { return active; }

    ScopedProcessLocale(const ScopedProcessLocale&) = delete;
    ScopedProcessLocale& operator=(const ScopedProcessLocale&) = delete;

private:
    std::string previousC { "C" };
    std::string active;
};

// Fixture for tables that must hold in both locales.
class LocaleIndependentTest : public ::testing::TestWithParam<ProcessLocale>
{
protected:
    void SetUp() override
    {
        locale = std::make_unique<ScopedProcessLocale>(GetParam());
        if (GetParam() == ProcessLocale::decimalComma)
        {
            ASSERT_FALSE(locale->activeName().empty())
                << "no locale with a decimal comma is installed (scripts/install-deps.sh generates de_DE.UTF-8)";
        }
    }

    void TearDown() override { locale.reset(); }

private:
    std::unique_ptr<ScopedProcessLocale> locale;
};
} // namespace jorv::qnt::test

// Runs every test of a LocaleIndependentTest suite once per locale.
#define JORVQNT_INSTANTIATE_IN_BOTH_LOCALES(suite)                                                            \
    INSTANTIATE_TEST_SUITE_P(Locales, suite,                                                                  \
                             ::testing::Values(::jorv::qnt::test::ProcessLocale::classic,                     \
                                               ::jorv::qnt::test::ProcessLocale::decimalComma),               \
                             ::jorv::qnt::test::processLocaleName)
