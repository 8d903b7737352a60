// Signed chart URLs: the keys file, the verdict on a target, bearer tokens and
// the files of secrets.
#include "service/signing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace pv::service {
namespace {

// 32 bytes each, as Base64.
constexpr char kKeys[] =
    "# current key first\r\n"
    "k2:MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=\r\n"
    "\n"
    "k1.old:QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVpbXF1eX2A\n";
// The cases pair kSecret2 with kid=k2 and kSecret1 with kid=k1.old and expect both to pass, so
// these must be the raw bytes behind those two Base64 keys. Each is 32 characters long.
constexpr char kSecret2[] = "0123456789abcdef0123456789abcdef";
constexpr char kSecret1[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`";
constexpr std::int64_t kNow = 1'800'000'000;

// Appends sig= as the last parameter. The signature is taken over the whole target before it, path
// and query as written, so any later change to those bytes breaks it.
std::string Signed(std::string target, std::string_view secret) {
    return target + "&sig=" + SignatureOf(secret, target);
}

// 32 bytes of HMAC make 44 Base64 characters with one '=' of padding. The expected text is the 43
// characters left once the padding is dropped, in the URL-safe alphabet.
TEST(Signing, SignatureIsUnpaddedBase64UrlOfHmacSha256) {
    // RFC 4231, test case 2: 5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843.
    EXPECT_EQ(SignatureOf("Jefe", "what do ya want for nothing?"), "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM");
}

TEST(Signing, TargetsSignedByEitherKeyPassAndEveryFaultIsToldApart) {
    const SigningKeys keys = SigningKeys::Parse(kKeys);
    // The d= value is opaque here; only its coverage by the signature matters. The case that
    // overwrites offset 20 lands inside d=, since "/chart?d=" takes offsets 0 to 8.
    const std::string base = "/chart?d=q1YqSSzJzM0sKa1UslJKVLJKLdbRUUrNS0lNUbKqhgqGFqUWK5kbGpjpKBUWpBYpWZUUFWUWQSQBfQ";
    // Expires 60 s after kNow and carries no sig=, which each case adds with Signed or leaves off.
    const std::string good = base + "&kid=k2&exp=" + std::to_string(kNow + 60);
    // Escapes are signed as sent. Offset 14 is the B of %7B, and turning it to %7b, the same
    // character once decoded, is refused.
    const std::string json = "/chart?json=%7B%22get%22%3A%22PNGPie%22%7D";
    // (case, target, what the refusal says; "" where it passes)
    const struct {
        const char* Case;
        std::string Target;
        const char* Refusal;
    } cases[] = {
        {"signed by the current key", Signed(good, kSecret2), ""},
        {"signed by the older key", Signed(base + "&kid=k1.old&exp=" + std::to_string(kNow + 1), kSecret1), ""},
        {"json= as sent, escapes and all", Signed(json + "&kid=k2&exp=1900000000", kSecret2), ""},
        {"no query", "/chart", "Missing signature"},
        {"no sig=", good, "Missing signature"},
        {"sig= before another parameter", Signed(good, kSecret2) + "&x=1", "not the URL's last parameter"},
        {"no kid=", Signed(base + "&exp=1900000000", kSecret2), "has no kid="},
        {"no exp=", Signed(base + "&kid=k2", kSecret2), "has no exp="},
        {"kid= twice", Signed(good + "&kid=k1.old", kSecret2), "kid= more than once"},
        {"exp= no number", Signed(base + "&kid=k2&exp=soon", kSecret2), "not a time in Unix seconds"},
        {"exp= negative", Signed(base + "&kid=k2&exp=-1", kSecret2), "not a time in Unix seconds"},
        {"unknown key", Signed(base + "&kid=k3&exp=1900000000", kSecret2), "Unknown key"},
        {"signed by another key than kid= names", Signed(good, kSecret1), "Bad signature"},
        {"a byte of d= changed", Signed(good, kSecret2).replace(20, 1, "X"), "Bad signature"},
        {"exp= moved on", Signed(good, kSecret2).replace(good.size() - 2, 1, "9"), "Bad signature"},
        {"an escape's case changed", Signed(json + "&kid=k2&exp=1900000000", kSecret2).replace(14, 1, "b"),
         "Bad signature"},
        {"the path changed", "/Chart" + Signed(good, kSecret2).substr(6), "Bad signature"},
        {"sig= padded", Signed(good, kSecret2) + "=", "Bad signature"},
        {"sig= empty", good + "&sig=", "Bad signature"},
        {"expired", Signed(base + "&kid=k2&exp=" + std::to_string(kNow - 1), kSecret2), "Expired"},
        {"expiring now", Signed(base + "&kid=k2&exp=" + std::to_string(kNow), kSecret2), "Expired"},
    };
    // A refusal only has to contain the phrase, and an empty phrase means the target must pass.
    // "exp= moved on" turns 1800000060 into 1800000090. "expiring now" shows that exp= equal to
    // now is refused, while kNow + 1 passes.
    for (const auto& c : cases) {
        const auto refusal = keys.Refusal(c.Target, kNow);
        if (!*c.Refusal) {
            EXPECT_FALSE(refusal) << c.Case << ": " << *refusal;
        } else {
            // ASSERT ends the whole test on a case that passed but should not have, before the
            // next line reads through the empty optional.
            ASSERT_TRUE(refusal) << c.Case;
            EXPECT_NE(refusal->find(c.Refusal), std::string::npos) << c.Case << ": " << *refusal;
        }
    }
}

TEST(Signing, AMalformedKeysFileNamesItsLine) {
    const struct {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"", "no keys"},
        {"# only a comment\n", "no keys"},
        {"k1 MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=\n", "line 1: not key-id:base64-key"},
        {"\nk 1:MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=\n", "line 2: a key id is"},
        {":MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=\n", "line 1: a key id is"},
        {"k1:not base64!\n", "line 1: the key of k1 is not Base64"},
        {"k1:c2hvcnQ=\n", "line 1: the key of k1 has 5 bytes; a key has at least 32"},
        {"k1:MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=\nk1:QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVpbXF1eX2A\n",
         "line 2: the key id k1 is given twice"},
    };
    for (const auto& c : cases) {
        // Parse must throw std::invalid_argument; a normal return reaches ADD_FAILURE.
        try {
            SigningKeys::Parse(c.Text);
            ADD_FAILURE() << "accepted: " << c.Text;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
}

// Admit wants the exact token, one character fewer or more is refused. The scheme is matched
// regardless of case, extra and trailing spaces pass, but a carriage return in the header does
// not, though Parse drops the one ending a file line.
TEST(Signing, BearerTokensAdmitOnlyTheirOwn) {
    const BearerTokens tokens = BearerTokens::Parse("first-token-0123456789\nsecond-token-abcdefghij\r\n");
    EXPECT_TRUE(tokens.Admit("Bearer first-token-0123456789"));
    EXPECT_TRUE(tokens.Admit("bearer   second-token-abcdefghij "));
    for (const char* refused : {"", "Bearer", "Bearer ", "Basic first-token-0123456789", "Bearer first-token-012345678",
                                "Bearer first-token-01234567890", "Bearer second-token-abcdefghij\r"})
        EXPECT_FALSE(tokens.Admit(refused)) << refused;
    EXPECT_THROW(BearerTokens::Parse("short\n"), std::invalid_argument);
}

class SecretFile : public testing::Test {
protected:
    std::string path = testing::TempDir() + "pv-signing-" + std::to_string(::getpid());
    void Write(const std::string& text, mode_t mode) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // chmod sets the mode. Each call truncates what was written before.
        std::ofstream(path) << text;
        ::chmod(path.c_str(), mode);
    }
    void TearDown() override { std::remove(path.c_str()); }
};

// Owner read-write, with or without group read, is accepted and returned unchanged. A
// world-readable mode, a directory and a missing file each throw std::runtime_error.
TEST_F(SecretFile, OnlyTheOwnersRegularFileIsRead) {
    Write(kKeys, 0600);
    EXPECT_EQ(ReadSecretFile(path), kKeys);
    Write(kKeys, 0640);
    EXPECT_EQ(ReadSecretFile(path), kKeys);
    Write(kKeys, 0644);
    EXPECT_THROW(ReadSecretFile(path), std::runtime_error);
    EXPECT_THROW(ReadSecretFile(testing::TempDir()), std::runtime_error);
    EXPECT_THROW(ReadSecretFile(path + "-missing"), std::runtime_error);
}

// Empty paths turn signing off, and then neither GetRefusal nor PostRefusal refuses anything.
TEST_F(SecretFile, SigningIsOffWithoutKeysAndTokensNeedKeys) {
    const Signing off = Signing::FromFiles("", "");
    EXPECT_FALSE(off.GetRefusal("/chart?d=x"));
    EXPECT_FALSE(off.PostRefusal(""));
    // A tokens file without a keys file throws; nothing has been written to path yet in this test.
    EXPECT_THROW(Signing::FromFiles("", path), std::runtime_error);
    Write("k1:c2hvcnQ=\n", 0600);
    try {
        Signing::FromFiles(path, "");
        ADD_FAILURE() << "a short key was accepted";
    } catch (const std::runtime_error& e) {
        // Parse's std::invalid_argument is not a std::runtime_error. FromFiles reports it as one,
        // whose text is the path, ": " and Parse's message.
        EXPECT_EQ(std::string(e.what()), path + ": line 1: the key of k1 has 5 bytes; a key has at least 32");
    }
}

}  // namespace
}  // namespace pv::service
