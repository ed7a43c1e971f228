#include "SavedState.h"

#include "SimpleXml.h"

namespace SavedState
{
juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Tessary";
    options.filenameSuffix = ".settings";

    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    options.folderName = juce::File::isAbsolutePath (configHome) ? configHome : "~/.config";
    return options;
}

std::unique_ptr<juce::XmlElement> fromBinary (const void* data, int sizeInBytes)
{
    // JUCE's own reader hands malformed UTF-8 to its XML parser, which then reads past the end of
    // the text, and the parser can hang on damaged markup, so a damaged settings file could crash
    // or freeze the program at start. Such text is rejected here instead.
    constexpr juce::uint32 magicXmlNumber = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return nullptr;

    const auto declaredLength =
        static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (declaredLength <= 0)
        return nullptr;

    const auto* text = static_cast<const char*> (data) + 8;
    const auto length = juce::jmin (sizeInBytes - 8, declaredLength);
    if (!juce::CharPointer_UTF8::isValidString (text, length))
        return nullptr;

    const auto xml = juce::String::fromUTF8 (text, length);
    auto root = SimpleXml::isSimpleDocument (xml) ? juce::parseXML (xml) : nullptr;
    return root != nullptr && root->hasTagName ("TessaryState") ? std::move (root) : nullptr;
}

juce::Array<SavedDevice> readSavedDevices()
{
    const auto file = settingsOptions().getDefaultFile();
    if (!file.existsAsFile())
        return {};

    // Read only: the window owns the file and may be writing it.
    juce::PropertiesFile settings (file, settingsOptions());
    juce::MemoryBlock state;
    if (!state.fromBase64Encoding (settings.getValue ("filterState")) || state.getSize() == 0)
        return {};

    const auto root = fromBinary (state.getData(), static_cast<int> (state.getSize()));
    if (root == nullptr)
        return {};
    const auto* labels = root->getChildByName ("DeviceLabels");
    return labels != nullptr ? SavedDevices::read (*labels) : juce::Array<SavedDevice>();
}
} // namespace SavedState
