// The core's names as code outside the program uses them (a second window, a host, a tool): the
// device records and catalogue, the SysEx functions, preset files, port discovery, the device
// object, its slot data and the upload planner. One case per name, each checking one result.

#include "DumpFixtures.h"
#include "TempFolder.h"
#include "core/device/DeviceData.h"
#include "core/device/HalvornDevice.h"
#include "core/device/PortDiscovery.h"
#include "core/jobs/UploadPlanner.h"
#include "core/library/LibraryOrder.h"
#include "core/library/PresetFiles.h"
#include "core/models/DelvaModel.h"
#include "core/models/DeviceCatalog.h"
#include "core/models/HalvornModel.h"
#include "core/models/TessaryData.h"
#include "core/protocol/MidiSysex.h"

#include <gtest/gtest.h>

using namespace DumpFixtures;

namespace
{
// A port record from a display name and an identifier.
juce::MidiDeviceInfo port (const juce::String& name, const juce::String& id)
{
    return {name, id};
}

// Slots 1 to numSlots; the listed ones are named "Kept", the rest have an empty name, and all get
// -1 in the third field, the category the SlotData case shows for an empty slot.
juce::Array<DeviceSlot> slotsWithFilled (std::initializer_list<int> filled, int numSlots = 10)
{
    juce::Array<DeviceSlot> slots;
    for (int s = 1; s <= numSlots; ++s)
        slots.add ({s, std::find (filled.begin(), filled.end(), s) != filled.end() ? "Kept" : "", -1});
    return slots;
}

// Only the file and the name taken from the file name are set; every other field keeps its
// default.
LibraryPreset presetFile (const juce::String& fileName)
{
    LibraryPreset preset;
    preset.file = juce::File ("/presets").getChildFile (fileName);
    preset.name = preset.file.getFileNameWithoutExtension();
    return preset;
}
} // namespace

TEST (CoreInterface, ModelsAndCatalogue)
{
    const auto& delva = DelvaData::getDeviceInfo();
    const auto& halvorn = HalvornData::getDeviceInfo();
    // Each call returns the same object.
    EXPECT_EQ (&delva, &DelvaData::getDeviceInfo()) << "built once";

    struct Case
    {
        const DeviceInfo& info;
        const char* name;
        int modelId, picture;
    };
    for (const auto& c : {Case{delva, "Delva", 0x30, 2}, Case{halvorn, "Halvorn", 0x2f, 1}})
    {
        EXPECT_EQ (c.info.name, c.name);
        EXPECT_EQ (c.info.portName, c.name);
        EXPECT_EQ (c.info.numSlots, 360);
        EXPECT_EQ (c.info.nameLength, 24);
        EXPECT_EQ (c.info.nameOffset, 10);
        EXPECT_EQ (c.info.manufacturerId, 0x3e);
        EXPECT_EQ (c.info.modelId, c.modelId);
        EXPECT_EQ (c.info.deviceId, 0);
        EXPECT_EQ (c.info.picture, c.picture);
        EXPECT_EQ (c.info.categoryNames.size(), 19);
        EXPECT_EQ (c.info.categoryNames[4], "Lead");
        // Catalogue records carry no port or stable ids until a device is found.
        EXPECT_TRUE (c.info.outputId.isEmpty() && c.info.inputId.isEmpty() && c.info.stableId.isEmpty());
    }
    EXPECT_EQ (HalvornDevice::categoryNames.size(), 19u);
    EXPECT_EQ (juce::String (HalvornDevice::categoryNames[18]), "Chord");

    const auto models = DeviceCatalog::getModels();
    ASSERT_EQ (models.size(), 2u);
    EXPECT_EQ (models[0].info.name, "Halvorn");
    EXPECT_EQ (models[1].info.name, "Delva");
    // The created object is a temporary that lives only until the end of this full expression.
    EXPECT_NE (dynamic_cast<HalvornDevice*> (DelvaData::create (delva).get()), nullptr)
        << "both models are driven by one device class";
    EXPECT_NE (dynamic_cast<HalvornDevice*> (models[0].create (halvorn).get()), nullptr);

    EXPECT_TRUE (DeviceSlot{}.isEmpty());
    EXPECT_EQ (DeviceSlot{}.category, TessaryData::kUnknownCategory);
    EXPECT_TRUE (TessaryData::isValidCategory (halvorn, 0));
    EXPECT_FALSE (TessaryData::isValidCategory (halvorn, 19));
    EXPECT_EQ (TessaryData::categoryName (halvorn, 4), "Lead");
    EXPECT_EQ (TessaryData::categoryName (halvorn, -1), "");
    EXPECT_EQ (static_cast<int> (DeviceState::noResponse), 2);
}

