// The chart service's URLs from the package: dParameter and signUrl, the same in
// CommonJS and as an ES module. The server accepting them is tests/service/test_signing.py.
import assert from "node:assert/strict";
import crypto from "node:crypto";
import { createRequire } from "node:module";
import { test } from "node:test";
import zlib from "node:zlib";

import { dParameter, signUrl } from "plotvane";

const KEY = Buffer.alloc(32, 7);
const DOCUMENT = { Title: "Sales €", calls: [["AddData", "North", 120, "FF0000"]], get: "PNGPie" };

function hmac(text) {
    return crypto.createHmac("sha256", KEY).update(text).digest("base64url");
}

test("require and import give the same functions", () => {
    const required = createRequire(import.meta.url)("plotvane");
    assert.equal(required.signUrl, signUrl);
    assert.equal(required.dParameter, dParameter);
});

test("d= inflates to the document's JSON", () => {
    const d = dParameter(DOCUMENT);
    assert.match(d, /^[A-Za-z0-9_-]+$/);
    assert.deepEqual(JSON.parse(zlib.inflateRawSync(Buffer.from(d, "base64url"))), DOCUMENT);
});

test("signUrl appends d=, kid=, exp= and, last, sig= of the path and query before it", () => {
    const signed = `/chart?d=${dParameter(DOCUMENT)}&kid=k1&exp=1900000000`;
    const cases = [
        [["/chart", DOCUMENT, { keyId: "k1", key: KEY, expires: 1900000000 }], signed],
        [["/chart", DOCUMENT, { keyId: "k1", key: KEY.toString("base64"), expires: new Date(1900000000500) }], signed],
        [["https://charts.example/chart", DOCUMENT, { keyId: "k1", key: KEY, expires: 1900000000 }], signed,
         "https://charts.example"],
        [["/chart?json=%7B%7D", null, { keyId: "k1", key: KEY.toString("base64url"), expires: 1900000000 }],
         "/chart?json=%7B%7D&kid=k1&exp=1900000000"],
    ];
    for (const [args, target, origin = ""] of cases)
        assert.equal(signUrl(...args), `${origin}${target}&sig=${hmac(target)}`, args[0]);
    assert.throws(() => signUrl("/chart", DOCUMENT, { keyId: "k 1", key: KEY, expires: 1 }), TypeError);
});
