// The class factory of a module: factory information, the registered
// classes with their create functions, and instance creation.
#pragma once

#include <atomic>
#include <vector>

#include "../base/IPluginFactory.h"

namespace Steinberg {

class CPluginFactory : public IPluginFactory3 {
public:
    // Makes a new object with one reference, or returns null when it cannot.
    using CreateFunction = FUnknown* (*)(void* context);

    explicit CPluginFactory(const PFactoryInfo& info);
    virtual ~CPluginFactory();
    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;

    bool registerClass(const PClassInfo* info, CreateFunction createFunc, void* context = nullptr);
    bool registerClass(const PClassInfo2* info, CreateFunction createFunc, void* context = nullptr);
    bool registerClass(const PClassInfoW* info, CreateFunction createFunc, void* context = nullptr);
    bool isClassRegistered(const TUID cid) const noexcept;

    // FUnknown
    tresult queryInterface(const TUID queryIid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    // IPluginFactory, IPluginFactory2, IPluginFactory3 [main]
    tresult getFactoryInfo(PFactoryInfo* info) override;
    int32 countClasses() override;
    tresult getClassInfo(int32 index, PClassInfo* info) override;
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override;
    tresult getClassInfo2(int32 index, PClassInfo2* info) override;
    tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    tresult setHostContext(FUnknown* context) override;

private:
    struct ClassEntry {
        PClassInfo2 info8{};
        PClassInfoW infoW{};
        CreateFunction createFunc = nullptr;
        void* context = nullptr;
        bool isUnicode = false;
    };
    const ClassEntry* entryAt(int32 index) const noexcept;
    void releaseHostContext() noexcept;

    std::atomic<int32> refCount{1};
    PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
    FUnknown* hostContext = nullptr;  // kept only while it offers a run loop
};

// The module's one factory while it exists; cleared when that factory is destroyed.
extern IPluginFactory* gPluginFactory;

// Fills a factory information record (kUnicode is always added).
PFactoryInfo makeFactoryInfo(const char* vendor, const char* url, const char* email, int32 flags);
// Fills an extended class information record.
PClassInfo2 makeClassInfo2(const TUID cid, int32 cardinality, const char* category, const char* name, uint32 classFlags,
                           const char* subCategories, const char* vendor, const char* version, const char* sdkVersion);

}  // namespace Steinberg
