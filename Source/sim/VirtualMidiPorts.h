#pragma once

#include "InstrumentSimulator.h"
#include "core/device/MidiPortSystem.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// An in-process MIDI port system hosting simulated instruments. Plugging and unplugging is a call.
class VirtualMidiPorts final : public MidiPortSystem
{
public:
    // How plugged instruments show up.
    //  plain: an output and an input port, both named by the instrument's port name, with
    //      identifiers of their own ("sim-<serial>-out", "sim-<serial>-in").
    //  alsaLike: as Linux's ALSA sequencer shows a class-compliant USB instrument. One port
    //      "<port name> MIDI 1" serves both directions under one identifier "<client>-0". The
    //      client follows the sound card the instrument takes when plugged in: the lowest free
    //      card from 1, client 16 + 4 * card ("20-0", "24-0", ...), freed again when it is
    //      unplugged or removed. So plug order decides the numbers, and the next instrument
    //      plugged in may get the number of one that went away. Ports are listed by client.
    //      Instruments added here answer in pieces of Link::usbChunkBytes.
    //  winMmLike: as JUCE lists a class-compliant USB instrument through Windows' WinMM. An
    //      output and an input named by the port name share one identifier, the instrument's
    //      device interface path ("\\?\usb#vid_...#{...}\global"), which stays the same when
    //      it is plugged in again. Ports are listed in the order the instruments arrived (one
    //      plugged in again comes last), and the second and later ports of one name get JUCE's
    //      "-2", "-3"...: which twin is "Halvorn-2" follows plug order, its identifier does not.
    enum class PortNaming
    {
        plain,
        alsaLike,
        winMmLike
    };

    explicit VirtualMidiPorts (PortNaming naming = PortNaming::plain);
    ~VirtualMidiPorts() override = default;

    PortNaming getNaming() const { return naming; }

    // Creates an instrument and plugs it in.
    std::shared_ptr<InstrumentSimulator> addInstrument (const SimulatedModel& model,
                                                        const juce::String& portName = {});
    void plug (const std::shared_ptr<InstrumentSimulator>& instrument);
    void unplug (const std::shared_ptr<InstrumentSimulator>& instrument);
    void remove (const std::shared_ptr<InstrumentSimulator>& instrument);

    // The identifier the program opens the instrument's output by now; empty while it is not
    // plugged in here.
    juce::String identifierOf (const std::shared_ptr<InstrumentSimulator>& instrument);

    // As when the ALSA sequencer is not loaded: no MIDI at all, both lists empty, nothing opens.
    void setSequencerMissing (bool missing) { sequencerMissing = missing; }

    // Waits until every instrument has answered what it received so far (bounded).
    bool waitUntilIdle (int timeoutMs = 3000);

    bool isMidiAvailable() override { return !sequencerMissing; }
    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override;
    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier,
                                              juce::MidiInputCallback& callback) override;

private:
    struct Hosted
    {
        std::shared_ptr<InstrumentSimulator> instrument;
        int card = 0;       // alsaLike: the sound card it took when plugged in (0: none)
        int generation = 0; // the plug generation it took the card in
        int arrival = 0;    // winMmLike: when it arrived, for the listing order
    };

    void assignCards();
    void assignWinMmPorts();
    int lowestFreeCard() const;
    juce::Array<juce::MidiDeviceInfo> listPorts (bool outputs);
    std::shared_ptr<InstrumentSimulator> findPresent (const juce::String& identifier, bool output);

    const PortNaming naming;
    std::atomic<bool> sequencerMissing{false};
    std::mutex lock;
    std::vector<Hosted> hosted;
    int arrivals = 0;

    JUCE_DECLARE_NON_COPYABLE (VirtualMidiPorts)
};
