#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace jorv::qnt
{
// The largest state the reader takes: one patch, as a chunk or as a program
// slot's block. A host project holds up to 128 slot blocks beside its own
// patch, so the limit applies to each of them, never to the project's sum:
// whatever the writer makes of a full set of programs reads back.
inline constexpr int maxStateBytes = 16 * 1024 * 1024;

// The deepest element nesting a state chunk may hold. Written chunks nest
// three levels ("Parameters", a subtree, its children); the framework's XML
// reader and the tree functions recurse once per level, so far deeper text
// would exhaust the stack long before the 16 MiB size limit stops it.
inline constexpr int maxStateElementDepth = 32;

// The depth of element nesting in XML text, counted without parsing it:
// comments, CDATA, processing instructions and quoted attribute values are
// skipped. Stops counting once limit is passed. A declaration ("<!DOCTYPE")
// counts as too deep: no chunk holds one, and the framework's reader expands
// the entities it declares recursively, without bound.
int xmlElementNestingDepth(const char* text, size_t length, int limit);

// The tolerant reader of the framework's binary XML chunk: "VC2!", a
// little-endian 32-bit text length, the UTF-8 text, a NUL. Null for anything
// malformed; never reads outside the given bytes.
std::unique_ptr<juce::XmlElement> parseStateXmlFromBinary(const void* data, int sizeInBytes);

// A program slot's block from the framework's base64 text of it ("size.text").
// False, with the block untouched, unless the declared size is at most one
// state's limit and exactly what the text encodes in the framework's
// alphabet: the block made is never larger than the text asks for.
bool decodeStateBlockText(const juce::String& encoded, juce::MemoryBlock& decoded);
} // namespace jorv::qnt
