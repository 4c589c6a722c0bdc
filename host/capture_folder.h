// Where the window's hotkeys save their files: --capture-dir, else the
// folder `xmas-presentation` in the user's pictures folder as the XDG
// user-dirs convention names it (XDG_PICTURES_DIR in
// $XDG_CONFIG_HOME/user-dirs.dirs, ~/.config/user-dirs.dirs without it),
// else ~/Pictures. The folder is made when the first file goes into it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace host {

// The pictures folder from the text of a user-dirs.dirs file: the value of
// XDG_PICTURES_DIR ("$HOME/Pictures" or an absolute path, in double
// quotes), $HOME replaced by `home`; empty when the file names none (or
// names the home folder itself, which the convention means as "none").
std::filesystem::path PicturesFolderFromUserDirs(std::string_view text, const std::filesystem::path& home);

// The default capture folder from the environment (HOME, XDG_CONFIG_HOME);
// relative "xmas-presentation" when there is no home folder.
std::filesystem::path DefaultCaptureFolder();

// Makes `folder` (and its parents) unless it exists; empty on success, else
// one line: "cannot make the capture folder DIR: why".
std::string MakeCaptureFolder(const std::filesystem::path& folder);

}  // namespace host
