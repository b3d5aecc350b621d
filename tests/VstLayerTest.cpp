// The VST 3 layer's identifiers and helper bases, checked against the
// interface's published facts.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "vst3/gui/IPlugView.h"
#include "vst3/gui/IPlugViewContentScaleSupport.h"
#include "vst3/gui/IRunLoop.h"
#include "vst3/helpers/ComponentBase.h"
#include "vst3/helpers/FUID.h"
#include "vst3/helpers/ModuleEntry.h"
#include "vst3/helpers/PluginFactory.h"
#include "vst3/helpers/StreamIO.h"
#include "vst3/helpers/UString.h"
#include "vst3/vst/IAudioProcessor.h"
#include "vst3/vst/IComponent.h"
#include "vst3/vst/IEditController.h"
#include "vst3/vst/IHostApplication.h"
#include "vst3/vst/IMidiMapping.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The words passed to the constructor come back in the same order in every text form. The registry
// form splits the second and third words in half: F2D54301 becomes F2D5-4301, and 928EBBEE gives
// the group 928E and the start of the last one, BBEE25697802.
TEST(FUID, TextFormsAndWords) {
    const FUID id(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
    EXPECT_EQ(id.toString(), "E831FF31F2D54301928EBBEE25697802");
    EXPECT_EQ(id.toRegistryString(), "{E831FF31-F2D5-4301-928E-BBEE25697802}");
    EXPECT_EQ(id.getLong1(), 0xE831FF31u);
    EXPECT_EQ(id.getLong4(), 0x25697802u);
    // Compares an id built from four 32-bit words with one held as 16 raw bytes, so it also pins
    // the byte order in which the words are stored.
    EXPECT_TRUE(id == IComponent::iid);
    EXPECT_FALSE(FUID().isValid());
    EXPECT_TRUE(id.isValid());
}

// One identifier per interface, printed in memory order.
TEST(InterfaceIds, MatchThePublishedBytes) {
    struct Row {
        const char* name;
        // The raw 16 bytes of an id, not text: they hold zeros and have no terminator, so they
        // must go through FUID before being printed or compared as a string.
        const char* iid;
        const char* expected;
    };
    const Row rows[] = {
        {"FUnknown", FUnknown::iid, "0000000000000000C000000000000046"},
        {"IPluginBase", IPluginBase::iid, "22888DDB156E45AE8358B34808190625"},
        {"IPluginFactory", IPluginFactory::iid, "7A4D811C52114A1FAED9D2EE0B43BF9F"},
        {"IPluginFactory2", IPluginFactory2::iid, "0007B650F24B4C0BA464EDB9F00B2ABB"},
        {"IPluginFactory3", IPluginFactory3::iid, "4555A2ABC1234E579B12291036878931"},
        {"IComponent", IComponent::iid, "E831FF31F2D54301928EBBEE25697802"},
        {"IAudioProcessor", IAudioProcessor::iid, "42043F99B7DA453CA569E79D9AAEC33D"},
        {"IProcessContextRequirements", IProcessContextRequirements::iid, "2A654303EF764E3D95B5FE83730EF6D0"},
        {"IEditController", IEditController::iid, "DCD7BBE37742448DA874AACC979C759E"},
        {"IEditController2", IEditController2::iid, "7F4EFE59F3204967AC27A3AEAFB63038"},
        {"IConnectionPoint", IConnectionPoint::iid, "70A4156F6E6E4026989148BFAA60D8D1"},
        {"IMessage", IMessage::iid, "936F033BC6C047DBBB0882F813C1E613"},
        {"IAttributeList", IAttributeList::iid, "1E5F0AEBCC7F4533A254401138AD5EE4"},
        {"IHostApplication", IHostApplication::iid, "58E595CCDB2D49698B6AAF8C36A664E5"},
        {"IEventList", IEventList::iid, "3A2C4214346349FEB2C4F397B9695A44"},
        {"IParameterChanges", IParameterChanges::iid, "A47796630BB64A56B44384A8466FEB9D"},
        {"IParamValueQueue", IParamValueQueue::iid, "01263A18ED074F6F98C9D3564686F9BA"},
        {"IBStream", IBStream::iid, "C3BF6EA2309947529B6BF9901EE33E9B"},
        {"IComponentHandler", IComponentHandler::iid, "93A0BEA30BD045DB8E890B0CC1E46AC6"},
        {"IComponentHandler2", IComponentHandler2::iid, "F040B4B3A36045ECABCDC045B4D5A2CC"},
        {"IPlugView", IPlugView::iid, "5BC32507D06049EAA6151B522B755B29"},
        {"IPlugFrame", IPlugFrame::iid, "367FAF01AFA946938D4DA2A0ED0882A3"},
        {"IRunLoop", Linux::IRunLoop::iid, "18C3536697764F1A9C5B83857A871389"},
        {"ITimerHandler", Linux::ITimerHandler::iid, "10BDD94F41424774821FAD8FECA72CA9"},
        {"IEventHandler", Linux::IEventHandler::iid, "561E65C913A0496F813A2C35654D7983"},
        {"IPlugViewContentScaleSupport", IPlugViewContentScaleSupport::iid, "65ED96908AC445258AADEF7A72EA703F"},
        {"IMidiMapping", IMidiMapping::iid, "DF0FF9F749B74669B63AB7327ADBF5E5"},
    };
    // All rows share this one expectation, so the name in the failure message is what tells which
    // interface differs.
    for (const Row& row : rows) EXPECT_EQ(FUID(row.iid).toString(), row.expected) << row.name;
}

// The slot of a virtual method, from its pointer-to-member (Itanium ABI:
// one plus the byte offset into the vtable).
template <typename M>
std::size_t slotOf(M member) {
    // In this ABI a pointer to a member function is two words, the function part and an adjustment
    // to this. A compiler with another layout stops here instead of yielding wrong slots.
    static_assert(sizeof(M) == 2 * sizeof(std::uintptr_t));
    std::uintptr_t raw[2];
    // The language has no cast from a pointer-to-member to an integer, so the bytes are copied
    // out.
    std::memcpy(raw, &member, sizeof raw);
    // With 8-byte pointers, the fourth virtual method lies at byte 24 and is stored as 25, so (25
    // - 1) / 8 gives slot 3.
    return (raw[0] - 1) / sizeof(void*);
}

TEST(InterfaceSlots, ParameterChangesAndMidiMappingMatchThePublishedOrder) {
    // Slots 0 to 2 hold FUnknown's queryInterface, addRef and release, so an interface derived
    // straight from it has its first own method in slot 3. Callers across the binary boundary go
    // by slot, so reordering declarations breaks them even though everything still compiles.
    EXPECT_EQ(slotOf(&IMidiMapping::getMidiControllerAssignment), 3u);
    EXPECT_EQ(slotOf(&IParameterChanges::getParameterCount), 3u);
    EXPECT_EQ(slotOf(&IParameterChanges::getParameterData), 4u);
    EXPECT_EQ(slotOf(&IParameterChanges::addParameterData), 5u);
    EXPECT_EQ(slotOf(&IParamValueQueue::getParameterId), 3u);
    EXPECT_EQ(slotOf(&IParamValueQueue::getPointCount), 4u);
    EXPECT_EQ(slotOf(&IParamValueQueue::getPoint), 5u);
    EXPECT_EQ(slotOf(&IParamValueQueue::addPoint), 6u);
    // IEditController starts later: three slots of FUnknown, two of IPluginBase (initialize and
    // terminate), then its three state methods fill 0 to 7.
    EXPECT_EQ(slotOf(&IEditController::getParameterCount), 8u);
    EXPECT_EQ(slotOf(&IEditController::setParamNormalized), 15u);
}

// What the controller calls on the host's handler.
TEST(InterfaceSlots, ComponentHandlersMatchThePublishedOrder) {
    EXPECT_EQ(slotOf(&IComponentHandler::beginEdit), 3u);
    EXPECT_EQ(slotOf(&IComponentHandler::performEdit), 4u);
    EXPECT_EQ(slotOf(&IComponentHandler::endEdit), 5u);
    EXPECT_EQ(slotOf(&IComponentHandler::restartComponent), 6u);
    // The numbering starts at 3 again because this interface extends FUnknown directly and does
    // not continue IComponentHandler.
    EXPECT_EQ(slotOf(&IComponentHandler2::setDirty), 3u);
    EXPECT_EQ(slotOf(&IComponentHandler2::requestOpenEditor), 4u);
    EXPECT_EQ(slotOf(&IComponentHandler2::startGroupEdit), 5u);
    EXPECT_EQ(slotOf(&IComponentHandler2::finishGroupEdit), 6u);
}

TEST(FUnknownId, HasTheComByteInTheMiddle) {
    // Checked as raw bytes, without FUID in between, so a mistake in FUID's own conversion could
    // not hide a wrong id here.
    const unsigned char expected[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_EQ(std::memcmp(FUnknown::iid, expected, 16), 0);
}

TEST(ModuleEntryHelper, FirstEntryStoresTheHandleLastExitClearsIt) {
    int a = 0;
    int b = 0;
    int inits = 0;
    int terminates = 0;
    addModuleInitHook([&] { return ++inits > 0; });
    addModuleTerminateHook([&] { return ++terminates > 0; });
    // An exit without a matching entry is refused and must leave the count at 0, or the next entry
    // would not count as the first.
    EXPECT_FALSE(moduleExit());
    EXPECT_EQ(moduleEntryCount(), 0);
    EXPECT_TRUE(moduleEntry(&a));
    // The second entry succeeds but only raises the count: the handle stays &a and the init hook
    // is not run again. Two exits are then needed to get back to 0.
    EXPECT_TRUE(moduleEntry(&b));
    EXPECT_EQ(moduleHandle(), &a);
    EXPECT_EQ(inits, 1);
    EXPECT_TRUE(moduleExit());
    EXPECT_EQ(moduleHandle(), &a) << "only the last exit clears the handle";
    EXPECT_TRUE(moduleExit());
    EXPECT_EQ(moduleHandle(), nullptr);
    EXPECT_EQ(terminates, 1);
}

// A minimal host object that answers for FUnknown alone and exposes its reference count, so a test
// can see who still holds it.
struct Dummy : public FUnknown {
    tresult queryInterface(const TUID queried, void** obj) override {
        if (!iidEqual(queried, FUnknown::iid)) {
            *obj = nullptr;
            return kNoInterface;
        }
        *obj = this;
        // A pointer handed out through queryInterface carries its own reference, which the caller
        // has to release.
        addRef();
        return kResultOk;
    }
    uint32 addRef() override { return ++refs; }
    // Does not delete at zero, since the tests keep this object on the stack and read the count
    // after others have let go.
    uint32 release() override { return --refs; }
    // Starts at 1 for the test's own hold, so a count of 2 means one other holder.
    uint32 refs = 1;
};

TEST(PluginFactoryHelper, FailedCreationGivesNoInstance) {
    CPluginFactory* factory = new CPluginFactory(makeFactoryInfo("v", "u", "e", 0));
    const FUID failing(1, 1, 1, 1);
    const FUID throwing(2, 2, 2, 2);
    PClassInfo2 info = makeClassInfo2(failing.tuid(), PClassInfo::kManyInstances, "c", "n", 0, "", "", "1", "s");
    EXPECT_TRUE(factory->registerClass(&info, [](void*) -> FUnknown* { return nullptr; }));
    info = makeClassInfo2(throwing.tuid(), PClassInfo::kManyInstances, "c", "n", 0, "", "", "1", "s");
    // The exception must end inside createInstance and become a failure result, because the caller
    // on the other side of the interface sees only result codes.
    EXPECT_TRUE(factory->registerClass(&info, [](void*) -> FUnknown* { throw std::runtime_error("no"); }));
    EXPECT_FALSE(factory->registerClass(&info, nullptr));
    // A non-null start value, so that the null found afterwards proves the factory wrote it on
    // failure.
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_NE(factory->createInstance(failing.tuid(), FUnknown::iid, &obj), kResultOk);
    EXPECT_EQ(obj, nullptr);
    obj = reinterpret_cast<void*>(1);
    EXPECT_NE(factory->createInstance(throwing.tuid(), FUnknown::iid, &obj), kResultOk);
    EXPECT_EQ(obj, nullptr);

    // Zeroed first, and the factory was made with flags 0, so the flag found below can only have
    // been added by the factory.
    PFactoryInfo fi{};
    factory->getFactoryInfo(&fi);
    EXPECT_EQ(fi.flags, PFactoryInfo::kUnicode) << "kUnicode is always set";

    // The test constructs the factory itself, so it also sets the global by hand. The release
    // below drops the only reference and runs the destructor, which must not leave the global
    // dangling.
    gPluginFactory = factory;
    factory->release();
    EXPECT_EQ(gPluginFactory, nullptr) << "a destroyed factory clears the module's pointer";
}

TEST(PluginFactoryHelper, UnicodeInfoIsDecodedFromUtf8) {
    CPluginFactory* factory = new CPluginFactory(makeFactoryInfo("v", "u", "e", 0));
    const FUID id(3, 3, 3, 3);
    // C3 A9 decodes to U+00E9 and E2 99 AD to U+266D, so the name covers both two-byte and
    // three-byte sequences.
    const PClassInfo2 info = makeClassInfo2(id.tuid(), 1, "c", "Caf\xC3\xA9 \xE2\x99\xAD", 0, "", "", "1.0", "s");
    factory->registerClass(&info, [](void*) -> FUnknown* { return nullptr; });
    PClassInfoW w{};
    ASSERT_EQ(factory->getClassInfoUnicode(0, &w), kResultOk);
    EXPECT_EQ(std::u16string(w.name), u"Caf\u00e9 \u266d");
    // One class is registered, so index 1 is the first one out of range.
    EXPECT_EQ(factory->getClassInfoUnicode(1, &w), kInvalidArgument);
    factory->release();
}

// Overrides nothing, so the answers tested below are those of ComponentBase itself.
class Peer : public ComponentBase {};

TEST(ComponentBaseHelper, ConnectionAndInitializationAnswers) {
    auto* a = new Peer;
    auto* b = new Peer;
    Dummy context;
    EXPECT_EQ(a->initialize(&context), kResultOk);
    // A repeated initialize is turned down without taking another reference, which is why the
    // count below is 2 and not 3.
    EXPECT_EQ(a->initialize(&context), kResultFalse);
    EXPECT_EQ(context.refs, 2u);
    EXPECT_EQ(a->connect(nullptr), kInvalidArgument);
    EXPECT_EQ(a->connect(b), kResultOk);
    // One peer at a time: a second connect is refused, even for the same peer.
    EXPECT_EQ(a->connect(b), kResultFalse);
    EXPECT_EQ(a->disconnect(nullptr), kResultFalse);
    // Only the peer that is connected can be disconnected; here a is connected to b, not to
    // itself.
    EXPECT_EQ(a->disconnect(a), kResultFalse);
    EXPECT_EQ(a->disconnect(b), kResultOk);
    EXPECT_EQ(a->sendMessage(nullptr), kResultFalse);
    EXPECT_EQ(a->allocateMessage(), nullptr) << "the context offers no host application";
    EXPECT_EQ(a->terminate(), kResultOk);
    EXPECT_EQ(context.refs, 1u);
    // terminate returns the component to its starting state, so it accepts a context again.
    EXPECT_EQ(a->initialize(&context), kResultOk);
    a->terminate();
    a->release();
    b->release();
}

TEST(UString, RoundTripsAndCuts) {
    char16 buffer[4];
    // The capacity includes the terminator: four units hold three characters and the zero, and the
    // return value leaves the zero out.
    EXPECT_EQ(utf8ToUtf16("abcdef", buffer, 4), 3u);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    char16 wide[16];
    // U+1F3B9 takes four bytes in UTF-8 and a surrogate pair in UTF-16, so the way back has to
    // join two units into one character.
    utf8ToUtf16("\xF0\x9F\x8E\xB9 x", wide, 16);
    EXPECT_EQ(utf16ToUtf8(wide, 16), "\xF0\x9F\x8E\xB9 x");
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape. FF never occurs in UTF-8; it becomes one U+FFFD and the b after it survives.
    utf8ToUtf16(
        "a\xFF"
        "b",
        wide, 16);
    EXPECT_EQ(std::u16string(wide), u"a\uFFFDb");
    char small[4];
    copyCString(small, sizeof(small), "abcdef");
    EXPECT_STREQ(small, "abc");
}

}  // namespace

namespace {

// A host's stream as some hosts write them: each read hands out at most
// `piece` bytes, the end answers with `endAnswer`, and a read may claim
// more bytes than it was asked for.
class ScriptedStream final : public IBStream {
public:
    ScriptedStream(std::vector<std::uint8_t> bytes, int32 piece, tresult endAnswer, int32 overclaim = 0)
        : data(std::move(bytes)), piece(piece), endAnswer(endAnswer), overclaim(overclaim) {}
    tresult queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // The count is fixed because the stream lives on the test's stack and nobody may delete it.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override {
        const auto left = static_cast<int32>(data.size() - at);
        // With 200000 bytes and pieces of 333, large requests get 600 full reads, one of 200
        // bytes, and then 0 for the end.
        const int32 n = std::min({numBytes, piece, left});
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), n, static_cast<std::uint8_t*>(buffer));
        at += static_cast<std::size_t>(n);
        // The false claim is added only to reads that delivered something, so the end still
        // reports 0. The position above moves by the true count.
        if (numBytesRead != nullptr) *numBytesRead = n + (n > 0 ? overclaim : 0);
        return n == 0 ? endAnswer : kResultOk;
    }
    tresult write(void*, int32 numBytes, int32* written) override {
        // The bytes are dropped and only the accepted count is reported, with success even when it
        // is short or 0, so a writer must look at the count and not just the result.
        if (written != nullptr) *written = std::min(numBytes, piece);
        return kResultOk;
    }
    // Seeking is not offered, so the helpers have to work by reading or writing straight through.
    tresult seek(int64, int32, int64*) override { return kNotImplemented; }
    tresult tell(int64*) override { return kNotImplemented; }

