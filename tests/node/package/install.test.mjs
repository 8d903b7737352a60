// The package as its users get it: `npm install <folder of a fresh clone>` and
// `npm pack` then `npm install plotvane-<version>.tgz`, each into a new project
// outside the tree, built by the package's install step (cmake-js) and used
// there through require and import, with its declarations. Nothing but npm
// packages is downloaded. Each install builds the addon from its sources; ccache,
// where the machine has it, lets the second build reuse the first's objects.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { ROOT } from "../support.mjs";

const NPM = process.env.npm_execpath ? [process.execPath, process.env.npm_execpath] : ["npm"];
const work = fs.mkdtempSync(path.join(os.tmpdir(), "plotvane-npm-"));
const clone = path.join(work, "plotvane");

function run(command, args, cwd, env = {}) {
    return execFileSync(command, args, { cwd, encoding: "utf8", env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "pipe"],
                                         maxBuffer: 64 << 20 });
}

function npm(args, cwd) {
    const cache = fs.existsSync("/usr/bin/ccache") ? { CMAKE_CXX_COMPILER_LAUNCHER: "ccache", CCACHE_BASEDIR: work } : {};
    return run(NPM[0], [...NPM.slice(1), ...args, "--no-audit", "--no-fund"], cwd, cache);
}

// A new project with nothing but its package.json.
function project(name) {
    const folder = path.join(work, name);
    fs.mkdirSync(folder);
    fs.writeFileSync(path.join(folder, "package.json"), JSON.stringify({ name, version: "1.0.0", private: true }));
    return folder;
}

const USE_REQUIRE = `const { Draw, gtPie } = require("plotvane");
const d = new Draw();
d.addData(["North", "South"], new Float64Array([3, 1]), ["FF0000", "0000FF"]);
process.stdout.write(JSON.stringify({ png: d.PNGPie.toString("base64"), from: require.resolve("plotvane"), gtPie }));
`;
const USE_IMPORT = `import { Draw } from "plotvane";
const d = new Draw();
d.addData(["North", "South"], new Float64Array([3, 1]), ["FF0000", "0000FF"]);
process.stdout.write((await d.render("PNGPie")).toString("base64"));
`;
const TYPED = `import { Draw } from "plotvane";
const d = new Draw();
d.Width = 500;
const width: number = d.Width;
const png: Buffer = await d.render("PNGPie");
export { width, png };
`;

// What the script gives in the tree itself, with the tree's own build.
function inTheTree() {
    return JSON.parse(run(process.execPath, ["-e", USE_REQUIRE], ROOT));
}

function usesThePackage(folder, installedAt) {
    const required = JSON.parse(run(process.execPath, ["-e", USE_REQUIRE], folder));
    assert.ok(fs.realpathSync(required.from).startsWith(fs.realpathSync(installedAt)), required.from);
    assert.equal(required.png, inTheTree().png);
    assert.equal(required.gtPie, 0);
    fs.writeFileSync(path.join(folder, "use.mjs"), USE_IMPORT);
    assert.equal(run(process.execPath, ["use.mjs"], folder), required.png);
    fs.writeFileSync(path.join(folder, "typed.mts"), TYPED);
    run(process.execPath, [path.join(ROOT, "node_modules", "typescript", "bin", "tsc"), "--strict", "--noEmit", "--target", "es2022",
                           "--module", "node16", "--typeRoots", path.join(ROOT, "node_modules", "@types"), "--types", "node",
                           "typed.mts"], folder);
}

before(() => run("git", ["clone", "--quiet", ROOT, clone], work));
after(() => fs.rmSync(work, { recursive: true, force: true }));

test("npm install of a fresh clone's folder builds the addon and the package works", () => {
    const folder = project("from-folder");
    npm(["install", clone], folder);
    usesThePackage(folder, clone);
});

test("npm pack, then npm install of the tarball in another project", () => {
    const tarball = npm(["pack", "--silent", "--pack-destination", work], clone).trim().split("\n").pop();
    const { version } = JSON.parse(fs.readFileSync(path.join(ROOT, "package.json"), "utf8"));
    assert.equal(tarball, `plotvane-${version}.tgz`);
    const folder = project("from-tarball");
    npm(["install", path.join(work, tarball)], folder);
    usesThePackage(folder, path.join(folder, "node_modules", "plotvane"));
});
