// The Node.js host: members by their own names through the member table, values
// converted as Invoke converts them, failures as Error and TypeError.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { test } from "node:test";

import * as plotvane from "plotvane";
import { Draw, TxGraphType, TxImageFormat, gtPie, gtStackedBar, ifPNG, psxCircle } from "plotvane";

const require = createRequire(import.meta.url);

test("require and import give the same package, at the project's one version", () => {
    const required = require("plotvane");
    assert.equal(required.Draw, Draw);
    assert.equal(plotvane.default, required);
    const { version } = require("plotvane/package.json");
    assert.equal(new Draw().Version, `Plotvane ${version}.0 (64 bit)`);
});

test("every member of the table is on the prototype, a property without a put has no setter", () => {
    const table = plotvane.memberTable();
    assert.equal(new Set(table.map((e) => e.name)).size, 218);
    for (const { name, kind, types } of table) {
        const descriptor = Object.getOwnPropertyDescriptor(Draw.prototype, name);
        assert.ok(descriptor, name);
        if (kind === "method" || (kind === "get" && types.length > 0)) assert.equal(typeof descriptor.value, "function", name);
        else if (kind === "put") assert.equal(typeof descriptor.set, "function", name);
        else assert.equal(typeof descriptor.get, "function", name);
    }
    const version = Object.getOwnPropertyDescriptor(Draw.prototype, "Version");
    assert.equal(version.set, undefined);
    assert.throws(() => { new Draw().Version = "x"; }, TypeError);  // modules are strict
});

// (property, value put, value read back): one row per conversion of the table.
const PUTS = [
    ["Width", 500, 500],
    ["Width", 70000, 4464],           // a 16-bit field keeps the low 16 bits
    ["Width", -1, 65535],
    ["Height", "123", 123],           // text is coerced as Invoke coerces it
    ["Height", 99.5, 100],            // reals round half to even
    ["Height", 100.5, 100],
    ["ShowGrid", true, true],
    ["ShowGrid", 1, true],
    ["ShowGrid", 0, false],
    ["ShowGrid", "True", true],
    ["BGColor", "#ff0000", "FF0000"],  // colour text
    ["BGColor", "not a colour", "FFFFFF"],
    ["Title", "", ""],
    ["Title", "nul\0inside", "nul\0inside"],
    ["Title", "lone \ud800 high", "lone \ud800 high"],
    ["Title", "\u{1F600}", "\u{1F600}"],
    ["Decimals", 2n, 2],              // bigint as I8
    ["Scale", 2.5, 2.5],
    ["Scale", 9, 4],                  // the engine's setter holds it to 1..4
    ["PointStyle", psxCircle, psxCircle],
    ["PointStyle", 7, 0],             // only psxNone to psxCross can be set
];

test("properties put and read back through Invoke's conversions", () => {
    for (const [name, value, expected] of PUTS) {
        const d = new Draw();
        d[name] = value;
        assert.equal(d[name], expected, `${name} = ${String(value)}`);
    }
});

test("single-precision properties read back as their float", () => {
    const d = new Draw();
    d.StartAngle = 0.1;
    assert.equal(d.StartAngle, Math.fround(0.1));
});

test("a Date travels as its automation date: days since 30 December 1899, local time", () => {
    const d = new Draw();
    for (const [date, days] of [[new Date(2026, 2, 1), 46082], [new Date(1899, 11, 30, 12), 0.5],
                                [new Date(1899, 11, 29, 6), -1.25], [new Date(1900, 0, 1, 18), 2.75]]) {
        d.ClearData();
        d.AddData("day", date, "R");
        assert.equal(d.ReadValue(0), Math.fround(days), String(date));
    }
});

test("methods take their parameters in order, gets with arguments are calls", () => {
    const d = new Draw();
    assert.equal(d.AddData("North", 120, "R"), undefined);
    d.AddData("South", 0.1, "#00ff00");
    assert.equal(d.DataCount, 2);
    assert.deepEqual([d.ReadName(0), d.ReadColor(0), d.ReadColor(1)], ["North", "990033", "00FF00"]);
    assert.equal(d.ReadValue(1), Math.fround(0.1));
    assert.equal(d.ReadName(5), "");
    assert.equal(d.OLEColorToStr(0x8000000f), "0F0000");
    d.ClearData();
    assert.equal(d.DataCount, 0);
});

test("pictures are Buffers, SVG and texts strings", () => {
    const d = new Draw();
    d.SetImageMapParams("m", true, false, false);
    d.AddData("North", 3, "FF0000");
    d.AddData("South", 1, "0000FF");
    d.AddMapArea("/north", "North", "");
    const png = d.PNGPie;
    assert.ok(Buffer.isBuffer(png));
    assert.equal(png.subarray(0, 8).toString("latin1"), "\x89PNG\r\n\x1a\n");
    assert.match(d.GIFPie.subarray(0, 6).toString("latin1"), /^GIF8[79]a$/);
    assert.equal(d.BMPBar.subarray(0, 2).toString("latin1"), "BM");
    assert.deepEqual([...d.JPGBar.subarray(0, 2)], [0xff, 0xd8]);
    assert.match(d.SVGPie, /^<svg [^>]*role="img"/);
    assert.equal(Buffer.from(d.Base64Out(gtPie, ifPNG), "base64").compare(png), 0);
    assert.match(d.ImageMapText, /^<map name="m" .*href="\/north"/);
});

