// Loads the built bundle the way a host does, for tests of what a host sees.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hosts/common/PluginInstance.h"
#include "hosts/common/PluginModule.h"
#include "hosts/common/ProcessBlock.h"
#include "vst3/helpers/FObject.h"
#include "vst3/vst/IConnectionPoint.h"

namespace vl::test {

inline std::string bundlePath() { return VELA_BUNDLE_PATH; }

// One loaded module per test.
class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        module = host::PluginModule::load(bundlePath(), error);
        ASSERT_TRUE(module) << error;
    }
    void TearDown() override { module.reset(); }

    // A processor and controller created, initialized and (optionally) connected.
    std::unique_ptr<host::PluginInstance> makeInstance(bool connect = true) {
        std::string error;
        auto instance = host::PluginInstance::create(*module, error);
        EXPECT_TRUE(instance) << error;
        if (instance && connect) {
            EXPECT_TRUE(instance->connect());
        }
        return instance;
    }

    std::unique_ptr<host::PluginModule> module;
};

// A processor and controller, not connected, ready to process blocks.
class RunningInstanceTest : public BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        instance = makeInstance(/*connect=*/false);
        ASSERT_TRUE(instance);
        ASSERT_TRUE(instance->startProcessing(48000.0, 512));
    }
    void TearDown() override {
        instance.reset();
        BundleTest::TearDown();
    }

    std::unique_ptr<host::PluginInstance> instance;
    host::ProcessBlock block;
};

// A running instance and its processor's connection point, to which the
// tests send messages directly as the controller would.
class ProcessorPointTest : public RunningInstanceTest {
protected:
    void SetUp() override {
        RunningInstanceTest::SetUp();
        point = host::queryRef<Steinberg::Vst::IConnectionPoint>(instance->component());
        ASSERT_TRUE(point);
    }
    void TearDown() override {
        point.reset();
        RunningInstanceTest::TearDown();
    }

    host::Ref<Steinberg::Vst::IConnectionPoint> point;
};

// The plug-in's own object behind an interface pointer from the bundle, when
// its class identity says it is a T. The bundle and the tests are built
// from the same sources with the same compiler, so the layouts agree.
template <typename T>
T* pluginObject(Steinberg::FUnknown* unknown) {
    auto base = host::queryRef<Steinberg::FUnknown>(unknown);
    if (!base) return nullptr;
    auto* object = static_cast<Steinberg::FObject*>(base.get());
    if (!object->isA(T::getFClassID())) return nullptr;
    return static_cast<T*>(object);
}

}  // namespace vl::test
