/*
 * Checks the fixed model catalog. It covers the two models it returns, in order, with their wire
 * identifiers, slot layout and category list. It also checks that each call hands back an
 * independent copy, how a category number maps to a name and to validity, and when a slot counts
 * as empty. The catalog, the Halvorn device's category array and each model's own info must all
 * agree, because the category index is what travels on the wire.
 */
#include "core/device/HalvornDevice.h"
#include "core/models/DelvaModel.h"
#include "core/models/DeviceCatalog.h"
#include "core/models/HalvornModel.h"
#include "core/models/TessaryData.h"

#include <gtest/gtest.h>

TEST (DeviceCatalog, ListsHalvornThenDelvaWithTheirWireIdentifiers)
{
    // The checks below compare by position, so index 0 must be Halvorn and index 1 Delva.
    const auto models = DeviceCatalog::getModels();
    ASSERT_EQ (models.size(), 2u);

    EXPECT_EQ (models[0].info.name, "Halvorn");
    EXPECT_EQ (models[0].info.modelId, 0x2f);
    EXPECT_EQ (models[0].info.picture, 1);
    EXPECT_EQ (models[1].info.name, "Delva");
    EXPECT_EQ (models[1].info.modelId, 0x30);
    EXPECT_EQ (models[1].info.picture, 2);

    for (const auto& model : models)
    {
        // Everything checked in this loop is the same for both models; only name, modelId, picture
        // and accent differ between them, and those are checked one model at a time.
        EXPECT_EQ (model.info.portName, model.info.name);
        EXPECT_EQ (model.info.manufacturerId, 0x3e);
        EXPECT_EQ (model.info.deviceId, 0x00);
        EXPECT_EQ (model.info.numSlots, 360);
        EXPECT_EQ (model.info.nameLength, 24);
        EXPECT_EQ (model.info.nameOffset, 10);
        EXPECT_EQ (model.info.categoryNames.size(), 19);
        // Catalog entries carry no port binding: output, input and stable ids stay empty until a
        // device is found and they are filled in, as the handshake fixture does on its own copy of
        // the info.
        EXPECT_TRUE (model.info.outputId.isEmpty() && model.info.inputId.isEmpty() &&
                     model.info.stableId.isEmpty());
        // An entry is both the description and the way to build the device, so every model must
        // carry a create function.
        EXPECT_NE (model.create, nullptr);
    }
    EXPECT_EQ (models[0].info.accent, juce::Colour (0xff0089b6));
    EXPECT_EQ (models[1].info.accent, juce::Colour (0xff998a78));
}

TEST (DeviceCatalog, ReturnsFreshCopiesEveryTime)
{
    auto first = DeviceCatalog::getModels();
    // Changing the name, clearing the categories and shortening the vector of this copy must not
    // reach the catalog's source data.
    first[0].info.name = "Changed";
    first[0].info.categoryNames.clear();
    first.pop_back();

    const auto second = DeviceCatalog::getModels();
    ASSERT_EQ (second.size(), 2u);
    EXPECT_EQ (second[0].info.name, "Halvorn");
    EXPECT_EQ (second[0].info.categoryNames.size(), 19);
    // HalvornData::getDeviceInfo returns one shared object, at the same address on every call, so
    // the catalog has to copy it rather than hand it out.
    EXPECT_EQ (HalvornData::getDeviceInfo().name, "Halvorn");
    EXPECT_EQ (&HalvornData::getDeviceInfo(), &HalvornData::getDeviceInfo());
}

TEST (DeviceCatalog, CategoryNamesAreInWireOrder)
{
    // The index is the category byte on the wire, so every name and its position count.
    const juce::StringArray expected{"Uncategorized", "Synth", "Pad",     "Keys",       "Lead", "Bass",
                                     "Organ",         "Brass", "Mallets", "Percussive", "Drum", "Gated",
                                     "Atmo",          "Vocal", "Noise",   "FX",         "Arp",  "Sequence",
                                     "Chord"};

    // The StringArray is built from the first 19 entries of the fixed array, so this checks their
    // order and spelling, not the array's declared size.
    EXPECT_EQ (juce::StringArray (HalvornDevice::categoryNames.data(), 19), expected);
    for (const auto& model : DeviceCatalog::getModels())
        EXPECT_EQ (model.info.categoryNames, expected) << model.info.name;
}

TEST (Categories, ValidityAndNamesForBothModels)
{
    struct Case
    {
        int category;
        bool valid;
        const char* name;
    };
    // 0 and 18 are the two ends of the 19-name list. -1, -2, 19 and 255 fall outside it, and for
    // each of them categoryName returns an empty string instead of failing.
    const Case cases[] = {{-1, false, ""}, {0, true, "Uncategorized"}, {5, true, "Bass"}, {18, true, "Chord"},
                          {19, false, ""}, {255, false, ""},           {-2, false, ""}};

    for (const auto& model : DeviceCatalog::getModels())
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (model.info.name + " category " + juce::String (c.category));
            EXPECT_EQ (TessaryData::isValidCategory (model.info, c.category), c.valid);
            EXPECT_EQ (TessaryData::categoryName (model.info, c.category), juce::String (c.name));
        }
    }

    // A default DeviceInfo has no category names, so even 0 is invalid: validity follows the
    // info's list, not a fixed range.
    EXPECT_FALSE (TessaryData::isValidCategory (DeviceInfo(), 0));
}

TEST (DeviceSlot, IsEmptyExactlyWhenNameIsEmpty)
{
    DeviceSlot slot;
    EXPECT_TRUE (slot.isEmpty());
    // A category alone does not fill a slot; emptiness depends on the name only.
    slot.category = 4;
    EXPECT_TRUE (slot.isEmpty());
    slot.name = "Warm Pad";
    EXPECT_FALSE (slot.isEmpty());
}