TEST (CoreInterface, SysexMessages)
{
    const auto& model = HalvornData::getDeviceInfo();

    // Bytes 1 to 5 give 0x3e + 0x2f + 0x40 = 173, and 173 & 0x7f = 45, which must land in byte 6.
    std::vector<unsigned char> message{0xf0, 0x3e, 0x2f, 0x00, 0x40, 0x00, 0x00, 0xf7};
    MidiSysex::computeChecksum (message);
    EXPECT_EQ (message[6], (0x3e + 0x2f + 0x40) & 0x7f);

    const auto request = MidiSysex::buildRequest (model, 0x12, {0x02, 0x67});
    EXPECT_EQ (request.getRawDataSize(), 10);
    EXPECT_EQ (request.getRawData()[4], 0x12);
    // The slot minus one split into 7-bit halves: 360 - 1 = 359 = 2 * 128 + 0x67, and 129 - 1 =
    // 128 = 1 * 128 + 0.
    EXPECT_EQ (MidiSysex::getSlotNum (360), (std::array<unsigned char, 2>{0x02, 0x67}));
    EXPECT_EQ (MidiSysex::getSlotNum (129), (std::array<unsigned char, 2>{0x01, 0x00}));

    const auto dump = makeDump (model, "Glass Lead", 4, 3);
    // Parsing the concatenated parts gives back the same parts in the same order.
    EXPECT_EQ (MidiSysex::parseMessages (toBlock (concat (dump))), dump);
    EXPECT_TRUE (MidiSysex::isValidPresetDump (model, dump));
    EXPECT_FALSE (MidiSysex::isValidPresetDump (DelvaData::getDeviceInfo(), dump));
    EXPECT_TRUE (
        MidiSysex::matchesHeaderSignature (model, dump[0].data(), static_cast<int> (dump[0].size())));
    // A null pointer with length zero gives false.
    EXPECT_FALSE (MidiSysex::matchesHeaderSignature (model, nullptr, 0));
    EXPECT_EQ (MidiSysex::readPresetName (model, dump[0].data(), static_cast<int> (dump[0].size())),
               juce::String ("Glass Lead"));
    EXPECT_EQ (MidiSysex::readPresetCategory (model, dump[0].data(), static_cast<int> (dump[0].size())), 4);

    // The message is 2 bytes longer than the part it carries; byte 6 is 0x01, the high half
    // getSlotNum gives for slot 129.
    const auto store = MidiSysex::makePresetDumpMessage (model, dump[1], 129);
    EXPECT_EQ (store.getRawDataSize(), static_cast<int> (dump[1].size()) + 2);
    EXPECT_EQ (store.getRawData()[4], 0x13);
    EXPECT_EQ (store.getRawData()[6], 0x01);

    auto first = dump[0];
    MidiSysex::overwriteDumpName (model, first, "Warm Pad");
    EXPECT_EQ (MidiSysex::readPresetName (model, first.data(), static_cast<int> (first.size())),
               juce::String ("Warm Pad"));

    // Byte 7 holds 6 for slot 7, the slot minus one as in getSlotNum.
    const auto slotInfo = MidiSysex::buildSlotInfoMessage (model, 7);
    EXPECT_EQ (slotInfo.size(), 10u);
    EXPECT_EQ (slotInfo[2], 0x7d);
    EXPECT_EQ (slotInfo[7], 6);
}

