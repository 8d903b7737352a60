// What the Node.js host's tests share: the package as a script imports it, and
// the Python host's side of a comparison.
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import path from "node:path";

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const PYTHON = process.env.PV_PYTHON ?? "/usr/bin/python3";

// Runs a Python script of this folder with the built Python package; its standard output.
export function python(script, ...args) {
    const env = { ...process.env, PYTHONPATH: process.env.PYTHONPATH ?? path.join(ROOT, "build", "python") };
    return execFileSync(PYTHON, [path.join(ROOT, "tests", "node", script), ...args],
                        { env, encoding: "utf8", maxBuffer: 256 << 20 });
}
