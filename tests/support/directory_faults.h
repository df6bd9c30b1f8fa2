// A directory that a case makes read-only or full: a small tmpfs mounted on it, then remounted
// read-only or filled to its last byte. Mounting needs root; the fault cases skip without it
// outside CI.
#pragma once

#include <string>

namespace test_support {

enum class DirectoryFault { ReadOnly, Full };

// "ReadOnly" or "Full", for the names of parameterised cases.
const char* FaultName(DirectoryFault fault);

// Mounts a 256 KB tmpfs on the existing directory `dir`; false with the system's reason in
// `why` when it cannot.
bool MountSmallTmpfs(const std::string& dir, std::string& why);
void Unmount(const std::string& dir);

// Makes the mounted `dir` read-only, or fills it with a file "filler" until the file system
// says it is full.
void ApplyFault(const std::string& dir, DirectoryFault fault);

// A failure's text names the file, or its directory when not even a new file could be made
// there, and gives the system's reason for `fault`.
void ExpectNamesWhereAndWhy(const std::string& text, const std::string& file,
                            const std::string& dir, DirectoryFault fault);

}  // namespace test_support
