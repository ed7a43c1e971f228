/*
 * Checks SimpleXml::isSimpleDocument against the state text the processor really writes and
 * against hand-written strings, then checks its nesting limit. The accepted shape is a single root
 * element holding only quoted attributes and child elements. An XML declaration may come first,
 * and whitespace may surround the whole document.
 */
#include "app/process/PluginProcessor.h"
#include "core/library/SimpleXml.h"

#include <gtest/gtest.h>

TEST (SimpleXml, AcceptsWhatJuceWritesAndNothingElse)
{
    TessaryAudioProcessor processor;
    // Quotes, angle brackets, an ampersand and an apostrophe in the settings force escaped
    // attribute values into the written state, and those must still be accepted.
    processor.getSettings().userLibraryFolders = {"/a \"quoted\" <path> & more"};
    processor.getSettings().setDeviceLabel ("port", "Studio's");
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // Skips the first 8 bytes and drops the final byte, so only the text part of the saved state
    // is checked.
    const auto written = juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8,
                                                 static_cast<int> (state.getSize()) - 9);

    struct Case
    {
        juce::String text;
        bool simple;
    };
    const Case cases[] = {
        {written, true},
        {"<A/>", true},
        {"  <?xml version=\"1.0\"?>\n<A b=\"1\" c = \"x\">\n <B/><C></C>\n</A>  ", true},
        {"", false},
        {"<A>", false},
        {"<A></B>", false},
        {"<A>text</A>", false},
        {"<A b=1/>", false},
        {"<A b=\"1\"c=\"2\"/>", false},
        {"<A b=\"<\"/>", false},
        {"<A/><B/>", false},
        {"<!-- c --><A/>", false},
        {"<A><!-- c --></A>", false},
        {"<?xml never closed <A/>", false},
        {"<A><\"800\" x=\"1\"/></A>", false},
        {"<A/> trailing", false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (SimpleXml::isSimpleDocument (c.text), c.simple) << c.text;
}

TEST (SimpleXml, LimitsNesting)
{
    juce::String deep;
    for (int i = 0; i < 20; ++i)
        deep << "<A>";
    for (int i = 0; i < 20; ++i)
        deep << "</A>";

    // Twenty nested elements pass with a limit of 20 and fail with 19, so a document exactly as
    // deep as the limit is allowed.
    EXPECT_TRUE (SimpleXml::isSimpleDocument (deep, 20));
    EXPECT_FALSE (SimpleXml::isSimpleDocument (deep, 19));
}
