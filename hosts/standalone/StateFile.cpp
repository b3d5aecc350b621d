/*
 * Loads the state under a size cap and replaces it through a synced temporary file and a rename.
 * Both the write and the writability check first resolve where the data really goes, then create a
 * temporary file there, so the check meets the same directories, links and permissions as a later
 * write. System call failures come back as a return value, with a readable reason for all but a
 * missing file. No descriptor stays open between calls, and the object's fields never change after
 * construction, so the calls need no particular order.
 */
#include "StateFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace vl::host {

namespace {

std::string reasonOf(const std::string& what, int error) { return what + ": " + std::strerror(error); }

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
    // getpwuid hands out storage it may reuse, so the name is copied into the returned string at
    // once.
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
    return ".";
}

// write may take fewer bytes than asked: with 10 bytes and 4 taken, the next round starts 4
// further on with 6 left. A return of 0 counts as failure, which keeps the loop from spinning.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// mkdir -p for the directories leading to `path` and `path` itself.
bool makeDirectories(const std::string& path, std::string& reason) {
    // Starting at index 1 skips the leading slash: "/a/b" gives "/a", then "/a/b" once no slash is
    // left.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        // EEXIST is accepted for a plain file too; destination() later checks that the folder is a
        // directory.
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            reason = reasonOf("cannot create the directory " + part, errno);
            return false;
        }
        if (slash == std::string::npos) return true;
    }
}

// The folder of `path`: "." for a bare name, "/" for a file in the root.
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The file `path` names once its symbolic links are followed (a state kept
// among a user's dotfiles is often a link into them): a relative link is
// read from the link's folder, and the last link may name a file not there
// yet. False with the reason for a loop or a link that cannot be read.
bool followLinks(const std::string& path, std::string& file, std::string& reason) {
    file = path;
    // The bound ends a cycle such as two links naming each other.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        // A failing lstat also ends the search with success, since the name may not exist yet.
        if (lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = readlink(file.c_str(), target.data(), target.size());
        // readlink cuts a long target silently, so a completely filled buffer is treated as a
        // failure.
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
            reason = n < 0 ? reasonOf("cannot read the link " + file, errno) : "cannot read the link " + file;
            return false;
        }
        target.resize(static_cast<std::size_t>(n));
        // With "/a/b/state" linking to "../c/state", the next name is "/a/b/../c/state".
        file = target[0] == '/' ? target : directoryOf(file) + "/" + target;
    }
    reason = "too many symbolic links from " + path;
    return false;
}

}  // namespace

std::string StateFile::defaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string base = config != nullptr && config[0] == '/' ? config : homeDirectory() + "/.config";
    return base + "/vela-blocks/state";
}

// The directory is derived from filePath, not from the moved-from parameter, so filePath must stay
// declared before it.
StateFile::StateFile(std::string path, bool createDirectory)
    : filePath(std::move(path)), directory(directoryOf(filePath)), makeDirectory(createDirectory) {}

// After a read error `bytes` can hold the part already read, so callers must go by the result.
StateFile::ReadResult StateFile::read(std::vector<std::uint8_t>& bytes, std::string& reason) const {
    bytes.clear();
    const int fd = ::open(filePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::kMissing;
        reason = reasonOf("cannot open it", errno);
        return ReadResult::kFailed;
    }
    struct stat st {};
    ReadResult result = ReadResult::kRead;
    // Checking the open descriptor ties type and size to the very file that is read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = "not a regular file";
        result = ReadResult::kFailed;
    } else if (static_cast<std::uint64_t>(st.st_size) > kMaxSize) {
        reason = "larger than " + std::to_string(kMaxSize >> 20) + " MiB";
        result = ReadResult::kFailed;
    } else {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                reason = reasonOf("cannot read it", errno);
                result = ReadResult::kFailed;
            }
            // A file that shrank since fstat ends here early, and the resize below drops the
            // unread tail.
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        if (result == ReadResult::kRead && bytes.empty()) {
            reason = "the file is empty";
            result = ReadResult::kFailed;
        }
    }
    close(fd);
    return result;
}

bool StateFile::destination(Destination& where, std::string& reason) const {
    // Only the folder of the configured path is created; a link's target folder must already
    // exist.
    if (makeDirectory && !makeDirectories(directory, reason)) return false;
    if (!followLinks(filePath, where.file, reason)) return false;
    where.directory = directoryOf(where.file);
    struct stat st {};
    if (stat(where.directory.c_str(), &st) != 0) {
        reason = reasonOf("no directory " + where.directory, errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        reason = where.directory + " is not a directory";
        return false;
    }
    struct stat target {};
    // A missing target is fine, but a rename would replace a device or pipe with a regular file.
    if (stat(where.file.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    return true;
}

// mkostemp fills in the X's in place, so temporaryPath holds the real name afterwards. The caller
// must close the descriptor and rename or unlink the file.
int StateFile::createTemporary(const Destination& where, std::string& temporaryPath, std::string& reason) const {
    temporaryPath = where.file + ".XXXXXX";
    const int fd = mkostemp(temporaryPath.data(), O_CLOEXEC);
    if (fd < 0) reason = reasonOf("cannot create a file in " + where.directory, errno);
    return fd;
}

bool StateFile::checkWritable(std::string& reason) const {
    Destination where;
    std::string temporary;
    const int fd = destination(where, reason) ? createTemporary(where, temporary, reason) : -1;
    if (fd < 0) return false;
    close(fd);
    unlink(temporary.c_str());
    return true;
}

bool StateFile::write(const std::vector<std::uint8_t>& bytes, std::string& reason) const {
    Destination where;
    std::string temporary;
    const int fd = destination(where, reason) ? createTemporary(where, temporary, reason) : -1;
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    if (!ok) reason = reasonOf("cannot write " + temporary, errno);
    // The data must be on disk before the rename, or a crash could leave the final name on
    // incomplete contents.
    if (ok && fsync(fd) != 0) {
        reason = reasonOf("cannot write " + temporary + " to disk", errno);
        ok = false;
    }
    // close comes first in the condition so that it runs after a failure too, while the earlier
    // reason is kept.
    if (close(fd) != 0 && ok) {
        reason = reasonOf("cannot write " + temporary, errno);
        ok = false;
    }
    if (ok && rename(temporary.c_str(), where.file.c_str()) != 0) {
        reason = reasonOf("cannot rename " + temporary + " to " + where.file, errno);
        ok = false;
    }
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the directory.
    if (const int dir = ::open(where.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        // The result is not checked: the new file is already in place, and write still reports
        // success.
        fsync(dir);
        close(dir);
    }
    return true;
}

}  // namespace vl::host
