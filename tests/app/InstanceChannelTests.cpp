// How a later start of the program hands its files to the one already running: a socket in the
// user's runtime folder, one listener at a time, and nothing taken from messages that are not ours.
#include "app/process/InstanceChannel.h"
#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// XDG_RUNTIME_DIR as a test sets it, put back afterwards.
class RuntimeDirectory
{
public:
    explicit RuntimeDirectory (const char* value)
    {
        if (const auto* old = std::getenv ("XDG_RUNTIME_DIR"))
            previous = old;
        if (value != nullptr)
            ::setenv ("XDG_RUNTIME_DIR", value, 1);
        else
            ::unsetenv ("XDG_RUNTIME_DIR");
    }

    ~RuntimeDirectory()
    {
        if (previous.has_value())
            ::setenv ("XDG_RUNTIME_DIR", previous->c_str(), 1);
        else
            ::unsetenv ("XDG_RUNTIME_DIR");
    }

private:
    std::optional<std::string> previous;
};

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

sockaddr_un addressOf (const juce::File& socket)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, socket.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    return address;
}

// Sends raw bytes as another program might, and returns what came back before the listener hung up.
std::string exchange (const juce::File& socket, const std::string& bytes)
{
    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    const auto address = addressOf (socket);
    EXPECT_EQ (::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
    // The listener may hang up before taking everything; what it answers is what counts.
    for (size_t at = 0; at < bytes.size();)
    {
        const auto sent = ::send (fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (sent <= 0)
            break;
        at += (size_t) sent;
    }
    ::shutdown (fd, SHUT_WR);
    std::string answer;
    char buffer[64];
    for (ssize_t count; (count = ::recv (fd, buffer, sizeof (buffer), 0)) > 0;)
        answer.append (buffer, (size_t) count);
    ::close (fd);
    return answer;
}

class InstanceChannelTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ (::chmod (runtime.get().getFullPathName().toRawUTF8(), 0700), 0); }

    juce::File socket() const { return runtime / "app"; }

    TempFolder runtime;
    Received received;
};
} // namespace

TEST_F (InstanceChannelTest, FilesReachTheProgramThatListens)
{
    auto channel = InstanceChannel::listen (socket(), received.callback());
    ASSERT_NE (channel, nullptr);

    const juce::StringArray first{"/home/someone/Pad.syx", "/home/someone/a b/Bass.syx"};
    const juce::StringArray second{juce::String (juce::CharPointer_UTF8 ("/tmp/L\xc3\xa9"
                                                                         "ad\nline.syx"))};
    // A confirmed hand-over has been passed on by the time the sender hears of it.
    ASSERT_TRUE (InstanceChannel::sendToRunning (socket(), first));
    ASSERT_TRUE (InstanceChannel::sendToRunning (socket(), second));
    EXPECT_EQ (received.get(), (std::vector<juce::StringArray>{first, second}));
}

TEST_F (InstanceChannelTest, OneListenerAtATime)
{
    auto first = InstanceChannel::listen (socket(), received.callback());
    ASSERT_NE (first, nullptr);
    Received other;
    EXPECT_EQ (InstanceChannel::listen (socket(), other.callback()), nullptr);

    ASSERT_TRUE (InstanceChannel::sendToRunning (socket(), {"/a.syx"}));
    EXPECT_EQ (received.get().size(), 1u);

    // Gone: nobody takes files, and the next program to start listens.
    first = nullptr;
    EXPECT_FALSE (socket().exists());
    EXPECT_FALSE (InstanceChannel::sendToRunning (socket(), {"/b.syx"}));
    auto next = InstanceChannel::listen (socket(), other.callback());
    ASSERT_NE (next, nullptr);
    ASSERT_TRUE (InstanceChannel::sendToRunning (socket(), {"/c.syx"}));
    EXPECT_EQ (other.get(), std::vector<juce::StringArray>{{"/c.syx"}});
}

TEST_F (InstanceChannelTest, ASocketLeftByAProgramThatEndedIsTakenOver)
{
    // What a crash leaves: the socket file, with nobody listening and no lock held.
    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    const auto address = addressOf (socket());
    ASSERT_EQ (::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
    ::close (fd);
    ASSERT_TRUE (socket().exists());

    EXPECT_FALSE (InstanceChannel::sendToRunning (socket(), {"/a.syx"}));
    auto channel = InstanceChannel::listen (socket(), received.callback());
    ASSERT_NE (channel, nullptr);
    ASSERT_TRUE (InstanceChannel::sendToRunning (socket(), {"/b.syx"}));
    EXPECT_EQ (received.get(), std::vector<juce::StringArray>{{"/b.syx"}});
}

TEST_F (InstanceChannelTest, MessagesThatAreNotOursAreIgnored)
{
    auto channel = InstanceChannel::listen (socket(), received.callback());
    ASSERT_NE (channel, nullptr);

    using namespace std::string_literals;
    const std::string header = "Tessary open 1\n";
    const std::string refused[] = {
        "hello\n",
        header + "Pad.syx\0"s,      // relative
        header + "/a.syx\0/b.syx"s, // not ended
        header + "/a.syx\0\0"s,     // an empty path
        header + "/bad\xff\xfe"
                 ".syx\0"s,                                // not UTF-8
        "Tessary open 2\n/a.syx\0"s,                       // another version
        header + "/" + std::string (1100000, 'x') + "\0"s, // more than a message may hold
    };
    for (const auto& message : refused)
        EXPECT_EQ (exchange (socket(), message), "") << message.substr (0, 40);
    EXPECT_TRUE (received.get().empty());

    EXPECT_EQ (exchange (socket(), header + "/a.syx\0"s), "OK\n");
    EXPECT_EQ (received.get(), std::vector<juce::StringArray>{{"/a.syx"}});
}

TEST (InstanceChannelSocket, OnlyInAFolderPrivateToTheUser)
{
    TempFolder runtime;
    const auto path = runtime.get().getFullPathName();

    {
        const RuntimeDirectory unset (nullptr);
        EXPECT_FALSE (InstanceChannel::socketFor ("app").has_value());
    }
    {
        const RuntimeDirectory relative ("run/user");
        EXPECT_FALSE (InstanceChannel::socketFor ("app").has_value());
    }

    const RuntimeDirectory set (path.toRawUTF8());
    ASSERT_EQ (::chmod (path.toRawUTF8(), 0755), 0);
    EXPECT_FALSE (InstanceChannel::socketFor ("app").has_value()) << "others may enter the folder";

    ASSERT_EQ (::chmod (path.toRawUTF8(), 0700), 0);
    const auto socket = InstanceChannel::socketFor ("app");
    ASSERT_TRUE (socket.has_value());
    EXPECT_EQ (*socket, runtime.get().getChildFile ("Tessary").getChildFile ("app"));
    struct stat info
    {
    };
    ASSERT_EQ (::stat ((runtime / "Tessary").getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    // A folder someone else could have made is not used.
    ASSERT_EQ (::chmod ((runtime / "Tessary").getFullPathName().toRawUTF8(), 0777), 0);
    EXPECT_FALSE (InstanceChannel::socketFor ("app").has_value());
    ASSERT_EQ (::chmod ((runtime / "Tessary").getFullPathName().toRawUTF8(), 0700), 0);

    EXPECT_FALSE (InstanceChannel::socketFor (juce::String::repeatedString ("n", 120)).has_value())
        << "longer than a socket path may be";
}
