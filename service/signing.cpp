/*
 * Checks signed GET targets and POST bearer tokens, and loads the key and token files they come
 * from. ReadSecretFile reads a file, and the Parse of SigningKeys or BearerTokens turns its lines
 * into keys or SHA-256 digests. FromFiles joins both into one Signing and names the file in any
 * parse error. For each request, GetRefusal passes the target and the current Unix time to
 * SigningKeys::Refusal, which splits the query, finds kid= and exp=, recomputes the HMAC over the
 * text before &sig= and compares it in constant time. PostRefusal hashes the bearer token and
 * compares the hash with every stored digest.
 */
#include "service/signing.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include <stdexcept>

#include "platform/encoders/base64.h"
#include "service/refusals.h"

namespace pv::service {
namespace {

constexpr std::size_t kLeastKeyBytes = 32;     // HMAC-SHA256's own length (RFC 2104: no shorter)
constexpr std::size_t kLeastTokenLength = 16;
// ReadSecretFile refuses a file larger than 1 << 20 = 1048576 bytes before reading any of it.
constexpr off_t kMostFileBytes = 1 << 20;

// Encodes with the standard alphabet, drops the padding and swaps '+' and '/' for '-' and '_'. A
// 32-byte HMAC gives 44 characters with one '=', so the signature is 43 characters.
std::string Base64UrlUnpadded(const unsigned char* bytes, std::size_t size) {
    std::string text = EncodeBase64({bytes, size}, Base64Lines::Unbroken);
    while (!text.empty() && text.back() == '=') text.pop_back();
    std::ranges::replace(text, '+', '-');
    std::ranges::replace(text, '/', '_');
    return text;
}

// Either alphabet, padded or not.
std::optional<std::vector<std::uint8_t>> DecodeAnyBase64(std::string text) {
    std::ranges::replace(text, '+', '-');
    std::ranges::replace(text, '/', '_');
    return DecodeBase64Url(text);
}

// Unequal lengths return at once. Equal lengths are compared by CRYPTO_memcmp, whose time does not
// depend on where the first difference lies.
bool SameBytes(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool IsKeyId(std::string_view id) {
    return !id.empty() && std::ranges::all_of(id, [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '-';
    });
}

// Each line that is not blank nor a comment, with its number, a trailing CR dropped.
template <class Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
    // number counts every line, skipped ones too, so a BadLine message names the line as it stands
    // in the file. When no '\n' is left, find returns npos and min makes the rest of the text the
    // last line.
    for (std::size_t number = 1; !text.empty(); ++number) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!line.empty() && !line.starts_with('#')) visit(line, number);
    }
}

[[noreturn]] void BadLine(std::size_t number, const std::string& what) {
    throw std::invalid_argument("line " + std::to_string(number) + ": " + what);
}

// The parameters of a query, as sent.
struct Parameter {
    std::string_view Name, Value;
};

// Splits on '&' and then at the first '=', and decodes nothing. An item with no '=' gets an empty
// value, and a trailing '&' adds no item: "kid=k1&exp" gives {kid, k1} and {exp, ""}.
std::vector<Parameter> ParametersOf(std::string_view query) {
    std::vector<Parameter> out;
    while (!query.empty()) {
        const std::size_t amp = std::min(query.find('&'), query.size());
        const std::string_view item = query.substr(0, amp);
        const std::size_t eq = std::min(item.find('='), item.size());
        out.push_back({item.substr(0, eq), item.substr(std::min(eq + 1, item.size()))});
        query.remove_prefix(std::min(amp + 1, query.size()));
    }
    return out;
}

// The one value of `name`, or why there is none.
std::optional<std::string_view> OneValue(const std::vector<Parameter>& parameters, std::string_view name,
                                         std::string& fault) {
    std::optional<std::string_view> found;
    for (const Parameter& p : parameters) {
        if (p.Name != name) continue;
        if (found) {
            fault = "The signed URL has " + std::string(name) + "= more than once.";
            return std::nullopt;
        }
        found = p.Value;
    }
    if (!found) fault = "The signed URL has no " + std::string(name) + "=.";
    return found;
}

