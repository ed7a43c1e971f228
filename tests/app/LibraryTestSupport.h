#pragma once

// An editor showing a library folder of preset files, and what the library file tests check.
#include "AppTestSupport.h"
#include "core/DumpFixtures.h"
#include "core/models/HalvornModel.h"
#include "support/AppPrivateTrash.h"
#include "support/EditorHarness.h"

#include <gtest/gtest.h>

#include <map>

// Paths in tests read as paths.
inline juce::File operator/ (const juce::File& folder, const juce::String& name)
{
    return folder.getChildFile (name);
}

class LibraryTest : public ::testing::Test
{
protected:
    using Bytes = DumpFixtures::Bytes;

    void SetUp() override
    {
        ASSERT_TRUE (privateTrash().isPrivate()) << "GIO was used before the private home was set up";
        trash().deleteRecursively();
        ASSERT_TRUE (library().createDirectory());
        ASSERT_TRUE (elsewhere().createDirectory());
    }

    void TearDown() override
    {
        harness.reset();
        trash().deleteRecursively();
    }

    // No instrument is needed: the window starts on the first model of the catalogue.
    static const DeviceInfo& model() { return HalvornData::getDeviceInfo(); }
    static juce::File trash() { return privateTrash().trashFolder(); }

    juce::File library() const { return home.libraryFolder(); }
    juce::File elsewhere() const { return home.get().getChildFile ("Elsewhere"); }

    // A preset dump named `name`; the seed makes presets of one name differ.
    static Bytes dump (const std::string& name, uint32_t seed = 1)
    {
        DumpFixtures::DumpLayout layout;
        layout.name = name;
        layout.seed = seed;
        return DumpFixtures::concat (DumpFixtures::makeDump (model(), layout));
    }

    static juce::File write (const juce::File& file, const Bytes& bytes)
    {
        EXPECT_TRUE (DumpFixtures::writeBytes (file, bytes)) << file.getFullPathName();
        return file;
    }

    static Bytes read (const juce::File& file) { return DumpFixtures::readBytes (file); }

    // The preset name inside a file, as the library reads it.
    static juce::String nameInside (const juce::File& file)
    {
        return MidiSysex::makeLibraryPreset (model(), file).name;
    }

    // Every file of a folder with its content.
    static std::map<juce::String, Bytes> contentsOf (const juce::File& folder)
    {
        std::map<juce::String, Bytes> files;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
            files[file.getFileName()] = read (file);
        return files;
    }

    EditorHarness& open()
    {
        harness.reset();
        harness = std::make_unique<EditorHarness> (ports);
        EXPECT_EQ (pane().getSelectedFolder(), library().getFullPathName());
        return *harness;
    }

    TessaryAudioProcessorEditor& editor() { return harness->editor(); }
    PresetPane& pane() { return harness->editor().getLibraryPane(); }

    // The file names of the rows, in the order shown.
    juce::StringArray rowFiles()
    {
        juce::StringArray names;
        for (const auto& preset : pane().getLibrary())
            names.add (preset.file.getFileName());
        return names;
    }

    int idOf (const juce::String& fileName)
    {
        for (const auto& preset : pane().getLibrary())
            if (preset.file.getFileName() == fileName)
                return preset.id;
        ADD_FAILURE() << "no row for " << fileName;
        return -1;
    }

    // Selects the rows of these files, as a user's clicks would.
    void select (const juce::StringArray& fileNames)
    {
        juce::SparseSet<int> rows;
        const auto& shown = pane().filteredLibrary;
        for (int row = 0; row < shown.size(); ++row)
            if (fileNames.contains (shown.getReference (row).file.getFileName()))
                rows.addRange ({row, row + 1});
        pane().getList().setSelectedRows (rows);
        ASSERT_EQ (pane().numSelected(), fileNames.size());
    }

    bool waitForAlert (const juce::String& title)
    {
        return harness->pumpUntil (
            [&]
            {
                auto* alert = EditorHarness::findAlert();
                return alert != nullptr && alert->getName() == title;
            },
            3000);
    }

    bool waitUntil (const std::function<bool()>& condition) { return harness->pumpUntil (condition, 3000); }

    // Answers the open alert and waits until it is gone and its answer was acted on.
    void answer (const juce::String& button)
    {
        ASSERT_TRUE (EditorHarness::pressAlertButton (button)) << button;
        ASSERT_TRUE (waitUntil ([] { return EditorHarness::findAlert() == nullptr; }));
        harness->pump (20);
    }

    TempHome home;
    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    std::unique_ptr<EditorHarness> harness;
};
