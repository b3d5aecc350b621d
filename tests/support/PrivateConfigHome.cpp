// Linked into every test program that starts vela-blocks: the program's
// XDG_CONFIG_HOME points at a directory of its own, so a run of the host
// that keeps its settings (at exit it writes $XDG_CONFIG_HOME/vela-blocks/state)
// neither reads nor changes the user's, and no two test processes share
// one. A test that sets XDG_CONFIG_HOME for its child overrides it.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

class PrivateConfigHome {
public:
    PrivateConfigHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vela-config-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        root = pattern;
        setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    }
    ~PrivateConfigHome() {
        std::error_code ignored;
        if (!root.empty()) std::filesystem::remove_all(root, ignored);
    }
    PrivateConfigHome(const PrivateConfigHome&) = delete;
    PrivateConfigHome& operator=(const PrivateConfigHome&) = delete;

private:
    std::string root;
};

const PrivateConfigHome configHome;

}  // namespace
