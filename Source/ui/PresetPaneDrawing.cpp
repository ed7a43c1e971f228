// Layout and painting of the preset panes: header, rows, drop highlight, and the connecting and
// disconnected faces of the device pane.

#include "PresetPane.h"

#include "FileNameText.h"
#include "IconPaths.h"
#include "core/models/TessaryData.h"

namespace
{
// Height of the block above the list. getPaneLayout fills 108 of its 120 pixels: 13 gap, 27 title,
// 11 gap, 16 subtitle, 11 gap and 30 filters.
constexpr int headerHeight = 120;
constexpr int textInset = 14;
constexpr int categoryGap = 10;
// Width of the slot-number column of device rows; numberGap after it holds the compare mark.
constexpr int numberColumn = 30;
constexpr int numberGap = 11;
// Radius of the ring drawn on both the connecting and the disconnected face.
constexpr float ringRadius = 33.0f;

juce::Font rowFont()
{
    return Theme::uiFont (13.5f, Theme::Weight::regular);
}

juce::Font headlineFont()
{
    return Theme::uiFont (15.0f, Theme::Weight::semibold);
}

juce::Font detailFont()
{
    return Theme::uiFont (12.5f, Theme::Weight::regular);
}

// Jost is embedded in its upright weights only: asking the framework for its italic style falls
// back to another family at another size. So the italic is made by slanting the upright glyphs
// about their baseline, laid out as drawText lays them out (centred-left, with ellipsis).
void drawItalicised (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                     juce::Rectangle<int> area)
{
    // Horizontal shift per pixel of height: with an ascent of 10 pixels the tops of the letters
    // move 2 pixels right.
    constexpr float slant = 0.2f;
    // The slanted tops reach this far past the upright glyphs, so the line is cut short by that
    // much to stay inside the area.
    const auto overhang = slant * font.getAscent();

    juce::GlyphArrangement glyphs;
    // Laid out on one line and ended with an ellipsis where it would pass the reduced width.
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f,
                                   juce::jmax (0.0f, static_cast<float> (area.getWidth()) - overhang), true);

    // Empty text, or no room for even the ellipsis, draws nothing.
    if (glyphs.getNumGlyphs() == 0)
        return;

    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), static_cast<float> (area.getX()),
                          static_cast<float> (area.getY()), static_cast<float> (area.getWidth()),
                          static_cast<float> (area.getHeight()), juce::Justification::centredLeft);

    // The shear gives x + slant * (baseline - y): points on the baseline stay put and a point 10
    // pixels above it moves 2 pixels right, so the text leans without drifting away from where
    // drawText would place it.
    const auto baseline = glyphs.getGlyph (0).getBaselineY();
    glyphs.draw (g, juce::AffineTransform::shear (-slant, 0.0f).translated (slant * baseline, 0.0f));
}
} // namespace

PresetPane::PaneLayout PresetPane::getPaneLayout() const
{
    // For a 500-pixel-high pane the list gets the 380 pixels below the header, one pixel narrower
    // on each side and 6 shorter at the bottom: 374 pixels.
    auto bounds = getLocalBounds();
    auto header = bounds.removeFromTop (headerHeight).reduced (textInset, 0);

    PaneLayout layout;
    header.removeFromTop (13);
    layout.title = header.removeFromTop (27);
    header.removeFromTop (11);
    layout.subtitle = header.removeFromTop (16);
    header.removeFromTop (11);
    layout.filters = header.removeFromTop (30);
    layout.list = bounds.reduced (1, 0).withTrimmedBottom (6);
    return layout;
}

int PresetPane::presetContentWidth() const
{
    const auto* viewport = list.getViewport();
    // The bar's thickness is always subtracted, whether it is showing or not; a viewport narrower
    // than the bar gives 0.
    return juce::jmax (0, viewport->getWidth() - viewport->getScrollBarThickness());
}

int PresetPane::categoryColumnWidth (int width) const
{
    // 28% of the width, kept between 110 and 160: 400 gives 112, 300 gives 84 and so 110, 700
    // gives 196 and so 160.
    return juce::jlimit (110, 160, juce::roundToInt (static_cast<double> (width) * 0.28));
}

