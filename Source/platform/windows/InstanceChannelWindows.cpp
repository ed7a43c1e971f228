// The hand-over on Windows: a named pipe of the user and the session, made by the first program
// that starts (FILE_FLAG_FIRST_PIPE_INSTANCE, so no second program can serve the same name) with a
// security descriptor that lets only this user open it. Before sending, a later start checks that
// the program serving the pipe runs as the same user, so a pipe that someone else made first gets
// nothing, and it lets that program identify it but not act as it. The pipe goes away with its
// program, however that ends. The message is the one of Linux, sent as one pipe message.
//
// JUCE's own hand-over (a broadcast to every JUCE window) is not used: it carries the command line
// without the folder it was given in, is not confirmed, and would join the demo with a real session.
#include "app/process/InstanceChannel.h"
#include "app/process/InstanceMessage.h"

#include <windows.h>

#include <sddl.h>

#include <vector>

namespace
{
constexpr DWORD maxMessageBytes = 1024 * 1024;
constexpr DWORD ioTimeoutMs = 5000;

class Handle
{
public:
    explicit Handle (HANDLE h = nullptr)
        : handle (h == INVALID_HANDLE_VALUE ? nullptr : h)
    {
    }
    ~Handle()
    {
        if (handle != nullptr)
            ::CloseHandle (handle);
    }
    Handle (const Handle&) = delete;
    Handle& operator= (const Handle&) = delete;

    HANDLE get() const { return handle; }
    explicit operator bool() const { return handle != nullptr; }

private:
    HANDLE handle;
};

// The user a process runs as (its SID as text); empty when that cannot be read.
juce::String userOf (HANDLE process)
{
    HANDLE rawToken = nullptr;
    if (!::OpenProcessToken (process, TOKEN_QUERY, &rawToken))
        return {};
    const Handle token (rawToken);

    DWORD size = 0;
    ::GetTokenInformation (token.get(), TokenUser, nullptr, 0, &size);
    std::vector<char> buffer (size);
    if (size == 0 || !::GetTokenInformation (token.get(), TokenUser, buffer.data(), size, &size))
        return {};

    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW (reinterpret_cast<TOKEN_USER*> (buffer.data())->User.Sid, &text))
        return {};
    const juce::String sid (text);
    ::LocalFree (text);
    return sid;
}

juce::String thisUser()
{
    return userOf (::GetCurrentProcess());
}

bool runsAsThisUser (ULONG processId)
{
    const Handle process (::OpenProcess (PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    const auto user = process ? userOf (process.get()) : juce::String();
    return user.isNotEmpty() && user == thisUser();
}

std::wstring pipePathOf (const juce::File& socket)
{
    return (juce::String ("\\\\.\\pipe\\") + socket.getFileName()).toWideCharPointer();
}

// Ends an overlapped read or write of `pipe`: ERROR_SUCCESS, ERROR_MORE_DATA (a longer message
// goes on) or what failed. Waits at most ioTimeoutMs, and no longer once `stop` is set.
DWORD finish (HANDLE pipe, OVERLAPPED& overlapped, BOOL started, DWORD& count, HANDLE stop = nullptr)
{
    count = 0;
    if (!started && ::GetLastError() == ERROR_IO_PENDING)
    {
        const HANDLE events[] = {overlapped.hEvent, stop};
        if (::WaitForMultipleObjects (stop != nullptr ? 2 : 1, events, FALSE, ioTimeoutMs) != WAIT_OBJECT_0)
        {
            ::CancelIoEx (pipe, &overlapped);
            ::GetOverlappedResult (pipe, &overlapped, &count, TRUE);
            return ERROR_OPERATION_ABORTED;
        }
    }
    return ::GetOverlappedResult (pipe, &overlapped, &count, FALSE) ? ERROR_SUCCESS : ::GetLastError();
}

bool writeMessage (HANDLE pipe, const std::string& message, HANDLE stop = nullptr)
{
    OVERLAPPED overlapped{};
    const Handle done (::CreateEventW (nullptr, TRUE, FALSE, nullptr));
    overlapped.hEvent = done.get();
    DWORD written = 0;
    const auto started = ::WriteFile (pipe, message.data(), (DWORD) message.size(), nullptr, &overlapped);
    return finish (pipe, overlapped, started, written, stop) == ERROR_SUCCESS && written == message.size();
}

// One whole message of the pipe; nothing when it is longer than `limit`, does not come in time or
// the other end goes away.
std::optional<std::string> readMessage (HANDLE pipe, size_t limit, HANDLE stop = nullptr)
{
    const Handle done (::CreateEventW (nullptr, TRUE, FALSE, nullptr));
    std::string received;
    char buffer[4096];
    for (;;)
    {
        OVERLAPPED overlapped{};
        overlapped.hEvent = done.get();
        DWORD count = 0;
        const auto started = ::ReadFile (pipe, buffer, sizeof (buffer), nullptr, &overlapped);
        const auto result = finish (pipe, overlapped, started, count, stop);
        if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA)
            return std::nullopt;
        received.append (buffer, count);
        if (received.size() > limit)
            return std::nullopt;
        if (result == ERROR_SUCCESS)
            return received;
    }
}

} // namespace

