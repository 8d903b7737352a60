// Writes the package's TypeScript declarations (index.d.ts) and its ES module
// entry (index.mjs) from the member table and every member's help of the addon
// just built, so editors, `tsc --strict` and `import { Draw } from "plotvane"`
// know every member, and hovering shows its description, range and default:
//
//     node node/write_types.js build/node/plotvane.node build/node
//
// Run by the build after each build of the addon.
"use strict";

const fs = require("node:fs");
const path = require("node:path");

// TypeScript types of the interface's types, as arguments and as results.
const ARGUMENT_TYPES = { BSTR: "string", BOOL: "boolean", I4: "number", I8: "number", UI2: "number",
                         R4: "number | Date", R8: "number | Date", OLE_COLOR: "number" };
const RESULT_TYPES = { ...ARGUMENT_TYPES, R4: "number", R8: "number", VARIANT: "Buffer", "": "void" };
const ACCESS = { get: "read-only", "get,put": "read and write" };

const HEADER = `// Written by the build (node/write_types.js) from the member table of IDraw2.
/// <reference types="node" />

/** A member failed (\`message\` is its own), or was called with wrong arguments (a TypeError). */
export interface PlotvaneError extends Error {
    /** The member (or bulk call) that failed. */
    member: string;
    /** The status: 0x8000FFFF for a member's own failure, a DISP_E_ code for wrong arguments. */
    status?: number;
    /** The ProgID of the object, for a member's own failure. */
    source?: string;
    /** "ERR_PLOTVANE_BUSY": the object was used while render() drew it. */
    code?: string;
}

/** A column of numbers for a bulk call: an array, or a typed array read in place. */
export type NumberColumn = readonly (number | Date)[] | Float64Array | Float32Array | Int32Array | Uint32Array
    | Int16Array | Uint16Array | Int8Array | Uint8Array;
/** A column of texts for a bulk call. */
export type TextColumn = readonly string[];

/** One accessor of the interface, as memberTable() lists it. */
export interface MemberTableEntry {
    name: string;
    id: number;
    kind: "get" | "put" | "method";
    /** Parameter names, blank-separated. */
    params: string;
    types: string[];
    result: string;
}

/** The interface's accessors in the order of its function table. */
export declare function memberTable(): MemberTableEntry[];

/** One member's help, as memberHelp() lists it. */
export interface MemberHelpEntry {
    name: string;
    /** What the member is for: "Data", "Pie", "Bars", "Axes", "Line graph", ... */
    group: string;
    /** What it does, in one or two sentences. */
    text: string;
    /** Its value on a new object, as a literal: 400, true, "FFFFFF", gsDot. */
    default?: string;
    /** The values its put keeps as given. */
    minimum?: number;
    maximum?: number;
    /** The chart kind and format a member draws: "Pie" and "PNG", ... */
    kind?: string;
    format?: string;
}

/** Every member's help, in the order of the function table. */
export declare function memberHelp(): MemberHelpEntry[];
/** Frees a bitmap handle from BMPHandle; false when it is no live handle. */
export declare function DeleteObject(handle: number | bigint): boolean;
/** The size and depth of a live bitmap handle, else undefined. */
export declare function GetHandleInfo(handle: number | bigint):
    { width: number; height: number; bitsPerPixel: number } | undefined;

/** GET /chart?d= of a chart document: Base64url of the raw-deflate bytes of its JSON. */
export declare function dParameter(document: object): string;
/** How signUrl signs: the key's id and the key (its bytes, or its Base64 as in the server's keys file). */
export interface UrlSigning {
    keyId: string;
    key: Buffer | string;
    /** Unix seconds, or a Date. */
    expires: number | Date;
}
/**
 * url ("https://charts.example/chart", "/chart", or either with a query) with the document as d=
 * (a string: a ready d=; null: none), then kid=, exp= and, last, sig=: the HMAC-SHA256 of the path
 * and query up to "&sig=", for a chart service started with --signing-keys.
 */
export declare function signUrl(url: string, document: object | string | null, signing: UrlSigning): string;
`;

const BULK = `
    /** AddData for each item of names and values (colours: one each; absent: "R", the next random colour). */
    addData(names: TextColumn, values: NumberColumn, colours?: TextColumn): void;
    /** AddPoint for each x and y, all of one line (colour and name). */
    addPoints(xs: NumberColumn, ys: NumberColumn, colour: string, name?: string): void;
    /** AddGroupedData for each item of groups, names, values and colours. */
    addGroupedData(groups: TextColumn, names: TextColumn, values: NumberColumn, colours: TextColumn): void;
    /** Calls a get or method (with its arguments) on Node's thread pool; the object is busy until it settles. */
    render<K extends keyof RenderMembers>(member: K, ...args: RenderMembers[K]["args"]): Promise<RenderMembers[K]["result"]>;
}
`;

function typeOf(name, table, enumerations) {
    return enumerations.has(name) ? name : table[name];
}

