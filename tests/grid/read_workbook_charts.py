#!/usr/bin/python3
# Reads an exported workbook with openpyxl, a reader of its own, and prints what a test checks
# as JSON: every cell of the first sheet (value, type, number format) and every chart on it
# (kind, anchor, title, and each series' name, category and value references).
#   read_workbook_charts.py WORKBOOK
import json
import sys

import openpyxl


def text_of(title):
    """The plain text of a chart or axis title, or None."""
    if title is None or title.tx is None or title.tx.rich is None:
        return None
    return "".join(run.t for paragraph in title.tx.rich.p for run in (paragraph.r or []))


def reference(data):
    """The formula a series part refers to (numbers or texts), or None."""
    if data is None:
        return None
    for ref in (getattr(data, "numRef", None), getattr(data, "strRef", None)):
        if ref is not None:
            return ref.f
    return None


def main(path):
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                cells[cell.coordinate] = {"value": cell.value, "type": cell.data_type, "format": cell.number_format}
    charts = []
    for chart in sheet._charts:
        anchor = chart.anchor._from
        charts.append({
            "kind": type(chart).__name__,
            "anchor": [anchor.row, anchor.col],
            "title": text_of(chart.title),
            "series": [{"name": series.tx.strRef.f if series.tx is not None and series.tx.strRef is not None else None,
                        "categories": reference(series.cat),
                        "values": reference(series.val)} for series in chart.series],
        })
    print(json.dumps({"sheets": book.sheetnames, "cells": cells, "charts": charts}, ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1])
