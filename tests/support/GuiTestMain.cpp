#include "AppPrivateTrash.h"
#include "core/threads/ThreadChecks.h"
#include "ui/WindowManagerAtoms.h"
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
const PrivateTrash* installedTrash = nullptr;
}

const PrivateTrash& privateTrash()
{
    return *installedTrash;
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // No test may fill the real bin of whoever runs them.
    installedTrash = static_cast<PrivateTrash*> (::testing::AddGlobalTestEnvironment (new PrivateTrash));
    createWindowManagerAtoms();
    ignoreXErrors();
    // The test thread is the message thread: components are created and driven on it.
    juce::ScopedJuceInitialiser_GUI juce;
    ThreadChecks::markMessageThread();
    return RUN_ALL_TESTS();
}
