#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace jorv::qnt
{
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
} // namespace jorv::qnt
