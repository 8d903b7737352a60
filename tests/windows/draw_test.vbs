' A VBScript client of the DLL: cscript //nologo draw_test.vbs PROGID OUTDIR
' Prints one line per result; tools/windows/test.sh compares them and looks for
' the last line, since Wine's cscript exits 0 even when a script stops on an error.
Dim progId, outDir, d, e, s
progId = WScript.Arguments(0)
outDir = WScript.Arguments(1)

Set d = CreateObject(progId)
d.Width = 420
d.Height = 300
d.PieDia = 200
d.Title = "Script pie"
d.AddData "North", 120, "FF0000"
d.AddData "South", 80, "00A000"
WScript.Echo "count " & d.DataCount
WScript.Echo "width " & d.Width
WScript.Echo "version " & d.Version
d.SavePNGPie outDir & "\vbs.png"
d.SaveGIFPie outDir & "\vbs.gif"
d.SaveBMPPie outDir & "\vbs.bmp"
d.SaveJPGPie outDir & "\vbs.jpg"
s = d.Base64Out(0, 0)
WScript.Echo "base64 " & Left(s, 12)
' IDraw2's members, late bound like the others.
d.Scale = 0.5
WScript.Echo "scale low " & d.Scale
d.Scale = 9
WScript.Echo "scale high " & d.Scale
d.Scale = 1
d.IMAlt = True
WScript.Echo "imalt " & d.IMAlt
s = d.SVGPie
WScript.Echo "svg " & (InStr(s, "<svg") > 0) & " " & (InStr(s, "</svg>") > 0) & " " & (InStr(s, "Script pie") > 0)
d.SaveSVGPie outDir & "\vbs.svg"
s = d.AltText
WScript.Echo "alt " & (InStr(s, "Script pie") > 0)
s = d.DataTableHTML
WScript.Echo "table " & (InStr(s, "<table") > 0) & " " & (InStr(s, "North") > 0)

Set e = CreateObject(progId)
WScript.Echo "second width " & e.Width

On Error Resume Next
d.SaveGIFPie "C:\no\such\folder\x.gif"
WScript.Echo "unwritable " & Hex(Err.Number) & " " & Err.Source & " " & Err.Description
Err.Clear
d.SaveSVGPie "C:\no\such\folder\x.svg"
WScript.Echo "unwritable svg " & Hex(Err.Number) & " " & Err.Description
Err.Clear
d.Scale = "big"
WScript.Echo "scale type " & Err.Number
Err.Clear
s = d.Base64Out(9, 0)
WScript.Echo "graph type " & Hex(Err.Number) & " " & Err.Description
Err.Clear
d.Width = "wide"
WScript.Echo "wrong type " & Err.Number
Err.Clear
Set e = CreateObject("Plotvane64.NoSuchClass")
WScript.Echo "unknown progid " & Err.Number
Err.Clear
On Error GoTo 0
WScript.Echo "script done"
