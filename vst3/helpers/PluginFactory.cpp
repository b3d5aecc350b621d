/*
 * Keeps a table of classes, each with a create function, and lets a host list them and make
 * instances by class id. Registration stores every class in a wide record and, when it came as
 * 8-bit text, in an 8-bit record too; the info calls read these by index. createInstance searches
 * the same table, calls the create function and hands over the requested interface. The factory
 * counts its own references and also holds a host context that offers a run loop.
 */
#include "PluginFactory.h"

#include <cstring>

#include "../gui/IRunLoop.h"
#include "UString.h"

namespace Steinberg {

IPluginFactory* gPluginFactory = nullptr;

PFactoryInfo makeFactoryInfo(const char* vendor, const char* url, const char* email, int32 flags) {
    PFactoryInfo info{};
    copyCString(info.vendor, sizeof(info.vendor), vendor);
    copyCString(info.url, sizeof(info.url), url);
    copyCString(info.email, sizeof(info.email), email);
    info.flags = flags | PFactoryInfo::kUnicode;
    return info;
}

PClassInfo2 makeClassInfo2(const TUID cid, int32 cardinality, const char* category, const char* name, uint32 classFlags,
                           const char* subCategories, const char* vendor, const char* version, const char* sdkVersion) {
    PClassInfo2 info{};
    std::memcpy(info.cid, cid, sizeof(TUID));
    info.cardinality = cardinality;
    copyCString(info.category, sizeof(info.category), category);
    copyCString(info.name, sizeof(info.name), name);
    info.classFlags = classFlags;
    copyCString(info.subCategories, sizeof(info.subCategories), subCategories);
    copyCString(info.vendor, sizeof(info.vendor), vendor);
    copyCString(info.version, sizeof(info.version), version);
    copyCString(info.sdkVersion, sizeof(info.sdkVersion), sdkVersion);
    return info;
}

namespace {

// A fixed 8-bit field as a terminated string, even when it fills the field.
template <std::size_t N>
std::string fieldString(const char (&field)[N]) {
    // strnlen stops at N, so a field with no terminator is not read past its end; a full field of
    // 64 bytes gives 64 characters.
    return std::string(field, strnlen(field, N));
}

template <std::size_t N>
void widen(char16 (&dst)[N], const std::string& src) {
    utf8ToUtf16(src.c_str(), dst, N);
}

}  // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

CPluginFactory::~CPluginFactory() {
    // Another factory may have been published since, and its pointer must stay.
    if (gPluginFactory == this) gPluginFactory = nullptr;
    releaseHostContext();
}

void CPluginFactory::releaseHostContext() noexcept {
    if (hostContext != nullptr) hostContext->release();
    hostContext = nullptr;
}

bool CPluginFactory::registerClass(const PClassInfo* info, CreateFunction createFunc, void* context) {
    if (info == nullptr || createFunc == nullptr) return false;
    PClassInfo2 info2{};
    // Relies on PClassInfo having the same layout as the start of PClassInfo2. The rest stays
    // zero, so the class gets no flags and empty vendor, version and subcategory texts.
    std::memcpy(&info2, info, sizeof(PClassInfo));
    return registerClass(&info2, createFunc, context);
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunction createFunc, void* context) {
    if (info == nullptr || createFunc == nullptr) return false;
    ClassEntry entry;
    entry.info8 = *info;
    // Mirrors the 8-bit record in the wide one, so lookups by id and getClassInfoUnicode work for
    // every class. Category and subCategories are 8-bit in both records and are copied as bytes;
    // the other texts are widened.
    std::memcpy(entry.infoW.cid, info->cid, sizeof(TUID));
    entry.infoW.cardinality = info->cardinality;
    std::memcpy(entry.infoW.category, info->category, sizeof(info->category));
    widen(entry.infoW.name, fieldString(info->name));
    entry.infoW.classFlags = info->classFlags;
    std::memcpy(entry.infoW.subCategories, info->subCategories, sizeof(info->subCategories));
    widen(entry.infoW.vendor, fieldString(info->vendor));
    widen(entry.infoW.version, fieldString(info->version));
    widen(entry.infoW.sdkVersion, fieldString(info->sdkVersion));
    entry.createFunc = createFunc;
    entry.context = context;
    entry.isUnicode = false;
    // Duplicates are not refused here: with two entries of one cid, createInstance uses the first.
    // isClassRegistered lets a caller check beforehand.
    classes.push_back(entry);
    return true;
}

bool CPluginFactory::registerClass(const PClassInfoW* info, CreateFunction createFunc, void* context) {
    if (info == nullptr || createFunc == nullptr) return false;
    ClassEntry entry;
    entry.infoW = *info;
    entry.createFunc = createFunc;
    entry.context = context;
    // info8 stays zeroed, and this flag makes the two 8-bit info calls report that instead of
    // passing off an empty class.
    entry.isUnicode = true;
    classes.push_back(entry);
    return true;
}

bool CPluginFactory::isClassRegistered(const TUID cid) const noexcept {
    for (const ClassEntry& entry : classes)
        if (iidEqual(entry.infoW.cid, cid)) return true;
    return false;
}

tresult CPluginFactory::queryInterface(const TUID queryIid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    if (iidEqual(queryIid, IPluginFactory::iid) || iidEqual(queryIid, IPluginFactory2::iid) ||
        iidEqual(queryIid, IPluginFactory3::iid) || iidEqual(queryIid, FUnknown::iid)) {
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 CPluginFactory::addRef() { return static_cast<uint32>(refCount.fetch_add(1) + 1); }

uint32 CPluginFactory::release() {
    const int32 left = refCount.fetch_sub(1) - 1;
    if (left == 0) {
        delete this;
        return 0;
    }
    return static_cast<uint32>(left);
}

tresult CPluginFactory::getFactoryInfo(PFactoryInfo* info) {
    if (info != nullptr) *info = factoryInfo;
    return kResultOk;
}

int32 CPluginFactory::countClasses() { return static_cast<int32>(classes.size()); }

const CPluginFactory::ClassEntry* CPluginFactory::entryAt(int32 index) const noexcept {
    // With three classes, 0 to 2 are accepted; -1 and 3 give null. The returned pointer lasts only
    // until the next registerClass, which may move the entries.
    if (index < 0 || index >= static_cast<int32>(classes.size())) return nullptr;
    return &classes[static_cast<std::size_t>(index)];
}

tresult CPluginFactory::getClassInfo(int32 index, PClassInfo* info) {
    const ClassEntry* entry = entryAt(index);
    if (entry == nullptr || info == nullptr) return kInvalidArgument;
    if (entry->isUnicode) {
        // The record is cleared so the host does not read stale contents; the result differs from
        // kInvalidArgument, as the index itself exists.
        std::memset(info, 0, sizeof(PClassInfo));
        return kResultFalse;
    }
    std::memcpy(info, &entry->info8, sizeof(PClassInfo));
    return kResultOk;
}

tresult CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
    const ClassEntry* entry = entryAt(index);
    if (entry == nullptr || info == nullptr) return kInvalidArgument;
    if (entry->isUnicode) {
        std::memset(info, 0, sizeof(PClassInfo2));
        return kResultFalse;
    }
    *info = entry->info8;
    return kResultOk;
}

tresult CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
    const ClassEntry* entry = entryAt(index);
    if (entry == nullptr || info == nullptr) return kInvalidArgument;
    *info = entry->infoW;
    return kResultOk;
}

tresult CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || iid == nullptr) return kInvalidArgument;
    for (const ClassEntry& entry : classes) {
        if (!iidEqual(entry.infoW.cid, cid)) continue;
        FUnknown* instance = nullptr;
        try {
            instance = entry.createFunc(entry.context);
        } catch (...) {
            // An exception must not cross into the host, so it counts as a failed creation.
            instance = nullptr;
        }
        if (instance == nullptr) return kOutOfMemory;
        // The object starts with one reference and a successful query makes two, so the release
        // below leaves the caller one. When the query fails, that release gives up the only
        // reference.
        const tresult result = instance->queryInterface(iid, obj);
        instance->release();  // the caller keeps the reference from queryInterface
        if (result != kResultOk) {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    return kNoInterface;
}

tresult CPluginFactory::setHostContext(FUnknown* context) {
    releaseHostContext();
    // The query only tests for a run loop: its reference is given back at once and the context
    // itself is kept. A context without one is not stored, yet the call still succeeds.
    if (auto* runLoop = queryInterfaceOf<Linux::IRunLoop>(context); runLoop != nullptr) {
        runLoop->release();
        hostContext = context;
        hostContext->addRef();
    }
    return kResultTrue;
}

}  // namespace Steinberg
