/*
 * Reads the command line into an options object, and works out where the plug-in bundle may lie
 * when none is named. parse() goes through the arguments once, left to right, and stops at the
 * first one it cannot take; it checks the form and range of values, not whether files exist. The
 * bundle search is separate: defaultBundlePath() walks the places bundleSearchPath() lists, so
 * their order decides which of several installed bundles is found.
 */
#include "HostOptions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vl::host {

namespace {

constexpr const char* kBundleName = "vela.blocks.vst3";
// The error message in parse() and the help text spell out 0.25 and 8 by hand, so a change here
// has to be made there too.
constexpr double kMinScale = 0.25;
constexpr double kMaxScale = 8.0;

// stat() follows symbolic links, so a link to a bundle directory counts as one; a path that cannot
// be examined gives false.
bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The whole of `text` as a number within low..high.
bool numberIn(const std::string& text, double low, double high, double& out) {
    char* end = nullptr;
    const double x = std::strtod(text.c_str(), &end);
    // Fails when nothing was converted ("abc"), when something follows the number ("1.5x") or when
    // it is out of range. The range test is a negation because strtod also reads "nan", for which
    // both comparisons are false; x < low || x > high would let it through. `out` keeps its value
    // on failure.
    if (end == text.c_str() || *end != '\0' || !(x >= low && x <= high)) return false;
    out = x;
    return true;
}

// The directory of the running program: /opt/vela/bin/vela-blocks gives /opt/vela/bin. Empty when
// the link cannot be read, and also for a program directly in the root directory, whose path has
// nothing before its slash.
std::string executableDirectory() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    // readlink() writes no terminating zero, so the length has to come from its result.
    std::string path(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

}  // namespace

// `out` starts from the defaults whatever it held before, and a value option given twice keeps its
// last value. On false it holds what was read up to the bad argument. --help and --version merely
// set flags: the arguments after them are still checked, so `--help --bogus` fails.
bool HostOptions::parse(int argc, char** argv, HostOptions& out, std::string& error) {
    out = HostOptions{};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i onto it, so that the loop goes
        // on behind it. The next argument is taken even if it looks like an option: `--state
        // --play` names a file called --play.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value (see --help)";
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--version") {
            out.version = true;
        } else if (arg == "--print-events") {
            out.printEvents = true;
        } else if (arg == "--verbose") {
            out.verbose = true;
        } else if (arg == "--state") {
            if (!value(out.statePath)) return false;
            // An argument can be present and still empty, as in --state "", which value() accepts.
            if (out.statePath.empty()) {
                error = "option --state needs a file name";
                return false;
            }
        } else if (arg == "--export") {
            if (!value(out.exportPath)) return false;
            if (out.exportPath.empty()) {
                error = "option --export needs a file name";
                return false;
            }
        } else if (arg == "--no-editor") {
            out.editor = false;
        } else if (arg == "--bundle") {
            if (!value(out.bundlePath)) return false;
        } else if (arg == "--connect") {
            if (!value(out.connectPort)) return false;
        } else if (arg == "--keys") {
            std::string mode;
            if (!value(mode)) return false;
            if (!parseKeyboardMode(mode.c_str(), out.keys)) {
                error = "--keys takes off, chords or saved, not '" + mode + "'";
                return false;
            }
            // Set only once the mode is accepted, so that `--keys off` can be told from no --keys
            // at all.
            out.keysChosen = true;
        } else if (arg == "--scale") {
            std::string text;
            double factor = 0.0;
            if (!value(text)) return false;
            if (!numberIn(text, kMinScale, kMaxScale, factor)) {
                error = "--scale needs a number from 0.25 to 8, not '" + text + "'";
                return false;
            }
            out.scale = static_cast<float>(factor);
        } else if (arg == "--tempo") {
            std::string text;
            double bpm = 0.0;
            if (!value(text)) return false;
            // The limits are constants, but the message below and the help text repeat them as 20
            // and 300.
            if (!numberIn(text, kMinTempo, kMaxTempo, bpm)) {
                error = "--tempo needs a number of beats a minute from 20 to 300, not '" + text + "'";
                return false;
            }
            out.tempo = bpm;
        } else if (arg == "--play") {
            out.play = true;
        } else {
            // There are no positional arguments: a bare file name ends up here too.
            error = "unknown option '" + arg + "' (see --help)";
            return false;
        }
    }
    return true;
}

