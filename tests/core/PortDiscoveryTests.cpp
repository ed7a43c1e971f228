/*
 * Tests how MIDI ports are matched to instrument models and to each other, driving the MidiSysex
 * discovery functions with synthetic JUCE port lists. A port belongs to a model by its exact name,
 * a hyphen and an ASCII number, or the "MIDI n" form Linux uses. findPresentDevices pairs a
 * model's outputs and inputs by position, or by shared identifier when one port serves both
 * directions, and lists devices in the order of the models given. findMidiPortPairs pairs any
 * output with a single namesake input, the stable id is the output identifier, and
 * numberLookalikes numbers repeated device names.
 */
#include "core/device/PortDiscovery.h"
#include "core/models/DeviceCatalog.h"

#include <gtest/gtest.h>

namespace
{
// Ports get identifiers unlike their names so a test can tell which port was taken.
juce::Array<juce::MidiDeviceInfo> ports (const char* side, std::initializer_list<const char*> names)
{
    // Identifiers are "side:index", with the index counting in list order, so an expected pair
    // such as out:1 with in:2 names list positions.
    juce::Array<juce::MidiDeviceInfo> list;
    int index = 0;

    for (const auto* name : names)
        list.add ({name, juce::String (side) + ":" + juce::String (index++)});

    return list;
}

// Ports as Linux lists them: an instrument's input and output are one port, one identifier.
juce::Array<juce::MidiDeviceInfo>
oneIdentifierPorts (std::initializer_list<std::pair<const char*, const char*>> named)
{
    juce::Array<juce::MidiDeviceInfo> list;
    // The identifier is given, so one name can carry several identifiers, and the same identifier
    // can appear on both sides.
    for (const auto& [name, identifier] : named)
        list.add ({name, identifier});
    return list;
}

DeviceInfo modelNamed (const juce::String& name)
{
    for (const auto& model : DeviceCatalog::getModels())
        if (model.info.name == name)
            return model.info;

    // ADD_FAILURE marks the test failed but lets it go on with an empty DeviceInfo, so a misspelt
    // model shows as a failure rather than a crash.
    ADD_FAILURE() << "no model " << name;
    return {};
}
} // namespace

TEST (PortDiscovery, StableIdIsTheIdentifierUnchanged)
{
    // The empty identifier and the inner and outer spaces must come back as given, with no
    // trimming.
    for (const auto* identifier : {"", "out:0", "hw:2,0,0", "  spaced id  "})
        EXPECT_EQ (MidiSysex::stableIdFor (identifier), juce::String (identifier));
}

TEST (PortDiscovery, PortOfModelByName)
{
    struct Case
    {
        const char* portName;
        bool belongs;
    };

    // The name must match exactly, with its case, optionally followed by "-" and one or more ASCII
    // digits (0 and 10 included), or by " MIDI " and a number. A sign, a second hyphen, a space, a
    // trailing letter or a doubled separator all fail.
    const Case cases[] = {
        {"Halvorn", true},
        {"Halvorn-2", true},
        {"Halvorn-10", true},
        {"Halvorn-0", true},
        {"Halvorn-", false},
        {"Halvorn-2a", false},
        {"Halvorn 2", false},
        {"halvorn", false},
        {"HALVORN-2", false},
        {"Halvorn2", false},
        {"Halvorn-2-3", false},
        {"Halvorn- 2", false},
        {"Halvorn-+2", false},
        {"XHalvorn", false},
        {"Halvorn ", false},
        {"", false},
        {"Delva", false},
        {"Halvorn--2", false},
        // How Linux names the port of a USB instrument.
        {"Halvorn MIDI 1", true},
        {"Halvorn MIDI 2", true},
        {"Halvorn MIDI", false},
        {"Halvorn MIDI 1a", false},
        {"Halvorn midi 1", false},
        {"Halvorn  MIDI 1", false},
        {"Delva MIDI 1", false},
        {"Halvorn-MIDI 1", false},
    };

    const auto halvorn = modelNamed ("Halvorn");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.portName);
        EXPECT_EQ (MidiSysex::isPortOfModel ({c.portName, "id"}, halvorn), c.belongs);
    }

    // Digits beyond 0 to 9 in other scripts are not a port number.
    EXPECT_FALSE (MidiSysex::isPortOfModel ({juce::String::fromUTF8 ("Halvorn-\xd9\xa3"), "id"}, halvorn));
}

