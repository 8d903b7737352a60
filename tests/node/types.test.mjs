// The declarations the build writes from the member table: `tsc --strict` passes
// on the examples and on typed use, and rejects what the object would refuse; every
// member carries its help as the JSDoc that editors show on hover.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { test } from "node:test";

import { memberHelp } from "plotvane";

import { ROOT } from "./support.mjs";

const TSC = path.join(ROOT, "node_modules", "typescript", "bin", "tsc");

// Runs tsc; its diagnostics as [file name, TS code] pairs.
function typeCheck(...args) {
    try {
        execFileSync(process.execPath, [TSC, ...args], { cwd: ROOT, encoding: "utf8" });
        return [];
    } catch (failure) {
        if (!failure.stdout) throw failure;
        return [...failure.stdout.matchAll(/^(.+?)\(\d+,\d+\): error (TS\d+)/gm)].map((m) => [path.basename(m[1]), m[2]]);
    }
}

const HEAD = `import { Draw, TxGraphType, gtBar, psxCircle } from "plotvane";\nconst d = new Draw();\n`;

// Each file alone: typed use that passes, and one mistake per file with the error it must give.
const FILES = {
    "typed.mts": [`d.Width = 500;
const width: number = d.Width;
d.PointStyle = psxCircle;
d.AddData("North", 120, "R");
d.AddPoint(new Date(2026, 2, 1), 3, "FF0000", "line");
d.addData(["a", "b"], new Float64Array([1, 2]), ["R", "R"]);
d.addPoints(new Int32Array([1, 2]), [3, 4], "FF0000");
const png: Buffer = d.PNGPie;
const svg: string = await d.render("SVGPie");
const name: string = await d.render("ReadName", 0);
const type: TxGraphType = gtBar;
d.DummyGraph(type);
export { width, png, svg, name };`, []],
    "misspelt.mts": ["d.Widht = 400;\nexport {};", ["TS2551"]],
    "argument.mts": [`d.AddData("North", "lots", "R");\nexport {};`, ["TS2345"]],
    "readonly.mts": [`d.Version = "4";\nexport {};`, ["TS2540"]],
    "enumeration.mts": ["d.DummyGraph(7);\nexport {};", ["TS2345"]],
    "render.mts": [`const n: number = await d.render("SVGPie");\nexport { n };`, ["TS2322"]],
    "bulk.mts": [`d.addData(["a"], ["1"]);\nexport {};`, ["TS2322"]],
};

test("tsc --strict passes on the examples and typed use, and rejects a misspelt member, a wrong argument and a read-only put", () => {
    // In the package's own folders, so that "plotvane" is the package itself; one
    // run with the examples' options over the examples and each file of FILES.
    const folder = fs.mkdtempSync(path.join(ROOT, "build", "node", "typecheck-"));
    try {
        for (const [file, [body]] of Object.entries(FILES)) fs.writeFileSync(path.join(folder, file), HEAD + body);
        const examples = path.join(ROOT, "examples", "node");
        fs.writeFileSync(path.join(folder, "tsconfig.json"), JSON.stringify({
            extends: path.join(examples, "tsconfig.json"), include: ["*.mts", path.join(examples, "*.mjs")] }));
        const found = typeCheck("-p", folder);
        for (const example of fs.readdirSync(examples).filter((f) => f.endsWith(".mjs")))
            assert.deepEqual(found.filter(([f]) => f === example), [], example);
        for (const [file, [, codes]] of Object.entries(FILES))
            assert.deepEqual(found.filter(([f]) => f === file).map(([, code]) => code), codes, file);
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
});

// Each member's JSDoc as TypeScript reads it: its comment and its @default.
function drawDocs() {
    const ts = createRequire(import.meta.url)(path.join(ROOT, "node_modules", "typescript"));
    const file = path.join(ROOT, "build", "node", "index.d.ts");
    const source = ts.createSourceFile(file, fs.readFileSync(file, "utf8"), ts.ScriptTarget.Latest, true);
    const draw = source.statements.find((s) => ts.isClassDeclaration(s) && s.name?.text === "Draw");
    const docs = new Map();
    for (const member of draw.members) {
        const [doc] = ts.getJSDocCommentsAndTags(member);
        if (!member.name || !doc) continue;
        const tag = doc.tags?.find((t) => t.tagName.text === "default");
        docs.set(member.name.text, { comment: ts.getTextOfJSDocComment(doc.comment) ?? "",
                                     default: tag && ts.getTextOfJSDocComment(tag.comment) });
    }
    return docs;
}

test("every member's declaration carries its help, its range and its default as JSDoc", () => {
    const docs = drawDocs();
    const help = memberHelp();
    assert.equal(help.length, 218);
    for (const entry of help) {
        const doc = docs.get(entry.name);
        assert.ok(doc, entry.name);
        assert.ok(doc.comment.startsWith(entry.text), `${entry.name}: ${doc.comment}`);
        assert.equal(doc.comment.includes(`Range: ${entry.minimum} to ${entry.maximum}.`), entry.minimum !== undefined,
                     entry.name);
        assert.equal(doc.default, entry.default, entry.name);
    }
    assert.deepEqual(docs.get("Width"), {
        comment: "Width of the picture in pixels. Outside 0 to 65535 the low 16 bits are kept (70000 becomes 4464).\n"
                 + "Range: 0 to 65535.\n\nWidth (DISPID 3): I4, read and write.",
        default: "400" });
    assert.equal(docs.get("GridStyle").default, "gsDot");
    assert.equal(docs.get("BGColor").default, '"FFFFFF"');
});