// from_chars would accept a leading '-', so that is refused here. Anything it cannot read whole
// also fails, such as "5s", "+5" or a value past int64.
std::optional<std::int64_t> UnixSeconds(std::string_view text) {
    std::int64_t v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || text.front() == '-' || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

}  // namespace

std::string SignatureOf(std::string_view key, std::string_view message) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), mac, &size);
    return Base64UrlUnpadded(mac, size);
}

SigningKeys SigningKeys::Parse(std::string_view text) {
    SigningKeys ring;
    ForEachLine(text, [&](std::string_view line, std::size_t number) {
        // The id is the text before the first colon. Everything after it, colons included, goes to
        // the Base64 decoder.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) BadLine(number, "not key-id:base64-key");
        const std::string_view id = line.substr(0, colon);
        if (!IsKeyId(id)) BadLine(number, "a key id is letters, digits, '.', '_' and '-'");
        if (std::ranges::any_of(ring.keys_, [&](const Key& k) { return k.Id == id; }))
            BadLine(number, "the key id " + std::string(id) + " is given twice");
        const auto secret = DecodeAnyBase64(std::string(line.substr(colon + 1)));
        if (!secret) BadLine(number, "the key of " + std::string(id) + " is not Base64");
        if (secret->size() < kLeastKeyBytes)
            BadLine(number, "the key of " + std::string(id) + " has " + std::to_string(secret->size()) +
                                " bytes; a key has at least " + std::to_string(kLeastKeyBytes));
        ring.keys_.push_back({std::string(id), std::string(secret->begin(), secret->end())});
    });
    // A file with only blank and comment lines throws here, because an empty ring would leave On()
    // false and signing off.
    if (ring.keys_.empty()) throw std::invalid_argument("no keys: a line is key-id:base64-key");
    return ring;
}

std::optional<std::string> SigningKeys::Refusal(std::string_view target, std::int64_t now) const {
    const std::size_t question = target.find('?');
    const std::vector<Parameter> parameters =
        question == std::string_view::npos ? std::vector<Parameter>{} : ParametersOf(target.substr(question + 1));
    if (std::ranges::none_of(parameters, [](const Parameter& p) { return p.Name == "sig"; }))
        return "Missing signature: this server draws only signed URLs (kid=, exp= and, last, sig=).";
    if (parameters.back().Name != "sig") return "The signature sig= is not the URL's last parameter.";
    // Cuts sig's value and the five characters before it ("&sig=") from the end. For
    // "/chart?d=x&kid=k1&exp=100&sig=ABC" the signed part is "/chart?d=x&kid=k1&exp=100". No
    // parameter is URL-decoded, so the signer must sign the bytes exactly as the client sends
    // them.
    const std::string_view signedPart = target.substr(0, target.size() - parameters.back().Value.size() - 5);
    const std::vector<Parameter> covered(parameters.begin(), parameters.end() - 1);
    std::string fault;
    const auto kid = OneValue(covered, "kid", fault);
    // exp is looked up only when kid was found exactly once, so otherwise fault keeps the kid
    // message.
    const auto exp = kid ? OneValue(covered, "exp", fault) : std::nullopt;
    if (!exp) return fault;
    const auto expires = UnixSeconds(*exp);
    if (!expires) return "exp= is not a time in Unix seconds.";
    const auto key = std::ranges::find(keys_, *kid, &Key::Id);
    if (key == keys_.end()) return "Unknown key: the server has no signing key of the id kid= names.";
    // The signature is recomputed under the named key and compared with sig= as sent. A sig with
    // padding or the standard alphabet never matches, because SignatureOf produces neither.
    if (!SameBytes(SignatureOf(key->Secret, signedPart), parameters.back().Value))
        return "Bad signature: sig= is not the signature of this URL under the key kid= names.";
    // Expiry is tested only after the signature matches. A URL expires at the very second exp
    // names: exp=100 is refused at now=100.
    if (*expires <= now)
        return "Expired: the URL was good until " + std::to_string(*expires) + " (Unix seconds); it is now " +
               std::to_string(now) + ".";
    return std::nullopt;
}

