/*
 * Loads and replaces one file of raw bytes. Reading tells a file that is not there apart from one
 * that is there but cannot be used. Both checkWritable() and write() start in createTemporary(),
 * which runs prepareDirectory() first, so the early check meets the same obstacles to creating a
 * file as a later save does. No descriptor stays open between calls, and a failed system call
 * comes back as a reason text for the caller to show.
 */
#include "StateFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vl::host {

namespace {

std::string reasonOf(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// The password entry lies in static storage that a later getpwuid() may overwrite, so the path is
// returned as a string of its own. With neither HOME nor an entry, the current directory stands
// in.
std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
    return ".";
}

// write() may take fewer bytes than offered, so the loop moves past what was taken: of 100 bytes
// with 60 taken first, the next call offers the last 40.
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
    // Starting at index 1 skips the root slash: "/a/b" makes "/a" first, then the whole path in
    // the round where no slash is found.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        // EEXIST also comes back when a plain file has that name; for the last part,
        // prepareDirectory() catches this with S_ISDIR.
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            reason = reasonOf("cannot create the directory " + part, errno);
            return false;
        }
        if (slash == std::string::npos) return true;
    }
}

}  // namespace

std::string StateFile::defaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string base = config != nullptr && config[0] == '/' ? config : homeDirectory() + "/.config";
    return base + "/vela-blocks/state";
}

StateFile::StateFile(std::string path, bool createDirectory)
    : filePath(std::move(path)), makeDirectory(createDirectory) {
    const std::size_t slash = filePath.find_last_of('/');
    // "state" gives ".", "/state" gives "/", and "/a/state" gives "/a".
    directory = slash == std::string::npos ? "." : slash == 0 ? "/" : filePath.substr(0, slash);
}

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
    // Asking the open descriptor, not the path, describes the very file that is read below, even
    // if the path is replaced meanwhile.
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
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // The file may have shrunk since fstat(); this cuts off the zero-filled rest that was
        // never read.
        bytes.resize(got);
        if (result == ReadResult::kRead && bytes.empty()) {
            reason = "the file is empty";
            result = ReadResult::kFailed;
        }
    }
    close(fd);
    return result;
}

bool StateFile::prepareDirectory(std::string& reason) const {
    if (makeDirectory && !makeDirectories(directory, reason)) return false;
    struct stat st {};
    if (stat(directory.c_str(), &st) != 0) {
        reason = reasonOf("no directory " + directory, errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        reason = directory + " is not a directory";
        return false;
    }
    struct stat target {};
    // A target that does not exist yet passes; a device or FIFO is refused because rename() would
    // put a plain file in its place.
    if (stat(filePath.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    return true;
}

int StateFile::createTemporary(std::string& temporaryPath, std::string& reason) const {
    if (!prepareDirectory(reason)) return -1;
    // The same directory means the same file system, which rename() needs. mkostemp() fills in the
    // six X in place, so the caller learns the real name and has to rename or unlink it.
    temporaryPath = filePath + ".XXXXXX";
    const int fd = mkostemp(temporaryPath.data(), O_CLOEXEC);
    if (fd < 0) reason = reasonOf("cannot create a file in " + directory, errno);
    return fd;
}

bool StateFile::checkWritable(std::string& reason) const {
    std::string temporary;
    const int fd = createTemporary(temporary, reason);
    if (fd < 0) return false;
    close(fd);
    unlink(temporary.c_str());
    return true;
}

bool StateFile::write(const std::vector<std::uint8_t>& bytes, std::string& reason) const {
    std::string temporary;
    const int fd = createTemporary(temporary, reason);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    if (!ok) reason = reasonOf("cannot write " + temporary, errno);
    // The data must be on disk before the rename, or a power loss could leave the final name on an
    // incomplete file.
    if (ok && fsync(fd) != 0) {
        reason = reasonOf("cannot write " + temporary + " to disk", errno);
        ok = false;
    }
    // The descriptor is closed whatever happened before; testing ok second keeps the first
    // failure's reason.
    if (close(fd) != 0 && ok) {
        reason = reasonOf("cannot write " + temporary, errno);
        ok = false;
    }
    if (ok && rename(temporary.c_str(), filePath.c_str()) != 0) {
        reason = reasonOf("cannot rename " + temporary + " to " + filePath, errno);
        ok = false;
    }
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the directory.
    if (const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

}  // namespace vl::host
