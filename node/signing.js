// URLs of the chart service (plotvane-server): a chart document as GET /chart's
// d=, and URLs signed for a server started with --signing-keys, which draws no other.
"use strict";

const crypto = require("node:crypto");
const zlib = require("node:zlib");

const KEY_ID = /^[A-Za-z0-9._-]+$/;
// Origin (scheme and authority, if any), path, query.
const URL_PARTS = /^([A-Za-z][A-Za-z0-9+.-]*:\/\/[^/?#]*)?([^?#]*)(?:\?([^#]*))?/;

/** GET /chart?d=: Base64url of the raw-deflate bytes of the document's JSON. */
function dParameter(document) {
    return zlib.deflateRawSync(Buffer.from(JSON.stringify(document)), { level: 9 }).toString("base64url");
}

/**
 * url ("https://charts.example/chart", "/chart", or either with a query of its own) with the
 * document as d= (an object; a string is taken as a ready d=; null adds none), then kid=keyId,
 * exp= and, last, sig=: unpadded Base64url of the HMAC-SHA256 under key of the path and query up
 * to "&sig=". key: a Buffer, or its Base64 as in the keys file. expires: Unix seconds, or a Date.
 */
function signUrl(url, document, { keyId, key, expires }) {
    if (typeof keyId !== "string" || !KEY_ID.test(keyId))
        throw new TypeError(`a key id is letters, digits, '.', '_' and '-': ${keyId}`);
    const [, origin = "", path, query] = URL_PARTS.exec(url);
    const params = query ? [query] : [];
    if (document !== null && document !== undefined)
        params.push("d=" + (typeof document === "string" ? document : dParameter(document)));
    const seconds = expires instanceof Date ? Math.floor(expires.getTime() / 1000) : Math.floor(expires);
    if (!Number.isFinite(seconds)) throw new TypeError(`expires is Unix seconds or a Date: ${expires}`);
    params.push(`kid=${keyId}`, `exp=${seconds}`);
    const target = (path || "/") + "?" + params.join("&");
    const secret = Buffer.isBuffer(key) ? key : Buffer.from(key, "base64");  // either alphabet
    const sig = crypto.createHmac("sha256", secret).update(target).digest("base64url");
    return origin + target + "&sig=" + sig;
}

module.exports = { dParameter, signUrl };