function enumerationDeclarations(enumerations) {
    const lines = [];
    for (const [name, values] of enumerations) {
        const fields = Object.entries(values).map(([k, v]) => `${k}: ${v}`).join("; ");
        lines.push(`export declare const ${name}: Readonly<{ ${fields} }>;`,
                   `export type ${name} = (typeof ${name})[keyof typeof ${name}];`);
        lines.push(...Object.keys(values).map((k) => `export declare const ${k}: (typeof ${name})["${k}"];`));
    }
    return lines;
}

function parameters(entry, enumerations) {
    const names = entry.params.split(" ").filter(Boolean);
    return names.map((n, i) => `${n}: ${typeOf(entry.types[i], ARGUMENT_TYPES, enumerations)}`);
}

// The accessor of a member that is called: a method, or a get with arguments.
function callOf(accessors) {
    return accessors.find((a) => a.kind === "method" || (a.kind === "get" && a.types.length > 0));
}

function describe(name, accessors) {
    const kinds = accessors.map((a) => a.kind);
    const call = callOf(accessors);
    if (call) {
        const listed = call.params.split(" ").filter(Boolean).map((n, i) => `${n} ${call.types[i]}`).join(", ");
        return `${name} (DISPID ${call.id}): ${listed || "no arguments"}${call.result ? " -> " + call.result : ""}.`;
    }
    return `${name} (DISPID ${accessors[0].id}): ${accessors[0].result}, ${ACCESS[kinds.join()]}.`;
}

// The member's JSDoc: its help, range and table entry, and its default as a tag.
function jsDoc(name, accessors, help) {
    const range = help.minimum === undefined ? [] : [`Range: ${help.minimum} to ${help.maximum}.`];
    const tags = help.default === undefined ? [] : [`@default ${help.default}`];
    const lines = [help.text, ...range, "", describe(name, accessors), ...tags];
    return ["    /**", ...lines.map((line) => `     *${line ? " " + line : ""}`), "     */"].join("\n");
}

// A member as a class member: a method, or a property (readonly without a put).
function memberDeclaration(name, accessors, help, enumerations) {
    const call = callOf(accessors);
    const doc = jsDoc(name, accessors, help);
    if (call) {
        const result = typeOf(call.result, RESULT_TYPES, enumerations);
        return [doc, `    ${name}(${parameters(call, enumerations).join(", ")}): ${result};`];
    }
    const get = accessors.find((a) => a.kind === "get");
    const readonly = accessors.some((a) => a.kind === "put") ? "" : "readonly ";
    return [doc, `    ${readonly}${name}: ${typeOf(get.result, RESULT_TYPES, enumerations)};`];
}

// What render() may call: every get and method, with its arguments and result.
function renderMembers(groups, enumerations) {
    const lines = ["/** The members render() calls, with their arguments and results. */", "export interface RenderMembers {"];
    for (const [name, accessors] of groups) {
        const call = accessors.find((a) => a.kind !== "put");
        if (!call) continue;
        const args = parameters(call, enumerations).join(", ");
        lines.push(`    ${name}: { args: [${args}]; result: ${typeOf(call.result, RESULT_TYPES, enumerations)} };`);
    }
    lines.push("}");
    return lines;
}

function grouped(table) {
    const groups = new Map();
    for (const entry of table) {
        if (!groups.has(entry.name)) groups.set(entry.name, []);
        groups.get(entry.name).push(entry);
    }
    return groups;
}

function enumerationsOf(addon) {
    return new Map(Object.entries(addon).filter(([, v]) => typeof v === "object" && Object.isFrozen(v)));
}

function declarations(addon) {
    const enumerations = enumerationsOf(addon);
    const groups = grouped(addon.memberTable());
    const lines = [...HEADER.split("\n"), ...enumerationDeclarations(enumerations), "", ...renderMembers(groups, enumerations), "",
                   "/** draw Object: the automation object Draw (interface IDraw2, which extends IDraw). */",
                   "export declare class Draw {", "    constructor();"];
    const help = new Map(addon.memberHelp().map((entry) => [entry.name, entry]));
    for (const [name, accessors] of groups) lines.push(...memberDeclaration(name, accessors, help.get(name), enumerations));
    return lines.join("\n") + BULK;
}

function moduleEntry(addon) {
    const names = [...Object.keys(addon), ...Object.keys(require("./signing.js"))].join(", ");
    return `// Written by the build (node/write_types.js): the ES module entry of plotvane.
import { createRequire } from "node:module";

const plotvane = createRequire(import.meta.url)("../../node/index.js");
export default plotvane;
export const { ${names} } = plotvane;
`;
}

function main([addonFile, folder]) {
    const addon = require(path.resolve(addonFile));
    fs.writeFileSync(path.join(folder, "index.d.ts"), declarations(addon));
    fs.writeFileSync(path.join(folder, "index.mjs"), moduleEntry(addon));
}

main(process.argv.slice(2));