TEST (PortDiscovery, PresentDevices)
{
    struct Expected
    {
        const char* model;
        const char* outputId;
        const char* inputId;
    };

    struct Case
    {
        const char* what;
        juce::Array<juce::MidiDeviceInfo> outputs, inputs;
        std::vector<Expected> devices;
    };

    const std::vector<Case> cases = {
        {"two of one model pair by position",
         ports ("out", {"Delva", "Delva-2"}),
         ports ("in", {"Delva", "Delva-2"}),
         {{"Delva", "out:0", "in:0"}, {"Delva", "out:1", "in:1"}}},
        {"position wins over name",
         ports ("out", {"Delva", "Delva-2"}),
         ports ("in", {"Delva-2", "Delva"}),
         {{"Delva", "out:0", "in:0"}, {"Delva", "out:1", "in:1"}}},
        {"surplus input ignored",
         ports ("out", {"Delva"}),
         ports ("in", {"Delva", "Delva-2"}),
         {{"Delva", "out:0", "in:0"}}},
        {"surplus output ignored",
         ports ("out", {"Halvorn-3", "Halvorn"}),
         ports ("in", {"Halvorn"}),
         {{"Halvorn", "out:0", "in:0"}}},
        {"no output, no device", ports ("out", {}), ports ("in", {"Delva"}), {}},
        {"catalogue order, not port order",
         ports ("out", {"Delva", "Halvorn"}),
         ports ("in", {"Delva", "Halvorn"}),
         {{"Halvorn", "out:1", "in:1"}, {"Delva", "out:0", "in:0"}}},
        {"other ports skipped",
         ports ("out", {"Interface A", "Delva", "delva", "Delva 2"}),
         ports ("in", {"Delva-2a", "Synth X", "Delva"}),
         {{"Delva", "out:1", "in:2"}}},
        {"empty lists", ports ("out", {}), ports ("in", {}), {}},
    };

    const auto models = DeviceCatalog::getModels();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto present = MidiSysex::findPresentDevices (models, c.outputs, c.inputs);
        ASSERT_EQ (present.size(), c.devices.size());

        for (size_t i = 0; i < present.size(); ++i)
        {
            const auto& info = present[i].info;
            const auto model = modelNamed (c.devices[i].model);
            EXPECT_EQ (info.name, model.name);
            EXPECT_EQ (info.modelId, model.modelId);
            EXPECT_EQ (info.outputId, c.devices[i].outputId);
            EXPECT_EQ (info.inputId, c.devices[i].inputId);
            // findPresentDevices leaves the stable id empty.
            EXPECT_TRUE (info.stableId.isEmpty());
            // The device keeps the create function of its catalogue entry; the catalogue's first
            // entry is Halvorn.
            EXPECT_EQ (present[i].create, models[model.name == "Halvorn" ? 0 : 1].create);
        }
    }
}

TEST (PortDiscovery, OnePortForBothDirectionsPairsWithItself)
{
    // Twins on Linux: one name, an identifier per instrument, listed in any order on each side.
    const auto outputs = oneIdentifierPorts ({{"Halvorn MIDI 1", "24-0"}, {"Halvorn MIDI 1", "20-0"}});
    const auto inputs = oneIdentifierPorts ({{"Halvorn MIDI 1", "20-0"}, {"Halvorn MIDI 1", "24-0"}});

    // With one name twice, each output pairs with the input of the same identifier, not the one at
    // its position, and the result follows output order.
    const auto present = MidiSysex::findPresentDevices (DeviceCatalog::getModels(), outputs, inputs);
    ASSERT_EQ (present.size(), 2u);
    EXPECT_EQ (present[0].info.outputId, "24-0");
    EXPECT_EQ (present[0].info.inputId, "24-0");
    EXPECT_EQ (present[1].info.outputId, "20-0");
    EXPECT_EQ (present[1].info.inputId, "20-0");
    EXPECT_EQ (present[0].info.outputPortName, "Halvorn MIDI 1");

    // Both share the name "Halvorn MIDI 1", yet matching by identifier still gives two pairs.
    const auto pairs = MidiSysex::findMidiPortPairs (outputs, inputs);
    ASSERT_EQ (pairs.size(), 2u) << "one name twice still makes two pairs";
    for (const auto& pair : pairs)
        EXPECT_EQ (pair.input.identifier, pair.output.identifier);

    // A port pair of its own beside a twin: the twin's namesake input is not taken for it.
    const auto mixedOutputs = oneIdentifierPorts ({{"USB MIDI 1", "20-0"}, {"Synth X", "out-x"}});
    const auto mixedInputs =
        oneIdentifierPorts ({{"USB MIDI 1", "20-0"}, {"Synth X", "in-x"}, {"USB MIDI 1", "in-y"}});
    const auto mixed = MidiSysex::findMidiPortPairs (mixedOutputs, mixedInputs);
    ASSERT_EQ (mixed.size(), 2u);
    // The output 20-0 takes the input with its own identifier, so the second input named "USB MIDI
    // 1" (in-y) is left out, even though two inputs share that name.
    EXPECT_EQ (mixed[0].input.identifier, "20-0");
    EXPECT_EQ (mixed[1].input.identifier, "in-x");
}

