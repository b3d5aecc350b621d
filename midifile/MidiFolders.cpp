/*
 * Finds the user's folders from the environment and the desktop's settings, and puts finished
 * bytes into them as files. Each write goes the same way: the bytes go to a temporary file in the
 * target folder, are flushed, and only then take the final name. That last step either refuses a
 * taken name, so that the next number is tried, or replaces the file there. A failure comes back
 * as a reason, with written left false.
 */
#include "MidiFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vl {
namespace {

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    // A std::string must not be built from a null pointer, which getenv gives when HOME is unset.
    return home != nullptr ? home : "";
}

// An absolute folder from the environment, else `fallback` below the home folder.
std::string baseFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return value;
    return homeFolder() + "/" + fallback;
}

// XDG_MUSIC_DIR's value in a user-dirs.dirs file: "$HOME/Music" or
// "/absolute/path" in double quotes, as xdg-user-dirs writes it.
std::string musicFolderFrom(const std::string& file) {
    // A file that cannot be opened gives no lines, so the result stays empty and musicFolder falls
    // back.
    std::ifstream in(file);
    std::string line;
    std::string found;
    // The last usable line wins, since each one overwrites found; a malformed one leaves the
    // earlier value standing.
    while (std::getline(in, line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 14, "XDG_MUSIC_DIR=") != 0) continue;
        std::string value = line.substr(start + 14);
        if (value.size() < 2 || value.front() != '"') continue;
        // The closing quote is the first one no backslash escapes.
        std::size_t close = 1;
        while (close < value.size() && value[close] != '"') close += value[close] == '\\' ? 2 : 1;
        // Reached without a closing quote, or when a final backslash steps past the end.
        if (close >= value.size()) continue;
        // For "$HOME/Music" close is 12, which leaves the 11 characters between the quotes.
        value = value.substr(1, close - 1);
        std::string path;
        // A slash or the end must follow, so $HOMEWORK/x is not taken for the home folder.
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
            path = homeFolder() + value.substr(5);
        else if (!value.empty() && value[0] == '/')
            path = value;
        else
            continue;
        // Backslash escapes, as the file may quote them.
        found.clear();
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (path[i] == '\\' && i + 1 < path.size()) ++i;
            found += path[i];
        }
    }
    while (found.size() > 1 && found.back() == '/') found.pop_back();
    return found;
}

std::string errorText(int error) { return std::generic_category().message(error); }

// Makes `folder` and its parents; false with the reason.
bool makeFolders(const std::string& folder, std::string& reason) {
    // For /a/b this makes /a, then /a/b: the search starts at 1 to skip the root, and npos makes
    // substr take the whole path as the last part.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            reason = "cannot make " + part + ": " + errorText(errno);
            return false;
        }
        if (slash == std::string::npos) break;
    }
    struct stat info {};
    // EEXIST was let pass above, but it is also what mkdir reports when a plain file has the name.
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        reason = folder + " is not a folder";
        return false;
    }
    return true;
}

// Writes the bytes to a new temporary file in `folder`; its path, or empty with the reason.
std::string writeTemporary(const std::string& folder, const std::vector<std::uint8_t>& bytes, std::string& reason) {
    // mkostemp overwrites the six X's in place, so name holds the real path afterwards. A rename
    // cannot cross file systems, hence the target's own folder.
    std::string name = folder + "/.vela-blocks-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        reason = "cannot write in " + folder + ": " + errorText(errno);
        return {};
    }
    ::fchmod(fd, 0644);
    std::size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes; done carries the position into the next round.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno and would loop forever, so it counts as an I/O
            // error.
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Flushed before the caller renames, so that a crash does not leave the final name on
    // unwritten data.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    // Some file systems report a failed write only at close; an earlier error is kept as the
    // likelier cause.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(name.c_str());
        reason = "cannot write in " + folder + ": " + errorText(error);
        return {};
    }
    return name;
}

