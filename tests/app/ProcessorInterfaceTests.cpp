/*
 * Checks the processor's public surface: its default settings and their round trip through the
 * saved state, the process-wide device-claim registry under single-threaded and concurrent use,
 * and saved-device records that are found, created and labelled by id. The tests read the registry
 * directly through the static deviceClaims list, and each such read holds deviceClaimsLock.
 */
#include "app/process/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

// The processor as a host or a second window sees it: its settings are plain members, the claim
// registry is shared by every processor of the process, and the saved devices are kept by id.

TEST (ProcessorMembers, StartWithTheirDefaultsAndAreTheSettingsTheControllersRead)
{
    // The defaults are a 1280 by 780 editor, empty folder lists, no slot-number prefix, and no
    // saved or last device, and the look-and-feel getter returns the lookAndFeel member itself.
    TessaryAudioProcessor processor;
    EXPECT_EQ (processor.editorWidth, 1280);
    EXPECT_EQ (processor.editorHeight, 780);
    EXPECT_TRUE (processor.userLibraryFolders.isEmpty());
    EXPECT_TRUE (processor.hiddenDefaultLibraryFolders.isEmpty());
    EXPECT_TRUE (processor.defaultLibraryFolder.isEmpty());
    EXPECT_TRUE (processor.lastFileChooserFolder.isEmpty());
    EXPECT_FALSE (processor.addSlotNumPrefix);
    EXPECT_TRUE (processor.savedDevices.isEmpty());
    EXPECT_FALSE (processor.lastDevice.has_value());
    EXPECT_EQ (&processor.getTessaryLookAndFeel(), &processor.lookAndFeel);

    processor.userLibraryFolders.add ("/home/u/Sounds");
    processor.addSlotNumPrefix = true;
    processor.editorWidth = 1000;
    // getSettings shows the same storage as the public members, so a direct write is visible there
    // without any sync step.
    EXPECT_EQ (processor.getSettings().userLibraryFolders, juce::StringArray ("/home/u/Sounds"));
    EXPECT_TRUE (processor.getSettings().addSlotNumPrefix);

    // What is written directly is what is saved.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    TessaryAudioProcessor copy;
    copy.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (copy.userLibraryFolders, processor.userLibraryFolders);
    EXPECT_EQ (copy.editorWidth, 1000);
    EXPECT_TRUE (copy.addSlotNumPrefix);
}

// The claim rules are traced in order: an empty id is refused, claiming one's own id again
// succeeds, and a second processor is refused and keeps an empty claimed id. isDeviceClaimed
// reports only other processors' claims.
TEST (ProcessorClaims, OneOwnerPerDeviceAndOneDevicePerOwner)
{
    TessaryAudioProcessor first, second;

    EXPECT_FALSE (first.claimDevice ({})) << "empty ids are never claimed";
    EXPECT_TRUE (first.claimDevice ("port-a"));
    EXPECT_TRUE (first.claimDevice ("port-a")) << "claiming one's own device again succeeds";
    EXPECT_FALSE (second.claimDevice ("port-a"));
    EXPECT_EQ (second.getClaimedDeviceId(), "");

    EXPECT_TRUE (second.isDeviceClaimed ("port-a"));
    EXPECT_FALSE (first.isDeviceClaimed ("port-a")) << "one's own claim is not someone else's";
    EXPECT_FALSE (first.isDeviceClaimed ({}));

    // Claiming port-b while holding port-a moves first's claim rather than adding one, which is
    // why port-a is free for second afterwards.
    EXPECT_TRUE (first.claimDevice ("port-b"));
    EXPECT_EQ (first.getClaimedDeviceId(), "port-b");
    {
        // The registry is static and shared by every processor, so it is read only while holding
        // deviceClaimsLock.
        const juce::ScopedLock hold (TessaryAudioProcessor::deviceClaimsLock);
        int owned = 0;
        for (const auto& claim : TessaryAudioProcessor::deviceClaims)
            owned += claim.owner == &first ? 1 : 0;
        EXPECT_EQ (owned, 1) << "a new claim replaces the old one";
    }
    EXPECT_FALSE (second.isDeviceClaimed ("port-a"));
    EXPECT_TRUE (second.claimDevice ("port-a"));

    // A second release does nothing harmful, and neither release touches first's claim on port-b.
    second.releaseDevice();
    second.releaseDevice();
    EXPECT_EQ (second.getClaimedDeviceId(), "");
    EXPECT_EQ (first.getClaimedDeviceId(), "port-b") << "releasing touches only one's own claim";
}

