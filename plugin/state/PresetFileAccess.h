#pragma once

#include "plugin/state/StateChunkReader.h"

#include <juce_core/juce_core.h>

// File access for preset files, the factory manifest and the performance set.
// Paths reach these functions from sets, manifests and MIDI selections that a
// user or another program wrote, so only regular files of a bounded size are
// ever read: a folder, a device, a pipe or a huge file counts as unreadable.
namespace jorv::qnt::presetfiles
{
inline constexpr const char* presetExtension = ".jorvqntpreset";
inline constexpr const char* performanceSetExtension = ".jorvqntset";
// A preset file is one patch: the state reader's own limit.
inline constexpr juce::int64 maxReadableFileBytes = maxStateBytes;

// The whole content of a regular file of at most maxReadableFileBytes bytes
// (symbolic links followed). False, with the block emptied, for anything else
// or when the read comes up short.
bool readRegularFile(const juce::File& file, juce::MemoryBlock& content);

// Writes the bytes to a hidden file beside the target and renames it over the
// target, so a failed or short write (a full disk) or a target that cannot be
// replaced (a folder) leaves whatever was at the target as it was. True only
// when the target now holds exactly the bytes.
bool replaceFileWithData(const juce::File& target, const void* data, size_t size, size_t streamBufferBytes);

// The SHA-256 digest of a readable file as 64 lower-case hexadecimal digits;
// empty when the file is not readable by the rule above.
juce::String sha256OfFile(const juce::File& file);

// Last-modification time in milliseconds since 1970, with the file system's
// sub-second part (seconds x 1000 + nanoseconds / 1,000,000); 0 when there is
// nothing at the path or its status cannot be read.
juce::int64 modificationTimeMs(const juce::File& file);

// Whether the extension is ".jorvqntpreset", ignoring case.
bool hasPresetExtension(const juce::File& file);

// Whether the path up to the file's last separator equals the folder's full
// path, ignoring case. Paths are compared as written: links are not resolved.
bool isDirectlyInside(const juce::File& file, const juce::File& folder);

// Whether two paths name the same file on disk (same device and inode).
bool isSameFileOnDisk(const juce::File& a, const juce::File& b);
} // namespace jorv::qnt::presetfiles