// Lists the candidate directories in order of preference, whether they exist or not: beside the
// program, its own prefix, the user's, then the system's.
std::vector<std::string> HostOptions::bundleSearchPath() {
    std::vector<std::string> places;
    const std::string exeDir = executableDirectory();
    if (!exeDir.empty()) {
        places.push_back(exeDir);
        const std::size_t slash = exeDir.find_last_of('/');
        // The last component must be exactly "/bin": /opt/vela/bin adds /opt/vela/lib/vst3, while
        // /opt/vela/sbin adds nothing.
        if (slash != std::string::npos && exeDir.compare(slash, std::string::npos, "/bin") == 0)
            places.push_back(exeDir.substr(0, slash) + "/lib/vst3");
    }
    // With an empty HOME the place would become /.vst3 in the root directory, so it is passed over
    // like an unset one.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        places.push_back(std::string(home) + "/.vst3");
    // A program in /usr/bin has already added /usr/lib/vst3 through its prefix; that earlier place
    // is kept and no second one added.
    for (const char* system : {"/usr/local/lib/vst3", "/usr/lib/vst3"})
        if (std::find(places.begin(), places.end(), system) == places.end()) places.emplace_back(system);
    return places;
}

// The first place holding a directory of the bundle's name wins, for example
// /usr/lib/vst3/vela.blocks.vst3; whether the plug-in in it loads is not tested. An empty string
// means that none was found.
std::string HostOptions::defaultBundlePath() {
    for (const std::string& place : bundleSearchPath()) {
        const std::string bundle = place + "/" + kBundleName;
        if (isDirectory(bundle)) return bundle;
    }
    return {};
}