juce::Rectangle<int> PresetPane::editBoxBoundsForRow (int row) const
{
    // The row's rectangle in list coordinates, so the list's position is added below to reach pane
    // coordinates.
    auto box = list.getRowPosition (row, true);
    box.setWidth (juce::jmin (box.getWidth(), presetContentWidth()));
    const auto limitedWidth = box.getWidth();

    box = (box + list.getPosition()).reduced (textInset, 0);
    // The same steps as paintListBoxItem: inset, category column and gap off the right, computed
    // from the width clamped to the content width.
    box.removeFromRight (categoryColumnWidth (limitedWidth) + categoryGap);

    // Device rows keep their slot number and mark visible to the left of the box.
    if (kind == Kind::device)
        box.removeFromLeft (numberColumn + numberGap);

    box.removeFromRight (8);
    // With the editor's indent and border the edited text sits exactly where the name is drawn.
    return box.withLeft (box.getX() - 5);
}

//==============================================================================
void PresetPane::resized()
{
    // The box's bounds come from the layout that is about to change.
    cancelRename();

    const auto layout = getPaneLayout();

    if (kind == Kind::library)
    {
        // The button takes what the title leaves, so that as much of the folder's path shows as
        // the pane allows.
        auto title = layout.title;
        const auto titleWidth = headlineFont().getStringWidth ("Library") + 24;
        // For a 400-pixel title area and a title text 50 pixels wide, the button gets 400 - 74 =
        // 326 pixels; it never drops below 210, even if it then covers the title.
        const auto button = title.removeFromRight (juce::jmax (210, title.getWidth() - titleWidth));
        // Kept at 27 pixels high, centred in the title strip.
        folderButton.setBounds (button.withSizeKeepingCentre (button.getWidth(), 27));
    }

    list.setBounds (layout.list);
    layoutFilters();
}

void PresetPane::layoutFilters()
{
    auto area = getPaneLayout().filters;
    const auto cw = presetContentWidth();

    // Lines up with the right edge of the rows' text, so the box sits above the category column.
    area.setRight (list.getX() + list.getRowPosition (0, true).getX() + cw - textInset);
    categoryBox.setBounds (area.removeFromRight (categoryColumnWidth (cw)));
    area.removeFromRight (categoryGap);
    searchField.setBounds (area);
}

//==============================================================================
void PresetPane::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    constexpr float corner = 12.0f;

    g.setColour (Theme::panel);
    g.fillRoundedRectangle (bounds, corner);

    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path shape;
        shape.addRoundedRectangle (bounds, corner);
        // The gradient is clipped to the rounded shape so that it leaves the panel's top corners
        // round.
        g.reduceClipRegion (shape);

        const auto header = bounds.withHeight (static_cast<float> (headerHeight));
        g.setGradientFill (
            juce::ColourGradient::vertical (Theme::panel2, header.getY(), Theme::panel, header.getBottom()));
        g.fillRect (header);
    }

    g.setColour (Theme::paneBorder);
    // Drawn half a pixel inside the bounds so that the thin border is not clipped at the edge.
    g.drawRoundedRectangle (bounds.reduced (0.5f), corner, 0.5f);

    paintHeader (g, getPaneLayout());

    // The library pane has no faces to draw over its list.
    if (deviceModel == nullptr)
        return;

    // Connecting wins over every state; the "all in library" message can appear only when the
    // device is connected and no longer connecting.
    if (deviceModel->isConnecting())
        paintConnecting (g);
    else if (deviceModel->getState() != DeviceState::connected)
        paintDisconnected (g);
    else
        paintAllInLibrary (g);
}

juce::String PresetPane::getAllInLibraryMessage() const
{
    // Empty unless this is the device pane, filtered to "Not in library", connected, and showing
    // no rows.
    if (deviceModel == nullptr || !deviceModel->isNotInLibraryOnly() || deviceModel->getNumRows() > 0 ||
        deviceModel->getState() != DeviceState::connected)
        return {};
    return "Every preset on " + deviceModel->getCurrentDevice().name + " is in the library";
}

void PresetPane::paintAllInLibrary (juce::Graphics& g)
{
    const auto message = getAllInLibraryMessage();
    if (message.isEmpty())
        return;

    g.setColour (Theme::dim);
    g.setFont (Theme::uiFont (13.0f, Theme::Weight::regular));
    // Centred in the top 60 pixels of the list area, on at most two lines.
    g.drawFittedText (message, getPaneLayout().list.withHeight (60), juce::Justification::centred, 2);
}

