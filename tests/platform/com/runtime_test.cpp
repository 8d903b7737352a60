// GUIDs, error-information records and reference counting.
#include "platform/com/errorinfo.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace pv {
namespace {

TEST(Guid, TextFormIsUpperCaseGroupsWithoutBraces) {
    // MakeGuid parses at compile time and accepts lower-case hex digits. GuidToString prints upper
    // case without braces.
    constexpr GUID g = MakeGuid("00020400-0000-0000-c000-0000000000A6");
    // Checks the parse in constant evaluation: the first group goes to Data1, and the last eight
    // bytes go to Data4.
    static_assert(g.Data1 == 0x00020400 && g.Data4[0] == 0xC0 && g.Data4[7] == 0xA6);
    EXPECT_EQ(GuidToString(g), u"00020400-0000-0000-C000-0000000000A6");
}

TEST(Guid, NewGuidsAreVersion4AndDistinct) {
    std::set<std::u16string> seen;
    for (int i = 0; i < 100; ++i) {
        const GUID g = NewGuid();
        // The top four bits of Data3 hold version 4, and the top two bits of Data4[0] must be 10.
        EXPECT_EQ(g.Data3 >> 12, 4);
        EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
        seen.insert(GuidToString(g));
    }
    // All 100 texts are distinct.
    EXPECT_EQ(seen.size(), 100u);
}

TEST(ErrorInfo, IsTakenOnceAndBelongsToItsThread) {
    SetErrorInfo({IID_NULL, u"Src", u"Broken."});
    // It starts holding a value, so an empty result proves the other thread found no record.
    std::optional<ErrorInfo> other = ErrorInfo{};
    std::thread([&] { other = GetErrorInfo(); }).join();
    EXPECT_FALSE(other.has_value());

    const auto info = GetErrorInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->Description, u"Broken.");
    EXPECT_EQ(info->Source, u"Src");
    // Taking the record clears it, so a second read finds nothing.
    EXPECT_FALSE(GetErrorInfo().has_value());
}

// An interface id used only by this test.
inline constexpr GUID IID_ITest = MakeGuid("6F1A2D3C-0000-4000-8000-000000000001");

class ITest : public IUnknown {
protected:
    // The protected destructor prevents deletion through an ITest pointer, so the lifetime ends
    // only through Release.
    ~ITest() = default;
};

class Counted final : public ITest, public RefCounted<Counted> {
public:
    // The flag lets the test watch construction and destruction.
    explicit Counted(bool& alive) : alive_(alive) { alive_ = true; }
    ~Counted() { alive_ = false; }
    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_ITest) {
            *object = static_cast<ITest*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return AddRefImpl(); }
    std::uint32_t Release() override { return ReleaseImpl(); }

private:
    // Refers to the test's flag, which must outlive the object.
    bool& alive_;
};

TEST(RefCounting, LastReleaseFreesTheObject) {
    bool alive = false;
    {
        ComPtr<Counted> first = MakeComObject<Counted>(alive);
        EXPECT_TRUE(alive);
        ComPtr<ITest> second = first.As<ITest>(IID_ITest);
        ASSERT_TRUE(second);
        // An unsupported interface id gives an empty pointer.
        EXPECT_FALSE(first.As<ITest>(IID_NULL));
        first = nullptr;
        // Dropping first leaves the reference taken by the query.
        EXPECT_TRUE(alive);  // `second` still holds it
        // Copying adds a reference, so the object survives second being dropped.
        ComPtr<ITest> third = second;
        second = nullptr;
        EXPECT_TRUE(alive);
    }
    // Leaving the scope releases the last reference, and the destructor clears the flag.
    EXPECT_FALSE(alive);
}

}  // namespace
}  // namespace pv
