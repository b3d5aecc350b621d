// Scalar types, result codes and the 16-byte identifier of the VST 3 binary
// interface on Linux x86_64 (non-COM build: plain result codes, identifiers
// stored word by word, most significant byte first).
#pragma once

#include <cstdint>

namespace Steinberg {

using int8 = char;  // plain char, signed on x86-64
using uint8 = std::uint8_t;
using uchar = unsigned char;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using tresult = int32;
using TBool = uint8;
using TSize = int64;
using TPtrInt = uint64;
using char8 = char;
using char16 = char16_t;
using TChar = char16_t;  // UTF-16 code unit; never wchar_t (4 bytes on Linux)
using FIDString = const char8*;
using UCoord = int32;
using TUID = char[16];

enum : tresult {
    kNoInterface = -1,
    kResultOk = 0,
    kResultTrue = kResultOk,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kOutOfMemory = 6,
};

namespace Vst {
using TChar = char16_t;
using String128 = TChar[128];
using CString = const char8*;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;
using KnobMode = int32;
using ParamID = uint32;
using ParamValue = double;
using TQuarterNotes = double;
using SampleRate = double;
using Sample32 = float;
using Sample64 = double;
using TSamples = int64;
using SpeakerArrangement = uint64;
using Speaker = uint64;
using NoteExpressionTypeID = uint32;
using NoteExpressionValue = double;

constexpr ParamID kNoParamId = 0xFFFFFFFF;
}  // namespace Vst

static_assert(sizeof(int8) == 1 && sizeof(int16) == 2 && sizeof(int32) == 4 && sizeof(int64) == 8);
static_assert(sizeof(TChar) == 2 && alignof(TChar) == 2);
static_assert(sizeof(Vst::String128) == 256);
static_assert(sizeof(TUID) == 16 && alignof(TUID) == 1);
static_assert(sizeof(void*) == 8, "the layer describes the 64-bit interface only");
static_assert(sizeof(bool) == 1);

}  // namespace Steinberg