void PresetPane::paintHeader (juce::Graphics& g, const PaneLayout& layout)
{
    const auto titleFont = headlineFont();
    juce::String title ("Library");
    auto titleColour = Theme::text;

    if (kind == Kind::device)
    {
        // The device pane names its device in every state but disconnected, and its title is
        // dimmed in every state but connected.
        title = state != DeviceState::disconnected ? currentDevice.name : juce::String ("Device");
        titleColour = state == DeviceState::connected ? Theme::text : Theme::dim;
    }

    g.setFont (titleFont);
    g.setColour (titleColour);
    // The title is cut at 200 pixels.
    g.drawText (title, layout.title.withWidth (200), juce::Justification::centredLeft, true);

    if (kind == Kind::device)
    {
        // Placed after the full text, even when the title itself is cut short.
        const auto dot = juce::Rectangle<float> (
            static_cast<float> (layout.title.getX() + titleFont.getStringWidth (title) + 9),
            layout.title.toFloat().getCentreY() - 3.0f, 7.0f, 7.0f);

        // Connected shows an accent dot with a soft halo and noResponse a warning dot with its
        // halo; every other state shows a faint dot with no halo.
        if (state == DeviceState::connected || state == DeviceState::noResponse)
        {
            const auto connected = state == DeviceState::connected;
            g.setColour (connected ? Theme::getAccentSoft (*this) : Theme::warnSoft);
            g.fillEllipse (dot.expanded (2.0f));
            g.setColour (connected ? Theme::getAccent (*this) : Theme::warn);
        }
        else
        {
            g.setColour (Theme::faint);
        }

        g.fillEllipse (dot);
    }

    g.setFont (Theme::monoFont (11.0f));
    g.setColour (Theme::dim);
    g.drawText (model->getCountLine(), layout.subtitle, juce::Justification::centredLeft, true);
}