TEST (PortDiscovery, PresentDevicesFollowTheGivenModels)
{
    auto models = DeviceCatalog::getModels();
    // Swapping the catalogue entries reverses the result, so the order comes from the model list
    // and not from the port lists.
    std::swap (models[0], models[1]);
    const auto present = MidiSysex::findPresentDevices (models, ports ("out", {"Halvorn", "Delva"}),
                                                        ports ("in", {"Halvorn", "Delva"}));

    ASSERT_EQ (present.size(), 2u);
    EXPECT_EQ (present[0].info.name, "Delva");
    EXPECT_EQ (present[1].info.name, "Halvorn");
    // With no models, no port belongs to anything.
    EXPECT_TRUE (
        MidiSysex::findPresentDevices ({}, ports ("out", {"Delva"}), ports ("in", {"Delva"})).empty());
}

TEST (PortDiscovery, PortPairs)
{
    struct Expected
    {
        const char* outputId;
        const char* inputId;
    };

    struct Case
    {
        const char* what;
        juce::Array<juce::MidiDeviceInfo> outputs, inputs;
        std::vector<Expected> pairs;
    };

    const std::vector<Case> cases = {
        {"one namesake each", ports ("out", {"Synth X"}), ports ("in", {"Synth X"}), {{"out:0", "in:0"}}},
        {"two outputs share the name",
         ports ("out", {"Interface A", "Interface A"}),
         ports ("in", {"Interface A"}),
         {}},
        {"two inputs share the name",
         ports ("out", {"Interface A"}),
         ports ("in", {"Interface A", "Interface A"}),
         {}},
        {"no namesake", ports ("out", {"Synth X"}), ports ("in", {"Synth Y", "synth x", "Synth X "}), {}},
        {"output order, any name",
         ports ("out", {"Thru", "Delva", "Dup", "Synth X", "Dup"}),
         ports ("in", {"Synth X", "Dup", "Delva", "Other"}),
         {{"out:1", "in:2"}, {"out:3", "in:0"}}},
        {"empty lists", ports ("out", {}), ports ("in", {}), {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto pairs = MidiSysex::findMidiPortPairs (c.outputs, c.inputs);
        ASSERT_EQ (pairs.size(), c.pairs.size());

        for (size_t i = 0; i < pairs.size(); ++i)
        {
            EXPECT_EQ (pairs[i].output.identifier, c.pairs[i].outputId);
            EXPECT_EQ (pairs[i].input.identifier, c.pairs[i].inputId);
            EXPECT_EQ (pairs[i].input.name, pairs[i].output.name);
            // The stable id of a pair is its output identifier, unchanged.
            EXPECT_EQ (pairs[i].stableId, pairs[i].output.identifier);
        }
    }
}

TEST (PortDiscovery, DeviceFoundBothWaysHasOneStableId)
{
    const auto outputs = ports ("out", {"Halvorn"});
    const auto inputs = ports ("in", {"Halvorn"});
    const auto present = MidiSysex::findPresentDevices (DeviceCatalog::getModels(), outputs, inputs);
    const auto pairs = MidiSysex::findMidiPortPairs (outputs, inputs);

    ASSERT_EQ (present.size(), 1u);
    ASSERT_EQ (pairs.size(), 1u);
    // The same instrument found as a model's device or as a plain port pair must get one stable
    // id, so both routes lead to the same entry.
    EXPECT_EQ (MidiSysex::stableIdFor (present[0].info.outputId), pairs[0].stableId);
}

TEST (PortDiscovery, LookalikesGetARunningNumber)
{
    const struct
    {
        juce::StringArray names;
        // Each repeated name gets " 1", " 2" and so on in list order, counted per name, while
        // names that appear once keep their name.
        juce::StringArray expected;
    } cases[] = {
        {{"Halvorn"}, {"Halvorn"}},
        {{"Halvorn", "Delva"}, {"Halvorn", "Delva"}},
        {{"Halvorn", "Halvorn", "Delva"}, {"Halvorn 1", "Halvorn 2", "Delva"}},
        {{"Delva", "Halvorn", "Delva", "Delva"}, {"Delva 1", "Halvorn", "Delva 2", "Delva 3"}},
        {{"Studio", "Studio"}, {"Studio 1", "Studio 2"}},
    };

    for (const auto& c : cases)
    {
        // Default devices with only the name set, since numbering reads nothing else.
        std::vector<DeviceModel> devices (static_cast<size_t> (c.names.size()));
        for (int i = 0; i < c.names.size(); ++i)
            devices[static_cast<size_t> (i)].info.name = c.names[i];

        MidiSysex::numberLookalikes (devices);

        juce::StringArray named;
        for (const auto& d : devices)
            named.add (d.info.name);
        EXPECT_EQ (named, c.expected) << c.names.joinIntoString (", ");
    }
}
