"""Reads a CSV or XLSX file with the standard library and prints what a reader sees, as JSON.

csv FILE:  {"rows": [[field, ...], ...]}  (csv module, UTF-8, strict)
xlsx FILE: {"sheets": [{"name", "frozen", "autofilter", "cells": {"A1": {"t", "v", "fmt",
           "bold"}}, "charts": [{"kind", "title", "series": [{"name", "categories",
           "values"}]}]}]}  (zipfile and the XML parser; the workbook must be a valid package;
           a chart's references are the formulas the spreadsheet draws it from)
"""
import csv
import json
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
      "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"
BUILTIN = {0: "General", 14: "mm-dd-yy"}
CHART = "http://schemas.openxmlformats.org/drawingml/2006/chart"
DRAW = "http://schemas.openxmlformats.org/drawingml/2006/main"
PKG_REL = "{http://schemas.openxmlformats.org/package/2006/relationships}Relationship"


def part_rels(z, part):
    """The relationships of a package part: id -> target path inside the package."""
    folder, name = part.rsplit("/", 1)
    rels = folder + "/_rels/" + name + ".rels"
    if rels not in z.namelist():
        return {}
    out = {}
    for r in ET.fromstring(z.read(rels)).iter(PKG_REL):
        target = r.get("Target")
        parts = (target.lstrip("/") if target.startswith("/") else folder + "/" + target).split("/")
        path = []
        for p in parts:
            if p == "..":
                path.pop()
            elif p != ".":
                path.append(p)
        out[r.get("Id")] = "/".join(path)
    return out


def read_charts(z, sheet_part):
    charts = []
    for drawing in part_rels(z, sheet_part).values():
        if "/drawings/" not in drawing:
            continue
        for chart_part in part_rels(z, drawing).values():
            if "/charts/" not in chart_part:
                continue
            xml = ET.fromstring(z.read(chart_part))
            plot = xml.find("{%s}chart/{%s}plotArea" % (CHART, CHART))
            kind = next((c.tag.split("}")[1] for c in plot if c.tag.endswith("Chart")), None)
            title = "".join(t.text or "" for t in xml.iter("{%s}t" % DRAW))
            series = []
            for ser in plot.iter("{%s}ser" % CHART):
                def ref(tag):
                    node = ser.find("{%s}%s//{%s}f" % (CHART, tag, CHART))
                    return None if node is None else node.text
                series.append({"name": ref("tx"), "categories": ref("cat"),
                               "values": ref("val")})
            charts.append({"kind": kind, "title": title, "series": series})
    return charts


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as f:
        return {"rows": list(csv.reader(f, strict=True))}


def read_xlsx(path):
    with zipfile.ZipFile(path) as z:
        bad = z.testzip()
        if bad:
            raise SystemExit("corrupt member " + bad)
        styles = ET.fromstring(z.read("xl/styles.xml"))
        codes = dict(BUILTIN)
        for nf in styles.findall("m:numFmts/m:numFmt", NS):
            codes[int(nf.get("numFmtId"))] = nf.get("formatCode")
        fonts = [f.find("m:b", NS) is not None for f in styles.findall("m:fonts/m:font", NS)]
        xfs = [(codes.get(int(x.get("numFmtId", "0")), "?"), fonts[int(x.get("fontId", "0"))])
               for x in styles.findall("m:cellXfs/m:xf", NS)]
        shared = []
        if "xl/sharedStrings.xml" in z.namelist():
            sst = ET.fromstring(z.read("xl/sharedStrings.xml"))
            shared = ["".join(x.text or "" for x in si.iter("{%s}t" % NS["m"]))
                      for si in sst.findall("m:si", NS)]
        book = ET.fromstring(z.read("xl/workbook.xml"))
        rels = ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))
        targets = {r.get("Id"): r.get("Target") for r in rels}
        sheets = []
        for s in book.findall("m:sheets/m:sheet", NS):
            part = "xl/" + targets[s.get(REL)]
            xml = ET.fromstring(z.read(part))
            pane = xml.find("m:sheetViews/m:sheetView/m:pane", NS)
            filt = xml.find("m:autoFilter", NS)
            cells = {}
            for c in xml.findall("m:sheetData/m:row/m:c", NS):
                t = c.get("t", "n")
                if t == "inlineStr":
                    t, v = "str", "".join(x.text or "" for x in c.iter("{%s}t" % NS["m"]))
                else:
                    node = c.find("m:v", NS)
                    v = None if node is None else node.text
                    if t == "s":
                        t, v = "str", shared[int(v)]
                fmt, bold = xfs[int(c.get("s", "0"))]
                cells[c.get("r")] = {"t": t, "v": v, "fmt": fmt, "bold": bold}
            sheets.append({"name": s.get("name"),
                           "frozen": pane.get("topLeftCell") if pane is not None and
                           pane.get("state") == "frozen" else None,
                           "autofilter": filt.get("ref") if filt is not None else None,
                           "cells": cells, "charts": read_charts(z, part)})
        return {"sheets": sheets}


if __name__ == "__main__":
    mode, path = sys.argv[1], sys.argv[2]
    print(json.dumps(read_csv(path) if mode == "csv" else read_xlsx(path)))