test("a Buffer travels as a byte array, which Invoke coerces to no parameter's type", () => {
    assert.throws(() => new Draw().OLEColorToStr(Buffer.from([1, 2])),
                  { name: "TypeError", member: "OLEColorToStr", message: "Type mismatch: OLEColorToStr (argument 1)" });
});

test("enumerations are frozen objects of the interface's names, each value also by its own name", () => {
    assert.deepEqual({ ...TxGraphType }, { gtPie: 0, gtBar: 1, gtLine: 2, gtStackedBar: 3 });
    assert.ok(Object.isFrozen(TxGraphType) && Object.isFrozen(TxImageFormat));
    assert.throws(() => { TxGraphType.gtPie = 5; }, TypeError);
    assert.equal(plotvane.ifJPG, TxImageFormat.ifJPG);
    for (const name of ["TxGridStyle", "TxPointStyle", "TxTextAlign", "TxStackedTextAlign"])
        assert.ok(Object.isFrozen(plotvane[name]), name);
});

test("a member's failure is an Error with its message, the member's name and the status", () => {
    const d = new Draw();
    const failures = [
        [() => d.DummyGraph(4), "DummyGraph", "Invalid graph type."],
        [() => d.Base64Out(gtStackedBar + 1, ifPNG), "Base64Out", "Invalid graph type."],
        [() => d.PNGLine, "PNGLine", "No data items or points defined."],
    ];
    for (const [call, member, message] of failures) {
        assert.throws(call, (e) => {
            assert.ok(e instanceof Error && !(e instanceof TypeError));
            assert.deepEqual([e.message, e.member, e.status, e.source], [message, member, 0x8000ffff, "Plotvane64.Draw"]);
            return true;
        });
    }
});

test("wrong arguments are TypeErrors naming the member, with the dispatch status", () => {
    const d = new Draw();
    const faults = [
        [() => d.AddData("x"), "AddData", /^Invalid number of parameters: AddData$/, 0x8002000e],
        [() => d.AddData("x", 1, "R", 4), "AddData", /^Invalid number of parameters: AddData$/, 0x8002000e],
        [() => d.AddData("x", "lots", "R"), "AddData", /^Type mismatch: AddData \(argument 2\)$/, 0x80020005],
        [() => d.AddData("x", {}, "R"), "AddData", /^AddData \(argument 2\): Type mismatch: object has no automation type$/, 0x80020005],
        [() => d.AddData("x", null, "R"), "AddData", /argument 2.*null has no automation type/, 0x80020005],
        [() => d.AddData([1], 1, "R"), "AddData", /argument 1.*array has no automation type/, 0x80020005],
        [() => d.ReadName(70000), "ReadName", /^Overflow: ReadName \(argument 1\)$/, 0x8002000a],
        [() => d.ReadName(2n ** 64n), "ReadName", /argument 1.*Overflow: bigint too large/, 0x8002000a],
        [() => { d.Width = Symbol("w"); }, "Width", /symbol has no automation type/, 0x80020005],
        [() => { d.Width = () => 1; }, "Width", /function has no automation type/, 0x80020005],
    ];
    for (const [call, member, message, status] of faults) {
        assert.throws(call, (e) => {
            assert.ok(e instanceof TypeError, String(e));
            assert.equal(e.member, member);
            assert.match(e.message, message);
            assert.equal(e.status, status);
            return true;
        });
    }
    assert.equal(d.DataCount, 0);
});

test("bitmap handles: BMPHandle gives one, GetHandleInfo reads it, DeleteObject frees it once", () => {
    const d = new Draw();
    d.AddData("North", 3, "FF0000");
    const handle = d.BMPHandle(gtPie);
    assert.deepEqual(plotvane.GetHandleInfo(handle), { width: 400, height: 300, bitsPerPixel: 4 });
    assert.equal(plotvane.DeleteObject(handle), true);
    assert.equal(plotvane.DeleteObject(handle), false);
    assert.equal(plotvane.GetHandleInfo(handle), undefined);
    for (const nothing of [0, -1, 1.5, "1", undefined]) assert.equal(plotvane.DeleteObject(nothing), false);
});

test("members reached on something that is no Draw throw rather than crash", () => {
    const put = Object.getOwnPropertyDescriptor(Draw.prototype, "Width").set;
    for (const call of [() => Draw.prototype.Width, () => put.call({}, 3), () => Draw.prototype.AddData.call({}, "a", 1, "R"),
                        () => Draw.prototype.addData.call(5, ["a"], [1]), () => Draw.prototype.render.call({}, "PNGPie"),
                        () => Draw()])
        assert.throws(call, Error);
});
