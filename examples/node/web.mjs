// A pie per request on node:http: a page with the PNG and its image map, and the
// same page with the SVG inline, whose wedges and legend entries are links
// themselves. Every chart is drawn by render() on Node's thread pool.
//
//     node examples/node/web.mjs [port]      (0 picks a free port)
//
// then open http://127.0.0.1:<port>/ (PNG and image map) or /svg (inline SVG). A
// click on a wedge, a label or a legend entry goes to /region/<name>, which
// counts it; /clicks gives the counts as JSON.
import http from "node:http";

import { Draw, gtPie } from "plotvane";

/** @type {[string, number, string][]} */
const REGIONS = [["North", 120, "E6503C"], ["South", 95, "FABE32"], ["East", 60, "5AAA50"], ["West", 48, "3C82D2"]];
/** @type {Map<string, number>} */
const clicks = new Map();

// The chart of every page: the k-th link of the map is the k-th region's.
function pie() {
    const d = new Draw();
    d.SetImageMapParams("regions", true, true, true);
    d.Title = "Sales by region";
    d.TitleX = 10;
    d.TitleY = 8;
    d.addData(REGIONS.map(([name]) => name), REGIONS.map(([, amount]) => amount), REGIONS.map(([, , colour]) => colour));
    for (const [name, amount] of REGIONS) d.AddMapArea(`/region/${name}`, `${name}: ${amount}`, "");
    return d;
}

/** @param {string} text */
function attribute(text) {
    return text.replaceAll("&", "&amp;").replaceAll('"', "&quot;").replaceAll("<", "&lt;");
}

/** @param {string} title @param {string} body */
function page(title, body) {
    return `<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>${title}</title></head>\n<body>\n` +
           `<h1>${title}</h1>\n${body}\n<p><a href="/">PNG with image map</a> · <a href="/svg">SVG inline</a></p>\n</body></html>\n`;
}

// The map comes from a rendering without encoding; the picture is the next request's.
async function pngPage() {
    const d = pie();
    await d.render("DummyGraph", gtPie);
    const image = `<img id="chart" src="/pie.png" width="${d.Width}" height="${d.Height}" usemap="#regions" alt="${attribute(d.AltText)}">`;
    return page("Sales by region", image + d.ImageMapText);
}

async function svgPage() {
    return page("Sales by region (SVG)", `<div id="chart">${await pie().render("SVGPie")}</div>`);
}

/** @param {string} name */
function clicked(name) {
    clicks.set(name, (clicks.get(name) ?? 0) + 1);
    return page(`You chose ${name}`, `<p>${name} chosen ${clicks.get(name)} times.</p>`);
}

/**
 * What a request is answered with: status, media type and body.
 * @param {string} url
 * @returns {Promise<[number, string, string | Buffer]>}
 */
async function answer(url) {
    const html = "text/html; charset=utf-8";
    const region = /^\/region\/(\w+)$/.exec(url);
    if (url === "/") return [200, html, await pngPage()];
    if (url === "/svg") return [200, html, await svgPage()];
    if (url === "/pie.png") return [200, "image/png", await pie().render("PNGPie")];
    if (url === "/clicks") return [200, "application/json", JSON.stringify(Object.fromEntries(clicks))];
    if (region && REGIONS.some(([name]) => name === region[1])) return [200, html, clicked(region[1])];
    return [404, "text/plain", "Not found"];
}

const server = http.createServer(async (request, response) => {
    try {
        const [status, type, body] = await answer(request.url ?? "/");
        response.writeHead(status, { "Content-Type": type, "Content-Length": Buffer.byteLength(body) });
        response.end(body);
    } catch (error) {
        response.writeHead(500, { "Content-Type": "text/plain" });
        response.end(String(error));
    }
});

server.listen(Number(process.argv[2] ?? 8000), "127.0.0.1", () => {
    const address = server.address();
    console.log(`Serving the pie on http://127.0.0.1:${address && typeof address === "object" ? address.port : ""}/`);
});
