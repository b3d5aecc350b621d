// How the tests start the standalone host as a user would: the built
// program with the built bundle, and an environment without JACK; and
// what they read in its standard error.
#pragma once

#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vl::test {

inline std::vector<std::string> hostCommand(std::vector<std::string> extra) {
    std::vector<std::string> args{VELA_HOST_PATH, "--bundle", VELA_BUNDLE_PATH};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Every line on standard error that is not the host's own: what libraries
// print past it.
inline std::vector<std::string> foreignLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("vela-blocks: ", 0) != 0) lines.push_back(line);
    return lines;
}

// A server name no server runs under, so that the host finds none.
inline std::map<std::string, std::string> withoutJack() {
    return {{"JACK_DEFAULT_SERVER", "vela-no-server-" + std::to_string(getpid())}};
}

}  // namespace vl::test
