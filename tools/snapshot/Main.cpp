// snapshot: renders a widget (and, as they are registered, a pane or the whole editor) in a
// named state to a PNG file, with the program's look-and-feel and fonts. For looking at the
// result and for the README's pictures.
//
//   snapshot <subject> <state> <width>x<height>|auto <out.png> [--scale N] [--accent halvorn|delva]
//   snapshot --all <folder> [--scale N] [--accent ...]    every state at its own size
//   snapshot --list
//
// States that need keyboard focus or real mouse dispatch open a window: run under a display
// (xvfb-run -a snapshot ...).

#include "SnapshotRegistry.h"
#include "core/models/DeviceCatalog.h"
#include "ui/WindowManagerAtoms.h"

#include "ui/TessaryLookAndFeel.h"

#include <iostream>
#include <optional>

namespace
{
struct Options
{
    // Arguments that are not options, in the order given.
    juce::StringArray positional;
    float scale = 1.0f;
    juce::Colour accent = Theme::defaultAccent;
    bool list = false;
    juce::String allFolder;
};

// The accent of the model named in lower case ("halvorn").
std::optional<juce::Colour> modelAccent (const juce::String& name)
{
    for (const auto& model : DeviceCatalog::getModels())
        if (model.info.name.toLowerCase() == name)
            return model.info.accent;
    return std::nullopt;
}

// An option that needs a value but comes last falls through to the "--" branch and is rejected, so
// "--scale" at the end gives nullopt. A scale that is not a number reads as 0 and is rejected too,
// and the accepted range is above 0 up to 8.
std::optional<Options> parse (const juce::StringArray& args)
{
    Options options;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto hasValue = i + 1 < args.size();

        if (arg == "--list")
        {
            options.list = true;
        }
        else if (arg == "--all" && hasValue)
        {
            options.allFolder = args[++i];
        }
        else if (arg == "--scale" && hasValue)
        {
            options.scale = args[++i].getFloatValue();
            if (options.scale <= 0.0f || options.scale > 8.0f)
                return std::nullopt;
        }
        else if (arg == "--accent" && hasValue)
        {
            // The name must match a model name in lower case exactly, so "Halvorn" is rejected.
            const auto accent = modelAccent (args[++i]);
            if (!accent.has_value())
                return std::nullopt;
            options.accent = *accent;
        }
        else if (arg.startsWith ("--"))
        {
            return std::nullopt;
        }
        else
        {
            options.positional.add (arg);
        }
    }

    return options;
}

// The true arguments make the search for "x" ignore case, so "218X44" gives (218, 44). "300" gives
// an empty height and is rejected, and so is "1x2x3", because "2x3" holds a letter.
std::optional<juce::Point<int>> parseSize (const juce::String& text)
{
    const auto w = text.upToFirstOccurrenceOf ("x", false, true);
    const auto h = text.fromFirstOccurrenceOf ("x", false, true);

    if (!w.containsOnly ("0123456789") || !h.containsOnly ("0123456789") || w.isEmpty() || h.isEmpty())
        return std::nullopt;

    const auto width = w.getIntValue();
    const auto height = h.getIntValue();

    if (width < 1 || height < 1 || width > 8192 || height > 8192)
        return std::nullopt;

    return juce::Point<int> (width, height);
}

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Renders the state at `requestedSize`, or without one at the state's own size or else the
// subject's default size.
juce::Image render (const SnapshotSubject& subject, const SnapshotState& state,
                    std::optional<juce::Point<int>> requestedSize, const Options& options,
                    TessaryLookAndFeel& lookAndFeel, juce::String& error)
{
    // Each call builds a new scene. The size comes from the request first, then the scene's
    // natural size, then the subject's default.
    auto scene = state.build();
    auto& component = *scene.component;
    auto size = requestedSize.value_or (scene.naturalSize.value_or (subject.defaultSize));
    component.setLookAndFeel (&lookAndFeel);
    component.setSize (size.x, size.y);

    if (scene.onScreen)
    {
        // Without a display the error is set and painting is skipped, but the cleanup at the end
        // still runs.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            error = "state \"" + state.name + "\" needs a display: run under xvfb-run -a";
        }
        else
        {
            // Away from the screen's centre, where the pointer of a virtual display rests.
            component.setTopLeftPosition (8, 8);
            component.addToDesktop (0);
            component.setVisible (true);
            pump (50);
        }
    }

    juce::Image image;

    if (error.isEmpty())
    {
        if (scene.prepare)
            scene.prepare (component);

        // Let posted messages (text changes, focus, repaints) arrive.
        pump (50);

        // A state may size itself while it is prepared (a captured menu or dialog).
        if (!requestedSize)
            size = {component.getWidth(), component.getHeight()};

        // At scale 2 a 218x44 state gives a 436x88 image. The transform makes the component paint
        // at its own 218x44 layout, and the backdrop fills that same unscaled area first.
        image =
            juce::Image (juce::Image::ARGB, juce::roundToInt (static_cast<float> (size.x) * options.scale),
                         juce::roundToInt (static_cast<float> (size.y) * options.scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (options.scale));
        g.setColour (scene.backdrop);
        g.fillRect (0, 0, size.x, size.y);
        component.paintEntireComponent (g, true);
    }

    component.removeFromDesktop();
    component.setLookAndFeel (nullptr);
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file, juce::String& error)
{
    file.getParentDirectory().createDirectory();
    // juce::FileOutputStream writes after the end of an existing file, so any old PNG is deleted
    // first.
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (!stream.openedOk())
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    juce::PNGImageFormat png;
    if (!png.writeImageToStream (image, stream))
    {
        error = "cannot encode " + file.getFullPathName();
        return false;
    }

    return true;
}

