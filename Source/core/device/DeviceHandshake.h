#pragma once

#include "core/device/MidiDevice.h"

#include <cstdint>

// What every connection asks before anything else is sent: the instrument's firmware version,
// then every slot's name. The window steps it on its timer and the command line in a wait loop;
// each gives the time in milliseconds on a clock of its own, so one set of limits serves both.
// The device is passed in at each call because the window replaces it when the model changes.
class DeviceHandshake
{
public:
    // An instrument can show up on USB before it answers SysEx: the firmware request goes again
    // each second. The names may take namesSilenceMs without a byte arriving (a 5-pin DIN line
    // takes about 4 s for the whole list) and namesLimitMs in all. A wait is over once its limit
    // has passed, counted from the step that started it.
    static constexpr int firmwareLimitMs = 5000;
    static constexpr int firmwareResendMs = 1000;
    static constexpr int namesSilenceMs = 3000;
    static constexpr int namesLimitMs = 60000;

    enum class State
    {
        idle,
        askingFirmware,
        noFirmware, // no answer in time; still asked each second
        loadingNames,
        ready,       // every slot's name arrived
        namesMissing // the list ended with gaps, or did not come in time
    };

    // What a step saw happen.
    enum class Event
    {
        none,
        firmwareArrived,
        firmwareMissing,
        namesArrived,    // also a whole list arriving later, unasked or after a gap
        namesIncomplete, // the list ended with slots missing
        namesMissing     // no list in time
    };

    // Asks for the firmware; the names are asked for once it arrives, unless `thenNames` is false.
    void start (MidiDevice& device, int64_t nowMs, bool thenNames = true);
    // Asks for the names again, the firmware being known.
    void loadNames (MidiDevice& device, int64_t nowMs);
    void stop() { state = State::idle; }

    // Sends what is due and takes what arrived.
    Event step (MidiDevice& device, int64_t nowMs);

    State getState() const { return state; }
    bool isAskingFirmware() const { return state == State::askingFirmware; }
    bool isLoadingNames() const { return state == State::askingFirmware || state == State::loadingNames; }
    bool areNamesComplete() const { return state == State::ready; }

private:
    Event stepFirmware (MidiDevice& device, int64_t nowMs);
    bool namesWaitIsOver (MidiDevice& device, int64_t nowMs);

    State state = State::idle;
    bool namesFollow = true;
    int64_t startedMs = 0;
    int64_t lastAskMs = 0;
    int64_t silenceSinceMs = 0;
    int64_t lastSilenceSeen = 0;
};
