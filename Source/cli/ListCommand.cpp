/*
 * Prints every instrument found as an aligned table of name, model, id and firmware, or exits with
 * exitNoDevice when none is present. Each instrument is opened in turn, with the pause option,
 * only to ask its firmware. One that cannot be opened or gives no answer is still listed, with
 * "(no answer)".
 */
#include "CliCommands.h"
#include "CliDevices.h"
#include "CliOutput.h"

int runList (const CliOptions& options, const CliStreams& streams)
{
    const auto present = CliDevices::findPresent();
    if (present.empty())
    {
        printError (streams.err, CliDevices::nothingFoundText());
        return exitNoDevice;
    }

    struct Row
    {
        juce::String name, model, id, firmware;
    };
    // The header is the first Row so its labels count toward the widths.
    std::vector<Row> rows{{"NAME", "MODEL", "ID", "FIRMWARE"}};
    for (const auto& d : present)
    {
        auto device = CliDevices::open (d, options.pauseMs);
        auto firmware = device != nullptr ? CliDevices::askFirmware (*device) : juce::String();
        rows.push_back ({d.info.name, CliDevices::modelNameOf (d.info), d.info.stableId,
                         firmware.isNotEmpty() ? firmware : juce::String ("(no answer)")});
    }

    // Only the first three columns are padded; firmware is last and printed as is.
    int nameWidth = 0, modelWidth = 0, idWidth = 0;
    for (const auto& row : rows)
    {
        nameWidth = juce::jmax (nameWidth, row.name.length());
        modelWidth = juce::jmax (modelWidth, row.model.length());
        idWidth = juce::jmax (idWidth, row.id.length());
    }
    for (const auto& row : rows)
        printLine (streams.out, row.name.paddedRight (' ', nameWidth + 2) +
                                    row.model.paddedRight (' ', modelWidth + 2) +
                                    row.id.paddedRight (' ', idWidth + 2) + row.firmware);
    return exitOk;
}
