// Bulk calls: addData, addPoints and addGroupedData make exactly what the single
// calls make, from arrays and typed arrays, and refuse bad columns naming the
// argument before anything is added.
import assert from "node:assert/strict";
import { test } from "node:test";

import { Draw, gtLine } from "plotvane";

const NAMES = ["North", "South", "East", "West", "Centre"];
const VALUES = [120, 95.5, 60, 0.1, -35];
const COLOURS = ["E6503C", "fabe32", "R", "#5AAA50", "not a colour"];
const XS = [0, 1.5, 3, 4.25, 7];
const YS = [12, -3, 40.125, 8, 22];

// Every read-back of the data list, then a rendering's figures and picture.
function reads(d) {
    const items = Array.from({ length: d.DataCount }, (_, i) => [d.ReadName(i), d.ReadValue(i), d.ReadColor(i)]);
    return [items, d.PNGBar.toString("base64"), d.ReadYTop, d.ReadYGrad];
}

function singleData(names, values, colours) {
    const d = new Draw();
    names.forEach((name, i) => d.AddData(name, values[i], colours[i]));
    return d;
}

// Each kind of column a bulk call reads, made from a list of numbers.
const NUMBER_COLUMNS = {
    "array": (v) => [...v],
    "Float64Array": (v) => Float64Array.from(v),
    "Float32Array": (v) => Float32Array.from(v),
    "Float64Array at an offset": (v) => new Float64Array([99, ...v, 99]).subarray(1, v.length + 1),
};

for (const [kind, make] of Object.entries(NUMBER_COLUMNS)) {
    test(`addData with a ${kind} equals single calls`, () => {
        const values = make(VALUES);
        const bulk = new Draw();
        bulk.addData(NAMES, values, COLOURS);
        // The single calls get what the column's items are: float32 values as their floats.
        assert.deepEqual(reads(bulk), reads(singleData(NAMES, [...values], COLOURS)));
    });
}

test("integer typed arrays equal single calls with whole numbers", () => {
    const ints = [3, 1, 4, 1, 5];
    for (const make of [Int32Array, Uint8Array, Int16Array, Uint32Array, (v) => BigInt64Array.from(v, BigInt)]) {
        const bulk = new Draw();
        bulk.addData(NAMES, make.from ? make.from(ints) : make(ints), COLOURS);
        assert.deepEqual(reads(bulk), reads(singleData(NAMES, ints, COLOURS)), make.name);
    }
});

test("addData without colours takes random colours in turn", () => {
    const bulk = new Draw();
    bulk.RNDColor = 7;
    bulk.addData(NAMES, VALUES);
    const single = new Draw();
    single.RNDColor = 7;
    NAMES.forEach((name, i) => single.AddData(name, VALUES[i], "R"));
    assert.deepEqual(reads(bulk), reads(single));
});

test("items are coerced as single call arguments are", () => {
    const names = [1, 2.5, true], values = ["7", " 8.5 ", false], colours = ["R", "00FF00", "0000FF"];
    const bulk = new Draw();
    bulk.addData(names, values, colours);
    assert.deepEqual(reads(bulk), reads(singleData(names, values, colours)));
});

test("NaN and infinity are stored as single calls store them", () => {
    const values = [NaN, Infinity, 5];
    const bulk = new Draw();
    bulk.addData(["a", "b", "c"], Float64Array.from(values), ["R", "R", "R"]);
    assert.deepEqual(reads(bulk), reads(singleData(["a", "b", "c"], values, ["R", "R", "R"])));
    assert.equal(bulk.ReadValue(0), 0);
});

test("addPoints equals AddPoint per point, a line's colour and name for every point", () => {
    for (const [kind, make] of Object.entries(NUMBER_COLUMNS)) {
        const bulk = new Draw(), single = new Draw();
        bulk.addPoints(make(XS), make(YS), "e6503c", "Web");
        bulk.addPoints(make(XS), make(YS.map((y) => y / 2)), "3C82D2");
        const xs = [...make(XS)], ys = [...make(YS)], halves = [...make(YS.map((y) => y / 2))];
        xs.forEach((x, i) => single.AddPoint(x, ys[i], "e6503c", "Web"));
        xs.forEach((x, i) => single.AddPoint(x, halves[i], "3C82D2", ""));
        const pictures = [bulk, single].map((d) => [d.PNGLine.toString("base64"), d.ReadXTop, d.ReadYTop, d.ImageMapText]);
        assert.deepEqual(pictures[0], pictures[1], kind);
    }
});

