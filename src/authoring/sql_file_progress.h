// What the status bar tells of a SQL file run in progress: the statement at work and about how
// many the file holds, estimated from the bytes read so far.
#pragma once

#include <cstdint>
#include <string>

namespace authoring {

// "Statement 41,200 of about 100,000": `statement` is the one at work (from 1); the file's
// count is estimated from the statements per byte so far (three significant digits while the
// file is read, exact once it is read whole). "Statement 7" alone while nothing is known of the
// file's size.
std::string SqlFileProgressText(std::uint64_t statement, std::uint64_t bytesRead,
                                std::uint64_t bytesTotal);

}  // namespace authoring
