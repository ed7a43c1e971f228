/*
 * Tests how discovery matches MIDI ports to catalog models and applies saved per-port records. It
 * also tests how those records are stored, looked up and round-tripped through XML. A saved record
 * is keyed by port identifier and port name together, so a renumbered port does not inherit
 * another instrument's label or probed model. namesOf condenses each result to name@stableId for
 * comparison.
 */
#include "core/device/DeviceDiscovery.h"
#include "core/models/DeviceCatalog.h"

#include <gtest/gtest.h>

namespace
{
// Each name and identifier pair is added to both outputs and inputs, as for a port seen in both
// directions.
DeviceDiscovery::PortLists linuxPorts (std::initializer_list<std::pair<const char*, const char*>> named)
{
    DeviceDiscovery::PortLists ports;
    for (const auto& [name, identifier] : named)
    {
        ports.outputs.add ({name, identifier});
        ports.inputs.add ({name, identifier});
    }
    return ports;
}

juce::StringArray namesOf (const std::vector<DeviceModel>& devices)
{
    juce::StringArray names;
    for (const auto& d : devices)
        names.add (d.info.name + "@" + d.info.stableId);
    return names;
}

constexpr uint8_t delvaId = 0x2f;
} // namespace

TEST (DeviceDiscovery, SavedRecordsApplyOnlyWhileThePortKeepsItsName)
{
    const auto halvornModelId = DeviceCatalog::getModels().front().info.modelId;
    juce::Array<SavedDevice> saved;
    // Record for 20-0 with the label Studio and no probed model, saved under the port name
    // "Halvorn MIDI 1".
    saved.add ({"20-0", "Studio", std::nullopt, "Halvorn MIDI 1"});
    // Record for 24-0 with no label but Delva's probed model id, saved under the generic port name
    // "USB MIDI 1".
    saved.add (
        {"24-0", "", std::optional<uint8_t> (DeviceCatalog::getModels().back().info.modelId), "USB MIDI 1"});
    ASSERT_NE (halvornModelId, DeviceCatalog::getModels().back().info.modelId);

    struct Case
    {
        const char* what;
        DeviceDiscovery::PortLists ports;
        juce::StringArray expected;
    };
    // As saved, both records match: 20-0 takes its label, and 24-0 is listed through its probed
    // model under its port name. Renumbered, the names and identifiers no longer pair up, so
    // neither record applies. Only the port named "Halvorn MIDI 1" remains, listed under the model
    // name.
    const Case cases[] = {
        {"as saved",
         linuxPorts ({{"Halvorn MIDI 1", "20-0"}, {"USB MIDI 1", "24-0"}}),
         {"Studio@20-0", "USB MIDI 1@24-0"}},
        // After a reboot the card numbers changed: the identifiers went to other ports.
        {"renumbered", linuxPorts ({{"USB MIDI 1", "20-0"}, {"Halvorn MIDI 1", "24-0"}}), {"Halvorn@24-0"}},
        {"another device under the probed identifier", linuxPorts ({{"Other Synth MIDI 1", "24-0"}}), {}},
        {"no MIDI at all", DeviceDiscovery::PortLists{{}, {}, false}, {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (namesOf (DeviceDiscovery::findInstruments (DeviceCatalog::getModels(), c.ports, saved)),
                   c.expected);
    }
}

TEST (DeviceDiscovery, TwinsAreTwoInstrumentsAndARecordWithoutAPortNameStillApplies)
{
    juce::Array<SavedDevice> saved;
    // The record has an empty port name, so it applies to whichever port holds 24-0.
    saved.add ({"24-0", "Live", std::nullopt, {}}); // written before port names were kept

    const auto ports =
        linuxPorts ({{"Halvorn MIDI 1", "20-0"}, {"Halvorn MIDI 1", "24-0"}, {"Halvorn MIDI 1", "28-0"}});
    // The labelled twin takes Live, and only the unlabelled twins are numbered, in port order, so
    // 28-0 becomes Halvorn 2.
    EXPECT_EQ (namesOf (DeviceDiscovery::findInstruments (DeviceCatalog::getModels(), ports, saved)),
               juce::StringArray ({"Halvorn 1@20-0", "Live@24-0", "Halvorn 2@28-0"}));
}

TEST (SavedDevices, RecordsAreKeptPerPortNameAndSurviveTheStateDocument)
{
    juce::Array<SavedDevice> saved;
    // The same identifier under two port names gives two separate records.
    SavedDevices::setLabel (saved, "24-0", "USB A MIDI 1", "Bench");
    // The assignment through findOrAdd's result must stay in the array, as the check after the
    // round trip shows.
    SavedDevices::findOrAdd (saved, "24-0", "USB B MIDI 1").productId = delvaId;
    SavedDevices::setLabel (saved, "24-0", "USB B MIDI 1", "Desk");
    // An empty label for a port without a record adds nothing, hence the size of 2.
    SavedDevices::setLabel (saved, "28-0", "USB C MIDI 1", "");
    ASSERT_EQ (saved.size(), 2) << "an empty label adds nothing";

    EXPECT_EQ (SavedDevices::find (saved, "24-0", "USB A MIDI 1")->label, "Bench");
    EXPECT_EQ (SavedDevices::find (saved, "24-0", "USB B MIDI 1")->label, "Desk");
    EXPECT_EQ (SavedDevices::find (saved, "24-0", "USB C MIDI 1"), nullptr);

    // write stores the records under this element and read parses them back; fields are compared
    // by index, so order must survive the round trip.
    juce::XmlElement parent ("DeviceLabels");
    SavedDevices::write (parent, saved);
    const auto read = SavedDevices::read (parent);
    ASSERT_EQ (read.size(), 2);
    for (int i = 0; i < read.size(); ++i)
    {
        EXPECT_EQ (read[i].id, saved[i].id);
        EXPECT_EQ (read[i].portName, saved[i].portName);
        EXPECT_EQ (read[i].label, saved[i].label);
        EXPECT_EQ (read[i].productId, saved[i].productId);
    }

    // Clearing the label of a probed port keeps what the probe found.
    SavedDevices::setLabel (saved, "24-0", "USB B MIDI 1", "");
    // The record survives the empty label because it still holds the probed productId.
    ASSERT_NE (SavedDevices::find (saved, "24-0", "USB B MIDI 1"), nullptr);
    EXPECT_EQ (SavedDevices::find (saved, "24-0", "USB B MIDI 1")->productId,
               std::optional<uint8_t> (delvaId));
}
