// The class factory a module hands out through GetPluginFactory, with its
// factory and class information records.
#pragma once

#include <cstddef>

#include "FUnknown.h"

namespace Steinberg {

// Passed between module and host as plain memory, so field order and array sizes are part of the
// binary contract. The three texts take 64 + 256 + 128 bytes, which puts flags at 448 and ends the
// record at 452.
struct PFactoryInfo {
    // Single bits to be combined with a bitwise or. Bit 2 has no name here, so
    // kComponentNonDiscardable is 8, not 4.
    enum FactoryFlags : int32 {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,
        kLicenseCheck = 1 << 1,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4,
    };
    enum { kURLSize = 256, kEmailSize = 128, kNameSize = 64 };

    char8 vendor[kNameSize];
    char8 url[kURLSize];
    char8 email[kEmailSize];
    int32 flags;
};

struct PClassInfo {
    enum ClassCardinality : int32 { kManyInstances = 0x7FFFFFFF };
    enum { kCategorySize = 32, kNameSize = 64 };

    // Sixteen raw bytes with alignment 1, so cardinality follows at offset 16 without padding.
    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];
};

// Repeats the four fields of PClassInfo at the same offsets, then continues at 116, exactly where
// the shorter record ends. Changing one of the shared fields means changing both records.
struct PClassInfo2 {
    enum { kVendorSize = 64, kVersionSize = 64, kSubCategoriesSize = 128 };

    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char8 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char8 vendor[kVendorSize];
    char8 version[kVersionSize];
    char8 sdkVersion[kVersionSize];
};

// Array sizes count units, not bytes: the 64 units of name take 128 bytes, so classFlags moves
// from 116 to 52 + 128 = 180. Both category fields stay 8-bit text.
struct PClassInfoW {
    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char16 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[PClassInfo2::kSubCategoriesSize];
    char16 vendor[PClassInfo2::kVendorSize];
    char16 version[PClassInfo2::kVersionSize];
    char16 sdkVersion[PClassInfo2::kVersionSize];
};

// Class indexes run from 0 to countClasses() - 1. In createInstance, FIDString is only a pointer
// type: an identifier is 16 raw bytes and may contain zeros, as FUnknown's does, so string
// functions must not be used on it.
class IPluginFactory : public FUnknown {
public:
    VL_DECLARE_IID(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);

    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;                        // slot 3
    virtual int32 countClasses() = 0;                                              // slot 4
    virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;               // slot 5
    virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;  // slot 6
};

// Extends the table at its end: slots 3 to 6 keep their places, so a pointer to this interface
// also works for callers that know only IPluginFactory.
class IPluginFactory2 : public IPluginFactory {
public:
    VL_DECLARE_IID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

    virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;  // slot 7
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    VL_DECLARE_IID(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);

    virtual tresult getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;  // slot 8
    virtual tresult setHostContext(FUnknown* context) = 0;                    // slot 9
};

// The one factory entry point of a module.
using GetFactoryProc = IPluginFactory* (*)();

// These checks stop the build when an edit shifts a field, since a host compiled separately would
// then read the wrong bytes.
static_assert(sizeof(PFactoryInfo) == 452 && alignof(PFactoryInfo) == 4);
static_assert(offsetof(PFactoryInfo, url) == 64 && offsetof(PFactoryInfo, email) == 320 &&
              offsetof(PFactoryInfo, flags) == 448);
static_assert(sizeof(PClassInfo) == 116 && alignof(PClassInfo) == 4);
static_assert(offsetof(PClassInfo, cardinality) == 16 && offsetof(PClassInfo, category) == 20 &&
              offsetof(PClassInfo, name) == 52);
static_assert(sizeof(PClassInfo2) == 440 && alignof(PClassInfo2) == 4);
static_assert(offsetof(PClassInfo2, classFlags) == 116 && offsetof(PClassInfo2, subCategories) == 120 &&
              offsetof(PClassInfo2, vendor) == 248 && offsetof(PClassInfo2, version) == 312 &&
              offsetof(PClassInfo2, sdkVersion) == 376);
static_assert(sizeof(PClassInfoW) == 696 && alignof(PClassInfoW) == 4);
static_assert(offsetof(PClassInfoW, name) == 52 && offsetof(PClassInfoW, classFlags) == 180 &&
              offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312 &&
              offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568);

}  // namespace Steinberg