TEST (CoreInterface, PresetFilesAndLibraryOrder)
{
    const auto& model = HalvornData::getDeviceInfo();
    TempFolder folder;
    // Two files of this model and one of the other model; the scan keeps only this model's, with
    // slot-prefixed files first.
    ASSERT_TRUE (writeBytes (folder / "Zebra.syx", concat (makeDump (model, "Zebra"))));
    ASSERT_TRUE (writeBytes (folder / "007_Warm Pad.syx", concat (makeDump (model, "Warm Pad", 2))));
    ASSERT_TRUE (writeBytes (folder / "other.syx", concat (makeDump (DelvaData::getDeviceInfo(), "Other"))));

    const auto presets = MidiSysex::scanLibrary (model, folder.get());
    ASSERT_EQ (presets.size(), 2);
    EXPECT_EQ (presets[0].name, "Warm Pad") << "prefixed files come first";
    EXPECT_EQ (presets[1].name, "Zebra");
    EXPECT_TRUE (TessaryData::librarySort (presets[0], presets[1], model.numSlots));
    EXPECT_FALSE (TessaryData::librarySort (presets[1], presets[0], model.numSlots));
    EXPECT_EQ (TessaryData::getSlotPrefix (folder / "007_Warm Pad.syx", 360), 7);
    // A prefix above numSlots (361 > 360) gives -1.
    EXPECT_EQ (TessaryData::getSlotPrefix (folder / "361_Pad.syx", 360), -1);

    EXPECT_EQ (MidiSysex::makeLibraryPreset (model, folder / "Zebra.syx").category, 1);

    // A slot info message before the first dump gives that dump slot 12; the second dump has none
    // before it and gets -1.
    Bytes bank;
    append (bank, makeSlotInfo (model, 12));
    append (bank, concat (makeDump (model, "One")));
    append (bank, concat (makeDump (model, "Two")));
    const auto batch = MidiSysex::extractPresets (model, toBlock (bank));
    ASSERT_EQ (batch.presets.size(), 2u);
    EXPECT_EQ (batch.presets[0].slot, 12);
    EXPECT_EQ (batch.presets[1].name, "Two");
    EXPECT_EQ (batch.presets[1].slot, -1);

    // Copies the file under a new preset name, which reading the copy then shows.
    ASSERT_TRUE (MidiSysex::rewritePresetFile (model, folder / "Zebra.syx", folder / "Copy.syx", "Copy"));
    EXPECT_EQ (MidiSysex::makeLibraryPreset (model, folder / "Copy.syx").name, "Copy");
}

TEST (CoreInterface, PortDiscovery)
{
    const auto models = DeviceCatalog::getModels();
    EXPECT_EQ (MidiSysex::stableIdFor ("20-0"), "20-0");
    // A port name matches when it is the model's name alone or followed by a dash and more; the
    // name with a trailing "s" does not.
    EXPECT_TRUE (MidiSysex::isPortOfModel (port ("Halvorn-2", "a"), models[0].info));
    EXPECT_FALSE (MidiSysex::isPortOfModel (port ("Halvorns", "a"), models[0].info));

    const juce::Array<juce::MidiDeviceInfo> outputs{port ("Halvorn", "out-h"), port ("Synth X", "out-x")};
    const juce::Array<juce::MidiDeviceInfo> inputs{port ("Halvorn", "in-h"), port ("Synth X", "in-x")};
    // Only the output and input whose names match a catalogue model are reported, each with its
    // own identifier.
    const auto present = MidiSysex::findPresentDevices (models, outputs, inputs);
    ASSERT_EQ (present.size(), 1u);
    EXPECT_EQ (present[0].info.outputId, "out-h");
    EXPECT_EQ (present[0].info.inputId, "in-h");

    // Pairs are made by name whatever the model; the pair's stableId is the output's identifier.
    const auto pairs = MidiSysex::findMidiPortPairs (outputs, inputs);
    ASSERT_EQ (pairs.size(), 2u);
    EXPECT_EQ (pairs[1].output.identifier, "out-x");
    EXPECT_EQ (pairs[1].input.identifier, "in-x");
    EXPECT_EQ (pairs[1].stableId, "out-x");
}

