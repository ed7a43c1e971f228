/*
 * Serves simulated instruments as MIDI ports in process, in one of three naming styles.
 * VirtualMidiPorts keeps a list of hosted instruments under a mutex, and every listing or lookup
 * first calls assignCards() so card numbers, arrival order and port names match each instrument's
 * current plug state and generation. Opening a port wraps the found instrument: the output port
 * forwards raw bytes with the plug generation it was opened in, and the input port registers a
 * reply sink that feeds the given callback, whole or reassembled through JUCE's concatenator.
 */
#include "VirtualMidiPorts.h"

// JUCE keeps this out of its public headers; it is what joins the ALSA sequencer's pieces.
#include <juce_audio_basics/midi/juce_MidiDataConcatenator.h>

#include <algorithm>

namespace
{
// Captures the plug generation once, at opening, and passes it with every message it sends.
class VirtualOutputPort final : public MidiOutputPort
{
public:
    VirtualOutputPort (std::shared_ptr<InstrumentSimulator> instrumentToUse)
        : instrument (std::move (instrumentToUse))
        , generation (instrument->getPlugGeneration())
    {
    }

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        // The instrument receives the generation captured at opening, not the current one, so it
        // can tell sends through a port opened before a replug.
        instrument->receive (message.getRawData(), message.getRawDataSize(), generation);
    }

private:
    std::shared_ptr<InstrumentSimulator> instrument;
    const int generation;
};

class VirtualInputPort final : public MidiInputPort
{
public:
    // The sink is registered under the generation current at opening; it captures this, so the
    // destructor must detach it before the port goes away.
    VirtualInputPort (std::shared_ptr<InstrumentSimulator> instrumentToUse,
                      juce::MidiInputCallback& callbackToUse)
        : instrument (std::move (instrumentToUse))
        , callback (callbackToUse)
    {
        sinkId =
            instrument->attachReplySink ([this] (const InstrumentSimulator::Reply& reply) { take (reply); },
                                         instrument->getPlugGeneration());
    }

    ~VirtualInputPort() override { instrument->detachReplySink (sinkId); }

    // start() and stop() only switch delivery on the sink registered in the constructor.
    void start() override { instrument->setReplySinkActive (sinkId, true); }
    void stop() override { instrument->setReplySinkActive (sinkId, false); }

private:
    // On the sending thread, one reply at a time (the instrument's line is serial).
    void take (const InstrumentSimulator::Reply& reply)
    {
        // Whole messages go straight to the callback; pieces go through the concatenator, which
        // keeps partial data across calls until a message is complete.
        if (reply.wholeMessage)
        {
            // Stamped as the system's MIDI input stamps what arrives.
            callback.handleIncomingMidiMessage (
                nullptr, juce::MidiMessage (reply.bytes, reply.size,
                                            juce::Time::getMillisecondCounterHiRes() * 0.001));
            return;
        }

        concatenator.pushMidiData (reply.bytes, reply.size, juce::Time::getMillisecondCounterHiRes() * 0.001,
                                   static_cast<juce::MidiInput*> (nullptr), callback);
    }

    std::shared_ptr<InstrumentSimulator> instrument;
    juce::MidiInputCallback& callback;
    juce::MidiDataConcatenator concatenator{2048}; // the size the ALSA backend starts with
    int sinkId = 0;
};

juce::String alsaIdentifierFor (int card)
{
    // Card 1 gives "20-0", card 2 "24-0".
    return juce::String (16 + 4 * card) + "-0";
}

// A USB MIDI device's interface path as WinMM reports it; the instance part follows the unit.
juce::String winMmIdentifierFor (const InstrumentSimulator& instrument)
{
    // Depends only on the serial, so an instrument keeps this identifier across replugs.
    return "\\\\?\\usb#vid_1d50&pid_61a0&mi_00#7&" +
           juce::String::toHexString (0x2b4c000 + instrument.getSerial()) +
           "&0&0000#{6994ad04-93ef-11d0-a3cc-00a0c9223196}\\global";
}
} // namespace

VirtualMidiPorts::VirtualMidiPorts (PortNaming namingToUse)
    : naming (namingToUse)
{
}

