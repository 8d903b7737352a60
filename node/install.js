// The package's install step (package.json's "install"): builds the addon, its
// declarations and ES module entry into build/node with cmake-js, which drives
// the project's CMake build of the addon alone.
//
// Installed from a folder outside the project (`npm install ../plotvane`), npm
// links the folder and installs none of its dependencies, so cmake-js and
// node-addon-api are installed into it first, as package-lock.json pins them.
"use strict";

const { execFileSync } = require("node:child_process");
const path = require("node:path");

const ROOT = path.resolve(__dirname, "..");

function installed(name) {
    try {
        require.resolve(`${name}/package.json`, { paths: [ROOT] });
        return true;
    } catch {
        return false;
    }
}

function run(command, args) {
    execFileSync(command, args, { cwd: ROOT, stdio: "inherit" });
}

if (!installed("cmake-js") || !installed("node-addon-api")) {
    run(process.execPath, [process.env.npm_execpath, "ci", "--omit=dev", "--ignore-scripts", "--no-audit", "--no-fund"]);
}
const cmakeJs = require.resolve("cmake-js/bin/cmake-js", { paths: [ROOT] });
run(process.execPath, [cmakeJs, "build", "--CDPV_NODE_ONLY=ON", "--target", "plotvane_node_package"]);
