#pragma once

#include <juce_core/juce_core.h>

// The saved state is plain XML as JUCE writes it: an optional declaration, then elements with
// double-quoted attributes and nothing else. JUCE's XML reader can hang or read past the end
// of badly damaged text, so the text is checked against that shape first, in one linear pass.
namespace SimpleXml
{
bool isSimpleDocument (const juce::String& text, int maxDepth = 16);
} // namespace SimpleXml
