// render(): any get or method drawn on Node's thread pool gives what the
// synchronous call gives; the object is busy meanwhile and never raced.
import assert from "node:assert/strict";
import { test } from "node:test";
import v8 from "node:v8";
import vm from "node:vm";

import { Draw, gtBar, ifGIF } from "plotvane";

function bars(count = 12) {
    const d = new Draw();
    d.ShowGrid = true;
    d.addData(Array.from({ length: count }, (_, i) => `Item ${i}`), Float64Array.from({ length: count }, (_, i) => 10 + i * 3),
              Array(count).fill("3C82D2"));
    return d;
}

test("render gives what the synchronous get or call gives", async () => {
    const d = bars();
    for (const [member, ...args] of [["PNGBar"], ["GIFPie"], ["JPGBar"], ["BMPBar"], ["SVGBar"],
                                     ["ReadName", 3], ["Base64Out", gtBar, ifGIF], ["DataCount"]]) {
        const drawn = await d.render(member, ...args);
        const expected = args.length > 0 || typeof d[member] === "function" ? d[member](...args) : d[member];
        assert.deepEqual(drawn, expected, member);
    }
});

test("ten renders on ten objects at once are each their own object's picture", async () => {
    const objects = Array.from({ length: 10 }, (_, i) => bars(3 + i));
    const pictures = await Promise.all(objects.map((d) => d.render("PNGBar")));
    objects.forEach((d, i) => assert.ok(pictures[i].equals(d.PNGBar), `object ${i}`));
    assert.equal(new Set(pictures.map((p) => p.toString("base64"))).size, 10);
});

test("while an object renders, other calls on it throw a clear error and change nothing", async () => {
    const d = bars();
    d.Width = 4000;
    d.Height = 3000;
    const drawing = d.render("PNGBar");
    const busy = { name: "Error", code: "ERR_PLOTVANE_BUSY" };
    assert.throws(() => d.Width, { ...busy, member: "Width", message: /drawing for render\(\): await it/ });
    assert.throws(() => { d.Width = 10; }, { ...busy, member: "Width" });
    assert.throws(() => d.AddData("x", 1, "R"), { ...busy, member: "AddData" });
    assert.throws(() => d.addData(["x"], [1]), { ...busy, member: "addData" });
    const other = new Draw();  // other objects are free
    other.AddData("x", 1, "R");
    const picture = await drawing;
    assert.equal(d.Width, 4000);
    assert.equal(d.DataCount, 12);
    assert.ok(picture.equals(d.PNGBar));
});

test("renders of one object wait their turn, in order", async () => {
    const d = bars();
    const first = d.render("PNGBar");
    const second = d.render("SVGBar");
    const third = d.render("ReadName", 11);
    assert.deepEqual(await Promise.all([first, second, third]), [d.PNGBar, d.SVGBar, "Item 11"]);
});

test("render's failures reject with the member's error; the object is free again", async () => {
    const d = new Draw();
    await assert.rejects(d.render("PNGLine"), { name: "Error", member: "PNGLine", message: "No data items or points defined.",
                                                status: 0x8000ffff });
    await assert.rejects(d.render("PNGPei"), { name: "TypeError", member: "PNGPei", message: "Unknown name: PNGPei" });
    await assert.rejects(d.render("Width", 3), { name: "TypeError", member: "Width" });
    await assert.rejects(d.render("ReadName", {}), { name: "TypeError", member: "ReadName" });
    await assert.rejects(d.render(), { name: "TypeError", member: "render" });
    d.AddData("x", 1, "R");
    assert.equal(d.DataCount, 1);
});

test("an object dropped while it renders lives until its render settles", async () => {
    v8.setFlagsFromString("--expose-gc");
    const gc = vm.runInNewContext("gc");
    const expected = bars().PNGBar;
    const drawing = (() => { const d = bars(); d.render("SVGBar"); return d.render("PNGBar"); })();
    for (let i = 0; i < 5; ++i) {
        gc();
        await new Promise((resolve) => setImmediate(resolve));
    }
    assert.ok((await drawing).equals(expected));
});

test("a render past WorkBudget rejects with the budget's message; once allowed the object draws as before", async () => {
    const d = bars();
    const expected = d.PNGBar;
    const used = d.WorkUsed;
    d.WorkBudget = used - 1;
    await assert.rejects(d.render("PNGBar"), { name: "Error", member: "PNGBar",
                                               message: `The drawing needs more work than WorkBudget allows (${used - 1} units).` });
    assert.throws(() => d.PNGBar, { name: "Error", member: "PNGBar" });
    d.WorkBudget = 0;
    assert.ok((await d.render("PNGBar")).equals(expected));
    assert.equal(d.WorkUsed, used);
});