void PresetPane::paintConnecting (juce::Graphics& g)
{
    // Both faces use the area below the header: the ring sits 30 pixels above its centre and the
    // two text lines just below it.
    const auto r = getLocalBounds().withTrimmedTop (headerHeight);
    const auto centre = r.getCentre();
    const auto cx = static_cast<float> (centre.x);
    const auto cy = static_cast<float> (centre.y);

    juce::Path ring;
    ring.addEllipse (cx - ringRadius, cy - 30.0f - ringRadius, ringRadius * 2.0f, ringRadius * 2.0f);
    g.setColour (Theme::line2);
    g.strokePath (ring, juce::PathStrokeType (1.5f));

    juce::Path arc;
    // A quarter turn of arc starting at the spinner's phase; the framework measures these angles
    // clockwise from twelve o'clock, so growing phases turn the arc clockwise.
    arc.addCentredArc (cx, cy - 30.0f, ringRadius, ringRadius, 0.0f, spinnerPhase,
                       spinnerPhase + juce::MathConstants<float>::halfPi, true);
    g.setColour (Theme::getAccent (*this));
    g.strokePath (arc,
                  juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (Theme::text);
    g.setFont (headlineFont());
    g.drawText ("Connecting...", juce::Rectangle<int> (r.getX(), centre.y + 6, r.getWidth(), 22),
                juce::Justification::centred, true);

    g.setColour (Theme::dim);
    g.setFont (detailFont());
    g.drawText ("Awaiting response from " + model->getCurrentDevice().name,
                juce::Rectangle<int> (r.getX(), centre.y + 28, r.getWidth(), 20),
                juce::Justification::centred, true);
}

void PresetPane::paintDisconnected (juce::Graphics& g)
{
    const auto r = getLocalBounds().withTrimmedTop (headerHeight);
    const auto centre = r.getCentre();
    const auto cx = static_cast<float> (centre.x);
    const auto cy = static_cast<float> (centre.y);
    // noResponse gets a warning-coloured ring with an exclamation mark; every other state a grey
    // ring with a plug.
    const auto notResponding = state == DeviceState::noResponse;

    juce::Path ring;
    ring.addEllipse (cx - ringRadius, cy - 30.0f - ringRadius, ringRadius * 2.0f, ringRadius * 2.0f);
    juce::Path dashedRing;
    const float dashes[] = {5.0f, 4.0f};
    // Dashes of 5 pixels with gaps of 4; the dashed stroke comes back as an outline, which is why
    // it is filled rather than stroked.
    juce::PathStrokeType (1.5f).createDashedStroke (dashedRing, ring, dashes, 2);
    g.setColour (notResponding ? Theme::warn.withAlpha (0.5f) : Theme::line2);
    g.fillPath (dashedRing);

    if (notResponding)
    {
        g.setColour (Theme::warn);
        // The exclamation mark: an 11-pixel bar, then a dot below a 4-pixel gap, both inside the
        // ring.
        g.fillRoundedRectangle (cx - 1.5f, cy - 40.0f, 3.0f, 11.0f, 1.5f);
        g.fillEllipse (cx - 1.5f, cy - 25.0f, 3.0f, 3.0f);
    }
    else
    {
        // Plug icon: a cable line on top, a 14 by 8 body, and two pins below it.
        juce::Path plug;
        plug.startNewSubPath (cx, cy - 44.0f);
        plug.lineTo (cx, cy - 34.0f);
        plug.startNewSubPath (cx - 7.0f, cy - 34.0f);
        plug.lineTo (cx + 7.0f, cy - 34.0f);
        plug.lineTo (cx + 7.0f, cy - 26.0f);
        plug.lineTo (cx - 7.0f, cy - 26.0f);
        plug.closeSubPath();
        plug.startNewSubPath (cx - 4.0f, cy - 26.0f);
        plug.lineTo (cx - 4.0f, cy - 22.0f);
        plug.startNewSubPath (cx + 4.0f, cy - 26.0f);
        plug.lineTo (cx + 4.0f, cy - 22.0f);

        g.setColour (Theme::dim);
        strokeIcon (g, plug, 1.5f);
    }

    g.setColour (Theme::text);
    g.setFont (headlineFont());
    g.drawText (devicePaneModel.getDisconnectedHeadline(),
                juce::Rectangle<int> (r.getX(), centre.y + 6, r.getWidth(), 22), juce::Justification::centred,
                true);

    // Wrapped onto a second line rather than squeezed.
    g.setColour (Theme::dim);
    g.setFont (detailFont());
    // Kept 32 pixels clear of each side, with the text never squashed below full width.
    g.drawFittedText (devicePaneModel.getDisconnectedDetail(),
                      juce::Rectangle<int> (r.getX() + 32, centre.y + 28, r.getWidth() - 64, 36),
                      juce::Justification::centredTop, 2, 1.0f);
}

//==============================================================================
void PresetPane::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // The list can ask for rows past the current count while its contents change; those are left
    // blank.
    if (!juce::isPositiveAndBelow (row, getNumRows()))
        return;

    const juce::Rectangle<int> rect (0, 0, width, height);
    const auto dropHovering =
        kind == Kind::device && dropCount > 0 && juce::isPositiveAndBelow (dropRow, getNumRows());
    // While a valid drop hovers, the drop run replaces the selection as the highlight: dropRow 4
    // with dropCount 3 lights rows 4, 5 and 6, whatever is selected.
    const auto highlighted = dropHovering ? (row >= dropRow && row < dropRow + dropCount) : selected;

    // Duplicate groups: every other group on a faint ground, a line where a group begins.
    if (libraryModel != nullptr && libraryModel->isShowingGroups())
    {
        const auto group = libraryModel->groupOfRow (row);
        // Odd-numbered groups get the faint ground, so neighbouring groups alternate.
        if (group % 2 == 1)
        {
            g.setColour (Theme::rowHover);
            g.fillRect (rect);
        }
        // No line above the first row, even when it begins a group.
        if (row > 0 && libraryModel->groupOfRow (row - 1) != group)
        {
            g.setColour (Theme::line2);
            g.fillRect (rect.withHeight (1));
        }
    }

    if (highlighted)
    {
        // The highlight is a selection fill with a 2-pixel accent bar at the row's left edge.
        g.setColour (Theme::getSelection (*this));
        g.fillRect (rect);
        g.setColour (Theme::getAccent (*this));
        g.fillRect (rect.withWidth (2));
    }

    // The exact drop slot stands out within the highlighted run.
    if (kind == Kind::device && row == dropRow)
    {
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.fillRect (rect);
    }

    // The same content width as layoutFilters, so the category text lines up under the category
    // box.
    const auto cw = juce::jmin (width, presetContentWidth());
    auto main = juce::Rectangle<int> (0, 0, cw, height).reduced (textInset, 0);
    const auto categoryColumn = main.removeFromRight (categoryColumnWidth (cw));
    main.removeFromRight (categoryGap);

    // The row number indexes the shown, filtered rows of the pane's own model.
    if (deviceModel != nullptr)
        paintDeviceRow (g, deviceModel->getShownSlots().getReference (row), main, categoryColumn,
                        highlighted);
    else
        paintLibraryRow (g, libraryModel->getShownPresets().getReference (row), main, categoryColumn);
}