std::shared_ptr<InstrumentSimulator> VirtualMidiPorts::addInstrument (const SimulatedModel& model,
                                                                      const juce::String& portName)
{
    auto instrument = std::make_shared<InstrumentSimulator> (model, portName);
    // Only the ALSA-like style sends replies in USB-sized chunks.
    if (naming == PortNaming::alsaLike)
    {
        InstrumentSimulator::Link usb;
        usb.chunkBytes = InstrumentSimulator::Link::usbChunkBytes;
        instrument->setLink (usb);
    }
    plug (instrument);
    return instrument;
}

void VirtualMidiPorts::plug (const std::shared_ptr<InstrumentSimulator>& instrument)
{
    // An instrument already hosted is not added twice; plugging a hosted one again reuses its
    // entry, so it keeps its arrival and card bookkeeping until assignCards() refreshes them.
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = std::find_if (hosted.begin(), hosted.end(),
                                     [&] (const Hosted& h) { return h.instrument == instrument; });
    if (found == hosted.end())
        hosted.push_back ({instrument});
    instrument->setPluggedIn (true);
    assignCards();
}

void VirtualMidiPorts::unplug (const std::shared_ptr<InstrumentSimulator>& instrument)
{
    const std::lock_guard<std::mutex> guard (lock);
    // The entry stays in the list; assignCards() frees its card on this call.
    instrument->setPluggedIn (false);
    assignCards();
}

void VirtualMidiPorts::remove (const std::shared_ptr<InstrumentSimulator>& instrument)
{
    // Marked unplugged before the lock is taken, then dropped from the list, so it no longer shows
    // up or opens here.
    instrument->setPluggedIn (false);
    const std::lock_guard<std::mutex> guard (lock);
    hosted.erase (std::remove_if (hosted.begin(), hosted.end(),
                                  [&] (const Hosted& h) { return h.instrument == instrument; }),
                  hosted.end());
}

juce::String VirtualMidiPorts::identifierOf (const std::shared_ptr<InstrumentSimulator>& instrument)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Refreshed first, so an instrument that dropped out by itself reads as empty here.
    assignCards();
    for (const auto& h : hosted)
        if (h.instrument == instrument && instrument->isPluggedIn())
            return instrument->getOutputPortInfo().identifier;
    return {};
}

// An instrument can also go away by itself (a fault switch), so cards are brought up to date
// whenever the ports are looked at, not only on plug and unplug. Called with the lock held.
void VirtualMidiPorts::assignCards()
{
    // The WinMM style has its own bookkeeping, and the plain style keeps no cards.
    if (naming == PortNaming::winMmLike)
        assignWinMmPorts();
    if (naming != PortNaming::alsaLike)
        return;

    // All stale cards are freed before any new one is given, so an instrument that was replugged
    // can take back a low number. Example: A on card 1, B on 2; A unplugged, then C plugged gets
    // card 1.
    for (auto& h : hosted)
        if (h.card != 0 &&
            (!h.instrument->isPluggedIn() || h.instrument->getPlugGeneration() != h.generation))
            h.card = 0;

    // When several need a card, their order in the list decides who gets the lower number.
    for (auto& h : hosted)
    {
        if (h.card != 0 || !h.instrument->isPluggedIn())
            continue;

        h.card = lowestFreeCard();
        h.generation = h.instrument->getPlugGeneration();
        // One port info serves both directions, so output and input share the identifier.
        const juce::MidiDeviceInfo port{h.instrument->getPortName() + " MIDI 1", alsaIdentifierFor (h.card)};
        h.instrument->setPortInfo (port, port);
    }
}

