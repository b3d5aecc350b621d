// The module's entry points and factory as a host loads them.
#include <dlfcn.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "controller/SettingParameters.h"
#include "processor/KeyOutputs.h"
#include "processor/LeadOutputs.h"
#include "processor/ProgressionOutputs.h"
#include "support/BundleFixture.h"
#include "vst3/helpers/FUID.h"
#include "vst3/helpers/UString.h"
#include "vst3/vst/IMidiMapping.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Checks the built bundle through what a host can reach: the factory's class lists, the objects it
// creates, the slots in their vtables, moduleinfo.json and the library's exported functions. Tests
// on the BundleTest fixture share its loaded module, while the last one opens the library itself
// to drive entry and exit directly. The two class ids recur in several spellings, as text here, as
// raw bytes, and as four 32-bit words, and these have to stay in step. Reference counts are
// compared with exact numbers, so each reference a test takes must also be given back.
constexpr const char* kProcessorCid = "D1F32582EF9449E9266290DC9ECCD67B";
constexpr const char* kControllerCid = "4B47E77680718016C1306ED00209D108";

TEST_F(BundleTest, FactoryDescribesBothClasses) {
    IPluginFactory& factory = *module->factory();
    PFactoryInfo info{};
    ASSERT_EQ(factory.getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "tarnwick");
    // With a start position of 0, rfind can match only at the very beginning, so 0 means "has this
    // prefix" and anything else gives npos.
    EXPECT_EQ(std::string(info.email).rfind("mailto:", 0), 0u);
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    ASSERT_EQ(factory.countClasses(), 2);

    // One row per class, in the order of the factory's indices: the processor is 0, its controller
    // 1.
    struct Expected {
        const char* cid;
        const char* category;
        const char* name;
        uint32 flags;
        const char* subCategories;
    };
    const Expected expected[] = {{kProcessorCid, "Audio Module Class", "vela.blocks", 1, "Instrument"},
                                 {kControllerCid, "Component Controller Class", "vela.blocksController", 0, ""}};
    // The loop dereferences this pointer, so a missing interface has to end the test here.
    ASSERT_NE(module->factory3(), nullptr);
    for (int32 i = 0; i < 2; ++i) {
        const Expected& e = expected[i];
        PClassInfo c1{};
        ASSERT_EQ(factory.getClassInfo(i, &c1), kResultOk);
        // The string form is compared by value; the char arrays below need EXPECT_STREQ, since
        // EXPECT_EQ would compare their addresses.
        EXPECT_EQ(FUID(c1.cid).toString(), e.cid);
        EXPECT_EQ(c1.cardinality, PClassInfo::kManyInstances);
        EXPECT_STREQ(c1.category, e.category);
        EXPECT_STREQ(c1.name, e.name);

        PClassInfo2 c2{};
        ASSERT_EQ(module->factory2()->getClassInfo2(i, &c2), kResultOk);
        EXPECT_EQ(c2.classFlags, e.flags);
        EXPECT_STREQ(c2.subCategories, e.subCategories);
        // The vendor is left empty for each class and given once, in the factory info.
        EXPECT_STREQ(c2.vendor, "");
        EXPECT_STREQ(c2.version, VELA_PLUGIN_VERSION);
        EXPECT_STREQ(c2.sdkVersion, "VST 3.8.1");

        PClassInfoW cw{};
        ASSERT_EQ(module->factory3()->getClassInfoUnicode(i, &cw), kResultOk);
        EXPECT_EQ(utf16ToUtf8(cw.name, 64), e.name);
        EXPECT_EQ(utf16ToUtf8(cw.version, 64), VELA_PLUGIN_VERSION);
        EXPECT_EQ(utf16ToUtf8(cw.sdkVersion, 64), "VST 3.8.1");
        EXPECT_EQ(cw.classFlags, e.flags);
    }
    PClassInfo c{};
    // With two classes the valid indices are 0 and 1, so 2 is the first one past the end. A null
    // output is refused even for a valid index.
    EXPECT_EQ(factory.getClassInfo(2, &c), kInvalidArgument);
    EXPECT_EQ(factory.getClassInfo(-1, &c), kInvalidArgument);
    EXPECT_EQ(factory.getClassInfo(0, nullptr), kInvalidArgument);
}

TEST_F(BundleTest, ClassIdBytesAreTheWordsMostSignificantFirst) {
    PClassInfo c{};
    ASSERT_EQ(module->factory()->getClassInfo(0, &c), kResultOk);
    // The first word, 0xD1F32582, has to lie in memory as D1 F3 25 82. The COM layout used on
    // Windows would store it as 82 25 F3 D1, and a host would then see a different class.
    const unsigned char expected[] = {0xD1, 0xF3, 0x25, 0x82, 0xEF, 0x94, 0x49, 0xE9,
                                      0x26, 0x62, 0x90, 0xDC, 0x9E, 0xCC, 0xD6, 0x7B};
    EXPECT_EQ(std::memcmp(c.cid, expected, 16), 0);
}

