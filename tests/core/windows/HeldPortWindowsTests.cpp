// An instrument whose port another program holds (WinMM lets one program open a port), listed as
// Windows lists it: what the program says today, and that it connects once the port is free.
#include "core/device/ConnectFailures.h"
#include "core/device/MidiDevice.h"
#include "core/device/PortDiscovery.h"
#include "core/models/DeviceCatalog.h"
#include "sim/VirtualMidiPorts.h"

#include <gtest/gtest.h>

TEST (HeldPortWindows, APortHeldElsewhereIsSaidAndTakenOnceFree)
{
    VirtualMidiPorts ports (VirtualMidiPorts::PortNaming::winMmLike);
    const ScopedMidiPortSystem installed (ports);
    auto halvorn = ports.addInstrument (SimulatedModel::halvorn());
    auto faults = halvorn->getFaults();
    faults.refuseOpen = true;
    halvorn->setFaults (faults);

    // Listed as usual: a held port is still there.
    const auto present = MidiSysex::findPresentDevices (
        DeviceCatalog::getModels(), ports.getAvailableOutputs(), ports.getAvailableInputs());
    ASSERT_EQ (present.size(), 1u);
    const auto& model = present.front();
    EXPECT_TRUE (model.info.outputId.startsWith ("\\\\?\\usb#vid_")) << model.info.outputId;

    auto device = model.create (model.info);
    EXPECT_FALSE (device->openPorts());
    ConnectFailures failures;
    // The status line cannot tell a held port from one that went away: the ports layer gives no
    // reason why a port did not open. The MIDI log's line names both.
    EXPECT_EQ (failures.recordFailedOpen (model.info), "Couldn't connect to Halvorn");
    EXPECT_EQ (ConnectFailures::failedOpenCauses (model.info.name),
               "Couldn't open the MIDI ports of Halvorn: the port is gone, or another program is using it");

    faults.refuseOpen = false;
    halvorn->setFaults (faults);
    EXPECT_TRUE (device->openPorts());
    device->closePorts();
}
