/*
 * Counts references for derived objects, from the one their creator holds to the release that
 * deletes them, and answers queries for FUnknown and a per-module identifier.
 */
#include "FObject.h"

#include <chrono>
#include <random>

namespace Steinberg {
namespace {

struct ModuleObjectId {
    TUID bytes{};
    ModuleObjectId() {
        // Mixes the load address and the clock so that the id differs between modules.
        std::seed_seq seed{static_cast<uint32>(reinterpret_cast<std::uintptr_t>(this)),
                           static_cast<uint32>(reinterpret_cast<std::uintptr_t>(this) >> 32),
                           static_cast<uint32>(std::chrono::steady_clock::now().time_since_epoch().count())};
        std::mt19937 gen(seed);
        for (auto& b : bytes) b = static_cast<char>(gen() & 0xFF);
    }
};

}  // namespace

const TUID& FObject::objectIid() noexcept {
    // Made on the first call and kept, so every later query in this module compares against the
    // same bytes.
    static const ModuleObjectId id;
    return id.bytes;
}

tresult FObject::queryInterface(const TUID queryIid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    if (iidEqual(queryIid, FUnknown::iid) || iidEqual(queryIid, objectIid())) {
        addRef();
        *obj = static_cast<FUnknown*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 FObject::addRef() { return static_cast<uint32>(refCount.fetch_add(1) + 1); }

uint32 FObject::release() {
    const int32 left = refCount.fetch_sub(1) - 1;
    if (left == 0) {
        // Keeps a balanced addRef and release during destruction from reaching zero again and
        // deleting twice: -1000 goes to -999 and back.
        refCount.store(-1000);
        delete this;
        return 0;
    }
    return static_cast<uint32>(left);
}

}  // namespace Steinberg
