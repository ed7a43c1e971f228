// How a later start of the program hands its files to the one already running on Windows: a named
// pipe of the user, one listener at a time, and nothing taken from messages that are not ours.
#include "app/process/InstanceChannel.h"

#include <gtest/gtest.h>

#include <mutex>
#include <windows.h>

namespace
{
// What a listener was handed, message by message.
class Received
{
public:
    InstanceChannel::FilesReceived callback()
    {
        return [this] (const juce::StringArray& paths)
        {
            const std::scoped_lock lock (mutex);
            messages.push_back (paths);
        };
    }

    std::vector<juce::StringArray> get()
    {
        const std::scoped_lock lock (mutex);
        return messages;
    }

private:
    std::mutex mutex;
    std::vector<juce::StringArray> messages;
};

// Sends one pipe message as another program might, and returns the answer ("" when the listener
// hung up without one).
std::string exchange (const juce::File& socket, const std::string& bytes)
{
    const auto path = juce::String ("\\\\.\\pipe\\") + socket.getFileName();
    const auto open = [&path]
    {
        return ::CreateFileW (path.toWideCharPointer(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    };
    // Between two senders the pipe is busy for a moment, as a sender of the program finds it too.
    auto pipe = open();
    if (pipe == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_PIPE_BUSY &&
        ::WaitNamedPipeW (path.toWideCharPointer(), 5000))
        pipe = open();
    EXPECT_NE (pipe, INVALID_HANDLE_VALUE);
    if (pipe == INVALID_HANDLE_VALUE)
        return {};
    DWORD mode = PIPE_READMODE_MESSAGE;
    ::SetNamedPipeHandleState (pipe, &mode, nullptr, nullptr);

    DWORD count = 0;
    ::WriteFile (pipe, bytes.data(), (DWORD) bytes.size(), &count, nullptr);
    std::string answer;
    char buffer[64];
    if (::ReadFile (pipe, buffer, sizeof (buffer), &count, nullptr))
        answer.assign (buffer, count);
    ::CloseHandle (pipe);
    return answer;
}

class InstanceChannelWindowsTest : public ::testing::Test
{
protected:
    // A name of the test's own: tests run side by side, each in its own process.
    juce::File socket (const juce::String& use = "app") const
    {
        return *InstanceChannel::socketFor (use + "-" + suffix);
    }

    const juce::String suffix = juce::Uuid().toString();
    Received received;
};
} // namespace

TEST_F (InstanceChannelWindowsTest, FilesReachTheProgramThatListens)
{
    auto channel = InstanceChannel::listen (socket(), received.callback());
    ASSERT_NE (channel, nullptr);

    const juce::StringArray first{"C:\\Users\\someone\\Documents\\Pad.syx", "D:\\a b\\Bass.syx"};
    const juce::StringArray second{juce::String (juce::CharPointer_UTF8 ("\\\\server\\share\\L\xc3\xa9"
                                                                         "ad.syx"))};
    // A confirmed hand-over has been passed on by the time the sender hears of it.
    ASSERT_TRUE (InstanceChannel::sendToRunning (socket(), first));
    ASSERT_TRUE (InstanceChannel::sendToRunning (socket(), second));
    EXPECT_EQ (received.get(), (std::vector<juce::StringArray>{first, second}));
}

TEST_F (InstanceChannelWindowsTest, OneListenerAtATime)
{
    auto first = InstanceChannel::listen (socket(), received.callback());
    ASSERT_NE (first, nullptr);
    Received other;
    EXPECT_EQ (InstanceChannel::listen (socket(), other.callback()), nullptr);

    ASSERT_TRUE (InstanceChannel::sendToRunning (socket(), {"C:\\a.syx"}));
    EXPECT_EQ (received.get().size(), 1u);

    // Gone: nobody takes files, and the next program to start listens.
    first = nullptr;
    EXPECT_FALSE (InstanceChannel::sendToRunning (socket(), {"C:\\b.syx"}));
    auto next = InstanceChannel::listen (socket(), other.callback());
    ASSERT_NE (next, nullptr);
    ASSERT_TRUE (InstanceChannel::sendToRunning (socket(), {"C:\\c.syx"}));
    EXPECT_EQ (other.get(), std::vector<juce::StringArray>{{"C:\\c.syx"}});
}

TEST_F (InstanceChannelWindowsTest, TheDemoAndARealSessionHaveTheirOwnPipes)
{
    EXPECT_NE (InstanceChannel::socketFor ("app"), InstanceChannel::socketFor ("demo"));
    EXPECT_TRUE (socket().getFileName().startsWith ("Tessary-S-1-"))
        << socket().getFileName() << ": named after the user";

    auto real = InstanceChannel::listen (socket ("app"), received.callback());
    ASSERT_NE (real, nullptr);
    EXPECT_FALSE (InstanceChannel::sendToRunning (socket ("demo"), {"C:\\a.syx"}));
    Received demoFiles;
    auto demo = InstanceChannel::listen (socket ("demo"), demoFiles.callback());
    ASSERT_NE (demo, nullptr);
    ASSERT_TRUE (InstanceChannel::sendToRunning (socket ("demo"), {"C:\\b.syx"}));
    EXPECT_TRUE (received.get().empty());
    EXPECT_EQ (demoFiles.get(), std::vector<juce::StringArray>{{"C:\\b.syx"}});
}

TEST_F (InstanceChannelWindowsTest, MessagesThatAreNotOursAreIgnored)
{
    auto channel = InstanceChannel::listen (socket(), received.callback());
    ASSERT_NE (channel, nullptr);

    using namespace std::string_literals;
    const std::string header = "Tessary open 1\n";
    const std::string refused[] = {
        "hello\n",
        header + "Pad.syx\0"s,            // relative
        header + "C:\\a.syx\0C:\\b.syx"s, // not ended
        header + "C:\\a.syx\0\0"s,        // an empty path
        header + "C:\\bad\xff\xfe"
                 ".syx\0"s,                                   // not UTF-8
        "Tessary open 2\nC:\\a.syx\0"s,                       // another version
        header + "C:\\" + std::string (1100000, 'x') + "\0"s, // more than a message may hold
    };
    for (const auto& message : refused)
        EXPECT_EQ (exchange (socket(), message), "") << message.substr (0, 40);
    EXPECT_TRUE (received.get().empty());

    EXPECT_EQ (exchange (socket(), header + "C:\\a.syx\0"s), "OK\n");
    EXPECT_EQ (received.get(), std::vector<juce::StringArray>{{"C:\\a.syx"}});
}
