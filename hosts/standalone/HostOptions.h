// The command line of vela-blocks.
#pragma once

#include <string>
#include <vector>

#include "choices/KeyboardMode.h"

namespace vl::host {

struct HostOptions {
    static constexpr double kMinTempo = 20.0;
    static constexpr double kMaxTempo = 300.0;

    std::string bundlePath;   // empty: the default places (see helpText)
    std::string connectPort;  // JACK port that midi_out is connected to
    std::string statePath;    // empty: StateFile::defaultPath()
    std::string exportPath;   // --export: write the progression there and end
    bool printEvents = false;
    bool keysChosen = false;  // --keys was given
    KeyboardMode keys = KeyboardMode::off;
    bool verbose = false;  // the graphics library's warnings on standard error
    bool editor = true;
    bool help = false;
    bool version = false;
    float scale = 0.0f;    // the editor's content scale; 0: from the display (Xft.dpi)
    double tempo = 120.0;  // of a transport without a timebase, kMinTempo..kMaxTempo BPM
    bool play = false;     // the internal clock's transport plays from the start

    // False with a one-line reason for an unknown option or a missing value.
    static bool parse(int argc, char** argv, HostOptions& out, std::string& error);
    static const char* helpText() noexcept;
    // Where the bundle is looked for without --bundle, in order: beside the
    // executable (a build tree), <prefix>/lib/vst3 when the executable is
    // <prefix>/bin/vela-blocks (an install), ~/.vst3, /usr/local/lib/vst3
    // and /usr/lib/vst3 (the places Linux VST 3 hosts search).
    static std::vector<std::string> bundleSearchPath();
    // The first vela.blocks.vst3 in those places; empty when none has one.
    static std::string defaultBundlePath();
};

}  // namespace vl::host
