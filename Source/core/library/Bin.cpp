/*
 * Moves library files to the system bin one at a time, sorting them into moved and not moved, and
 * builds the status line. A default-constructed File is refused before SystemBin is asked.
 */
#include "core/library/Bin.h"

#include "core/platform/SystemBin.h"

namespace Bin
{
namespace
{
juce::String presetCount (int count)
{
    // 1 gives "1 preset"; 0 and 2 give "0 presets" and "2 presets".
    return juce::String (count) + (count == 1 ? " preset" : " presets");
}
} // namespace

bool moveToBin (const juce::File& file)
{
    if (file == juce::File())
        return false;

    return SystemBin::moveToBin (file);
}

BinMove moveToBin (const juce::Array<juce::File>& files)
{
    BinMove result;

    for (const auto& file : files)
        (moveToBin (file) ? result.moved : result.notMoved).add (file);

    return result;
}

juce::String binStatusText (int moved, int notMoved)
{
    auto text = "Moved " + presetCount (moved) + " to Bin";

    if (notMoved > 0)
        text << " (" << notMoved << " couldn't be moved)";

    return text;
}
} // namespace Bin
