#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "HostObject.h"
#include "vst3/vst/IMessage.h"

namespace vl::host {

// Attributes as hosts keep them: one typed value per key, binary data copied.
class HostAttributeList final : public HostObject<Steinberg::Vst::IAttributeList> {
public:
    Steinberg::tresult setInt(AttrID id, Steinberg::int64 value) override;
    Steinberg::tresult getInt(AttrID id, Steinberg::int64& value) override;
    Steinberg::tresult setFloat(AttrID id, double value) override;
    Steinberg::tresult getFloat(AttrID id, double& value) override;
    Steinberg::tresult setString(AttrID id, const Steinberg::TChar* string) override;
    Steinberg::tresult getString(AttrID id, Steinberg::TChar* string, Steinberg::uint32 sizeInBytes) override;
    Steinberg::tresult setBinary(AttrID id, const void* data, Steinberg::uint32 sizeInBytes) override;
    Steinberg::tresult getBinary(AttrID id, const void*& data, Steinberg::uint32& sizeInBytes) override;

    // Refuses every later set (as a host out of memory would), for tests.
    void failSets(Steinberg::tresult answer) noexcept { failAnswer = answer; }

private:
    template <typename T>
    Steinberg::tresult store(AttrID id, T value);
    template <typename T>
    Steinberg::tresult load(AttrID id, T& value) const;

    using Value = std::variant<Steinberg::int64, double, std::u16string, std::vector<unsigned char>>;
    std::map<std::string, Value> values;
    Steinberg::tresult failAnswer = Steinberg::kResultOk;
};

}  // namespace vl::host