// Destroying a processor drops its claim: once owner leaves the inner scope, port-c is free and
// the registry holds only survivor's new claim.
TEST (ProcessorClaims, AClaimIsLetGoWhenItsProcessorGoes)
{
    TessaryAudioProcessor survivor;
    {
        TessaryAudioProcessor owner;
        ASSERT_TRUE (owner.claimDevice ("port-c"));
        EXPECT_TRUE (survivor.isDeviceClaimed ("port-c"));
    }
    EXPECT_FALSE (survivor.isDeviceClaimed ("port-c"));
    EXPECT_TRUE (survivor.claimDevice ("port-c"));
    const juce::ScopedLock hold (TessaryAudioProcessor::deviceClaimsLock);
    EXPECT_EQ (TessaryAudioProcessor::deviceClaims.size(), 1);
}

TEST (ProcessorClaims, ProcessorsOnSeveralThreadsNeverShareADevice)
{
    constexpr int rounds = 2000;
    std::unique_ptr<TessaryAudioProcessor> holders[4];
    for (auto& holder : holders)
        holder = std::make_unique<TessaryAudioProcessor>();
    // The go flag keeps every thread spinning until all of them exist, so their claims overlap
    // instead of running one thread after another.
    std::atomic<int> violations{0};
    std::atomic<bool> go{false};

    std::vector<std::thread> threads;
    for (auto& holder : holders)
    {
        threads.emplace_back (
            [&]
            {
                while (!go)
                    std::this_thread::yield();

                for (int i = 0; i < rounds; ++i)
                {
                    // i % 3 cycles through port-0, port-1 and port-2, and every seventh round (i =
                    // 0, 7, 14, ...) releases the claim, so claims are taken over and dropped
                    // while the other threads compete.
                    const auto id = "port-" + juce::String (i % 3);
                    // A claim that reports success must leave that very id as the holder's claimed
                    // id, or another thread has got in between.
                    if (holder->claimDevice (id) && holder->getClaimedDeviceId() != id)
                        ++violations;
                    if (i % 7 == 0)
                        holder->releaseDevice();
                }
            });
    }
    go = true;
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (violations.load(), 0);

    const juce::ScopedLock hold (TessaryAudioProcessor::deviceClaimsLock);
    juce::StringArray ids;
    for (const auto& claim : TessaryAudioProcessor::deviceClaims)
    {
        EXPECT_FALSE (ids.contains (claim.deviceId)) << "two claims on " << claim.deviceId;
        EXPECT_FALSE (claim.deviceId.isEmpty());
        ids.add (claim.deviceId);
    }
    // With no id claimed twice, three ids allow at most three claims.
    EXPECT_LE (ids.size(), 3);
}

// findSavedDevice returns null until getOrCreateSavedDevice adds a record with an empty label and
// no product id, and lookups compare ids with case.
TEST (ProcessorSavedDevices, FindCreateAndLabelById)
{
    TessaryAudioProcessor processor;
    EXPECT_EQ (processor.findSavedDevice ("port-a"), nullptr);

    auto& created = processor.getOrCreateSavedDevice ("port-a");
    EXPECT_EQ (created.id, "port-a");
    EXPECT_TRUE (created.label.isEmpty());
    EXPECT_FALSE (created.productId.has_value());
    EXPECT_EQ (&processor.getOrCreateSavedDevice ("port-a"), &processor.savedDevices.getReference (0))
        << "a second call finds the same record";
    EXPECT_EQ (processor.findSavedDevice ("PORT-A"), nullptr) << "ids are compared with case";

    struct Case
    {
        const char* what;
        const char* id;
        const char* label;
        int recordsAfter;
    };
    // The cases share one processor and run in order, so recordsAfter counts on from earlier
    // cases: port-a is labelled (1), port-b is added (2), port-b is cleared and removed (1), and
    // an empty label for unknown port-z adds nothing (1).
    const Case cases[] = {
        {"labels an existing record", "port-a", "Studio", 1},
        {"adds a record for a new label", "port-b", "Live", 2},
        {"an empty label removes a record without a product", "port-b", "", 1},
        {"an empty label for an unknown id adds nothing", "port-z", "", 1},
    };
    for (const auto& c : cases)
    {
        processor.setDeviceLabel (c.id, c.label);
        EXPECT_EQ (processor.savedDevices.size(), c.recordsAfter) << c.what;
        if (juce::String (c.label).isNotEmpty())
        {
            ASSERT_NE (processor.findSavedDevice (c.id), nullptr) << c.what;
            EXPECT_EQ (processor.findSavedDevice (c.id)->label, c.label) << c.what;
        }
    }

    // Unlike port-b above, a record that carries a product id survives an empty label.
    processor.getOrCreateSavedDevice ("port-p").productId = static_cast<uint8_t> (0x2f);
    processor.setDeviceLabel ("port-p", "");
    EXPECT_NE (processor.findSavedDevice ("port-p"), nullptr) << "a probed device keeps its record";
}