//==============================================================================
struct InstanceChannel::Listener
{
    Listener (HANDLE pipeToServe, FilesReceived callback)
        : pipe (pipeToServe)
        , onFiles (std::move (callback))
    {
        thread = std::thread ([this] { run(); });
    }

    ~Listener()
    {
        ::SetEvent (stop.get());
        thread.join();
    }

    void run()
    {
        for (;;)
        {
            OVERLAPPED overlapped{};
            overlapped.hEvent = connected.get();
            ::ResetEvent (connected.get());
            auto result = ::ConnectNamedPipe (pipe.get(), &overlapped) ? ERROR_SUCCESS : ::GetLastError();
            if (result == ERROR_IO_PENDING)
            {
                const HANDLE events[] = {stop.get(), connected.get()};
                if (::WaitForMultipleObjects (2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
                {
                    DWORD unused = 0;
                    ::CancelIoEx (pipe.get(), &overlapped);
                    ::GetOverlappedResult (pipe.get(), &overlapped, &unused, TRUE);
                    return;
                }
                DWORD unused = 0;
                result = ::GetOverlappedResult (pipe.get(), &overlapped, &unused, FALSE) ? ERROR_SUCCESS
                                                                                         : ::GetLastError();
            }
            if (result == ERROR_SUCCESS || result == ERROR_PIPE_CONNECTED)
                serve();
            ::DisconnectNamedPipe (pipe.get());
            if (::WaitForSingleObject (stop.get(), 0) == WAIT_OBJECT_0)
                return;
        }
    }

    void serve()
    {
        ULONG client = 0;
        if (!::GetNamedPipeClientProcessId (pipe.get(), &client) || !runsAsThisUser (client))
            return;

        const auto message = readMessage (pipe.get(), maxMessageBytes, stop.get());
        const auto paths = message.has_value() ? InstanceMessage::parse (*message) : std::nullopt;
        if (!paths.has_value())
            return;

        // Handed on before the answer, so a sender that has its "OK" knows the files arrived.
        if (!paths->isEmpty() && onFiles)
            onFiles (*paths);
        if (writeMessage (pipe.get(), "OK\n", stop.get()))
            readMessage (pipe.get(), 0, stop.get()); // ends when the sender has read it and closed
    }

    Handle pipe;
    FilesReceived onFiles;
    Handle stop{::CreateEventW (nullptr, TRUE, FALSE, nullptr)};
    Handle connected{::CreateEventW (nullptr, TRUE, FALSE, nullptr)};
    std::thread thread;
};

//==============================================================================
std::optional<juce::File> InstanceChannel::socketFor (const juce::String& name)
{
    const auto user = thisUser();
    DWORD session = 0;
    if (user.isEmpty() || !::ProcessIdToSessionId (::GetCurrentProcessId(), &session))
        return std::nullopt;
    // Held in a File as the rest of the program holds it; the pipe is opened by its name.
    return juce::File ("\\\\?\\pipe\\Tessary-" + user + "-" + juce::String (session) + "-" + name);
}

bool InstanceChannel::sendToRunning (const juce::File& socket, const juce::StringArray& paths)
{
    const auto path = pipePathOf (socket);
    const auto open = [&path]
    {
        return ::CreateFileW (path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                              nullptr);
    };
    auto opened = open();
    // Busy with another start's files: this one waits its turn, for a while.
    if (opened == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_PIPE_BUSY &&
        ::WaitNamedPipeW (path.c_str(), ioTimeoutMs))
        opened = open();
    const Handle pipe (opened);
    if (!pipe)
        return false;

    ULONG server = 0;
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (!::GetNamedPipeServerProcessId (pipe.get(), &server) || !runsAsThisUser (server) ||
        !::SetNamedPipeHandleState (pipe.get(), &mode, nullptr, nullptr))
        return false;

    const auto message = InstanceMessage::make (paths);
    if (message.size() > maxMessageBytes || !writeMessage (pipe.get(), message))
        return false;

    const auto answer = readMessage (pipe.get(), 16);
    return answer.has_value() && *answer == "OK\n";
}

std::unique_ptr<InstanceChannel> InstanceChannel::listen (const juce::File& socket, FilesReceived onFiles)
{
    const auto user = thisUser();
    if (user.isEmpty())
        return nullptr;

    // Only this user may open the pipe.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const auto rules = "D:P(A;;GA;;;" + user + ")";
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW (rules.toWideCharPointer(), SDDL_REVISION_1,
                                                                 &descriptor, nullptr))
        return nullptr;
    SECURITY_ATTRIBUTES security{sizeof (security), descriptor, FALSE};

    const auto pipe = ::CreateNamedPipeW (
        pipePathOf (socket).c_str(),
        PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 4096, 4096,
        ioTimeoutMs, &security);
    ::LocalFree (descriptor);
    if (pipe == INVALID_HANDLE_VALUE)
        return nullptr;

    return std::unique_ptr<InstanceChannel> (
        new InstanceChannel (std::make_unique<Listener> (pipe, std::move (onFiles))));
}

InstanceChannel::InstanceChannel (std::unique_ptr<Listener> listenerToUse)
    : listener (std::move (listenerToUse))
{
}

InstanceChannel::~InstanceChannel() = default;
