#pragma once

#include <juce_core/juce_core.h>

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder
{
public:
    TempFolder()
        // A unique name: tests run in parallel processes, and two of them picking the same
        // "nonexistent" name at once would share (and delete) one folder.
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("tessary-test-" + juce::Uuid().toDashedString()))
    {
        folder.createDirectory();
    }

    ~TempFolder()
    {
        // Restore permissions a test may have taken away, so that the folder can be removed.
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

    const juce::File& get() const { return folder; }
    juce::File operator/ (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;
};
