#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

// How a later start of the program hands the files it was given to the one already running, so
// that "Open With" in a file manager reaches the open window instead of opening a second one.
//
// On Linux the running program listens on a Unix socket in the user's runtime folder
// ($XDG_RUNTIME_DIR/Tessary, private to the user); a lock file beside it says who listens, so a
// socket left by a program that crashed is taken over. On Windows it listens on a named pipe of
// the user's own (platform/windows/InstanceChannelWindows.cpp), which goes away with the process.
// Both ends check that the other runs as the same user. A message is a header line and the
// absolute paths, each ended by a NUL byte; the listener answers "OK" once it has them all.
class InstanceChannel
{
public:
    // Called on the channel's own thread with the paths of one message.
    using FilesReceived = std::function<void (const juce::StringArray& paths)>;

    // The socket named `name` in the user's runtime folder, which is made when missing. None when
    // XDG_RUNTIME_DIR is unset or not a folder only this user can enter, or the path is too long
    // for a socket. On Windows the pipe named after the user, the session and `name`.
    static std::optional<juce::File> socketFor (const juce::String& name);

    // Hands the paths to the program listening at `socket`; false when none listens there or it did
    // not confirm them.
    static bool sendToRunning (const juce::File& socket, const juce::StringArray& paths);

    // Listens at `socket` unless another program already does (then null).
    static std::unique_ptr<InstanceChannel> listen (const juce::File& socket, FilesReceived onFiles);

    ~InstanceChannel();

private:
#if JUCE_WINDOWS
    struct Listener;
    explicit InstanceChannel (std::unique_ptr<Listener> listenerToUse);
    std::unique_ptr<Listener> listener;
#else
    InstanceChannel (const juce::File& socket, int lockFd, int listenFd, FilesReceived onFiles);
    void run();
    void serve (int connection);

    juce::File socketFile;
    int lockFd = -1;
    int listenFd = -1;
    int wakeFds[2] = {-1, -1};
    FilesReceived onFiles;
    std::thread thread;
#endif

    JUCE_DECLARE_NON_COPYABLE (InstanceChannel)
};
