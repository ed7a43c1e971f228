/*
 * Declares the editor, the rectangles of its workspace layout and the snapshot kept for undoing a
 * folder removal. The editor owns the connection manager, the two preset panes, the rail, the
 * meter and the folder list as members, and other code reaches them through the getters. The
 * folder actions call writeFoldersBack after every change to the list.
 */
#pragma once

#include "ConnectionManager.h"
#include "PluginProcessor.h"
#include "core/LibraryFolders.h"
#include "ui/BrandHeaderComponent.h"
#include "ui/Buttons.h"
#include "ui/CapacityMeter.h"
#include "ui/ConnectionPill.h"
#include "ui/PresetPane.h"
#include "ui/StatusBar.h"
#include "ui/TransferRail.h"

#include <optional>

// The main window's content: builds the widgets, lays them out and wires their callbacks. The
// behaviour behind the callbacks lives in focused controllers (the connection manager, the
// library folder operations) that the editor owns.
class TessaryAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::DragAndDropContainer,
                                    public juce::Timer,
                                    public juce::KeyListener
{
public:
    // The areas getWorkspaceLayout returns, one each for the library pane, the rail and the device
    // pane.
    struct WorkspaceLayout
    {
        juce::Rectangle<int> library;
        juce::Rectangle<int> rail;
        juce::Rectangle<int> device;
    };

    // What undoing the last folder removal needs.
    struct FolderRemovalUndo
    {
        // A copy of the whole list, not just the removed path, so undo restores the contents and
        // the order exactly.
        LibraryFolders folders;
        // The folder the library pane showed at removal. Undo reopens it if it still exists on
        // disk.
        juce::String folderInUse;
    };

    explicit TessaryAudioProcessorEditor (TessaryAudioProcessor& owner);
    ~TessaryAudioProcessorEditor() override;

    WorkspaceLayout getWorkspaceLayout() const;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    using juce::AudioProcessorEditor::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    void updateActionStates();
    void selectionChanged();
    void refreshSelectionHint();
    juce::AlertWindow* makeAlert (const juce::String& title, const juce::String& message);
    bool isStandalone() const;
    void setStatus (const juce::String& text);

    // Stops a running transfer and waits for its thread to end.
    void stopTransfer();

    // Library folders.
    void rebuildLibraryFromFolder (const juce::String& path);
    void addUserFolder (const juce::String& path);
    void removeLibraryFolder (const juce::String& path);
    void undoLibraryFolderRemoval();
    void chooseLibraryFolder();

    TessaryAudioProcessor& getProcessor() { return processor; }
    ConnectionManager& getConnection() { return connection; }
    PresetPane& getLibraryPane() { return libraryPane; }
    PresetPane& getDevicePane() { return devicePane; }
    ConnectionPill& getConnectionPill() { return connectionPill; }
    MenuIconButton& getMenuButton() { return menuButton; }
    TransferRail& getTransferRail() { return transferRail; }
    CapacityMeter& getCapacityMeter() { return capacityMeter; }
    StatusBar& getStatusBar() { return statusBar; }
    BrandHeaderComponent& getBrandHeader() { return brandHeader; }
    WindowButton& getWindowButton (WindowButton::Type type);
    LibraryFolders& getLibraryFolders() { return libraryFolders; }

private:
    void wireCallbacks();
    void writeFoldersBack();
    juce::Array<juce::Component*> getHeaderAndBodyChildren();

    juce::WaitableEvent promptAnswered;
    ConnectionManager connection;
    // Asynchronous callbacks such as the folder chooser capture this pointer and check it for null
    // before they touch the editor.
    juce::Component::SafePointer<TessaryAudioProcessorEditor> safeThis;
    // Empty when there is nothing to undo. It holds at most one removal, is replaced by the next
    // one and is cleared by adding a folder or by an undo.
    std::optional<FolderRemovalUndo> folderRemovalUndo;
    TessaryAudioProcessor& processor;
    BrandHeaderComponent brandHeader;
    ConnectionPill connectionPill;
    MenuIconButton menuButton;
    PresetPane libraryPane{PresetPane::Kind::library};
    PresetPane devicePane{PresetPane::Kind::device};
    TransferRail transferRail;
    CapacityMeter capacityMeter;
    StatusBar statusBar;
    WindowButton minimiseButton{WindowButton::Type::minimise};
    WindowButton maximiseButton{WindowButton::Type::maximise};
    WindowButton closeButton{WindowButton::Type::close};
    LibraryFolders libraryFolders;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaryAudioProcessorEditor)
};
