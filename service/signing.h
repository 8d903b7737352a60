// Signed chart URLs, for an operator who wants only their own charts drawn. With
// signing keys, GET /chart draws a target only when it carries kid= (a key's id),
// exp= (Unix seconds) and, last, sig=: unpadded Base64url of the HMAC-SHA256,
// under that key, of the target exactly as sent up to "&sig=". POST /chart then
// needs "Authorization: Bearer <token>" with one of the configured tokens.
//
//   keys file:    key-id:base64-key        a line each; several keys, to rotate them
//   tokens file:  token                    a line each
//
// Blank lines and lines that begin with '#' are skipped in both.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv::service {

// Unpadded Base64url of HMAC-SHA256(key, message): the sig= of a target.
std::string SignatureOf(std::string_view key, std::string_view message);

class SigningKeys {
public:
    // Throws std::invalid_argument naming the line that is no "key-id:base64-key",
    // has an id outside [A-Za-z0-9._-], a key shorter than 32 bytes or an id seen before.
    static SigningKeys Parse(std::string_view text);

    bool Empty() const { return keys_.empty(); }

    // Why GET `target` (path and query as sent) is refused at `now` (Unix
    // seconds); nothing when a key signs it and it has not expired.
    std::optional<std::string> Refusal(std::string_view target, std::int64_t now) const;

private:
    struct Key {
        std::string Id;
        std::string Secret;
    };
    std::vector<Key> keys_;
};

class BearerTokens {
public:
    // Throws std::invalid_argument naming a line shorter than 16 characters.
    static BearerTokens Parse(std::string_view text);

    // The Authorization header names one of the tokens ("Bearer <token>").
    bool Admit(std::string_view authorization) const;

private:
    // Digests, so every comparison is of 32 bytes whatever the token's length.
    std::vector<std::array<unsigned char, 32>> digests_;
};

// The text of a file of secrets. Throws std::runtime_error when it cannot be
// read, is no regular file, is larger than 1 MiB, or other users may access it.
std::string ReadSecretFile(const std::string& path);

// The server's keys and tokens, from the files its flags name ("": none). Off
// without keys: then every request passes. Throws std::runtime_error naming the
// file and what is wrong with it.
struct Signing {
    SigningKeys Keys;
    BearerTokens Tokens;

    static Signing FromFiles(const std::string& keysFile, const std::string& tokensFile);
    bool On() const { return !Keys.Empty(); }
    // Why a request is refused (403 for GET, 401 for POST), or nothing.
    std::optional<std::string> GetRefusal(std::string_view target) const;
    std::optional<std::string> PostRefusal(std::string_view authorization) const;
};

}  // namespace pv::service
