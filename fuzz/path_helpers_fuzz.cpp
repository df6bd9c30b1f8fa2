// The path helpers.
//
// Properties (on any text, "/" the separator):
//   file-name   GetFileNameOfPath is the path's end and holds no "/"; directory + "/" + file
//               name gives the path back when it has a "/" after its first character
//   base-name   GetBaseNameOfPath is the file name's beginning, before its first dot
//   extension   GetExtensionOfPath is the path's end and holds no dot; dot and extension end
//               the path when it has a dot
//   length      GetStringLength counts the code points of valid UTF-8
//   default-ext WithDefaultExtension adds "." + extension exactly when the file name is not
//               empty and has no dot, and a second call adds nothing
#include "fuzz_check.h"
#include "platform/path_helpers.h"

namespace {

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::string extension = input.Text(8);
    const std::string path = input.Rest();

    const std::string name = GetFileNameOfPath(path);
    const std::string directory = GetDirectoryOfPath(path);
    const auto slash = path.rfind('/');
    fuzz::Check(EndsWith(path, name) && name.find('/') == std::string::npos, "file-name",
                path + " -> " + name);
    if (slash != std::string::npos && slash > 0) {
        fuzz::Check(directory + "/" + name == path, "file-name",
                    path + " -> " + directory + " | " + name);
    } else {
        fuzz::Check(directory.empty(), "file-name", path + " -> directory " + directory);
        fuzz::Check(slash != std::string::npos || name == path, "file-name", path + " -> " + name);
    }

    const std::string base = GetBaseNameOfPath(path);
    fuzz::Check(name.compare(0, base.size(), base) == 0 && base.find('.') == std::string::npos &&
                    (base.size() == name.size() || name[base.size()] == '.'),
                "base-name", path + " -> " + base);

    const std::string ext = GetExtensionOfPath(path);
    fuzz::Check(ext.find('.') == std::string::npos && EndsWith(path, ext), "extension",
                path + " -> " + ext);
    if (path.find('.') != std::string::npos) {
        fuzz::Check(EndsWith(path, "." + ext), "extension", path + " -> " + ext);
    } else {
        fuzz::Check(ext == path, "extension", path + " -> " + ext);
    }

    if (const long codePoints = fuzz::CodePoints(path); codePoints >= 0) {
        fuzz::Check(GetStringLength(path) == static_cast<std::size_t>(codePoints), "length",
                    path + " -> " + std::to_string(GetStringLength(path)));
    }

    const std::string withExt = WithDefaultExtension(path, extension);
    const bool adds = !name.empty() && name.find('.') == std::string::npos;
    fuzz::Check(withExt == (adds ? path + "." + extension : path), "default-ext",
                path + " + " + extension + " -> " + withExt);
    if (extension.find('/') == std::string::npos) {
        fuzz::Check(WithDefaultExtension(withExt, extension) == withExt, "default-ext",
                    withExt + " + " + extension + " again");
    }
    return 0;
}