void PresetPane::paintDeviceRow (juce::Graphics& g, const DeviceSlot& slot, juce::Rectangle<int> main,
                                 juce::Rectangle<int> categoryColumn, bool highlighted)
{
    // Slot numbers and the "empty" label take the accent on highlighted rows and stay faint
    // otherwise.
    const auto quiet = highlighted ? Theme::getAccent (*this) : Theme::faint;

    g.setFont (Theme::monoFont (11.0f));
    g.setColour (quiet);
    // Padded with zeros to slotDigits: slot 7 of a 3-digit device reads 007; a number with more
    // digits than that is drawn in full.
    g.drawText (juce::String (slot.slot).paddedLeft ('0', slotDigits), main.removeFromLeft (numberColumn),
                juce::Justification::centredLeft, true);
    // The 11 pixels between the number and the name hold the compare mark.
    const auto markArea = main.removeFromLeft (numberGap);

    // An empty slot shows only its number and "empty": no mark, name or category.
    if (slot.isEmpty())
    {
        g.setFont (Theme::monoFont (12.0f).italicised());
        g.drawText ("empty", main, juce::Justification::centredLeft, true);
        return;
    }

    paintDeviceMark (g, deviceModel->getMark (slot.slot), markArea);

    g.setFont (rowFont());
    g.setColour (Theme::text);
    g.drawText (slot.name, main, juce::Justification::centredLeft, true);

    // A category outside the device's list leaves the column blank.
    if (TessaryData::isValidCategory (model->getCurrentDevice(), slot.category))
    {
        g.setColour (Theme::faint);
        g.drawText (TessaryData::categoryName (model->getCurrentDevice(), slot.category), categoryColumn,
                    juce::Justification::centredLeft, true);
    }
}

