/*
 * Exercises getStateInformation and setStateInformation. Each persisted setting must round-trip,
 * and the saved XML must have an exact layout. Foreign, damaged or empty blocks must leave the
 * settings as they were, missing parts fall back member by member, and folder lists and device
 * labels are read leniently. The helpers build blocks from XML text with copyXmlToBinary, fill
 * every member with non-default values, and read a saved block back as single-line XML without a
 * header, so whole states can be compared as strings.
 */
#include "app/process/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Wraps XML text the way the processor stores it. Text that fails to parse yields an empty block,
// which a restore must ignore.
juce::MemoryBlock stateBlock (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    const auto xml = juce::parseXML (xmlText);
    if (xml != nullptr)
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

void restore (TessaryAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// Each value differs from its default, so a member that is not saved or not restored shows up. The
// values include a negative window x, a folder path with quotes, an ampersand and angle brackets
// that must be escaped, verification turned off, a pause of 20 and a retention of 0. The devices
// cover a product id of 0x2f, a product id of 0 with no port name, and no product id at all.
void fillEveryMember (TessaryAudioProcessor& p)
{
    p.getSettings().editorWidth = 1500;
    p.getSettings().editorHeight = 900;
    p.getSettings().setWindowPosition (juce::Point<int> (-1200, 40)); // on a monitor left of the main one
    p.getSettings().userLibraryFolders = {"/home/u/Sounds", "/home/u/More \"Sounds\" & <co>"};
    p.getSettings().hiddenDefaultLibraryFolders = {"music", "desktop"};
    p.getSettings().defaultLibraryFolder = "/home/u/Sounds";
    p.getSettings().lastFileChooserFolder = "/tmp/exports";
    p.getSettings().addSlotNumPrefix = true;
    p.getSettings().setVerifyDeviceWrites (false);
    p.getSettings().setPauseBetweenMessagesMs (20);
    p.getSettings().setSnapshotRetention (0);
    juce::Array<SavedDevice> devices;
    devices.add ({"port-a", "Studio", std::optional<uint8_t> (0x2f), "Studio Port"});
    devices.add ({"port-b", "", std::optional<uint8_t> (0), {}});
    devices.add ({"port-c", "Live", std::nullopt, "Live Port"});
    p.getSettings().savedDevices = devices;
}

// Returns an empty string when the block holds no readable XML, so any two unreadable states
// compare equal.
juce::String savedXml (TessaryAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : "";
}
} // namespace

TEST (ProcessorState, RoundTripsEveryPersistedMember)
{
    TessaryAudioProcessor original;
    fillEveryMember (original);
    juce::MemoryBlock block;
    original.getStateInformation (block);

    TessaryAudioProcessor copy;
    // The copy starts with a hidden folder the restore must replace, not add to.
    copy.getSettings().hiddenDefaultLibraryFolders = {"stale"};
    restore (copy, block);

    EXPECT_EQ (copy.getSettings().editorWidth, 1500);
    EXPECT_EQ (copy.getSettings().editorHeight, 900);
    EXPECT_EQ (copy.getSettings().getWindowPosition(), std::optional<juce::Point<int>> ({-1200, 40}));
    EXPECT_EQ (copy.getSettings().userLibraryFolders, original.getSettings().userLibraryFolders);
    EXPECT_EQ (copy.getSettings().hiddenDefaultLibraryFolders,
               original.getSettings().hiddenDefaultLibraryFolders);
    EXPECT_EQ (copy.getSettings().defaultLibraryFolder, original.getSettings().defaultLibraryFolder);
    EXPECT_EQ (copy.getSettings().lastFileChooserFolder, original.getSettings().lastFileChooserFolder);
    EXPECT_TRUE (copy.getSettings().addSlotNumPrefix);
    EXPECT_FALSE (copy.getSettings().getVerifyDeviceWrites());
    EXPECT_EQ (copy.getSettings().getPauseBetweenMessagesMs(), 20);
    EXPECT_EQ (copy.getSettings().getSnapshotRetention(), 0);
    ASSERT_EQ (copy.getSettings().savedDevices.size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (copy.getSettings().savedDevices[i].id, original.getSettings().savedDevices[i].id);
        EXPECT_EQ (copy.getSettings().savedDevices[i].label, original.getSettings().savedDevices[i].label);
        EXPECT_EQ (copy.getSettings().savedDevices[i].productId,
                   original.getSettings().savedDevices[i].productId);
        EXPECT_EQ (copy.getSettings().savedDevices[i].portName,
                   original.getSettings().savedDevices[i].portName);
    }
    // The whole-document comparison catches any saved member that the field checks above miss.
    EXPECT_EQ (savedXml (copy), savedXml (original));
}

TEST (ProcessorState, WritesTheDocumentLayout)
{
    TessaryAudioProcessor processor;
    fillEveryMember (processor);
    // lastDevice is set yet writes nothing below, so it is not part of the saved document.
    processor.getSettings().lastDevice = DeviceInfo();

    // The attribute order is fixed, and windowX and windowY appear only once a position is set.
    // portName is left out when empty, productId is written in decimal (0x2f as 47) and left out
    // when absent, and special characters in paths are escaped as entities.
    EXPECT_EQ (
        savedXml (processor),
        "<TessaryState editorWidth=\"1500\" editorHeight=\"900\" windowX=\"-1200\" windowY=\"40\" "
        "defaultLibraryFolder=\"/home/u/Sounds\" "
        "lastFileChooserFolder=\"/tmp/exports\" addSlotNumPrefix=\"1\" verifyDeviceWrites=\"0\" "
        "pauseBetweenMessagesMs=\"20\" snapshotRetention=\"0\">"
        "<UserLibraryFolders><Folder path=\"/home/u/Sounds\"/>"
        "<Folder path=\"/home/u/More &quot;Sounds&quot; &amp; &lt;co&gt;\"/></UserLibraryFolders>"
        "<HiddenDefaultLibraryFolders><Folder id=\"music\"/><Folder id=\"desktop\"/>"
        "</HiddenDefaultLibraryFolders>"
        "<DeviceLabels><Device id=\"port-a\" portName=\"Studio Port\" label=\"Studio\" productId=\"47\"/>"
        "<Device id=\"port-b\" label=\"\" productId=\"0\"/>"
        "<Device id=\"port-c\" portName=\"Live Port\" label=\"Live\"/>"
        "</DeviceLabels></TessaryState>");

    TessaryAudioProcessor fresh;
    // A fresh processor writes its defaults, with no window attributes and empty list elements.
    EXPECT_EQ (savedXml (fresh),
               "<TessaryState editorWidth=\"1280\" editorHeight=\"780\" defaultLibraryFolder=\"\" "
               "lastFileChooserFolder=\"\" addSlotNumPrefix=\"0\" verifyDeviceWrites=\"1\" "
               "pauseBetweenMessagesMs=\"0\" snapshotRetention=\"50\"><UserLibraryFolders/>"
               "<HiddenDefaultLibraryFolders/><DeviceLabels/></TessaryState>");
}

TEST (ProcessorState, ForeignTruncatedOrGarbageBlocksChangeNothing)
{
    TessaryAudioProcessor reference;
    fillEveryMember (reference);
    juce::MemoryBlock good;
    reference.getStateInformation (good);

    // Half of a valid block: the header promises more text than follows.
    juce::MemoryBlock truncated (good.getData(), good.getSize() / 2);

    // Invalid UTF-8 inside an otherwise well-formed container once made the XML reader run
    // past the end of the text.
    juce::MemoryBlock badText (good);
    // Bytes 20 to 59 lie past the 8-byte header, inside the XML text.
    for (size_t i = 20; i < 60; ++i)
        badText[i] = static_cast<char> (0xff);

    // Damaged markup on which the XML reader itself would loop for a very long time.
    juce::MemoryBlock badMarkup;
    const juce::String damaged (
        "<?xml version=\"1.0\"?> <TessaryState editorWidth=\"1<00\"><UserLibraryFolders>"
        "<\"800\" lastFileChooserFolder<?xml version=\"1.0\"?>=\"/tmp\"></TessaryState>");
    // The length counts the UTF-8 bytes plus one for the terminating null, and together with the
    // "VC2!" magic it forms the 8-byte header that getXmlFromBinary reads.
    const auto length = static_cast<juce::uint32> (damaged.getNumBytesAsUTF8() + 1);
    badMarkup.append ("VC2!", 4);
    badMarkup.append (&length, 4);
    badMarkup.append (damaged.toRawUTF8(), length);
    juce::MemoryBlock garbage;
    // 300 repeats of a 5-byte pattern give 1500 bytes that form no valid state.
    for (int i = 0; i < 300; ++i)
        garbage.append ("\x21\x43\x32\xff<", 5);

    // The list holds a different root element, a truncated block, junk, bad text, bad markup and
    // an empty block. Each is restored into a fully filled processor, and its saved XML must stay
    // the same.
    const juce::MemoryBlock blocks[] = {
        stateBlock ("<OtherState editorWidth=\"10\"><UserLibraryFolders/></OtherState>"),
        truncated,
        garbage,
        badText,
        badMarkup,
        juce::MemoryBlock()};

    for (const auto& block : blocks)
    {
        TessaryAudioProcessor processor;
        fillEveryMember (processor);
        const auto before = savedXml (processor);
        restore (processor, block);
        EXPECT_EQ (savedXml (processor), before);
    }

    TessaryAudioProcessor processor;
    // A null pointer or a negative size is refused, so the width keeps its default of 1280.
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (good.getData(), -5);
    EXPECT_EQ (processor.getSettings().editorWidth, 1280);
}

// Only editorWidth is present, which shows each member's own fallback. Height, default folder and
// prefix keep their values, the chooser folder is cleared, user folders and device labels stay
// when their element is missing, and hidden folders are emptied.
TEST (ProcessorState, MissingPartsFallBackAsDocumented)
{
    TessaryAudioProcessor processor;
    fillEveryMember (processor);
    restore (processor, stateBlock ("<TessaryState editorWidth=\"100\"/>"));

    EXPECT_EQ (processor.getSettings().editorWidth, 100) << "no range check on restore";
    EXPECT_EQ (processor.getSettings().editorHeight, 900);
    EXPECT_EQ (processor.getSettings().defaultLibraryFolder, "/home/u/Sounds");
    EXPECT_EQ (processor.getSettings().lastFileChooserFolder, "") << "a missing chooser folder is cleared";
    EXPECT_TRUE (processor.getSettings().addSlotNumPrefix);
    EXPECT_EQ (processor.getSettings().userLibraryFolders.size(), 2)
        << "user folders kept without their element";
    EXPECT_TRUE (processor.getSettings().hiddenDefaultLibraryFolders.isEmpty())
        << "hidden folders always replaced";
    EXPECT_EQ (processor.getSettings().savedDevices.size(), 3) << "labels kept without their element";
}

// addSlotNumPrefix accepts "true". The path is taken from any child of UserLibraryFolders,
// including Other, and exact duplicates are dropped while "/A" stays beside "/a". The repeated
// hidden id collapses to one entry.
TEST (ProcessorState, ReadsFoldersAndLabelsTolerantly)
{
    TessaryAudioProcessor processor;
    restore (processor, stateBlock (R"(<TessaryState addSlotNumPrefix="true">
        <UserLibraryFolders><Folder path="/a"/><Other path="/b"/><Folder path="/a"/><Folder path="/A"/></UserLibraryFolders>
        <HiddenDefaultLibraryFolders><Folder id="music"/><Folder id="music"/></HiddenDefaultLibraryFolders>
        <DeviceLabels>
          <Device id="x" label="First"/>
          <Device label="no id"/>
          <Device id="y" productId="300"/>
          <Device id="z" label="Z" productId="-1"/>
          <Device id="w" label="W" productId="48"/>
          <Device id="x" label="Second"/>
          <Device id="v" label="V" productId="255"/>
        </DeviceLabels></TessaryState>)"));

    EXPECT_TRUE (processor.getSettings().addSlotNumPrefix);
    EXPECT_EQ (processor.getSettings().userLibraryFolders, juce::StringArray ({"/a", "/b", "/A"}));
    EXPECT_EQ (processor.getSettings().hiddenDefaultLibraryFolders, juce::StringArray ({"music"}));

    struct Expected
    {
        const char* id;
        const char* label;
        int productId; // -1: none
    };
    // The device without an id is skipped. The repeated id "x" keeps its first position but takes
    // the later label "Second". Product ids outside 0 to 255 (300 and -1) are dropped, while 48
    // and 255 are kept, and y, which has no label attribute, is kept with an empty label.
    const Expected expected[] = {
        {"x", "Second", -1}, {"y", "", -1}, {"z", "Z", -1}, {"w", "W", 48}, {"v", "V", 255}};

    ASSERT_EQ (processor.getSettings().savedDevices.size(), 5);
    for (int i = 0; i < 5; ++i)
    {
        const auto& device = processor.getSettings().savedDevices[i];
        SCOPED_TRACE (device.id);
        EXPECT_EQ (device.id, expected[i].id);
        EXPECT_EQ (device.label, expected[i].label);
        // A missing product id maps to -1 so that one int field covers both cases.
        EXPECT_EQ (device.productId.has_value() ? *device.productId : -1, expected[i].productId);
    }
}

// An empty label for an unknown id adds nothing, and a label creates a record. Clearing the label
// removes a record without a product id but keeps one that has a product id, and
// getOrCreateSavedDevice then returns that same kept record.
TEST (SavedDevices, LabelsAddReplaceAndRemoveRecords)
{
    TessaryAudioProcessor processor;

    processor.getSettings().setDeviceLabel ("a", "");
    EXPECT_TRUE (processor.getSettings().savedDevices.isEmpty()) << "an empty label adds nothing";

    processor.getSettings().setDeviceLabel ("a", "Studio");
    ASSERT_NE (processor.getSettings().findSavedDevice ("a"), nullptr);
    EXPECT_EQ (processor.getSettings().findSavedDevice ("a")->label, "Studio");
    EXPECT_EQ (processor.getSettings().findSavedDevice ("A"), nullptr) << "ids are case-sensitive";

    processor.getSettings().setDeviceLabel ("a", "");
    EXPECT_EQ (processor.getSettings().findSavedDevice ("a"), nullptr)
        << "a cleared label without product id removes the record";

    processor.getSettings().getOrCreateSavedDevice ("b").productId = 0x30;
    processor.getSettings().setDeviceLabel ("b", "Live");
    processor.getSettings().setDeviceLabel ("b", "");
    ASSERT_NE (processor.getSettings().findSavedDevice ("b"), nullptr) << "a probed device keeps its record";
    EXPECT_EQ (processor.getSettings().findSavedDevice ("b")->label, "");

    auto& again = processor.getSettings().getOrCreateSavedDevice ("b");
    EXPECT_EQ (&again, processor.getSettings().findSavedDevice ("b"));
    EXPECT_EQ (processor.getSettings().savedDevices.size(), 1);
}

// The processor takes and sends MIDI, has no input channels and one two-channel bus named
// "Output", and accepts mono or stereo output but not 5.1. processBlock turns input filled with
// 0.5 into silence and leaves the one MIDI event in place.
TEST (PluginProperties, DescribeAMidiProcessorWithoutAudioWork)
{
    TessaryAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Tessary");
    EXPECT_TRUE (processor.acceptsMidi() && processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");

    juce::AudioProcessor::BusesLayout layout;
    for (const auto& set : {juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(),
                            juce::AudioChannelSet::create5point1()})
    {
        layout.outputBuses = {set};
        // 5.1 has six channels, so only mono and stereo give true.
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), set.size() <= 2);
    }

    juce::AudioBuffer<float> buffer (2, 64);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (midi.getNumEvents(), 1);
}
