/*
 * Checks the root object's reference counting, interface queries, identity defaults, class names
 * and change notices. Counted logs its destructions in a global counter and its notices in
 * vectors, which the tests then compare. For the notice test, InstallDependencies swaps the global
 * registry for a recording fake and puts the old one back at the end of its scope.
 */
#include "framework/base/cmobject.h"
#include "framework/core/fdependencies.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace {

// Shared by the tests in this file, so a test that reads it must zero it first.
int gDestroyed = 0;

class Counted : public CmObject
{
    CM_DECLARE_CLASS(Counted, CmObject)
public:
    Counted() = default;
    Counted(const Counted& other) = default;
    ~Counted() override { ++gDestroyed; }
    void onChanged(int32_t message) override { changes.push_back(message); }
    void update(CmObject* sender, int32_t message) override { updates.push_back({ sender, message }); }

    std::vector<int32_t> changes;
    std::vector<std::pair<CmObject*, int32_t>> updates;
};

// Has its own class name but no CM_IMPLEMENT_CLASS line, which is why ClassIdentity expects
// Counted's descriptor from it.
class DerivedCounted : public Counted
{
    CM_DECLARE_CLASS_UNREGISTERED(DerivedCounted, Counted)
public:
    DerivedCounted() = default;
};

// A registry that records what the root class asks of it.
class FakeDependencies : public FDependencies
{
public:
    bool addDependent(CmObject* o, CmObject* d) override
    {
        if (!o || !d)
            return false;
        pairs.push_back({ o, d });
        return true;
    }
    bool removeDependent(CmObject* o, CmObject* d) override
    {
        // A null dependent matches every pair of o, so it removes them all.
        std::erase_if(pairs, [&](auto& p) { return p.first == o && (!d || p.second == d); });
        return true;
    }
    bool changed(CmObject* o, int32_t message) override
    {
        bool told = false;
        // The loop walks pairs directly, so an update must not add or remove dependents; Counted's
        // update only records.
        for (auto& p : pairs)
            if (p.first == o) {
                p.second->update(o, message);
                told = true;
            }
        return told;
    }
    // Records the message without ever delivering it, so a test can tell deferral from immediate
    // notice.
    void deferChanged(CmObject* o, int32_t message) override { deferred.push_back({ o, message }); }

    std::vector<std::pair<CmObject*, CmObject*>> pairs;
    std::vector<std::pair<CmObject*, int32_t>> deferred;
};

struct InstallDependencies
{
    FakeDependencies fake;
    // Member initialisers run before the constructor body, so this keeps the previous registry,
    // not the fake.
    FDependencies* saved = gDependencies;
    InstallDependencies() { gDependencies = &fake; }
    ~InstallDependencies() { gDependencies = saved; }
};

} // namespace

CM_IMPLEMENT_CLASS(Counted, CmObject)

TEST(CmObject, NewClonedAndCopiedObjectsStartAtOne)
{
    // The count of a is raised to 3 so that a clone or copy taking it over would show up as 3
    // instead of 1.
    auto* a = new Counted;
    a->incRef();
    a->incRef();
    CmObject* c = a->clone();
    Counted copy(*a);
    EXPECT_EQ(c->getRefCount(), 1);
    EXPECT_EQ(copy.getRefCount(), 1);
    Counted target;
    target.incRef();
    target = *a;
    // The target stood at 2 and the source at 3, so a copied count would be visible.
    EXPECT_EQ(target.getRefCount(), 2); // assignment leaves the count alone
    // The target lives on the stack: its count may drop to 1 but not to 0, where decRef would
    // destroy it.
    target.decRef();
    c->release();
    a->decRef();
    a->decRef();
    a->decRef();
}

TEST(CmObject, DecRefDestroysAtZero)
{
    gDestroyed = 0;
    auto* a = new Counted;
    a->incRef();
    a->incRef();
    // decRef answers the count that is left: 3 becomes 2 here, then 1, then 0 together with the
    // destruction. After that the pointer must not be used.
    EXPECT_EQ(a->decRef(), 2);
    EXPECT_EQ(gDestroyed, 0);
    a->decRef();
    EXPECT_EQ(a->decRef(), 0);
    EXPECT_EQ(gDestroyed, 1);
}

