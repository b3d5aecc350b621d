// What the state-file tests share: a directory of the test's own, files
// read and written whole, and the built plug-in's state as a DAW gets it.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/PluginInstance.h"
#include "hosts/common/PluginModule.h"

namespace vl::test {

using Bytes = std::vector<std::uint8_t>;

// A fresh directory under /tmp, removed with everything in it at the end.
class TempDirectory {
public:
    TempDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vela-state-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) root = pattern;
    }
    ~TempDirectory() {
        std::error_code ignored;
        if (!root.empty()) std::filesystem::remove_all(root, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return root; }
    // Every file below this directory, as paths relative to it, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ignored))
            if (!entry.is_directory()) names.push_back(entry.path().lexically_relative(root).string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path root;
};

inline std::optional<Bytes> readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& file, const Bytes& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The built bundle loaded and connected as a host does, for its state.
class StatePlugin {
public:
    StatePlugin() {
        std::string error;
        module = host::PluginModule::load(VELA_BUNDLE_PATH, error);
        if (module) instance = host::PluginInstance::create(*module, error);
        if (instance && !instance->connect()) instance.reset();
    }
    bool ok() const { return instance != nullptr; }
    Bytes controllerState() {
        Bytes bytes;
        return instance->controllerState(bytes) == Steinberg::kResultOk ? bytes : Bytes{};
    }
    Steinberg::tresult restore(const Bytes& bytes) { return instance->restoreState(bytes); }

private:
    std::unique_ptr<host::PluginModule> module;
    std::unique_ptr<host::PluginInstance> instance;
};

}  // namespace vl::test
