// Where the editor and the standalone put MIDI files, and how a file gets
// there: written whole under a temporary name in its folder, then renamed,
// so that no reader ever sees half a file.
//
// [main] Plain file system calls; no window, no plug-in. None raises but
// std::bad_alloc.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

struct FileWrite {
    bool written = false;
    std::string path;    // the file written
    std::string reason;  // why nothing was written, for a person
};

// The user's music folder: XDG_MUSIC_DIR as $XDG_CONFIG_HOME/user-dirs.dirs
// (~/.config/user-dirs.dirs) sets it, else ~/Music.
std::string musicFolder();
// The music folder's subfolder for this plug-in's exports.
std::string exportFolder();
// $XDG_CACHE_HOME/vela.blocks/drag (~/.cache/...): the files of drags.
std::string dragFolder();

// A new file in `folder` (made with its parents when missing) named
// `stem`-NNN.mid with the lowest number not yet taken; never replaces a file.
FileWrite writeNumberedFile(const std::string& folder, std::string_view stem, const std::vector<std::uint8_t>& bytes);
// `stem`.mid in the drag folder (made when missing), replacing a file of that name.
FileWrite replaceInDragFolder(std::string_view stem, const std::vector<std::uint8_t>& bytes);
// Writes `path` whole, replacing a file of that name (through a link, the
// file it names); its folder must exist. A folder, pipe or device there is
// left as it is.
FileWrite replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
// A file name from a chord's label: letters, digits and a few safe signs
// kept, every other byte and run of blanks one '_'; "chord" when nothing is left.
std::string fileStemOf(std::string_view label);

}  // namespace vl