// Renames without replacing: false with errno EEXIST when `to` exists.
bool renameAsNew(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Other errors, EEXIST among them, go back in errno, which writeNumberedFile reads to choose
    // between the next number and giving up.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link never replaces either.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // The root keeps its slash: /x gives /, while /a/x gives /a.
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string musicFolder() {
    const std::string found = musicFolderFrom(baseFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    return found.empty() ? homeFolder() + "/Music" : found;
}

std::string exportFolder() { return musicFolder() + "/vela.blocks"; }

std::string dragFolder() { return baseFolder("XDG_CACHE_HOME", ".cache") + "/vela.blocks/drag"; }

FileWrite writeNumberedFile(const std::string& folder, std::string_view stem, const std::vector<std::uint8_t>& bytes) {
    FileWrite result;
    if (!makeFolders(folder, result.reason)) return result;
    const std::string temporary = writeTemporary(folder, bytes, result.reason);
    if (temporary.empty()) return result;
    // The rename both tests and claims a name, so two writers cannot get the same number. The
    // temporary is written once and reused for each try.
    for (int number = 1; number <= 99999; ++number) {
        char suffix[16];
        // Three digits are the least, not the most: 7 gives -007.mid and 1000 gives -1000.mid. The
        // longest, -99999.mid, takes 11 bytes with its end.
        std::snprintf(suffix, sizeof suffix, "-%03d.mid", number);
        const std::string path = folder + "/" + std::string(stem) + suffix;
        if (renameAsNew(temporary, path)) {
            result.written = true;
            result.path = path;
            return result;
        }
        if (errno != EEXIST) {
            result.reason = "cannot write " + path + ": " + errorText(errno);
            break;
        }
    }
    // Still empty only when the loop ran out of numbers.
    if (result.reason.empty()) result.reason = "every numbered name is taken in " + folder;
    ::unlink(temporary.c_str());
    return result;
}

FileWrite replaceFile(const std::string& named, const std::vector<std::uint8_t>& bytes) {
    FileWrite result;
    // Through a link the file it names is replaced, and the link stays.
    std::string path = named;
    struct stat info {};
    if (::lstat(named.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        // Given a null buffer, realpath allocates the result, which must be freed here.
        if (char* resolved = ::realpath(named.c_str(), nullptr)) {
            path = resolved;
            std::free(resolved);
        }
    }
    // When stat fails, as for a name not yet there, the write goes ahead.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        // A pipe or a device is no file to put in place of.
        result.reason = path + (S_ISDIR(info.st_mode) ? " is a folder" : " is not a file");
        return result;
    }
    // Taken from the resolved path, so the temporary lies beside the link's target.
    const std::string folder = folderOf(path);
    const std::string temporary = writeTemporary(folder, bytes, result.reason);
    if (temporary.empty()) return result;
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        result.reason = "cannot write " + path + ": " + errorText(errno);
        ::unlink(temporary.c_str());
        return result;
    }
    result.written = true;
    result.path = path;
    return result;
}

FileWrite replaceInDragFolder(std::string_view stem, const std::vector<std::uint8_t>& bytes) {
    FileWrite result;
    const std::string folder = dragFolder();
    // replaceFile makes no folders, so this must come first.
    if (!makeFolders(folder, result.reason)) return result;
    return replaceFile(folder + "/" + std::string(stem) + ".mid", bytes);
}

std::string fileStemOf(std::string_view label) {
    std::string stem;
    for (const char c : label) {
        const auto u = static_cast<unsigned char>(c);
        // Neither slash nor dot is kept, so the stem stays a single path component without an
        // extension of its own.
        const bool kept = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '#' ||
                          c == '+' || c == '-' || c == '(' || c == ')';
        if (kept)
            stem += c;
        else if (!stem.empty() && stem.back() != '_')
            stem += '_';
        // Caps the stem at 64 bytes, each kept one being plain ASCII.
        if (stem.size() >= 64) break;
    }
    while (!stem.empty() && stem.back() == '_') stem.pop_back();
    // "C#m7 / G" gives C#m7_G, the three bytes between sharing one underscore.
    return stem.empty() ? "chord" : stem;
}

}  // namespace vl
