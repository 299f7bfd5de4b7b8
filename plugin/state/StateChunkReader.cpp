#include "plugin/state/StateChunkReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace jorv::qnt
{
namespace
{
constexpr juce::uint32 binaryXmlMagic = 0x21324356; // "VC2!" read as a little-endian integer

bool startsWith(const char* at, const char* end, const char* prefix)
{
    const auto n = std::strlen(prefix);
    return (size_t) (end - at) >= n && std::memcmp(at, prefix, n) == 0;
}

// Past the first occurrence of terminator at or after at; end when missing.
const char* skipPast(const char* at, const char* end, const char* terminator)
{
    const auto n = std::strlen(terminator);
    for (; (size_t) (end - at) >= n; ++at)
        if (std::memcmp(at, terminator, n) == 0)
            return at + n;
    return end;
}

// Parses text that lies wholly inside [begin, begin + length). The decoder
// gets a zero-padded copy: a multi-byte sequence cut off at the end then
// cannot make it read past the text.
std::unique_ptr<juce::XmlElement> parseText(const char* begin, size_t length)
{
    if (xmlElementNestingDepth(begin, length, maxStateElementDepth) > maxStateElementDepth)
        return nullptr;

    juce::HeapBlock<char> text(length + 4, true);
    std::memcpy(text.get(), begin, length);
    if (! juce::CharPointer_UTF8::isValidString(text.get(), (int) length))
        return nullptr;

    return juce::parseXML(juce::String(juce::CharPointer_UTF8(text.get())));
}
// The framework's base64 alphabet; its decoder reads any other character
// between '+' and 'z' as a zero and skips the rest.
bool isBase64Character(char c) noexcept
{
    return c == '.' || c == '+' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
} // namespace

int xmlElementNestingDepth(const char* text, size_t length, int limit)
{
    const char* at = text;
    const char* const end = text + length;
    int depth = 0, deepest = 0;

    while (at < end)
    {
        at = static_cast<const char*>(std::memchr(at, '<', (size_t) (end - at)));
        if (at == nullptr)
            break;

        if (startsWith(at, end, "<!--"))
            at = skipPast(at + 4, end, "-->");
        else if (startsWith(at, end, "<![CDATA["))
            at = skipPast(at + 9, end, "]]>");
        else if (startsWith(at, end, "<?"))
            at = skipPast(at + 2, end, "?>");
        else if (startsWith(at, end, "<!"))
            return std::numeric_limits<int>::max(); // a declaration: see the header
        else if (startsWith(at, end, "</"))
        {
            depth = std::max(0, depth - 1);
            at = skipPast(at + 2, end, ">");
        }
        else
        {
            // An opening tag: find its end outside quoted attribute values.
            char quote = 0;
            const char* p = at + 1;
            for (; p < end; ++p)
            {
                if (quote != 0)
                {
                    if (*p == quote)
                        quote = 0;
                }
                else if (*p == '"' || *p == '\'')
                    quote = *p;
                else if (*p == '>')
                    break;
            }
            const bool selfClosing = p < end && p[-1] == '/';
            deepest = std::max(deepest, depth + 1);
            if (! selfClosing)
                ++depth;
            at = p < end ? p + 1 : end;
        }

        if (deepest > limit)
            return deepest;
    }
    return deepest;
}

std::unique_ptr<juce::XmlElement> parseStateXmlFromBinary(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9)
        return nullptr;

    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != binaryXmlMagic)
        return nullptr;

    const auto available = (size_t) sizeInBytes - 8;
    const auto storedLength = (size_t) juce::ByteOrder::littleEndianInt(bytes + 4);

    // First reading: the stored length, cut to the bytes present. A length of
    // 0 or beyond the int range skips it.
    if (storedLength > 0 && storedLength <= (size_t) std::numeric_limits<int>::max())
    {
        const auto length = bytes[8] == 0 ? (size_t) 0 : std::min(storedLength, available);
        if (auto xml = parseText(bytes + 8, length))
            return xml;
    }

    // Second reading: the text up to the first NUL within the bytes present.
    const auto* nul = static_cast<const char*>(std::memchr(bytes + 8, 0, available));
    const auto length = nul != nullptr ? (size_t) (nul - (bytes + 8)) : available;
    if (length == 0)
        return nullptr;

    const char* start = bytes + 8;
    const char* const textEnd = start + length;
    while (start < textEnd && juce::CharacterFunctions::isWhitespace((juce::juce_wchar) (unsigned char) *start))
        ++start;
    if (start == textEnd || *start != '<')
        return nullptr;
    return parseText(start, (size_t) (textEnd - start));
}

// The framework's base64 text of a block is the block's size, a dot and six
// bits of the block to a character, and its decoder sizes the block from that
// number before it reads a character: ten characters could make 16 MiB of
// zeroes, a negative size a write through a null pointer. So the declared
// size must be what the text after the dot encodes, character for character,
// and within one state's limit: the block made is then three quarters of the
// text that holds it.
bool decodeStateBlockText(const juce::String& encoded, juce::MemoryBlock& decoded)
{
    const char* const text = encoded.toRawUTF8();
    const auto textBytes = encoded.getNumBytesAsUTF8();
    const auto* dot = static_cast<const char*>(std::memchr(text, '.', textBytes));
    if (dot == nullptr || dot == text || dot - text > 9)
        return false;

    size_t declared = 0;
    for (const char* digit = text; digit < dot; ++digit)
    {
        if (*digit < '0' || *digit > '9')
            return false;
        declared = declared * 10 + (size_t) (*digit - '0');
    }
    if (declared > (size_t) maxStateBytes)
        return false;

    const char* const body = dot + 1;
    const auto bodyBytes = (size_t) (text + textBytes - body);
    if (bodyBytes != (declared * 8 + 5) / 6 || ! std::all_of(body, body + bodyBytes, isBase64Character))
        return false;
    return decoded.fromBase64Encoding(encoded) && decoded.getSize() == declared;
}
} // namespace jorv::qnt
