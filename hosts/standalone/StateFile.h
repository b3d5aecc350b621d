// The file that keeps the plug-in's state between runs of vela-blocks:
// exactly the bytes of the controller's state stream, so that a state can
// move between the standalone and a DAW project. Written whole to a
// temporary file beside it and renamed over it, so that a run that dies
// mid-write leaves the previous file as it was; a symbolic link stays a
// link, and the file it names is the one replaced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vl::host {

class StateFile {
public:
    static constexpr std::size_t kMaxSize = 16u << 20;  // a larger file is not a state

    enum class ReadResult { kRead, kMissing, kFailed };

    // $XDG_CONFIG_HOME/vela-blocks/state, with ~/.config for an unset,
    // empty or relative $XDG_CONFIG_HOME.
    static std::string defaultPath();

    // [main] `createDirectory`: the file's directory is made (with its
    // parents) when it is missing, as for the default place.
    StateFile(std::string path, bool createDirectory);

    const std::string& path() const noexcept { return filePath; }
    // [main] The whole file in `bytes`; kFailed with the reason.
    ReadResult read(std::vector<std::uint8_t>& bytes, std::string& reason) const;
    // [main] Whether a file can be written there, tried with a temporary
    // file that is removed at once; false with the reason.
    bool checkWritable(std::string& reason) const;
    // [main] Replaces the file atomically; false with the reason, leaving
    // the file as it was.
    bool write(const std::vector<std::uint8_t>& bytes, std::string& reason) const;

private:
    // The file a write replaces (the path with its links followed) and its directory.
    struct Destination {
        std::string file;
        std::string directory;
    };
    // Makes the directory when asked to and finds where a write goes; false
    // with the reason.
    bool destination(Destination& where, std::string& reason) const;
    // Creates a new temporary file beside the destination; -1 with the reason.
    int createTemporary(const Destination& where, std::string& temporaryPath, std::string& reason) const;

    std::string filePath;
    std::string directory;
    bool makeDirectory;
};

}  // namespace vl::host