private:
    std::vector<std::uint8_t> data;
    std::size_t at = 0;
    int32 piece;
    tresult endAnswer;
    int32 overclaim;
};

TEST(StreamIO, ReadsWholeStreamsAndRefusesWhatAStreamCannotHaveRead) {
    std::vector<std::uint8_t> bytes(200000);
    // The values repeat only every 256 bytes, so a piece of 333 that is lost or copied twice
    // shifts the pattern and shows in the comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    const struct {
        const char* what;
        int32 piece;
        tresult endAnswer;
        int32 overclaim;
        // Reaching the limit is not an error: the result is cut to that many bytes and the call
        // still succeeds.
        std::size_t limit;
        bool ok;
        std::size_t got;
    } cases[] = {
        {"one read", 1 << 20, kResultOk, 0, 1 << 20, true, bytes.size()},
        {"small pieces", 333, kResultOk, 0, 1 << 20, true, bytes.size()},
        {"the end as kResultFalse", 4096, kResultFalse, 0, 1 << 20, true, bytes.size()},
        {"longer than the limit", 4096, kResultOk, 0, 1000, true, 1000},
        {"more bytes claimed than asked for", 1 << 20, kResultOk, 1, 1 << 20, false, 0},
    };
    for (const auto& c : cases) {
        ScriptedStream stream(bytes, c.piece, c.endAnswer, c.overclaim);
        // Starts with old content, which a successful read must replace and a refused one must
        // clear, as the expected size of 0 shows.
        std::vector<std::uint8_t> out{1, 2, 3};
        EXPECT_EQ(readStream(&stream, c.limit, out), c.ok) << c.what;
        // Stops the test on a wrong size, since the comparison below would run past the end of
        // bytes if out were longer.
        ASSERT_EQ(out.size(), c.got) << c.what;
        EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin())) << c.what;
    }
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(readStream(nullptr, 10, out));
}

TEST(StreamIO, WritesEverythingOrSaysItCouldNot) {
    const std::vector<std::uint8_t> bytes(5000, 0x41);
    // When offered all that remains each time, this stream takes 5000 bytes in eight writes: seven
    // of 700 and one of 100.
    ScriptedStream pieces({}, 700, kResultOk);
    EXPECT_TRUE(writeStream(&pieces, bytes)) << "a stream taking pieces is written to the end";
    // Each write answers kResultOk with a count of 0, so writeStream must take no progress as
    // failure or it would loop forever.
    ScriptedStream none({}, 0, kResultOk);
    EXPECT_FALSE(writeStream(&none, bytes)) << "a stream that takes nothing";
    EXPECT_FALSE(writeStream(nullptr, bytes));
}

}  // namespace
