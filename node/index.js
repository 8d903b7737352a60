// require("plotvane"): the addon the package's build made (build/node, by
// cmake-js on `npm install`, or by the project's own CMake build), and the chart
// service's URLs (signing.js).
"use strict";

module.exports = require("../build/node/plotvane.node");
Object.assign(module.exports, require("./signing.js"));
