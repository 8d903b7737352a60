/*
 * Tests the Base64 encoder and the URL-safe decoder. It covers the standard alphabet and padding,
 * CRLF breaks after each 76 characters of encoded text, and unbroken output on request. It also
 * checks that the URL alphabet decodes with or without padding, while stray characters and
 * impossible lengths are refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/encoders/base64.h"

namespace pv {
namespace {

// Copies the characters into bytes so the cases can be written as text literals.
std::string Encode(const std::string& text) {
    return EncodeBase64(std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string Line(const std::string& body) { return body + "\r\n"; }

TEST(Base64, StandardAlphabetAndPadding) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF\xBF", "+/+/"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(Encode(bytes), text) << bytes;
}

TEST(Base64, LineBreakAfterEverySeventySixCharacters) {
    const std::string a57(57, 'a');  // 19 groups: exactly one line
    const std::string aaa = Encode("aaa");  // "YWFh"
    std::string full;
    for (int i = 0; i < 19; ++i) full += aaa;
    ASSERT_EQ(full.size(), 76u);

    EXPECT_EQ(Encode(a57), Line(full));
    // One byte past a full line starts a new line that holds only its padded group, with no CRLF
    // after it.
    EXPECT_EQ(Encode(a57 + "a"), Line(full) + "YQ==");
    EXPECT_EQ(Encode(a57 + "aa"), Line(full) + "YWE=");
    EXPECT_EQ(Encode(a57 + a57), Line(full) + Line(full));
    // 56 bytes are 18 full groups (72 characters) plus two bytes padded to four characters, which
    // makes 76 and so takes a break.
    EXPECT_EQ(Encode(std::string(56, 'a')), Line(full.substr(0, 72) + "YWE="));  // a short last group ends the line too
    // 54 bytes are 18 groups, 72 characters, so the line ends without a break.
    EXPECT_EQ(Encode(std::string(54, 'a')), full.substr(0, 72));
}

TEST(Base64, UnbrokenTextHasNoLineBreaks) {
    const std::vector<std::uint8_t> bytes(200, 'a');
    const std::string text = EncodeBase64(bytes, Base64Lines::Unbroken);
    // 200 bytes round up to 67 groups of four characters, which is 268.
    EXPECT_EQ(text.size(), 268u);
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(Base64, UrlTextDecodesWithAndWithoutPadding) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"Zg", "f"}, {"Zg==", "f"}, {"Zm8", "fo"}, {"Zm9v", "foo"}, {"Zm9vYmE", "fooba"}, {"-_-_", "\xFB\xFF\xBF"},
    };
    for (const auto& [text, bytes] : cases) {
        const auto decoded = DecodeBase64Url(text);
        ASSERT_TRUE(decoded) << text;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), bytes) << text;
    }
}

// "+/" belong only to the standard alphabet, and newlines and spaces are refused. Lengths 1 and 5
// leave one character in a group, which cannot hold a whole byte.
TEST(Base64, UrlTextRefusesOtherCharactersAndLengths) {
    for (const char* text : {"+/+/", "Zm9v\n", "Z", "Zm9vY", "Zm 9v"}) EXPECT_FALSE(DecodeBase64Url(text)) << text;
}

}  // namespace
}  // namespace pv
