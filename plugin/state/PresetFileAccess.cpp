/*
 * Reads, replaces and compares files on disk through a mix of JUCE streams and POSIX calls.
 * Reading goes through a status check first, then a bounded read into memory, and the digest is
 * built on that same read, so both accept the same files. Writing goes the other way: bytes land
 * in a temporary file, are checked, and only then take the target's name. Nothing is kept between
 * calls.
 */
#include "plugin/state/PresetFileAccess.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cstdio>
#include <sys/stat.h>

namespace jorv::qnt::presetfiles
{
namespace
{
bool statusOf(const juce::File& file, struct stat& info)
{
    const auto path = file.getFullPathName();
    return path.isNotEmpty() && ::stat(path.toRawUTF8(), &info) == 0;
}
} // namespace

bool readRegularFile(const juce::File& file, juce::MemoryBlock& content)
{
    content.reset();
    struct stat info {};
    // Checked before opening, because opening a pipe for reading can block until something writes
    // to it.
    if (! statusOf(file, info) || ! S_ISREG(info.st_mode) || info.st_size < 0 || info.st_size > maxReadableFileBytes)
        return false;

    juce::FileInputStream in(file);
    if (! in.openedOk())
        return false;

    // Read what the stream gives, bounded again: the file may grow meanwhile.
    const auto expected = (size_t) in.getTotalLength();
    if ((juce::int64) expected > maxReadableFileBytes)
        return false;
    content.setSize(expected);
    // A file of zero bytes skips the read and succeeds with an empty block.
    if (expected > 0 && in.read(content.getData(), expected) != (int) expected)
    {
        content.reset();
        return false;
    }
    return true;
}

bool replaceFileWithData(const juce::File& target, const void* data, size_t size, size_t streamBufferBytes)
{
    if (target.getFullPathName().isEmpty() || (data == nullptr && size > 0))
        return false;

    // Its destructor deletes the temporary file, so the early returns below leave nothing behind.
    juce::TemporaryFile temporary(target, juce::TemporaryFile::useHiddenFile);
    {
        // The inner scope closes the stream before the size is read and the file renamed.
        juce::FileOutputStream out(temporary.getFile(), streamBufferBytes);
        if (! out.openedOk() || (size > 0 && ! out.write(data, size)))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    // A short write leaves no error on the stream, so the size is checked too.
    if (temporary.getFile().getSize() != (juce::int64) size)
        return false;
    // A rename within one folder replaces the target in one step; unlike the
    // framework's move it never falls back to copying over the target.
    return ::rename(temporary.getFile().getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

juce::String sha256OfFile(const juce::File& file)
{
    juce::MemoryBlock content;
    if (! readRegularFile(file, content))
        return {};
    // An empty file still has a digest, so an empty string here means unreadable.
    return juce::SHA256(content).toHexString().toLowerCase();
}

juce::int64 modificationTimeMs(const juce::File& file)
{
    struct stat info {};
    if (! statusOf(file, info))
        return 0;
    // 12 s and 345,678,901 ns give 12,000 + 345 = 12,345.
    return (juce::int64) info.st_mtim.tv_sec * 1000 + (juce::int64) info.st_mtim.tv_nsec / 1000000;
}

bool hasPresetExtension(const juce::File& file)
{
    return file.getFileExtension().equalsIgnoreCase(presetExtension);
}

bool isDirectlyInside(const juce::File& file, const juce::File& folder)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty() || folder.getFullPathName().isEmpty())
        return false;
    return path.upToLastOccurrenceOf(juce::File::getSeparatorString(), false, false)
        .equalsIgnoreCase(folder.getFullPathName());
}

bool isSameFileOnDisk(const juce::File& a, const juce::File& b)
{
    struct stat first {}, second {};
    // Two paths with nothing at them are not the same file.
    return statusOf(a, first) && statusOf(b, second) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
} // namespace jorv::qnt::presetfiles
