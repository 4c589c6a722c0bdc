/*
 * Chooses the folder that captures go to by default and creates it on request. The choice takes
 * the pictures folder named in the desktop's user-dirs.dirs, then Pictures under the home folder,
 * and appends a fixed folder name. Choosing only reads the environment and that file; nothing is
 * created until MakeCaptureFolder is called.
 */
#include "host/capture/capture_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace host {
namespace {

constexpr std::string_view kFolderName = "xmas-presentation";

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::filesystem::path PicturesFolderFromUserDirs(std::string_view text, const std::filesystem::path& home) {
    std::filesystem::path found;
    // Later valid entries replace earlier ones, and a malformed line leaves the last valid value
    // in place.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        constexpr std::string_view kKey = "XDG_PICTURES_DIR";
        if (!line.starts_with(kKey)) continue;
        line = Trim(line.substr(kKey.size()));
        // Also turns away longer names that merely begin with the key, since their next character
        // is not an equals sign.
        if (!line.starts_with('=')) continue;
        line = Trim(line.substr(1));
        if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
        std::string value(line.substr(1, line.size() - 2));
        // The file is shell syntax: \" \$ \\ stand for the character.
        std::string unescaped;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // Skips the backslash and keeps the character after it; a lone backslash at the end
            // stays.
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            unescaped += value[i];
        }
        if (unescaped.starts_with("$HOME")) {
            const std::string rest = unescaped.substr(5);
            // $HOME must be the whole variable name: $HOMER/x leaves R/x and is skipped.
            if (!rest.empty() && rest.front() != '/') continue;
            found = home.string() + rest;
        } else if (unescaped.starts_with('/')) {
            found = unescaped;
        } else {
            continue;  // only these two forms are allowed
        }
    }
    // The home folder itself counts as no pictures folder, so the caller falls back. Appending an
    // empty part evens out a trailing slash, making /home/a and /home/a/ equal.
    if (found.lexically_normal() == home.lexically_normal() ||
        (found.lexically_normal() / "") == (home.lexically_normal() / "")) {
        return {};
    }
    return found;
}

std::filesystem::path DefaultCaptureFolder() {
    const char* homeText = std::getenv("HOME");
    // Without an absolute home path the result is relative to the working directory.
    if (homeText == nullptr || homeText[0] != '/') return std::filesystem::path(kFolderName);
    const std::filesystem::path home = homeText;
    std::filesystem::path config = home / ".config";
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') config = xdg;
    std::filesystem::path pictures;
    if (std::ifstream file(config / "user-dirs.dirs"); file) {
        std::ostringstream text;
        text << file.rdbuf();
        pictures = PicturesFolderFromUserDirs(text.str(), home);
    }
    if (pictures.empty()) pictures = home / "Pictures";
    return pictures / kFolderName;
}

std::string MakeCaptureFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return {};
    std::filesystem::create_directories(folder, error);
    // The second test catches a path that reported no error and still is not a folder.
    if (error || !std::filesystem::is_directory(folder)) {
        return "cannot make the capture folder " + folder.string() + ": " +
            (error ? error.message() : std::string("not a directory"));
    }
    return {};
}

}  // namespace host
