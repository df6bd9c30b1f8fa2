/*
 * Breaks a directory through the kernel, so that code writing there meets genuine errors. The
 * order is mount, fault, check, unmount: ApplyFault works on the tmpfs that MountSmallTmpfs put
 * there, and the check looks for the errno text which that fault brings.
 */
#include "support/directory_faults.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace test_support {

const char* FaultName(DirectoryFault fault) {
    return fault == DirectoryFault::ReadOnly ? "ReadOnly" : "Full";
}

bool MountSmallTmpfs(const std::string& dir, std::string& why) {
    if (::mount("tarvolent-test", dir.c_str(), "tmpfs", 0, "size=256k") == 0) return true;
    why = std::strerror(errno);
    return false;
}

// MNT_DETACH takes the mount away even while files in it are still open.
void Unmount(const std::string& dir) { ::umount2(dir.c_str(), MNT_DETACH); }

void ApplyFault(const std::string& dir, DirectoryFault fault) {
    if (fault == DirectoryFault::ReadOnly) {
        ASSERT_EQ(::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
        return;
    }
    // Every block taken: the filler grows until the file system says it is full.
    std::FILE* filler = std::fopen((dir + "/filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    // Unbuffered, so that a short count from fwrite is the file system's refusal, not one delayed
    // to a flush.
    std::setvbuf(filler, nullptr, _IONBF, 0);
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    // A refused 4096-byte block may still leave room for a part of it, so single bytes take the
    // rest.
    while (std::fwrite("f", 1, 1, filler) == 1) {
    }
    std::fclose(filler);
}

void ExpectNamesWhereAndWhy(const std::string& text, const std::string& file,
                            const std::string& dir, DirectoryFault fault) {
    EXPECT_TRUE(text.find(file) != std::string::npos || text.find(dir + ":") != std::string::npos)
        << text;
    const char* reason =
        fault == DirectoryFault::ReadOnly ? std::strerror(EROFS) : std::strerror(ENOSPC);
    EXPECT_NE(text.find(reason), std::string::npos) << text;
}

}  // namespace test_support
