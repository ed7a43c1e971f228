// with-environment.exe NAME=VALUE... -- PROGRAM [ARGUMENT...]
//
// Runs PROGRAM with the given environment variables and exits with its exit code. wine sets
// %APPDATA%, %LOCALAPPDATA% and the other folders of the user's profile when a Windows process
// starts from Linux, over what the Linux environment holds, but a process started by a Windows
// process inherits its parent's environment as on Windows. So a test that gives a program folders
// of its own starts it through this.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace
{
// One argument quoted so that the C runtime of the started program reads it back unchanged.
std::wstring quoted (const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of (L" \t\n\v\"") == std::wstring::npos)
        return argument;

    std::wstring result = L"\"";
    size_t backslashes = 0;
    for (const auto c : argument)
    {
        if (c == L'\\')
        {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        result.append (c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    result.append (backslashes * 2, L'\\');
    return result + L"\"";
}

int usage()
{
    ::fputws (L"usage: with-environment NAME=VALUE... -- PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
}
} // namespace

int main()
{
    int count = 0;
    auto** arguments = ::CommandLineToArgvW (::GetCommandLineW(), &count);
    if (arguments == nullptr)
        return usage();

    int index = 1;
    for (; index < count && std::wstring (arguments[index]) != L"--"; ++index)
    {
        const std::wstring setting (arguments[index]);
        const auto equals = setting.find (L'=');
        if (equals == std::wstring::npos || equals == 0)
            return usage();
        ::SetEnvironmentVariableW (setting.substr (0, equals).c_str(), setting.substr (equals + 1).c_str());
    }
    if (++index >= count)
        return usage();

    std::wstring commandLine;
    for (int i = index; i < count; ++i)
        commandLine += (i > index ? L" " : L"") + quoted (arguments[i]);

    STARTUPINFOW startup{};
    startup.cb = sizeof (startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW (nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                           &process))
    {
        ::fwprintf (stderr, L"with-environment: cannot start %ls (error %lu)\n", arguments[index],
                    ::GetLastError());
        return 127;
    }

    ::WaitForSingleObject (process.hProcess, INFINITE);
    DWORD exitCode = 1;
    ::GetExitCodeProcess (process.hProcess, &exitCode);
    ::CloseHandle (process.hProcess);
    ::CloseHandle (process.hThread);
    ::LocalFree (arguments);
    return static_cast<int> (exitCode);
}
