// The command line of vela-blocks.
#pragma once

#include <string>

namespace vl::host {

struct HostOptions {
    std::string bundlePath;   // empty: the default places (see helpText)
    std::string connectPort;  // JACK port that midi_out is connected to
    std::string statePath;    // empty: StateFile::defaultPath()
    bool printEvents = false;
    bool verbose = false;  // the graphics library's warnings on standard error
    bool editor = true;
    bool help = false;

    // False with a one-line reason for an unknown option or a missing value.
    static bool parse(int argc, char** argv, HostOptions& out, std::string& error);
    static const char* helpText() noexcept;
    // The bundle beside the executable, else ~/.vst3/vela.blocks.vst3; the
    // first that exists, or the last tried.
    static std::string defaultBundlePath();
};

}  // namespace vl::host