TEST_F(BundleTest, FactoryIsSharedAndCounted) {
    // getFactory() gives the exported function, and the second pair of parentheses calls it. Each
    // call hands out a reference that the caller must release.
    IPluginFactory* first = module->getFactory()();
    IPluginFactory* second = module->getFactory()();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, module->factory());
    // The module holds three references (one per interface) plus the two taken here.
    EXPECT_EQ(first->addRef(), 6u);
    // The first release undoes the addRef above, the other two give back the references from the
    // two calls. That leaves 3, the ones the module still holds.
    EXPECT_EQ(first->release(), 5u);
    EXPECT_EQ(first->release(), 4u);
    EXPECT_EQ(second->release(), 3u);
}

TEST_F(BundleTest, CreateInstanceAnswersOnlyKnownClassesAndInterfaces) {
    IPluginFactory& factory = *module->factory();
    const FUID processor(0xD1F32582, 0xEF9449E9, 0x266290DC, 0x9ECCD67B);
    const FUID controller(0x4B47E776, 0x80718016, 0xC1306ED0, 0x0209D108);
    // A non-null start value proves that a refused call clears the output; with nullptr here an
    // untouched pointer would pass too. It is set again before the second refusal for the same
    // reason.
    void* obj = reinterpret_cast<void*>(0x1);

    EXPECT_EQ(factory.createInstance(FUID(1, 2, 3, 4).tuid(), IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    obj = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory.createInstance(processor.tuid(), IEditController::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(factory.createInstance(processor.tuid(), IComponent::iid, nullptr), kInvalidArgument);

    ASSERT_EQ(factory.createInstance(processor.tuid(), IAudioProcessor::iid, &obj), kResultOk);
    // adopt takes over the reference that createInstance returned without adding one, which is why
    // the next addRef must answer 2.
    auto audio = host::Ref<IAudioProcessor>::adopt(static_cast<IAudioProcessor*>(obj));
    EXPECT_EQ(audio->addRef(), 2u) << "the caller holds exactly one reference";
    audio->release();
    for (const TUID* iid : {&IComponent::iid, &IPluginBase::iid, &IConnectionPoint::iid,
                            &IProcessContextRequirements::iid, &FUnknown::iid}) {
        void* p = nullptr;
        EXPECT_EQ(audio->queryInterface(*iid, &p), kResultOk);
        // A successful query adds a reference. The interface type is lost behind void*, but each
        // of these interfaces begins with the FUnknown slots, so release can be called through
        // that base.
        if (p != nullptr) static_cast<FUnknown*>(p)->release();
    }
    void* none = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(audio->queryInterface(IEditController::iid, &none), kNoInterface);
    EXPECT_EQ(none, nullptr);

    ASSERT_EQ(factory.createInstance(controller.tuid(), IEditController::iid, &obj), kResultOk);
    auto edit = host::Ref<IEditController>::adopt(static_cast<IEditController*>(obj));
    for (const TUID* iid : {&IEditController2::iid, &IPluginBase::iid, &IConnectionPoint::iid, &FUnknown::iid}) {
        void* p = nullptr;
        EXPECT_EQ(edit->queryInterface(*iid, &p), kResultOk);
        if (p != nullptr) static_cast<FUnknown*>(p)->release();
    }
    EXPECT_EQ(edit->queryInterface(IComponent::iid, &none), kNoInterface);
}

// Calls through the raw vtables, as a host built against other headers does,
// so that a slot in the wrong place cannot hide behind our own declarations.
TEST_F(BundleTest, InterfaceSlotsAreWhereHostsCallThem) {
    using Vtable = void* const*;
    // The first word of an interface object points to its vtable. Slots count from 0, and FUnknown
    // takes 0 to 2. Pass the pointer of the interface meant: an object with several interfaces has
    // a separate vtable pointer for each.
    auto slot = [](void* object, int index) { return (*static_cast<Vtable*>(object))[index]; };

    auto* factory3 = module->factory3();
    PClassInfoW w{};
    // After FUnknown come four methods of IPluginFactory (3 to 6), then getClassInfo2 at 7, so the
    // Unicode call is at 8. The object itself goes in as the explicit first argument.
    auto getClassInfoUnicode = reinterpret_cast<int (*)(void*, int, PClassInfoW*)>(slot(factory3, 8));
    ASSERT_EQ(getClassInfoUnicode(factory3, 1, &w), kResultOk);
    EXPECT_EQ(utf16ToUtf8(w.name, 64), "vela.blocksController");

    std::string error;
    auto plugin = host::PluginInstance::create(*module, error);
    ASSERT_TRUE(plugin) << error;
    IComponent* component = plugin->component();
    // IPluginBase fills slots 3 and 4, then getControllerClassId and setIoMode come before
    // getBusCount.
    auto getBusCount = reinterpret_cast<int (*)(void*, int, int)>(slot(component, 7));
    EXPECT_EQ(getBusCount(component, kEvent, kOutput), 1);

    IAudioProcessor* processor = plugin->processor();
    auto canProcess = reinterpret_cast<int (*)(void*, int)>(slot(processor, 5));
    EXPECT_EQ(canProcess(processor, kSample64), kResultFalse);
    // An empty block, with no samples and no buffers, must be accepted.
    ProcessData data{};
    auto process = reinterpret_cast<int (*)(void*, ProcessData&)>(slot(processor, 9));
    EXPECT_EQ(process(processor, data), kResultOk);

    IEditController* controller = plugin->controller();
    auto getParameterCount = reinterpret_cast<int (*)(void*)>(slot(controller, 8));
    // The 16 * 130 part is 2080 parameters, one for each pair of MIDI channel and controller
    // number; the rest are the settings and the three output tables.
    EXPECT_EQ(getParameterCount(controller),
              SettingParameters::kCount + 16 * 130 +
                  static_cast<int>(kProgressionOutputs.size() + kKeyOutputs.size() + kLeadOutputs.size()));
    auto mapping = host::queryRef<IMidiMapping>(controller);
    ASSERT_TRUE(mapping);
    auto assignment = reinterpret_cast<int (*)(void*, int, short, short, unsigned int&)>(slot(mapping.get(), 3));
    unsigned int id = 0;
    // Channel 15 and controller 129 are the last of the 16 and 130 counted above. The next call
    // names bus 1, which has no mapping.
    EXPECT_EQ(assignment(mapping.get(), 0, 15, 129, id), kResultTrue);
    EXPECT_EQ(assignment(mapping.get(), 1, 0, 64, id), kResultFalse);
    auto createView = reinterpret_cast<void* (*)(void*, const char*)>(slot(controller, 17));
    EXPECT_EQ(createView(controller, "no such view"), nullptr);

    auto point = host::queryRef<IConnectionPoint>(component);
    auto notify = reinterpret_cast<int (*)(void*, void*)>(slot(point.get(), 5));
    EXPECT_EQ(notify(point.get(), nullptr), kInvalidArgument);
}

TEST_F(BundleTest, ModuleInfoMatchesTheFactory) {
    std::ifstream file(bundlePath() + "/Contents/Resources/moduleinfo.json");
    ASSERT_TRUE(file) << "moduleinfo.json missing";
    const auto info = nlohmann::json::parse(file);
    EXPECT_EQ(info.at("Name"), "vela.blocks");
    EXPECT_EQ(info.at("Factory Info").at("Vendor"), "tarnwick");
    EXPECT_EQ(info.at("Factory Info").at("Flags").at("Unicode"), true);
    const auto& classes = info.at("Classes");
    // The sizes must agree before the loop indexes the JSON by the factory's class index; the
    // order of entries matters as well.
    ASSERT_EQ(classes.size(), static_cast<std::size_t>(module->factory()->countClasses()));
    for (int32 i = 0; i < module->factory()->countClasses(); ++i) {
        PClassInfo2 c{};
        ASSERT_EQ(module->factory2()->getClassInfo2(i, &c), kResultOk);
        const auto& entry = classes.at(static_cast<std::size_t>(i));
        EXPECT_EQ(entry.at("CID"), FUID(c.cid).toString());
        EXPECT_EQ(entry.at("Category"), c.category);
        EXPECT_EQ(entry.at("Name"), c.name);
        EXPECT_EQ(entry.at("Version"), c.version);
        EXPECT_EQ(entry.at("SDKVersion"), c.sdkVersion);
        EXPECT_EQ(entry.at("Class Flags"), c.classFlags);
        EXPECT_EQ(entry.at("Cardinality"), c.cardinality);
    }
    EXPECT_EQ(classes.at(0).at("Sub Categories"), nlohmann::json::array({"Instrument"}));
    // The controller's empty subcategory string in the factory corresponds to an absent key here,
    // not to an empty array.
    EXPECT_FALSE(classes.at(1).contains("Sub Categories"));
}

// Entry and exit are counted; an exit without an entry changes nothing.
TEST(ModuleEntry, EntriesAndExitsAreCounted) {
    const std::string path = host::PluginModule::libraryPath(bundlePath());
    void* lib = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(lib, "ModuleEntry"));
    auto exit = reinterpret_cast<bool (*)()>(dlsym(lib, "ModuleExit"));
    ASSERT_TRUE(entry && exit);
    // This is the mangled name of vl::VSTProcessor::process. A null answer shows that internal
    // symbols stay hidden from the dynamic linker.
    EXPECT_EQ(dlsym(lib, "_ZN2vl12VSTProcessor7processERN9Steinberg3Vst11ProcessDataE"), nullptr)
        << "only the three entry points are exported";

    // This needs the count to start at zero, so nothing else in the process may hold an entry at
    // this point. From here it goes 0, 1, 2, 1, 0, stays at 0 for the refused exit, then 1 and 0.
    EXPECT_FALSE(exit()) << "exit without entry";
    EXPECT_TRUE(entry(lib));
    EXPECT_TRUE(entry(lib));
    EXPECT_TRUE(exit());
    EXPECT_TRUE(exit());
    EXPECT_FALSE(exit());
    EXPECT_TRUE(entry(lib)) << "the unmatched exits left the count at zero";
    EXPECT_TRUE(exit());
    // Closed last, because entry and exit point into the library.
    dlclose(lib);
}

}  // namespace
}  // namespace vl::test
