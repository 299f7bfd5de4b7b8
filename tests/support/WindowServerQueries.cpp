// Built on its own (no precompiled header, no batch): the X headers' macros
// must not reach any other file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/WindowServerQueries.h"

namespace jorv::qnt::test
{
namespace
{
using PropertyRead = juce::X11Symbols::XGetWindowProperty;

// Holds the pointer that the table had before the hook. It is a plain global because the hook has
// to match a C function signature and gets no object to look it up in.
PropertyRead forwardedRead = nullptr;
int reads = 0;

int countedRead(::Display* display, ::Window window, Atom property, long offset, long length, Bool remove, Atom type,
                Atom* actualType, int* actualFormat, unsigned long* items, unsigned long* bytesAfter,
                unsigned char** data)
{
    ++reads;
    return forwardedRead(display, window, property, offset, length, remove, type, actualType, actualFormat, items,
                         bytesAfter, data);
}
} // namespace

ScopedWindowPropertyReadCounter::ScopedWindowPropertyReadCounter()
{
    auto* symbols = juce::X11Symbols::getInstance();
    forwardedRead = symbols->xGetWindowProperty;
    // The saved pointer must be set before this line, since countedRead calls through it. A second
    // counter alive at the same time would save countedRead itself, which would then call itself
    // without end.
    symbols->xGetWindowProperty = countedRead;
    reads = 0;
}

ScopedWindowPropertyReadCounter::~ScopedWindowPropertyReadCounter()
{
    juce::X11Symbols::getInstance()->xGetWindowProperty = forwardedRead;
}

int ScopedWindowPropertyReadCounter::count() const { return reads; }

void ScopedWindowPropertyReadCounter::reset() { reads = 0; }
} // namespace jorv::qnt::test