// A string literal, so the pointer stays valid for the whole run and the caller frees nothing. The
// limits, search places and clock figures in it are typed out: 5.3 ms, for instance, is 256 /
// 48000 s. Change them together with the constants and bundleSearchPath().
const char* HostOptions::helpText() noexcept {
    return "Usage: vela-blocks [OPTION]...\n"
           "Plays the vela.blocks chord plug-in without a DAW: loads the plug-in bundle,\n"
           "opens its editor in a window titled \"vela.blocks\" and sends the chords you\n"
           "click as MIDI notes.\n"
           "\n"
           "Where the notes go is chosen at start-up:\n"
           "  * If a JACK server runs (JACK, or PipeWire's JACK), vela-blocks becomes a JACK\n"
           "    client at the server's sample rate and buffer size. The plug-in's notes\n"
           "    leave on the MIDI output port 'midi_out' at their sample offsets. What\n"
           "    arrives on the MIDI input port 'midi_in' leaves on 'midi_out' too, as a\n"
           "    DAW passes it: notes and polyphonic pressure through the plug-in as\n"
           "    events, controllers, channel pressure and pitch bend through the plug-in\n"
           "    as its (hidden) parameters, program change, system exclusive and the\n"
           "    other system messages directly. 'midi_out' starts unconnected: connect it\n"
           "    to a synthesizer with --connect or a patchbay. No server is ever started.\n"
           "  * Otherwise an internal clock processes a block of 256 frames at 48 kHz\n"
           "    every 5.3 ms and prints each event to standard output, one line each:\n"
           "      note-on ch=0 pitch=60 vel=0.79 id=0\n"
           "      note-off ch=0 pitch=60 vel=0.79 id=0\n"
           "      control ch=0 cc=64 value=127\n"
           "      pitch-bend ch=0 value=8192\n"
           "If the JACK server goes away, vela-blocks falls back to the internal clock\n"
           "and printing; notes that sound still get their note-offs. It looks for the\n"
           "server every second, and when the server is back it rejoins it and restores\n"
           "the --connect connection.\n"
           "\n"
           "The plug-in's follow mode (B in the editor) plays the saved chords in time\n"
           "with a transport. With a JACK server that is JACK's transport: rolling or\n"
           "stopped, and the frame, as any JACK transport control sets it (jack_transport,\n"
           "a DAW, a session manager); the musical position and tempo come from the\n"
           "timebase master's bar, beat and tick when one gives them, else they are\n"
           "counted from frame 0 at --tempo. Stopping the transport ends the chord that\n"
           "sounds. The internal clock's transport stays stopped unless --play starts it,\n"
           "at the start, at --tempo.\n"
           "\n"
           "The settings (all chosen in the editor, the keyboard mode too) are kept in\n"
           "$XDG_CONFIG_HOME/vela-blocks/state between runs (~/.config/vela-blocks/state\n"
           "when XDG_CONFIG_HOME is unset): read at start, written at the end. It holds\n"
           "the plug-in's state as a DAW saves it. A file that cannot be read is reported,\n"
           "kept as it is and not overwritten; the run starts from the defaults.\n"
           "\n"
           "Options:\n"
           "  --connect PORT   connect 'midi_out' to this JACK port, e.g. a synthesizer's\n"
           "                   MIDI input ('jack_lsp' lists the ports); a port that is not\n"
           "                   there yet is connected when it appears\n"
           "  --keys MODE      what the keys of a keyboard on 'midi_in' play: off (they\n"
           "                   pass through), chords (each key plays the chord of its\n"
           "                   note block, rooted on the key) or saved (white keys from\n"
           "                   C3 up play the saved chords); needs a JACK server\n"
           "  --tempo BPM      the tempo of a transport without a timebase master: quarter\n"
           "                   notes a minute, from 20 to 300 (default 120)\n"
           "  --play           without a JACK server, start the internal clock's transport\n"
           "                   at the start, so that follow mode plays\n"
           "  --print-events   print the events also when playing through JACK\n"
           "  --state FILE     keep the settings in FILE instead\n"
           "  --export FILE    write the saved chords of the state (the default one or\n"
           "                   --state's) to FILE as a MIDI file at --tempo and exit, with\n"
           "                   no window and no JACK; exit status 2 when there are no saved\n"
           "                   chords, the state cannot be read or FILE cannot be written\n"
           "  --bundle PATH    the plug-in bundle to load; by default the first\n"
           "                   vela.blocks.vst3 beside this program, in PREFIX/lib/vst3\n"
           "                   when this program is PREFIX/bin/vela-blocks, in ~/.vst3,\n"
           "                   /usr/local/lib/vst3 or /usr/lib/vst3\n"
           "  --scale F        draw the editor F times as large (1 at 96 dots per inch,\n"
           "                   from 0.25 to 8); by default the display's Xft.dpi\n"
           "                   resource / 96, else 1\n"
           "  --no-editor      headless: open no window, only process (for scripts and\n"
           "                   for machines without a display)\n"
           "  --verbose        show the graphics library's warnings too\n"
           "  -h, --help       show this text and exit\n"
           "  --version        print the version and exit\n"
           "\n"
           "Closing the window, Ctrl+C (SIGINT), SIGTERM, SIGHUP (the terminal closed) or\n"
           "SIGQUIT ends vela-blocks: every note that sounds gets its note-off first. So\n"
           "does the window destroyed or the X connection lost, with exit status 1.\n"
           "Exit status: 0 after a clean end, 1 when the plug-in, the display or the audio\n"
           "cannot be set up or the window goes away, 2 for an unknown option, a value\n"
           "out of range (--tempo, --scale, --keys), a missing bundle, a --state file\n"
           "that cannot be written, a --connect to vela-blocks' own port, or an --export\n"
           "that wrote nothing.\n";
}

}  // namespace vl::host
