// IDraw2's members through the object's IDispatch, as a script calls them late
// bound: Scale and IMAlt reach their engine fields by their rules; the SVG and
// text members hand over exactly what the engine gives, its document or its
// failure; the SaveSVG members write that document as UTF-8.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

#include "automation/draw.h"
#include "platform/com/client.h"
#include "platform/text/utf.h"
#include "tests/platform/com/variant_print.h"

namespace pv {
namespace {

namespace fs = std::filesystem;

// A text result or the message of a failure.
struct Outcome {
    // A success leaves error empty and a failure leaves text empty; the defaulted comparison
    // checks both fields, so two outcomes match only when both succeed with equal text or both
    // fail with the same message.
    std::u16string text;
    std::string error;
    bool operator==(const Outcome&) const = default;
};

// Only the first 200 UTF-16 units of a text are printed, so a mismatch between whole SVG documents
// stays readable in the failure message.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << (o.error.empty() ? "text " + ToUtf8(o.text.substr(0, 200)) : "failure " + o.error);
}

// Runs an engine call directly and turns any std::exception into its what() message, giving the
// same shape as a member's result through the dispatch path so the two can be compared with ==.
Outcome OutcomeOf(const std::function<std::u16string()>& produce) {
    try {
        return {produce(), ""};
    } catch (const std::exception& e) {
        return {u"", e.what()};
    }
}

std::string ReadFile(const fs::path& path) {
    // Binary mode keeps the bytes exactly as written, with no newline translation, so a byte-order
    // mark or a UTF-8 sequence is compared as stored; a missing file reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets a fresh object holding pie, line and grouped data, and its own temporary folder
// for saved files.
class IDraw2Test : public testing::Test {
protected:
    ComPtr<Tdraw> object = Tdraw::Create();
    // Bound once to the graph of the object created here, which is why object is declared before
    // it.
    TPlotvane& engine = *object->Graph;
    fs::path folder;

    void SetUp() override {
        Call(u"AddData", {Variant(u"North"), Variant(30.0), Variant(u"FF0000")});
        // Gives the documents a label with characters that XML markup reserves.
        Call(u"AddData", {Variant(u"South & <West>"), Variant(20.0), Variant(u"00FF00")});
        Call(u"AddPoint", {Variant(1.0), Variant(2.0), Variant(u"0000FF"), Variant(u"Line")});
        Call(u"AddPoint", {Variant(3.0), Variant(5.0), Variant(u"0000FF"), Variant(u"Line")});
        Call(u"AddGroupedData", {Variant(u"G"), Variant(u"A"), Variant(4.0), Variant(u"00FFFF")});
        // mkdtemp replaces the six X's in place and creates the folder, so the pattern must be a
        // writable array; the assertion stops the test when no folder could be made.
        char pattern[] = "/tmp/pv-idraw2-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    // Removes the folder together with any files the test saved into it.
    void TearDown() override { fs::remove_all(folder); }

    InvokeResult Run(std::u16string_view name, std::uint16_t flags, std::vector<Variant> args = {}) {
        return InvokeByName(*object, name, flags, args);
    }
    void Call(std::u16string_view name, std::vector<Variant> args) {
        const InvokeResult r = Run(name, DISPATCH_METHOD, std::move(args));
        // A failing method records a test failure naming the member and the description a script
        // would see, but the test goes on.
        EXPECT_TRUE(r.ok()) << ToUtf8(name) << ": " << ToUtf8(r.Excep.Description);
    }
    void Put(std::u16string_view name, Variant value) {
        EXPECT_EQ(Run(name, DISPATCH_PROPERTYPUT, {std::move(value)}).hr, S_OK) << ToUtf8(name);
    }
    Variant Get(std::u16string_view name) {
        const InvokeResult r = Run(name, DISPATCH_PROPERTYGET);
        EXPECT_EQ(r.hr, S_OK) << ToUtf8(name) << ": " << ToUtf8(r.Excep.Description);
        return r.Value;
    }
    // A member's text, or its failure as a script sees it (E_UNEXPECTED, no result).
    Outcome Member(std::u16string_view name, std::uint16_t flags, std::vector<Variant> args = {}) {
        const InvokeResult r = Run(name, flags, std::move(args));
        // An EMPTY result counts as empty text, so a member that returns nothing matches a success
        // with empty text.
        if (r.ok()) return {r.Value.IsEmpty() ? u"" : r.Value.Text(), ""};
        // A failure must reach the script as an exception record carrying E_UNEXPECTED and the
        // object's ProgID, with no value.
        EXPECT_EQ(r.hr, DISP_E_EXCEPTION) << ToUtf8(name);
        EXPECT_EQ(r.Excep.Scode, E_UNEXPECTED) << ToUtf8(name);
        EXPECT_EQ(r.Excep.Source, kProgID);
        EXPECT_TRUE(r.Value.IsEmpty());
        return {u"", ToUtf8(r.Excep.Description)};
    }
};

// The error record of a failing accessor, called straight through the table as
// Invoke calls it (Invoke hands the record on in its ExcepInfo).
std::optional<ErrorInfo> RecordOfFailing(IDispatch& object, std::u16string_view name, std::vector<Variant> args) {
    std::u16string_view names[] = {name};
    DISPID id = DISPID_UNKNOWN;
    // Resolves the name to its DISPID through the type information, then looks up the function
    // entry for that id.
    EXPECT_EQ(DrawTypeInfo().GetIDsOfNames(names, {&id, 1}), S_OK);
    const FuncDesc* f = DrawTypeInfo().Find(id, InvokeKind::Func);
    Variant result;
    // If no entry is found, S_OK is compared with E_UNEXPECTED, so the expectation fails instead
    // of the call going through a null pointer.
    EXPECT_EQ(f ? f->Call(object, args, result) : S_OK, E_UNEXPECTED) << ToUtf8(name);
    return GetErrorInfo();
}

TEST_F(IDraw2Test, TheObjectAnswersForIDraw2AndKeepsIDraw) {
    // Both interface queries must give back the same pointer, so one object serves IDraw and
    // IDraw2.
    for (const GUID& iid : {IID_IDraw, IID_IDraw2}) EXPECT_EQ(object.As<IDispatch>(iid).get(), object.get());
    EXPECT_NE(GuidToString(IID_IDraw2), GuidToString(IID_IDraw));
    // A record names the interface that declares the member.
    const auto fromIDraw = RecordOfFailing(*object, u"Base64Out", {Variant(9), Variant(0)});
    ASSERT_TRUE(fromIDraw.has_value());
    EXPECT_EQ(fromIDraw->Interface, IID_IDraw);
    const auto fromIDraw2 = RecordOfFailing(*object, u"SaveSVGPie", {Variant(u"/no/such/folder/x.svg")});
    ASSERT_TRUE(fromIDraw2.has_value());
    EXPECT_EQ(fromIDraw2->Interface, IID_IDraw2);
    EXPECT_EQ(fromIDraw2->Source, kProgID);
}

// Puts below 1 are raised to 1 and puts above 4 lowered to 4, while NaN of either sign keeps the
// value already held; for example 0.999 reads 1.0, 4.0001 reads 4.0, and NaN after 2.5 reads 2.5.
TEST_F(IDraw2Test, ScaleIsHeldToOneToFourAndNaNKeepsIt) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Get(u"Scale"), Variant(1.0));
    struct Case {
        Variant before, put;  // before EMPTY: nothing is put first
        double expected;
    };
    const Case cases[] = {
        {{}, Variant(2.0), 2.0},         {{}, Variant(1.25), 1.25},     {{}, Variant(4.0), 4.0},
        {{}, Variant(1.0), 1.0},         {{}, Variant(0.999), 1.0},     {{}, Variant(0.0), 1.0},
        {{}, Variant(-3.0), 1.0},        {{}, Variant(4.0001), 4.0},    {{}, Variant(1e308), 4.0},
        {{}, Variant(kInfinity), 4.0},   {{}, Variant(-kInfinity), 1.0},
        {{}, Variant(3), 3.0},           // an integer, coerced as for any double
        {Variant(2.5), Variant(kNaN), 2.5},
        {Variant(3.75), Variant(-kNaN), 3.75},
        {{}, Variant(kNaN), 1.0},        // the default kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.put) + " after " + testing::PrintToString(c.before));
        // A fresh object for each case, so an earlier put cannot decide what NaN keeps.
        object = Tdraw::Create();
        if (!c.before.IsEmpty()) Put(u"Scale", c.before);
        Put(u"Scale", c.put);
        EXPECT_EQ(Get(u"Scale"), Variant(c.expected));
        // The property and the engine field must agree after every put.
        EXPECT_EQ(object->Graph->FScale, c.expected);
    }
    object = Tdraw::Create();
    // A string that cannot become a number is refused with a type mismatch and leaves the default
    // of 1.0.
    EXPECT_EQ(Run(u"Scale", DISPATCH_PROPERTYPUT, {Variant(u"big")}).hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Get(u"Scale"), Variant(1.0));
}

TEST_F(IDraw2Test, IMAltIsTheEngineFlag) {
    EXPECT_EQ(Get(u"IMAlt"), Variant(false));
    EXPECT_FALSE(engine.FIMAlt);
    Put(u"IMAlt", Variant(7));  // any non-zero value is true
    EXPECT_EQ(Get(u"IMAlt"), Variant(true));
    EXPECT_TRUE(engine.FIMAlt);
    Put(u"imalt", Variant(false));  // in any case, as scripts spell it
    EXPECT_FALSE(engine.FIMAlt);
}

// Draws once without a bound to learn the work N one drawing needs, then checks that a budget of N
// - 1 stops every format and that a budget of exactly N draws the same document again.
TEST_F(IDraw2Test, WorkBudgetStopsEveryOutputAndTheObjectDrawsOnceItAllows) {
    EXPECT_EQ(Get(u"WorkBudget"), Variant(std::int32_t(0)));
    EXPECT_EQ(Get(u"WorkUsed"), Variant(std::int32_t(0)));
    Put(u"WorkBudget", Variant(-5));  // below 0 means no bound, as 0 does
    EXPECT_EQ(Get(u"WorkBudget"), Variant(std::int32_t(0)));
    const Outcome drawn = Member(u"SVGPie", DISPATCH_PROPERTYGET);
    const Variant used = Get(u"WorkUsed");
    ASSERT_GT(used.Integer(), 0);
    // For example, if the first drawing used 120 units, the budget becomes 119 and each failure
    // message ends "(119 units).".
    Put(u"WorkBudget", Variant(std::int32_t(used.Integer() - 1)));
    const std::string failure =
        "The drawing needs more work than WorkBudget allows (" + std::to_string(used.Integer() - 1) + " units).";
    for (const char16_t* output : {u"SVGPie", u"PNGPie", u"GIFPie", u"BMPPie", u"JPGPie"}) {
        const InvokeResult r = Run(output, DISPATCH_PROPERTYGET);
        EXPECT_EQ(r.hr, DISP_E_EXCEPTION) << ToUtf8(output);
        EXPECT_EQ(ToUtf8(r.Excep.Description), failure) << ToUtf8(output);
        // A stopped drawing may leave WorkUsed at or above the units the full drawing counted,
        // never below them.
        EXPECT_GE(Get(u"WorkUsed").Integer(), used.Integer()) << ToUtf8(output);
    }
    EXPECT_EQ(Member(u"AltText", DISPATCH_PROPERTYGET), Outcome{}) << "a stopped drawing describes nothing";
    // With the budget equal to the work measured, the drawing fits, and it reports the same count
    // as before.
    Put(u"WorkBudget", used);
    EXPECT_EQ(Member(u"SVGPie", DISPATCH_PROPERTYGET), drawn);
    EXPECT_EQ(Get(u"WorkUsed"), used);
}

// Ties each SVG getter and its Save method to the engine graph type it must match; bar and stacked
// bar appear twice, with VerticalBars choosing vertical or horizontal.
struct KindCase {
    const char16_t *get, *save;
    bool verticalBars;
    TGraphType type;
};
constexpr KindCase kKinds[] = {
    {u"SVGPie", u"SaveSVGPie", true, dgtPie},
    {u"SVGBar", u"SaveSVGBar", true, dgtVBar},
    {u"SVGBar", u"SaveSVGBar", false, dgtHBar},
    {u"SVGLine", u"SaveSVGLine", false, dgtLine},
    {u"SVGStackedBar", u"SaveSVGStackedBar", true, dgtVStackedBar},
    {u"SVGStackedBar", u"SaveSVGStackedBar", false, dgtHStackedBar},
};

// The title has characters of every UTF-8 length and a lone surrogate, which a
// file can only hold as U+FFFD.
TEST_F(IDraw2Test, SvgMembersGiveTheEngineDocumentOfTheirKindAndSaveItAsUtf8) {
    Put(u"Title", Variant(u"Caf\u00e9 \u2713 \U0001D11E <&> \xD800."));
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(ToUtf8(k.get) + (k.verticalBars ? " vertical" : " horizontal"));
        Put(u"VerticalBars", Variant(k.verticalBars));
        // The expected outcome is taken from the engine itself after VerticalBars is set, so the
        // member must hand over exactly that document or that failure.
        const Outcome expected = OutcomeOf([&] { return engine.SVG(k.type); });
        EXPECT_EQ(Member(k.get, DISPATCH_PROPERTYGET), expected);

        const fs::path file = folder / (ToUtf8(k.save) + (k.verticalBars ? "-v.svg" : "-h.svg"));
        // The save path is passed as a UTF-16 string, as a script would give it.
        const Outcome saved = Member(k.save, DISPATCH_METHOD, {Variant(FromUtf8(file.string()))});
        EXPECT_EQ(saved.error, expected.error);
        if (!expected.error.empty()) {
            EXPECT_FALSE(fs::exists(file)) << "a failed document leaves no file";
            continue;
        }
        const std::string bytes = ReadFile(file);
        EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";
        EXPECT_EQ(bytes, ToUtf8(expected.text));
        std::u16string readable = expected.text;
        // Apart from the lone surrogate, which comes back as U+FFFD, decoding the saved file must
        // give back the engine text.
        std::ranges::replace(readable, char16_t(0xD800), char16_t(0xFFFD));
        EXPECT_EQ(FromUtf8(bytes), readable);
    }
}