// Called with the lock held, whenever the ports are looked at.
void VirtualMidiPorts::assignWinMmPorts()
{
    std::vector<Hosted*> present;
    for (auto& h : hosted)
    {
        if (!h.instrument->isPluggedIn())
            continue;
        // A new arrival number goes to an instrument seen for the first time or plugged in again
        // since, which puts a replugged one at the end.
        if (h.arrival == 0 || h.generation != h.instrument->getPlugGeneration())
        {
            h.arrival = ++arrivals;
            h.generation = h.instrument->getPlugGeneration();
        }
        present.push_back (&h);
    }
    std::sort (present.begin(), present.end(),
               [] (const Hosted* a, const Hosted* b) { return a->arrival < b->arrival; });

    juce::StringArray names;
    for (const auto* h : present)
        names.add (h->instrument->getPortName());
    // Duplicates keep the first name and number later ones from 2: two "Halvorn" give "Halvorn"
    // and "Halvorn-2", following arrival.
    names.appendNumbersToDuplicates (false, false, juce::CharPointer_UTF8 ("-"), juce::CharPointer_UTF8 (""));

    for (size_t i = 0; i < present.size(); ++i)
    {
        const juce::MidiDeviceInfo port{names[static_cast<int> (i)],
                                        winMmIdentifierFor (*present[i]->instrument)};
        present[i]->instrument->setPortInfo (port, port);
    }
}

int VirtualMidiPorts::lowestFreeCard() const
{
    // Always ends, since the finite list cannot hold every card number.
    for (int card = 1;; ++card)
        if (std::none_of (hosted.begin(), hosted.end(), [card] (const Hosted& h) { return h.card == card; }))
            return card;
}

bool VirtualMidiPorts::waitUntilIdle (int timeoutMs)
{
    // The list is copied under the lock and the waits run outside it, so plugging and listing are
    // not blocked meanwhile.
    std::vector<std::shared_ptr<InstrumentSimulator>> all;
    {
        const std::lock_guard<std::mutex> guard (lock);
        for (const auto& h : hosted)
            all.push_back (h.instrument);
    }
    bool idle = true;
    for (const auto& instrument : all)
        idle = instrument->waitUntilIdle (timeoutMs) && idle;
    return idle;
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiPorts::listPorts (bool outputs)
{
    if (sequencerMissing)
        return {};

    const std::lock_guard<std::mutex> guard (lock);
    assignCards();

    std::vector<const Hosted*> present;
    for (const auto& h : hosted)
        if (h.instrument->isPluggedIn())
            present.push_back (&h);
    // In the plain style ports keep the list's order.
    if (naming == PortNaming::alsaLike)
        std::sort (present.begin(), present.end(),
                   [] (const Hosted* a, const Hosted* b) { return a->card < b->card; });
    if (naming == PortNaming::winMmLike)
        std::sort (present.begin(), present.end(),
                   [] (const Hosted* a, const Hosted* b) { return a->arrival < b->arrival; });

    juce::Array<juce::MidiDeviceInfo> ports;
    for (const auto* h : present)
        ports.add (outputs ? h->instrument->getOutputPortInfo() : h->instrument->getInputPortInfo());
    return ports;
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiPorts::getAvailableOutputs()
{
    return listPorts (true);
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiPorts::getAvailableInputs()
{
    return listPorts (false);
}

std::shared_ptr<InstrumentSimulator> VirtualMidiPorts::findPresent (const juce::String& identifier,
                                                                    bool output)
{
    if (sequencerMissing)
        return nullptr;

    const std::lock_guard<std::mutex> guard (lock);
    assignCards();
    for (const auto& h : hosted)
    {
        const auto port = output ? h.instrument->getOutputPortInfo() : h.instrument->getInputPortInfo();
        // An unplugged instrument may still hold its last port info, so plug state and the
        // refuseOpen fault are checked besides the identifier.
        if (port.identifier == identifier && h.instrument->isPluggedIn() &&
            !h.instrument->getFaults().refuseOpen)
            return h.instrument;
    }
    return nullptr;
}

std::unique_ptr<MidiOutputPort> VirtualMidiPorts::openOutput (const juce::String& identifier)
{
    auto instrument = findPresent (identifier, true);
    // Gives nullptr when nothing present matches.
    return instrument != nullptr ? std::make_unique<VirtualOutputPort> (std::move (instrument)) : nullptr;
}

std::unique_ptr<MidiInputPort> VirtualMidiPorts::openInput (const juce::String& identifier,
                                                            juce::MidiInputCallback& callback)
{
    auto instrument = findPresent (identifier, false);
    return instrument != nullptr ? std::make_unique<VirtualInputPort> (std::move (instrument), callback)
                                 : nullptr;
}
