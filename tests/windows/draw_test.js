// A JScript client of the DLL: cscript //nologo draw_test.js PROGID OUTDIR
// The last line tells that the script ran to its end (see draw_test.vbs).
var progId = WScript.Arguments(0);
var outDir = WScript.Arguments(1);
var d = new ActiveXObject(progId);
d.Width = 320;
d.Height = 240;
d.AddData("One", 3, "FF8000");
d.AddData("Two", 1, "0080FF");
WScript.Echo("name " + d.ReadName(1));
d.SavePNGPie(outDir + "\\js.png");
WScript.Echo("base64 " + d.Base64Out(0, 1).substr(0, 8));
// IDraw2's members, late bound like the others.
d.Scale = 2.5;
d.Scale = NaN;
WScript.Echo("scale nan " + d.Scale);
d.Scale = -Infinity;
WScript.Echo("scale low " + d.Scale);
WScript.Echo("imalt " + d.IMAlt);
d.VerticalBars = false;
var svg = d.SVGBar;
WScript.Echo("svg bar " + (svg.indexOf("<svg") >= 0) + " " + (svg.indexOf("</svg>") >= 0));
d.SaveSVGBar(outDir + "\\js.svg");
try {
    d.SaveBMPPie("C:\\no\\such\\folder\\x.bmp");
    WScript.Echo("unwritable: no error");
} catch (e) {
    WScript.Echo("unwritable " + (e.number >>> 0).toString(16).toUpperCase() + " " + e.description);
}
try {
    d.DummyGraph(5);
    WScript.Echo("graph type: no error");
} catch (e) {
    WScript.Echo("graph type " + e.description);
}
WScript.Echo("script done");