test("addGroupedData equals AddGroupedData per row", () => {
    const groups = ["Q1", "Q1", "Q2", "Q2", "Q3"];
    const bulk = new Draw(), single = new Draw();
    bulk.addGroupedData(groups, NAMES, Float64Array.from(VALUES), COLOURS);
    groups.forEach((group, i) => single.AddGroupedData(group, NAMES[i], VALUES[i], COLOURS[i]));
    assert.ok(bulk.PNGStackedBar.equals(single.PNGStackedBar));
    assert.deepEqual([bulk.ReadYTop, bulk.ImageMapText], [single.ReadYTop, single.ImageMapText]);
});

test("empty columns add nothing", () => {
    const d = new Draw();
    d.addData([], new Float64Array(0), []);
    d.addPoints(new Float64Array(0), [], "FF0000");
    assert.equal(d.DataCount, 0);
    assert.throws(() => d.PNGLine, { message: "No data items or points defined." });
});

// A names column whose first item, when read, takes the values' buffer away.
function namesThatDetach(values) {
    const names = [...NAMES];
    Object.defineProperty(names, 0, { get: () => (structuredClone(values.buffer, { transfer: [values.buffer] }), "North") });
    return names;
}

const BAD_CALLS = [
    [(d) => d.addData(NAMES, VALUES.slice(0, 3)), "addData", "addData: values has 3 items where names has 5"],
    [(d) => d.addData(NAMES, VALUES, COLOURS.slice(0, 2)), "addData", "addData: colours has 2 items where names has 5"],
    [(d) => d.addPoints([1, 2], new Float64Array(3), "FF0000"), "addPoints", "addPoints: ys has 3 items where xs has 2"],
    [(d) => d.addGroupedData(["Q1"], ["a"], [1, 2], ["R"]), "addGroupedData",
     "addGroupedData: values has 2 items where groups has 1"],
    [(d) => d.addData(NAMES, [1, 2, "lots", 4, 5]), "addData", "addData: values[2]: Type mismatch"],
    [(d) => d.addData(NAMES, [1, 2, 3, 4, {}]), "addData", "addData: values[4]: Type mismatch: object has no automation type"],
    [(d) => d.addData(NAMES, [1, null, 3, 4, 5]), "addData", "addData: values[1]: Type mismatch: null has no automation type"],
    [(d) => d.addData(["a"], BigUint64Array.of(2n ** 64n - 1n)), "addData", "addData: values[0]: Overflow: bigint too large"],
    [(d) => d.addData(["a"], [2n ** 70n]), "addData", "addData: values[0]: Overflow: bigint too large"],
    [(d) => d.addData("abc", [1, 2, 3]), "addData", "addData: names: expected an array or a typed array, not string"],
    [(d) => d.addData(["a"], 5), "addData", "addData: values: expected an array or a typed array, not number"],
    [(d) => d.addData(["a"], { length: 1, 0: 5 }), "addData", "addData: values: expected an array or a typed array, not object"],
    [(d) => d.addPoints([1], [2], {}), "addPoints", "addPoints: colour: Type mismatch: object has no automation type"],
    [(d) => d.addPoints([1], [2], "FF0000", [1]), "addPoints", "addPoints: name: Type mismatch: array has no automation type"],
    [(d) => d.addData(["a"]), "addData", "addData: expected 2 to 3 arguments, got 1"],
    [(d) => { const values = Float64Array.from(VALUES); d.addData(namesThatDetach(values), values); }, "addData",
     "addData: values[0]: the array changed while it was read"],
];

test("bad columns throw a TypeError naming the call, argument and row, and add nothing", () => {
    for (const [call, member, message] of BAD_CALLS) {
        const d = new Draw();
        assert.throws(() => call(d), (e) => {
            assert.ok(e instanceof TypeError, String(e));
            assert.deepEqual([e.member, e.message], [member, message]);
            return true;
        });
        assert.equal(d.DataCount, 0, message);
        assert.throws(() => d.DummyGraph(gtLine), { message: "No data items or points defined." }, message);
    }
});
