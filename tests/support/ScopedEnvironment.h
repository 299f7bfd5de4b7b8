#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

namespace jorv::qnt::test
{
// Sets (or unsets) one environment variable for the life of a scope and puts
// back what was there before.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable(const char* variableName, std::optional<std::string> value) : name(variableName)
    {
        if (const char* old = std::getenv(name.c_str()))
            previous = std::string(old);
        apply(value);
    }

    ~ScopedEnvironmentVariable() { apply(previous); }

    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    void apply(const std::optional<std::string>& value)
    {
        if (value.has_value())
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

    std::string name;
    std::optional<std::string> previous;
};

// A fresh folder below the system temporary folder, deleted with everything in
// it at the end of the scope.
class ScopedTemporaryFolder
{
public:
    // mkdtemp makes the folder and its unique name in one step: tests run as
    // parallel processes, and a name merely found free could be taken by two.
    ScopedTemporaryFolder() : folder(makeUniqueFolder()) {}

    ~ScopedTemporaryFolder() { folder.deleteRecursively(); }

    ScopedTemporaryFolder(const ScopedTemporaryFolder&) = delete;
    ScopedTemporaryFolder& operator=(const ScopedTemporaryFolder&) = delete;

    const juce::File& get() const noexcept { return folder; }
    juce::File child(const juce::String& relativePath) const { return folder.getChildFile(relativePath); }

private:
    static juce::File makeUniqueFolder()
    {
        auto pattern = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("jorvqnt-test-XXXXXX").getFullPathName().toStdString();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        return juce::File(juce::String(pattern));
    }

    juce::File folder;
};
} // namespace jorv::qnt::test
