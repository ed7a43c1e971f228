#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The system calls under safe writes (core/library/SafeFileWrite), one file per system. Paths
// are UTF-8.
namespace FileOps
{
// An open file: a descriptor on POSIX systems, a HANDLE on Windows.
using Handle = std::intptr_t;
constexpr Handle noHandle = -1;

enum class Outcome
{
    done,
    nameTaken, // a file already has the name
    inUse,     // another program holds the file open and the system will not replace it (Windows)
    failed
};

// Creates `path`, which must not exist yet, for writing; noHandle when it cannot, with
// `nameTaken` set when that is because the name exists.
Handle createNew (const std::string& path, bool& nameTaken);

// Writes every byte; false on any failure, a short write included.
bool writeAll (Handle file, const unsigned char* data, size_t size);

// Flushes the file's data to disk (and, with `withMetadata`, what the system keeps about it).
bool flush (Handle file, bool withMetadata);

bool hasSize (Handle file, size_t size);

bool close (Handle file);

// Gives the new file the permissions of the file it is to replace, where the system has them.
void keepModeOf (const std::string& target, Handle file);

// Renames `from` over `to`, replacing a file there in one step.
Outcome replace (const std::string& from, const std::string& to);

// Renames `from` to `to` only while no file has that name.
Outcome placeWithoutReplacing (const std::string& from, const std::string& to);

void remove (const std::string& path);

// Whether another program holds the file open so that it cannot be replaced, moved or deleted now
// (Windows); never on POSIX systems, which allow that.
bool isHeldOpen (const std::string& path);

// Makes a folder's entries durable; true where the system commits them by itself.
bool syncFolder (const std::string& folder);

// The path of `name` in `folder`.
std::string join (const std::string& folder, const std::string& name);
} // namespace FileOps