TEST (CoreInterface, DeviceObjectDecodesAnswers)
{
    const auto& model = HalvornData::getDeviceInfo();
    HalvornDevice device (model);
    EXPECT_EQ (device.getInfo().name, "Halvorn");
    EXPECT_FALSE (device.isOpen());
    EXPECT_FALSE (device.transferRunning());
    // Must not fail on a device that was never opened.
    device.onIdle();

    Bytes firmware{0xf0, 0x3e, 0x2f, 0x00, 0x41, 0x00, '2', '.', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf7};
    finish (firmware);
    device.handleMessage (0x41, firmware.data(), static_cast<int> (firmware.size()));
    EXPECT_TRUE (device.isFirmwareLoaded());
    // The loaded flag is cleared by reading it, so a second call returns false until another
    // answer arrives.
    EXPECT_FALSE (device.isFirmwareLoaded()) << "each answer is reported once";
    EXPECT_EQ (device.getFirmwareVersion(), "2.1");
}

TEST (CoreInterface, SlotData)
{
    const auto& model = HalvornData::getDeviceInfo();
    DeviceData data (model);
    EXPECT_EQ (data.getSlotList().size(), 360);
    EXPECT_EQ (data.getSlotList()[359].slot, 360);

    juce::Array<DeviceSlot> records;
    // Slot 400 lies past the 360 slots, slot 3 has an empty name and category 99 is past the 19
    // categories.
    for (const auto& record : {DeviceSlot{2, "Pad", 2}, DeviceSlot{3, "", 5}, DeviceSlot{400, "Gone", 1},
                               DeviceSlot{4, "Odd", 99}})
        records.add (record);
    data.setSlotList (records);
    EXPECT_EQ (data.getSlotList()[1].name, "Pad");
    EXPECT_EQ (data.getSlotList()[2].category, -1) << "an empty slot has no category";
    EXPECT_EQ (data.getSlotList()[3].category, -1) << "a category outside the list is none";

    // Slot numbers and names are given in parallel; slot 5 was empty before.
    data.setNames ({2, 5}, juce::StringArray ("Pad II", "Bass"));
    EXPECT_EQ (data.getSlotList()[1].name, "Pad II");
    EXPECT_EQ (data.getSlotList()[1].category, 2) << "renaming keeps the category";
    data.setPreset (6, "Lead", 4);
    EXPECT_EQ (data.getSlotList()[5].category, 4);
    // Slot 0 is not a slot, so only slot 2 is cleared.
    data.clearSlots ({2, 0});
    EXPECT_TRUE (data.getSlotList()[1].isEmpty());
    data.clear();
    EXPECT_TRUE (data.getSlotList()[5].isEmpty());
}

TEST (CoreInterface, UploadPlanner)
{
    // Ten slots with 2 and 3 filled.
    const auto slots = slotsWithFilled ({2, 3});
    EXPECT_TRUE (TessaryData::slotFilled (slots, 2));
    EXPECT_FALSE (TessaryData::slotFilled (slots, 11));
    // Starting at the filled slot 3, the empty slots from there to the end are 4 to 10.
    EXPECT_EQ (TessaryData::emptySlotsFrom (slots, 3), (juce::Array<int>{4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ (TessaryData::countFilled (slots, {1, 2, 3}, 2), 1);
    // Four slots from 9 are cut off at the last slot, 10.
    EXPECT_EQ (TessaryData::consecutiveFrom (9, 4, 10), (juce::Array<int>{9, 10}));

    const juce::Array<LibraryPreset> presets{presetFile ("Free.syx"), presetFile ("003_Kept.syx")};
    const TessaryData::UploadBatch freeUpload = TessaryData::buildFreeUpload (slots, presets, true, 10);
    EXPECT_EQ (freeUpload.slots.size(), freeUpload.presets.size());
    // The 003_ prefix places that preset in slot 3 even though slot 3 is already filled.
    EXPECT_TRUE (freeUpload.slots.contains (3)) << "a prefixed preset keeps its slot";
    EXPECT_EQ (TessaryData::placePresets (slots, presets, 10).slots.size(), 2);

    const auto targeted = TessaryData::buildTargetedUpload (slots, presets, {2}, false, 10);
    // Targeting slot 2 gives slots 2 and 3 for the two presets.
    EXPECT_EQ (targeted.slots, (juce::Array<int>{2, 3}));
    EXPECT_EQ (TessaryData::UploadBatch{}.emptySlots.size(), 0);
}
