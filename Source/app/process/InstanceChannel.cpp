/*
 * The Linux side of the channel between a later start and the running program. socketFor finds or
 * makes a private folder under XDG_RUNTIME_DIR. sendToRunning connects, checks that the peer is
 * this user, sends the whole message, half-closes and waits for "OK\n". listen takes an exclusive
 * lock on a ".lock" file beside the socket, then binds. The constructor then starts a thread that
 * polls the listening socket and a wake pipe, serving one connection at a time until the
 * destructor writes to the pipe.
 */
#include "app/process/InstanceChannel.h"
#include "app/process/InstanceMessage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// The listener accepts a message of exactly this size but refuses one byte more; the sender checks
// the same bound before sending anything.
constexpr size_t maxMessageBytes = 1024 * 1024;
// A stalled peer makes send or recv fail after this long, so neither side waits forever.
constexpr int ioTimeoutSeconds = 5;

// A folder that exists, is no link, and that only this user owns and can enter.
bool isPrivateFolder (const juce::String& path)
{
    // lstat reports a link as a link, so S_ISDIR fails on a symlinked folder. The mask refuses any
    // group or other bit: 0700 passes, 0750 fails.
    struct stat info
    {
    };
    return ::lstat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

// The path must be strictly shorter than sun_path so its terminating NUL fits; a longer one gives
// no address.
std::optional<sockaddr_un> addressOf (const juce::File& socket)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto path = socket.getFullPathName().toStdString();
    if (path.size() >= sizeof (address.sun_path))
        return std::nullopt;
    std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

bool peerIsThisUser (int fd)
{
    // SO_PEERCRED gives the credentials of the process at the other end of a Unix socket.
    ucred peer{};
    socklen_t size = sizeof (peer);
    return ::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

void setTimeouts (int fd)
{
    const timeval timeout{ioTimeoutSeconds, 0};
    ::setsockopt (fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof (timeout));
    ::setsockopt (fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof (timeout));
}

bool sendAll (int fd, const char* data, size_t size)
{
    // send may write only part of the buffer, so it loops. EINTR is retried, while an error or a
    // timeout from SO_SNDTIMEO gives false. MSG_NOSIGNAL turns a closed peer into an error instead
    // of SIGPIPE.
    while (size > 0)
    {
        const auto sent = ::send (fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= (size_t) sent;
    }
    return true;
}

// Everything the peer sends until it closes its end; nothing when it sends too much or stalls.
std::optional<std::string> receiveAll (int fd, size_t limit)
{
    std::string received;
    char buffer[4096];
    for (;;)
    {
        const auto count = ::recv (fd, buffer, sizeof (buffer), 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return received;
        received.append (buffer, (size_t) count);
        // The size is checked after appending, so with limit 16 a reply of 20 bytes is refused.
        if (received.size() > limit)
            return std::nullopt;
    }
}

int connectTo (const juce::File& socket)
{
    const auto address = addressOf (socket);
    if (!address.has_value())
        return -1;
    // SOCK_CLOEXEC keeps the descriptor out of programs this one starts. The caller owns the
    // returned descriptor and closes it.
    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect (fd, reinterpret_cast<const sockaddr*> (&*address), sizeof (*address)) != 0)
    {
        ::close (fd);
        return -1;
    }
    return fd;
}
} // namespace

//==============================================================================
std::optional<juce::File> InstanceChannel::socketFor (const juce::String& name)
{
    const auto* runtime = std::getenv ("XDG_RUNTIME_DIR");
    if (runtime == nullptr || !juce::File::isAbsolutePath (runtime) || !isPrivateFolder (runtime))
        return std::nullopt;

    const auto folder = juce::File (runtime).getChildFile ("Tessary");
    // An existing folder is accepted, but it is checked again below, since it may belong to
    // another user or have wider permissions.
    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!isPrivateFolder (folder.getFullPathName()))
        return std::nullopt;

    const auto socket = folder.getChildFile (name);
    if (!addressOf (socket).has_value())
        return std::nullopt;
    return socket;
}

bool InstanceChannel::sendToRunning (const juce::File& socket, const juce::StringArray& paths)
{
    const int fd = connectTo (socket);
    if (fd < 0)
        return false;

    bool confirmed = false;
    if (peerIsThisUser (fd))
    {
        setTimeouts (fd);
        const auto message = InstanceMessage::make (paths);

        // Shutting down the write side ends the message. The listener reads until the sender
        // closes, so without it both would wait out the timeout.
        if (message.size() <= maxMessageBytes && sendAll (fd, message.data(), message.size()) &&
            ::shutdown (fd, SHUT_WR) == 0)
        {
            const auto answer = receiveAll (fd, 16);
            confirmed = answer.has_value() && *answer == "OK\n";
        }
    }
    ::close (fd);
    return confirmed;
}

std::unique_ptr<InstanceChannel> InstanceChannel::listen (const juce::File& socket, FilesReceived onFiles)
{
    const auto address = addressOf (socket);
    if (!address.has_value())
        return nullptr;

    // Whoever holds the lock listens; the lock goes with the process, however it ends.
    const auto lockPath = socket.getFullPathName() + ".lock";
    // O_NOFOLLOW refuses a link at the lock path. LOCK_NB fails at once when another process holds
    // the lock, so a second listener gets null instead of blocking.
    const int lockFd = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return nullptr;
    if (::flock (lockFd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (lockFd);
        return nullptr;
    }

    // A socket file still there was left by a program that has ended.
    ::unlink (address->sun_path);
    const int listenFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // bind fails on an existing path, which is why the socket file is unlinked first. Up to 8
    // connections can queue while one is served.
    if (listenFd < 0 ||
        ::bind (listenFd, reinterpret_cast<const sockaddr*> (&*address), sizeof (*address)) != 0 ||
        ::listen (listenFd, 8) != 0)
    {
        if (listenFd >= 0)
            ::close (listenFd);
        ::close (lockFd);
        return nullptr;
    }

    return std::unique_ptr<InstanceChannel> (
        new InstanceChannel (socket, lockFd, listenFd, std::move (onFiles)));
}

InstanceChannel::InstanceChannel (const juce::File& socket, int lock, int listening, FilesReceived callback)
    : socketFile (socket)
    , lockFd (lock)
    , listenFd (listening)
    , onFiles (std::move (callback))
{
    // run polls the pipe's read end, so the thread starts only once the pipe exists.
    if (::pipe2 (wakeFds, O_CLOEXEC) == 0)
        thread = std::thread ([this] { run(); });
}

InstanceChannel::~InstanceChannel()
{
    if (thread.joinable())
    {
        // One byte wakes poll in run through watched[1], so run returns and join can finish.
        const char stop = 0;
        while (::write (wakeFds[1], &stop, 1) < 0 && errno == EINTR)
        {
        }
        thread.join();
    }
    // The pipe is closed only after join, since run reads wakeFds until it returns.
    for (const int fd : wakeFds)
        if (fd >= 0)
            ::close (fd);

    ::unlink (socketFile.getFullPathName().toRawUTF8());
    ::close (listenFd);
    ::close (lockFd);
}

void InstanceChannel::run()
{
    for (;;)
    {
        // The array is rebuilt each pass because poll writes revents. A timeout of -1 waits
        // without limit.
        pollfd watched[] = {{listenFd, POLLIN, 0}, {wakeFds[0], POLLIN, 0}};
        if (::poll (watched, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        // Any event on the pipe, a hangup included, ends the thread.
        if (watched[1].revents != 0)
            return;
        if ((watched[0].revents & POLLIN) == 0)
            continue;

        const int connection = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
        {
            serve (connection);
            ::close (connection);
        }
    }
}

// A sender of another user, an oversized or stalled message, or a malformed one gets no answer, so
// its sendToRunning returns false.
void InstanceChannel::serve (int connection)
{
    if (!peerIsThisUser (connection))
        return;

    setTimeouts (connection);
    const auto message = receiveAll (connection, maxMessageBytes);
    const auto paths = message.has_value() ? InstanceMessage::parse (*message) : std::nullopt;
    if (!paths.has_value())
        return;

    // Handed on before the answer, so a sender that has its "OK" knows the files arrived.
    if (!paths->isEmpty() && onFiles)
        onFiles (*paths);
    // An empty list is still confirmed, without calling onFiles.
    sendAll (connection, "OK\n", 3);
}
