// Writes a bundle's Contents/Resources/moduleinfo.json from what the built
// module's factory reports, so that hosts can read the classes without
// loading the module and the file never drifts from the code.
//
// Usage: vela_moduleinfo <bundle.vst3> <output.json>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "hosts/common/PluginModule.h"
#include "vst3/helpers/FUID.h"
#include "vst3/helpers/UString.h"

namespace {

using namespace Steinberg;
using Json = nlohmann::ordered_json;

template <std::size_t N>
std::string field(const char (&text)[N]) {
    // A name that fills the whole array has no terminator; the bound of N keeps the scan inside
    // it.
    return std::string(text, strnlen(text, N));
}

template <std::size_t N>
std::string field(const char16 (&text)[N]) {
    return utf16ToUtf8(text, N);
}

// Splits at each bar and drops empty parts: "Fx|Delay" gives two items, and "A||B|" gives just A
// and B. An empty string gives an empty array.
Json subCategories(const std::string& joined) {
    Json items = Json::array();
    std::size_t start = 0;
    while (start < joined.size()) {
        const std::size_t bar = joined.find('|', start);
        const std::string item = joined.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!item.empty()) items.push_back(item);
        // No bar left means the last item is done; going on would compute the next start from
        // npos.
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return items;
}

// Takes the last path component without its extension: "/tmp/Demo.vst3/" becomes "Demo". Trailing
// slashes go first, since otherwise the component after the last one would be empty.
std::string bundleName(const std::string& bundle) {
    std::string name = bundle;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    // With no slash, find_last_of returns npos, and adding 1 wraps to 0, which keeps the whole
    // name.
    name = name.substr(name.find_last_of('/') + 1);
    // The size test leaves a name that is nothing but ".vst3" as it is, rather than making it
    // empty.
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0) name.resize(name.size() - 5);
    return name;
}

}  // namespace

// Exit status 2 means wrong usage, 1 a failure to load, read or write, and 0 success. The output
// is opened only after every class has been read, so a failure before that leaves an existing file
// untouched.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " <bundle.vst3> <output.json>\n";
        return 2;
    }
    std::string error;
    auto module = vl::host::PluginModule::load(argv[1], error);
    if (!module) {
        std::cerr << argv[0] << ": " << error << "\n";
        return 1;
    }
    PFactoryInfo factoryInfo{};
    module->factory()->getFactoryInfo(&factoryInfo);
    const std::string vendor = field(factoryInfo.vendor);

    Json classes = Json::array();
    std::string moduleVersion;
    const int32 count = module->factory()->countClasses();
    for (int32 i = 0; i < count; ++i) {
        PClassInfoW info{};
        // One class without Unicode info ends the run, so the list is never written with a gap.
        if (module->factory3() == nullptr || module->factory3()->getClassInfoUnicode(i, &info) != kResultOk) {
            std::cerr << argv[0] << ": class " << i << " has no Unicode class info\n";
            return 1;
        }
        Json entry;
        entry["CID"] = FUID(info.cid).toString();
        entry["Category"] = field(info.category);
        entry["Name"] = field(info.name);
        const std::string classVendor = field(info.vendor);
        // A class that names no vendor of its own takes the factory's.
        entry["Vendor"] = classVendor.empty() ? vendor : classVendor;
        entry["Version"] = field(info.version);
        entry["SDKVersion"] = field(info.sdkVersion);
        // The key is left out altogether when there are no subcategories.
        if (Json subs = subCategories(field(info.subCategories)); !subs.empty()) entry["Sub Categories"] = subs;
        entry["Class Flags"] = info.classFlags;
        entry["Cardinality"] = info.cardinality;
        entry["Snapshots"] = Json::array();
        // The module's version is the first non-empty class version, in factory order.
        if (moduleVersion.empty()) moduleVersion = field(info.version);
        classes.push_back(entry);
    }

    Json doc;
    doc["Name"] = bundleName(argv[1]);
    doc["Version"] = moduleVersion;
    // Nested pairs whose first element is a string become JSON objects, and the ordered type keeps
    // the keys in the order written here.
    doc["Factory Info"] = {
        {"Vendor", vendor},
        {"URL", field(factoryInfo.url)},
        {"E-Mail", field(factoryInfo.email)},
        {"Flags",
         {{"Unicode", (factoryInfo.flags & PFactoryInfo::kUnicode) != 0},
          {"Classes Discardable", (factoryInfo.flags & PFactoryInfo::kClassesDiscardable) != 0},
          {"Component Non Discardable", (factoryInfo.flags & PFactoryInfo::kComponentNonDiscardable) != 0}}},
    };
    doc["Classes"] = classes;

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << doc.dump(2) << "\n";
    // A failed open leaves the stream in its fail state and turns the write into a no-op, so this
    // test reports it as well.
    if (!out) {
        std::cerr << argv[0] << ": cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