void printList (const SnapshotRegistry& registry)
{
    for (const auto& subject : registry.getSubjects())
    {
        std::cout << subject.name << "  (" << subject.defaultSize.x << "x" << subject.defaultSize.y << ")  "
                  << subject.description << "\n";

        for (const auto& state : subject.states)
            std::cout << "    " << state.name.paddedRight (' ', 18) << state.description << "\n";
    }
}

// The accent names come from the device catalog, lower-cased and joined with "|".
void printUsage()
{
    juce::StringArray models;
    for (const auto& model : DeviceCatalog::getModels())
        models.add (model.info.name.toLowerCase());
    const auto accents = models.joinIntoString ("|");

    std::cerr << "usage: snapshot <subject> <state> <width>x<height>|auto <out.png> [--scale N] [--accent "
              << accents << "]\n"
              << "       snapshot --all <folder> [--scale N] [--accent " << accents << "]\n"
              << "       snapshot --list\n";
}

// The order of registration is the order --list prints and --all renders. Exit code 2 means bad
// usage and 1 means a render or write failed.
int run (const juce::StringArray& args)
{
    SnapshotRegistry registry;
    registerWidgetSubjects (registry);
    registerPaneSubjects (registry);
    registerMenuSubjects (registry);
    registerMidiLogSubjects (registry);
    registerHistorySubjects (registry);

    const auto options = parse (args);
    if (!options)
    {
        printUsage();
        return 2;
    }

    if (options->list)
    {
        printList (registry);
        return 0;
    }

    TessaryLookAndFeel lookAndFeel;
    lookAndFeel.setDeviceAccent (options->accent);

    if (options->allFolder.isNotEmpty())
    {
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (options->allFolder);
        auto failures = 0;

        for (const auto& subject : registry.getSubjects())
        {
            for (const auto& state : subject.states)
            {
                juce::String error;
                // With no size given, each state renders at its own size to
                // "<subject>-<state>.png". A failure is counted and the loop goes on with the next
                // state.
                const auto image = render (subject, state, std::nullopt, *options, lookAndFeel, error);
                const auto file = folder.getChildFile (subject.name + "-" + state.name + ".png");

                if (error.isEmpty())
                    writePng (image, file, error);

                if (error.isNotEmpty())
                {
                    std::cerr << subject.name << " " << state.name << ": " << error << "\n";
                    ++failures;
                }
                else
                {
                    std::cout << file.getFullPathName() << "\n";
                }
            }
        }

        return failures == 0 ? 0 : 1;
    }

    if (options->positional.size() != 4)
    {
        printUsage();
        return 2;
    }

    const auto* subject = registry.find (options->positional[0]);
    if (subject == nullptr)
    {
        std::cerr << "unknown subject \"" << options->positional[0] << "\" (see --list)\n";
        return 2;
    }

    const auto* state = subject->find (options->positional[1]);
    if (state == nullptr)
    {
        std::cerr << "unknown state \"" << options->positional[1] << "\" of " << subject->name
                  << " (see --list)\n";
        return 2;
    }

    // "auto" fails parseSize, so it is accepted by this flag instead and leaves size empty for
    // render.
    const auto autoSize = options->positional[2] == "auto";
    const auto size = parseSize (options->positional[2]);
    if (!size && !autoSize)
    {
        std::cerr << "size must be <width>x<height>, for example 218x44, or auto\n";
        return 2;
    }

    juce::String error;
    const auto image = render (*subject, *state, size, *options, lookAndFeel, error);
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options->positional[3]);

    if (error.isEmpty())
        writePng (image, file, error);

    if (error.isNotEmpty())
    {
        std::cerr << error << "\n";
        return 1;
    }

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    createWindowManagerAtoms();
    ignoreXErrors();
    // The initialiser lives until run returns, so the message manager exists for all rendering and
    // pumping.
    juce::ScopedJuceInitialiser_GUI gui;
    return run (args);
}