// Empty text gives no tokens and no error. Each line is hashed whole, spaces included, and only
// the digest is kept.
BearerTokens BearerTokens::Parse(std::string_view text) {
    BearerTokens tokens;
    ForEachLine(text, [&](std::string_view line, std::size_t number) {
        if (line.size() < kLeastTokenLength)
            BadLine(number, "a token has at least " + std::to_string(kLeastTokenLength) + " characters");
        auto& digest = tokens.digests_.emplace_back();
        SHA256(reinterpret_cast<const unsigned char*>(line.data()), line.size(), digest.data());
    });
    return tokens;
}

bool BearerTokens::Admit(std::string_view authorization) const {
    constexpr std::string_view scheme = "Bearer ";
    // The scheme must be "Bearer " exactly, case and single space included. Spaces around the
    // token are then trimmed before it is hashed.
    if (!StartsWith(authorization, scheme)) return false;
    std::string_view token = authorization.substr(scheme.size());
    while (token.starts_with(' ')) token.remove_prefix(1);
    while (token.ends_with(' ')) token.remove_suffix(1);
    std::array<unsigned char, 32> digest;
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest.data());
    bool admitted = false;
    // Every digest is compared with no early exit, so the time taken does not depend on which one
    // matches. With no tokens loaded, nothing is admitted.
    for (const auto& known : digests_) admitted |= CRYPTO_memcmp(known.data(), digest.data(), digest.size()) == 0;
    return admitted;
}

std::string ReadSecretFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(path + ": cannot be read");
    struct stat status {};
    std::string text;
    const char* fault = nullptr;
    // Each check only sets fault, so the descriptor is closed on every path before the throw. Any
    // permission bit for others refuses the file; group bits are not checked.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) fault = "is no regular file";
    else if (status.st_size > kMostFileBytes) fault = "is larger than 1 MiB";
    else if (status.st_mode & S_IRWXO) fault = "may be read by every user: chmod o= it";
    else {
        text.resize(std::size_t(status.st_size));
        // A single read must return the whole size. A short read counts as a failure and is not
        // retried.
        if (::read(fd, text.data(), text.size()) != ssize_t(text.size())) fault = "cannot be read";
    }
    ::close(fd);
    if (fault) throw std::runtime_error(path + ": " + fault);
    return text;
}

namespace {

template <class T>
T ParseFile(const std::string& path) {
    try {
        return T::Parse(ReadSecretFile(path));
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

}  // namespace

Signing Signing::FromFiles(const std::string& keysFile, const std::string& tokensFile) {
    // Tokens without keys are refused: with no keys On() is false and every request passes, so the
    // tokens would restrict nothing.
    if (keysFile.empty() && !tokensFile.empty())
        throw std::runtime_error("--tokens admits POST /chart where --signing-keys restricts it: give both");
    Signing signing;
    if (!keysFile.empty()) signing.Keys = ParseFile<SigningKeys>(keysFile);
    if (!tokensFile.empty()) signing.Tokens = ParseFile<BearerTokens>(tokensFile);
    return signing;
}

std::optional<std::string> Signing::GetRefusal(std::string_view target) const {
    if (!On()) return std::nullopt;
    return Keys.Refusal(target, std::int64_t(std::time(nullptr)));
}

std::optional<std::string> Signing::PostRefusal(std::string_view authorization) const {
    // With keys but no tokens, Admit finds no digest and every POST is refused. An empty header
    // gets its own message.
    if (!On() || Tokens.Admit(authorization)) return std::nullopt;
    if (authorization.empty()) return "This server draws a POSTed document only with Authorization: Bearer <token>.";
    return "The bearer token is not one this server admits.";
}

}  // namespace pv::service