// A file that cannot be written fails as every Save member does.
TEST_F(IDraw2Test, SaveSvgToABadPathGivesTheFileError) {
    // The engine document is built first, because a failing document must report its own error
    // before any file is opened.
    const Outcome document = OutcomeOf([&] { return engine.SVG(dgtPie); });
    const std::string bad = "/no/such/folder/x.svg";
    const Outcome failed = Member(u"SaveSVGPie", DISPATCH_METHOD, {Variant(FromUtf8(bad))});
    if (document.error.empty())
        EXPECT_EQ(failed.error.rfind("Cannot create file \"" + bad + "\". ", 0), 0u) << failed.error;
    else
        EXPECT_EQ(failed.error, document.error) << "the document fails before any file is made";
}

TEST_F(IDraw2Test, TextAlternativesAreTheEngineTextsOfTheLastChart) {
    for (TxGraphType type : {gtPie, gtBar, gtLine}) {
        // Drawing a chart of each kind first, so the text alternatives must describe that chart
        // and no earlier one.
        Call(u"DummyGraph", {Variant(type)});
        EXPECT_EQ(Member(u"AltText", DISPATCH_PROPERTYGET), OutcomeOf([&] { return engine.AltText(); }));
        EXPECT_EQ(Member(u"DataTableHTML", DISPATCH_PROPERTYGET), OutcomeOf([&] { return engine.DataTableHTML(); }));
    }
    // Read-only, as the interface declares them.
    EXPECT_EQ(Run(u"AltText", DISPATCH_PROPERTYPUT, {Variant(u"x")}).hr, DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Run(u"SVGPie", DISPATCH_PROPERTYPUT, {Variant(u"x")}).hr, DISP_E_MEMBERNOTFOUND);
}

}  // namespace
}  // namespace pv
