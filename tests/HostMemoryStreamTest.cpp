// The host's state stream: what getState writes is what setState reads
// back, and a stream moved or written out of bounds says so instead of
// reading or writing outside its bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "hosts/common/HostMemoryStream.h"

namespace vl::test {
namespace {

using namespace Steinberg;
using host::HostMemoryStream;
using Bytes = std::vector<std::uint8_t>;

// The position moves with each call: the first write leaves it at 5, the seek puts it at 1, and
// the second write ends at 3, leaving the bytes 4 and 5 untouched.
TEST(HostMemoryStream, ReadsBackWhatWasWrittenAfterASeekToTheStart) {
    HostMemoryStream stream;
    Bytes first{1, 2, 3, 4, 5};
    Bytes second{9, 8};
    // The outputs start at -1, a value no successful call reports, so a result that is never
    // filled in shows up.
    int32 n = -1;
    ASSERT_EQ(stream.write(first.data(), 5, &n), kResultOk);
    EXPECT_EQ(n, 5);
    int64 at = -1;
    ASSERT_EQ(stream.seek(1, IBStream::kIBSeekSet, &at), kResultOk);
    EXPECT_EQ(at, 1);
    ASSERT_EQ(stream.write(second.data(), 2, &n), kResultOk);  // overwrites inside
    EXPECT_EQ(stream.bytes(), (Bytes{1, 9, 8, 4, 5}));

    // Two bytes before the end of five is position 3, so the read of 4 gets only 4 and 5 and
    // leaves the rest of the buffer as it was.
    ASSERT_EQ(stream.seek(-2, IBStream::kIBSeekEnd, &at), kResultOk);
    EXPECT_EQ(at, 3);
    Bytes tail(4, 0);
    ASSERT_EQ(stream.read(tail.data(), 4, &n), kResultOk);
    EXPECT_EQ(n, 2) << "a read stops at the end";
    EXPECT_EQ(tail, (Bytes{4, 5, 0, 0}));
    // Reading at the end is not an error: it succeeds with a count of 0 and the position stays at
    // 5.
    ASSERT_EQ(stream.read(tail.data(), 4, &n), kResultOk);
    EXPECT_EQ(n, 0);
    ASSERT_EQ(stream.tell(&at), kResultOk);
    EXPECT_EQ(at, 5);
}

// A stream built from bytes starts at position 0, so the seek lands on 3, two past the end. The
// seek itself is allowed, and the write then fills positions 1 and 2 with zeros. Passing null for
// the result pointers is accepted too.
TEST(HostMemoryStream, AWriteAfterASeekPastTheEndFillsTheGapWithZeros) {
    HostMemoryStream stream(Bytes{7});
    ASSERT_EQ(stream.seek(3, IBStream::kIBSeekCur, nullptr), kResultOk);
    std::uint8_t byte = 5;
    ASSERT_EQ(stream.write(&byte, 1, nullptr), kResultOk);
    EXPECT_EQ(stream.bytes(), (Bytes{7, 0, 0, 5}));
}

struct BadCall {
    const char* name;
    // A plain function pointer, so the lambdas given below cannot capture anything and have to
    // work on the stream they are handed.
    tresult (*call)(HostMemoryStream&);
    tresult answer;
};

class HostMemoryStreamBadCallTest : public ::testing::TestWithParam<BadCall> {};

// The position is set to 1 rather than left at 0, so that a refused call that resets the stream
// would be noticed. Each call must leave both the bytes and this position as they were.
TEST_P(HostMemoryStreamBadCallTest, IsRefusedAndChangesNothing) {
    HostMemoryStream stream(Bytes{1, 2, 3});
    ASSERT_EQ(stream.seek(1, IBStream::kIBSeekSet, nullptr), kResultOk);
    EXPECT_EQ(GetParam().call(stream), GetParam().answer);
    EXPECT_EQ(stream.bytes(), (Bytes{1, 2, 3}));
    int64 at = -1;
    ASSERT_EQ(stream.tell(&at), kResultOk);
    EXPECT_EQ(at, 1);
}

// The seek before the start goes from 1 to -1. The names become parts of the test names, so they
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    HostMemoryStream, HostMemoryStreamBadCallTest,
    ::testing::Values(
        BadCall{"SeekBeforeTheStart", [](HostMemoryStream& s) { return s.seek(-2, IBStream::kIBSeekCur, nullptr); },
                kInvalidArgument},
        BadCall{"SeekWithAnUnknownMode", [](HostMemoryStream& s) { return s.seek(0, 7, nullptr); }, kInvalidArgument},
        BadCall{"SeekThatOverflows",
                [](HostMemoryStream& s) {
                    // The stream holds 3 bytes, so the target would be the largest int64 plus 3,
                    // which int64 cannot hold.
                    return s.seek(std::numeric_limits<int64>::max(), IBStream::kIBSeekEnd, nullptr);
                },
                kInvalidArgument},
        BadCall{"NegativeRead",
                [](HostMemoryStream& s) {
                    // A real buffer, so that the negative count is the only reason to refuse.
                    std::uint8_t b = 0;
                    return s.read(&b, -1, nullptr);
                },
                kInvalidArgument},
        BadCall{"ReadIntoNothing", [](HostMemoryStream& s) { return s.read(nullptr, 1, nullptr); }, kInvalidArgument},
        BadCall{"WriteFromNothing", [](HostMemoryStream& s) { return s.write(nullptr, 1, nullptr); }, kInvalidArgument},
        BadCall{"WriteBeyondTheLimit",
                [](HostMemoryStream& s) -> tresult {
                    // Moved there first (allowed); the write is what is refused.
                    std::uint8_t b = 0;
                    const auto far = static_cast<int64>(HostMemoryStream::kMaxSize);
                    // kInternalError is not the expected answer, so a failed setup seek fails the
                    // test instead of passing as a refusal.
                    if (s.seek(far, IBStream::kIBSeekSet, nullptr) != kResultOk) return kInternalError;
                    const tresult r = s.write(&b, 1, nullptr);
                    // The shared check expects position 1, so the case undoes its own seek after
                    // keeping the write's answer.
                    s.seek(1, IBStream::kIBSeekSet, nullptr);
                    return r;
                },
                kOutOfMemory},
        BadCall{"TellIntoNothing", [](HostMemoryStream& s) { return s.tell(nullptr); }, kInvalidArgument}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vl::test
