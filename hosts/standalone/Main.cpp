// vela-blocks: the plug-in on its own, without a DAW.
#include <cstdio>

#include "BuildVersion.h"
#include "HostOptions.h"
#include "ProgressionExport.h"
#include "StandaloneHost.h"
#include "StateFile.h"

// Returns 2 for a bad command line or a failed export, 1 for an exception, else what the host's
// run gives. Help comes before version and version before export, so only the first of them takes
// effect.
int main(int argc, char** argv) {
    vl::host::HostOptions options;
    std::string error;
    if (!vl::host::HostOptions::parse(argc, argv, options, error)) {
        std::fprintf(stderr, "vela-blocks: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(vl::host::HostOptions::helpText(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("vela-blocks %s\n", vl::kVersion);
        return 0;
    }
    if (!options.exportPath.empty()) {
        const std::string state = options.statePath.empty() ? vl::host::StateFile::defaultPath() : options.statePath;
        const int status = vl::host::exportProgression(state, options.exportPath, options.tempo, error);
        if (status != 0) std::fprintf(stderr, "vela-blocks: %s\n", error.c_str());
        return status;
    }
    try {
        // Built inside the try: when run throws, the host's destructor shuts everything down
        // before the message below is printed.
        vl::host::StandaloneHost host(std::move(options));
        return host.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vela-blocks: %s\n", e.what());
        return 1;
    }
}
