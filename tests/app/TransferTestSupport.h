#pragma once

// A connected editor over a simulated Halvorn, and what the transfer tests check with it.
#include "AppTestSupport.h"
#include "support/EditorHarness.h"

#include <gtest/gtest.h>

class TransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (home.libraryFolder().createDirectory());
        halvorn = ports.addInstrument (SimulatedModel::halvorn());
        halvorn->fillWithPresets (20);
    }

    EditorHarness& open()
    {
        harness = std::make_unique<EditorHarness> (ports);
        EXPECT_TRUE (harness->waitUntilReady());
        return *harness;
    }

    TessaryAudioProcessorEditor& editor() { return harness->editor(); }
    juce::File library() const { return home.libraryFolder(); }

    void setFaults (const std::function<void (InstrumentSimulator::Faults&)>& change)
    {
        auto faults = halvorn->getFaults();
        change (faults);
        halvorn->setFaults (faults);
    }

    bool isCurrent (const std::shared_ptr<InstrumentSimulator>& instrument)
    {
        return harness->connection().getCurrentDevice().outputId ==
               instrument->getOutputPortInfo().identifier;
    }

    // The present device that is this instrument.
    DeviceModel presentDevice (const std::shared_ptr<InstrumentSimulator>& instrument)
    {
        for (const auto& device : harness->connection().getPresentDevices())
            if (device.info.outputId == instrument->getOutputPortInfo().identifier)
                return device;
        ADD_FAILURE() << "not present";
        return {};
    }

    // Selects these device slots, as a user's clicks would.
    void selectSlots (std::initializer_list<int> slots)
    {
        auto& pane = editor().getDevicePane();
        pane.clearSelection();
        juce::SparseSet<int> rows;
        for (const auto slot : slots)
            rows.addRange ({slot - 1, slot});
        pane.getList().setSelectedRows (rows);
    }

    // The bytes the instrument holds in a slot, as a file of that preset holds them.
    juce::MemoryBlock presetBytes (int slot) const
    {
        juce::MemoryBlock bytes;
        if (const auto parts = halvorn->getPreset (slot))
            for (const auto& part : *parts)
                bytes.append (part.data(), part.size());
        return bytes;
    }

    static juce::MemoryBlock fileBytes (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    // Runs the message loop until the status line says this, or a few seconds passed.
    bool waitForStatus (const juce::String& text, int timeoutMs = 8000)
    {
        return harness->pumpUntil ([&] { return harness->status() == text; }, timeoutMs);
    }

    // Runs the message loop until no transfer runs and the status line starts with this (and is not
    // a "...ing" line).
    bool waitForEnd (const juce::String& startOfStatus, int timeoutMs = 10000)
    {
        return harness->pumpUntil (
            [&]
            {
                const auto status = harness->status();
                return !editor().getTransfers().transferRunning() && status.startsWith (startOfStatus) &&
                       !status.endsWith ("...");
            },
            timeoutMs);
    }

    // Ticks the connection timer as well, for transfers cut short by an instrument going away.
    bool tickUntilStatusStarts (const juce::String& startOfStatus, int timeoutMs = 15000)
    {
        return harness->pumpUntil (
            [&]
            {
                harness->tick();
                return harness->status().startsWith (startOfStatus);
            },
            timeoutMs);
    }

    bool waitForAlert (const juce::String& title, int timeoutMs = 8000)
    {
        return harness->pumpUntil (
            [&]
            {
                auto* alert = EditorHarness::findAlert();
                return alert != nullptr && alert->getName() == title;
            },
            timeoutMs);
    }

    TempHome home;
    VirtualMidiPorts ports;
    ScopedMidiPortSystem installed{ports};
    std::shared_ptr<InstrumentSimulator> halvorn;
    std::unique_ptr<EditorHarness> harness;
};
