/*
 * Checks Variant and its ChangeType coercion against a table of cases, each giving a source value,
 * a target type, the expected HRESULT and, on success, the expected result. The parameterised test
 * runs every row through ChangeType into an output preset to a 32-bit integer. Two plain tests
 * check that copies own their text and bytes, and that booleans hold -1 and 0. The PrintTo in
 * variant_print.h makes failures readable.
 */
#include "platform/com/variant.h"
#include "tests/platform/com/variant_print.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace pv {
namespace {

// One table row. Rows that fail leave expected as {}, since it is only compared when hr succeeds.
struct Coercion {
    Variant from;
    VARTYPE to;
    HRESULT hr;
    Variant expected;
};

class ChangeTypeTest : public testing::TestWithParam<Coercion> {};

TEST_P(ChangeTypeTest, CoercesAsTheRuntimeDoes) {
    const Coercion& c = GetParam();
    Variant out(std::int32_t(12345));  // must be replaced on success, left alone on failure
    EXPECT_EQ(ChangeType(c.from, c.to, out), c.hr);
    if (Succeeded(c.hr)) {
        // The type is checked on its own, so a result with the right value but the wrong type
        // still fails.
        EXPECT_EQ(out.vt(), c.expected.vt());
        EXPECT_EQ(out, c.expected);
    }
}

// Reals round half to even. For example, 2147483647.4 rounds to INT32_MAX and fits, but
// 2147483647.5 lies between 2147483647 and 2147483648 and goes to the even one, 2147483648, which
// overflows VT_I4.
INSTANTIATE_TEST_SUITE_P(
    Table, ChangeTypeTest,
    testing::Values(
        // integers between each other, with range checks
        Coercion{std::int32_t(70000), VT_I2, DISP_E_OVERFLOW, {}},
        Coercion{std::int32_t(-1), VT_UI2, DISP_E_OVERFLOW, {}},
        Coercion{std::int32_t(65535), VT_UI2, S_OK, std::uint16_t(65535)},
        Coercion{std::int64_t(1) << 40, VT_I4, DISP_E_OVERFLOW, {}},
        Coercion{std::int64_t(-2147483648LL), VT_I4, S_OK, std::int32_t(INT32_MIN)},
        Coercion{std::int64_t(4294967295LL), VT_UI4, S_OK, std::uint32_t(4294967295u)},
        Coercion{std::int32_t(-1), VT_UI4, DISP_E_OVERFLOW, {}},
        // reals to integers: halves to the even neighbour
        Coercion{2.5, VT_I4, S_OK, std::int32_t(2)},
        Coercion{3.5, VT_I4, S_OK, std::int32_t(4)},
        Coercion{-2.5, VT_I2, S_OK, std::int16_t(-2)},
        Coercion{2147483647.4, VT_I4, S_OK, std::int32_t(INT32_MAX)},
        Coercion{2147483647.5, VT_I4, DISP_E_OVERFLOW, {}},
        Coercion{1e300, VT_I8, DISP_E_OVERFLOW, {}},
        Coercion{std::nan(""), VT_I4, DISP_E_OVERFLOW, {}},
        Coercion{1e300, VT_R4, DISP_E_OVERFLOW, {}},
        Coercion{0.1, VT_R4, S_OK, 0.1f},
        Coercion{std::int32_t(7), VT_R8, S_OK, 7.0},
        // booleans: -1/0 out, any non-zero in
        Coercion{true, VT_I4, S_OK, std::int32_t(-1)},
        Coercion{std::int32_t(1), VT_BOOL, S_OK, true},
        Coercion{std::int32_t(65536), VT_BOOL, S_OK, true},
        Coercion{0.0, VT_BOOL, S_OK, false},
        Coercion{u" TRUE ", VT_BOOL, S_OK, true},
        Coercion{u"false", VT_BOOL, S_OK, false},
        Coercion{u"2", VT_BOOL, S_OK, true},
        Coercion{u"yes", VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        // text to numbers
        Coercion{u" 400 ", VT_I4, S_OK, std::int32_t(400)},
        Coercion{u"+12", VT_I4, S_OK, std::int32_t(12)},
        Coercion{u"-1.5", VT_R8, S_OK, -1.5},
        Coercion{u"2.5", VT_I4, S_OK, std::int32_t(2)},
        Coercion{u"1e400", VT_R8, DISP_E_OVERFLOW, {}},
        Coercion{u"70000", VT_I2, DISP_E_OVERFLOW, {}},
        Coercion{u"12abc", VT_I4, DISP_E_TYPEMISMATCH, {}},
        Coercion{u"", VT_I4, DISP_E_TYPEMISMATCH, {}},
        Coercion{u"inf", VT_R8, DISP_E_TYPEMISMATCH, {}},
        Coercion{u"\u0661", VT_I4, DISP_E_TYPEMISMATCH, {}},
        // numbers to text
        Coercion{std::int32_t(-42), VT_BSTR, S_OK, u"-42"},
        Coercion{0.1, VT_BSTR, S_OK, u"0.1"},
        Coercion{0.1f, VT_BSTR, S_OK, u"0.1"},
        Coercion{1e20, VT_BSTR, S_OK, u"1E+20"},
        Coercion{false, VT_BSTR, S_OK, u"False"},
        // empty
        Coercion{Variant(), VT_I4, S_OK, std::int32_t(0)},
        Coercion{Variant(), VT_BSTR, S_OK, u""},
        Coercion{Variant(), VT_BOOL, S_OK, false},
        Coercion{std::int32_t(3), VT_EMPTY, S_OK, Variant()},
        // byte arrays go nowhere else, and nothing becomes one
        Coercion{SafeArray{1, {1, 2}}, VT_I4, DISP_E_TYPEMISMATCH, {}},
        Coercion{SafeArray{1, {1, 2}}, VT_BSTR, DISP_E_TYPEMISMATCH, {}},
        Coercion{u"ab", VT_ARRAY | VT_UI1, DISP_E_TYPEMISMATCH, {}},
        Coercion{SafeArray{1, {1, 2}}, VT_ARRAY | VT_UI1, S_OK, SafeArray{1, {1, 2}}},
        // VT_VARIANT takes anything as it is
        Coercion{u"x", VT_VARIANT, S_OK, u"x"}));

// The copy b must keep its text after a is cleared. The four-unit string with an embedded zero and
// a lone surrogate shows that the length is kept whole, not cut at the NUL or refused as bad
// UTF-16.
TEST(Variant, OwnsItsTextAndBytes) {
    Variant a(BSTR(u"a\0b\xD800", 4));  // embedded zero and a lone surrogate
    Variant b = a;
    a = Variant();
    EXPECT_EQ(b.Text(), BSTR(u"a\0b\xD800", 4));

    // A lower bound of 1 and three bytes give an upper bound of lower + size - 1 = 3.
    SafeArray bytes{1, {7, 8, 9}};
    EXPECT_EQ(bytes.UpperBound(), 3);
    EXPECT_EQ(SafeArray{}.UpperBound(), 0);  // empty: bounds 1 to 0
    Variant c(bytes);
    EXPECT_EQ(c.vt(), VT_ARRAY | VT_UI1);
    EXPECT_EQ(c.Array().Bytes, (std::vector<std::uint8_t>{7, 8, 9}));
}

// VARIANT_TRUE is -1, which is why the table turns true into VT_I4 -1.
TEST(Variant, BooleanIsMinusOneOrZero) {
    EXPECT_EQ(Variant(true).Integer(), VARIANT_TRUE);
    EXPECT_EQ(Variant(false).Integer(), VARIANT_FALSE);
    EXPECT_EQ(Variant(true).vt(), VT_BOOL);
}

}  // namespace
}  // namespace pv
