// Identity of the plug-in: class ids, names and version, shared by the
// factory (which tells the processor its controller's class) and the bundle's
// module information. The version, kPluginVersion, is the project's
// (BuildVersion.h, generated from CMakeLists.txt).
#pragma once

#include "../vst3/helpers/FUID.h"
#include "BuildVersion.h"

namespace vl {

inline constexpr Steinberg::FUID kProcessorUID{0xD1F32582, 0xEF9449E9, 0x266290DC, 0x9ECCD67B};
inline constexpr Steinberg::FUID kControllerUID{0x4B47E776, 0x80718016, 0xC1306ED0, 0x0209D108};

inline constexpr const char* kVendor = "tarnwick";
inline constexpr const char* kVendorUrl = "https://tarnwick.example";
inline constexpr const char* kVendorEmail = "mailto:plugins@tarnwick.example";

inline constexpr const char* kPluginName = "vela.blocks";
inline constexpr const char* kControllerName = "vela.blocksController";
inline constexpr const char* kSdkVersion = "VST 3.8.1";
inline constexpr const char* kProcessorSubCategories = "Instrument";

}  // namespace vl