TEST(CmObject, CastQueryUnknownIdAndOthers)
{
    auto* a = new Counted;
    void* out = nullptr;
    // The cast query adds no reference, while the FUnknown query below adds one. That makes two in
    // the end, matched by the two releases.
    EXPECT_EQ(a->queryInterface(kCastQueryId, &out), kResultOk);
    EXPECT_EQ(out, a);
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(a->queryInterface(FUnknown::iid, &out), kResultOk);
    EXPECT_EQ(out, static_cast<FUnknown*>(a));
    EXPECT_EQ(a->getRefCount(), 2);
    // Preset to a non-null value so that the null check proves a failed query clears the output.
    out = a;
    EXPECT_EQ(a->queryInterface(FUID(1, 2, 3, 4), &out), kNoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_EQ(cmCast<Counted>(static_cast<FUnknown*>(a)), a);
    a->release();
    a->release();
}

TEST(CmObject, ConcurrentReferenceCounting)
{
    auto* a = new Counted;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([a] {
            // The test's own reference keeps the count at 1 or more, so no release in a thread
            // destroys the object. A lost increment or decrement would upset the final count of 1.
            for (int i = 0; i < 1000000; ++i) {
                a->addRef();
                a->release();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(a->getRefCount(), 1);
    a->release();
}

TEST(CmObject, IdentityDefaults)
{
    CmObject a, b;
    EXPECT_EQ(a.compare(&a), 0);
    EXPECT_EQ(a.compare(&b), -b.compare(&a));
    EXPECT_NE(a.compare(&b), 0);
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_TRUE(a.isEqual(&a));
    EXPECT_LT(a.hash(16), 16u);
    // The casts only supply some reference to pass; b is neither a list nor an archive. These
    // calls work only as long as the defaults leave their argument untouched.
    EXPECT_FALSE(a.storeAttributes(*reinterpret_cast<FAttributes*>(&b)));
    EXPECT_FALSE(a.loadAttributes(*reinterpret_cast<FAttributes*>(&b)));
    EXPECT_TRUE(a.store(*reinterpret_cast<FArchive*>(&b)));
    EXPECT_TRUE(a.load(*reinterpret_cast<FArchive*>(&b)));
    EXPECT_EQ(a.receiveMessage(nullptr), 0);
}

TEST(CmObject, HashOfAnAlignedAddress)
{
    // The alignment makes the low eight address bits zero, so an address-based hash has a
    // predictable bucket, 0 of 16.
    alignas(256) static unsigned char storage[sizeof(CmObject)];
    auto* o = new (storage) CmObject;
    EXPECT_EQ(o->hash(16), 0u);
    // Placement new took no heap memory, so the destructor is called directly instead of releasing
    // the object.
    o->~CmObject();
}

TEST(CmObject, ClassIdentity)
{
    DerivedCounted d;
    EXPECT_STREQ(d.getClassName(), "DerivedCounted");
    EXPECT_TRUE(d.isTypeOf("DerivedCounted"));
    // isTypeOf accepts the exact class only, whereas isKindOf also accepts the bases.
    EXPECT_FALSE(d.isTypeOf("Counted"));
    for (const char* kind : { "DerivedCounted", "Counted", "CmObject" })
        EXPECT_TRUE(d.isKindOf(kind)) << kind;
    // Prefixes, a different case and the empty name must all fail.
    for (const char* notKind : { "Count", "counted", "CmObjec", "" })
        EXPECT_FALSE(d.isKindOf(notKind)) << notKind;
    EXPECT_EQ(d.getClass(), &Counted::classInfo); // a declared class answers its base's descriptor
    CmObject* c = d.clone();
    EXPECT_STREQ(c->getClassName(), "DerivedCounted");
    c->release();
    CmObject plain;
    CmObject* pc = plain.clone();
    EXPECT_STREQ(pc->getClassName(), "CmObject");
    pc->release();
}

TEST(CmObject, ChangedTellsDependentsThenItself)
{
    Counted subject;
    {
        InstallDependencies deps;
        Counted d1, d2;
        EXPECT_TRUE(subject.addDependent(&d1));
        EXPECT_TRUE(subject.addDependent(&d2));
        EXPECT_FALSE(subject.addDependent(nullptr));
        subject.changed(kChanged);
        // ASSERT stops the test here, because the next line indexes the first element.
        ASSERT_EQ(d1.updates.size(), 1u);
        EXPECT_EQ(d1.updates[0], std::make_pair(static_cast<CmObject*>(&subject), 1));
        EXPECT_EQ(d2.updates.size(), 1u);
        EXPECT_EQ(subject.changes, std::vector<int32_t> { 1 });

        subject.deferChanged(kChanged); // left to the registry
        EXPECT_EQ(deps.fake.deferred.size(), 1u);
        EXPECT_EQ(subject.changes.size(), 1u);
        // Null drops both dependents at once, before d1 and d2 go out of scope.
        subject.removeDependent(nullptr);
        EXPECT_TRUE(deps.fake.pairs.empty());
    }
    // Without a registry only onChanged runs.
    FDependencies* registry = gDependencies;
    gDependencies = nullptr;
    subject.changes.clear();
    EXPECT_FALSE(subject.addDependent(&subject));
    subject.changed(7);
    // With no registry to hold the message, onChanged runs at once, so 8 follows 7.
    subject.deferChanged(8);
    // Restored by hand: the EXPECT above does not leave the function on failure, but an ASSERT
    // there would skip this line.
    gDependencies = registry;
    EXPECT_EQ(subject.changes, (std::vector<int32_t> { 7, 8 }));
}
