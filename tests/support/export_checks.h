// What the export tests share: running the reader of exported files, the files of a folder,
// and a watcher that stops an export in the middle.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "query/background_run.h"

namespace export_checks {

// Runs a command and gives its standard output; `status` gets its exit status.
inline std::string Capture(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    status = ::pclose(pipe);
    return out;
}

inline std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

// The files in `directory`, by name.
inline std::vector<std::string> FilesIn(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Stops the run once it has written `rows` rows, having seen the export's temporary file
// beside the target while it was being written.
class StopAfterRows final : public IWorkWatcher {
  public:
    StopAfterRows(std::uint64_t rows, std::filesystem::path directory)
        : rows_(rows), directory_(std::move(directory)) {}
    void Watch(CWorkRun& run) override {
        while (!run.WaitFor(std::chrono::milliseconds(5))) {
            run.Pump();
            if (!stopped_ && run.RowsSoFar() >= rows_) {
                for (const auto& name : FilesIn(directory_)) {
                    if (name.ends_with(".tmp")) sawTemporary = true;
                }
                run.RequestStop();
                stopped_ = true;
            }
        }
    }
    bool sawTemporary = false;

  private:
    std::uint64_t rows_;
    std::filesystem::path directory_;
    bool stopped_ = false;
};

// Reads `file` back with Python's csv module and compares it with what the reader's `mode`
// names (see read_export.py); gives the reader's output, "rows N" when all agrees.
inline std::string ReadExport(const std::string& arguments, int& status) {
    return Capture("python3 " + Quoted(TARVOLENT_TEST_SUPPORT_DIR "/read_export.py") + " " +
                       arguments + " 2>&1",
                   status);
}

}  // namespace export_checks