void PresetPane::paintLibraryRow (juce::Graphics& g, const LibraryPreset& preset, juce::Rectangle<int> main,
                                  juce::Rectangle<int> categoryColumn)
{
    const auto font = rowFont();

    // A damaged file carries a warning triangle before its name; its tooltip says why.
    if (preset.damaged)
    {
        const auto markArea = main.removeFromLeft (16).toFloat();
        // An 11 by 10 triangle centred 2 pixels left of the 16-pixel mark area.
        const auto box =
            juce::Rectangle<float> (11.0f, 10.0f).withCentre (markArea.getCentre().translated (-2.0f, 0.0f));
        juce::Path triangle;
        triangle.addTriangle (box.getCentreX(), box.getY(), box.getRight(), box.getBottom(), box.getX(),
                              box.getBottom());
        g.setColour (Theme::warn);
        g.fillPath (triangle);
        g.setColour (Theme::bg);
        // The bar and dot are drawn in the background colour, cutting an exclamation mark out of
        // the triangle.
        g.fillRect (juce::Rectangle<float> (1.4f, 3.6f).withCentre ({box.getCentreX(), box.getY() + 5.0f}));
        g.fillRect (
            juce::Rectangle<float> (1.4f, 1.4f).withCentre ({box.getCentreX(), box.getBottom() - 1.6f}));
    }

    g.setFont (font);

    // With every folder shown, each row's folder, dimmed, at the right of the name column.
    if (libraryModel->isShowingAllFolders())
    {
        // The folder is the file's parent directory. Its width is the name plus 12 pixels, capped
        // at two fifths of the name column: with a 300-pixel column, at most 120.
        const auto folderName = preset.file.getParentDirectory().getFileName();
        const auto folderWidth = juce::jmin (main.getWidth() * 2 / 5, font.getStringWidth (folderName) + 12);
        g.setColour (Theme::faint.withAlpha (0.8f));
        g.drawText (folderName, main.removeFromRight (folderWidth), juce::Justification::centredRight, true);
        main.removeFromRight (8);
    }

    g.setColour (Theme::text);

    // A name that matches the file name, extension left out, is drawn alone; otherwise the file
    // name follows it.
    if (preset.file.getFileNameWithoutExtension() == preset.name)
    {
        g.drawText (preset.name, main, juce::Justification::centredLeft, true);
    }
    else
    {
        // The file name follows in parentheses, as far as there is room for it.
        const auto nameWidth = juce::jmin (main.getWidth(), font.getStringWidth (preset.name));
        g.drawText (preset.name, main.removeFromLeft (nameWidth), juce::Justification::centredLeft, true);
        main.removeFromLeft (6);

        // The file name is drawn only when some width is left after the name and its 6-pixel gap.
        if (main.getWidth() > 0)
        {
            g.setColour (Theme::faint);
            drawItalicised (g, "(" + FileNameText::readable (preset.file.getFileName()) + ")", font, main);
        }
    }

    if (TessaryData::isValidCategory (model->getCurrentDevice(), preset.category))
    {
        g.setFont (font);
        g.setColour (Theme::faint);
        g.drawText (TessaryData::categoryName (model->getCurrentDevice(), preset.category), categoryColumn,
                    juce::Justification::centredLeft, true);
    }
}

juce::String PresetPane::getTooltipForRow (int row)
{
    // The device pane explains the slot's compare mark; slots with no mark, and rows out of range,
    // get no tooltip.
    if (deviceModel != nullptr)
    {
        // What a compare mark beside the slot number means.
        if (!juce::isPositiveAndBelow (row, deviceModel->getShownSlots().size()))
            return {};
        switch (deviceModel->getMark (deviceModel->getShownSlots().getReference (row).slot))
        {
            case SoundIdentity::Mark::saved:
                return "In the library: a file holds this sound under this name";
            case SoundIdentity::Mark::savedUnderOtherName:
                return "In the library under another name";
            case SoundIdentity::Mark::notInLibrary:
                return "Not in the library: no file holds this sound";
            case SoundIdentity::Mark::none:
                break;
        }
        return {};
    }

    // Library rows have a tooltip only when their file is damaged.
    if (libraryModel == nullptr || !juce::isPositiveAndBelow (row, libraryModel->getShownPresets().size()))
        return {};

    const auto& preset = libraryModel->getShownPresets().getReference (row);
    if (!preset.damaged)
        return {};

    return "Damaged file: its checksum does not match its contents. It is left out of uploads unless you "
           "choose to send it anyway.";
}

void PresetPane::paintDeviceMark (juce::Graphics& g, SoundIdentity::Mark mark,
                                  juce::Rectangle<int> area) const
{
    // Told apart by shape as well as colour: a dot, a ring, a triangle.
    const auto centre = area.toFloat().getCentre().translated (-2.0f, 0.5f);
    constexpr float size = 6.0f;
    const auto box = juce::Rectangle<float> (size, size).withCentre (centre);

    switch (mark)
    {
        case SoundIdentity::Mark::saved:
            // The usual case stays quiet; what needs the user's eye is the triangle.
            g.setColour (Theme::faint);
            g.fillEllipse (box);
            break;
        case SoundIdentity::Mark::savedUnderOtherName:
            g.setColour (Theme::getAccent (*this));
            g.drawEllipse (box.reduced (0.6f), 1.2f);
            break;
        case SoundIdentity::Mark::notInLibrary:
        {
            juce::Path triangle;
            // The triangle reaches half a pixel past the box at its top and sides.
            triangle.addTriangle (centre.x, box.getY() - 0.5f, box.getRight() + 0.5f, box.getBottom(),
                                  box.getX() - 0.5f, box.getBottom());
            g.setColour (Theme::warn);
            g.fillPath (triangle);
            break;
        }
        case SoundIdentity::Mark::none:
            break;
    }
}
