"""Calculated columns, automatic expansion and custom table styles, through
the host."""
import json

import pytest

from conftest import S1, S2, built, cell, rebuilt

SID = json.dumps(S1)
SID2 = json.dumps(S2)


def value(e, row, col):
    return json.loads(e.compute_get_cell_value(SID, row, col))


def formula(e, row, col):
    return e.compute_get_value_for_editing(SID, row, col)


def book():
    """T over A1:B6 (rows 0 to 5) with a header row; a totals row comes from
    the snapshot's table. A holds 1 to 4 in the data rows."""
    cells = [cell(0x11, 0, 0, "N"), cell(0x12, 0, 1, "M"), cell(0x13, 5, 1, "total")]
    cells += [cell(0x20 + r, r, 0, r) for r in range(1, 5)]
    return built({"sheets": [{"id": S1, "name": "S", "rows": 10, "cols": 5, "cells": cells},
                             {"id": S2, "name": "S2", "rows": 10, "cols": 5, "cells": []}],
                  "tables": [{"name": "T", "sheet": S1.replace("-", ""), "start_row": 0, "start_col": 0,
                              "end_row": 5, "end_col": 1, "columns": ["N", "M"], "has_headers": True,
                              "has_totals": True}]})


def test_calculated_column_is_one_edit():
    e = book()
    patches, report = e.compute_set_calculated_column_formula("t", 1, "=A2*10")
    assert isinstance(patches, bytes)
    assert sorted((c["row"], c["col"]) for c in json.loads(report)["recalc"]["changedCells"]) == [
        (r, 1) for r in range(1, 5)]
    # The same text in every data row: a relative reference is not shifted.
    assert [formula(e, r, 1) for r in range(1, 5)] == ["=A2*10"] * 4
    assert [value(e, r, 1) for r in range(1, 5)] == [10.0] * 4
    assert value(e, 0, 1) == "M" and value(e, 5, 1) == "total"  # header and totals rows stay
    assert [formula(e, r, 1) for r in range(1, 5)] == [formula(rebuilt(e), r, 1) for r in range(1, 5)]
    # One undo takes the whole column's writes back.
    e.compute_undo()
    assert [formula(e, r, 1) for r in range(1, 5)] == [""] * 4


def test_calculated_column_texts_and_columns_past_the_table():
    e = book()
    e.compute_set_calculated_column_formula("T", 2, "42")  # column index = count: just right of the table
    assert [value(e, r, 2) for r in range(1, 5)] == [42.0] * 4 and formula(e, 1, 2) == "42"
    assert value(e, 0, 2) is None and value(e, 5, 2) is None
    e.compute_set_calculated_column_formula("T", 1, "=[@N]*2")
    assert [value(e, r, 1) for r in range(1, 5)] == [2.0, 4.0, 6.0, 8.0]
    with pytest.raises(RuntimeError, match="^Evaluation error: Table not found: U$"):
        e.compute_set_calculated_column_formula("U", 0, "=1")
    with pytest.raises(RuntimeError, match="Invalid input"):
        e.compute_set_calculated_column_formula("T", 4294967295, "=1")


def test_formulas_to_a_row():
    e = book()
    _, report = e.compute_apply_calculated_formulas_to_row("T", 2, '[[1, "=A3+1"], [3, "x"], [1, "=A3+2"]]')
    assert formula(e, 2, 1) == "=A3+2" and value(e, 2, 1) == 4.0 and value(e, 2, 3) == "x"
    e.compute_undo()
    assert formula(e, 2, 1) == "" and value(e, 2, 3) is None
    patches, report = e.compute_apply_calculated_formulas_to_row("T", 2, "[]")
    assert patches == b"\x00\x00" and json.loads(report)["recalc"]["changedCells"] == []
    with pytest.raises(ValueError):
        e.compute_apply_calculated_formulas_to_row("T", 2, '[[1]]')


def test_header_only_table_writes_nothing():
    e = built({"sheets": [{"id": S1, "name": "S", "rows": 10, "cols": 5, "cells": []}]})
    e.compute_create_table(SID, "H", 3, 0, 3, 1, "[]", True)
    patches, report = e.compute_set_calculated_column_formula("H", 0, "=1")
    assert patches == b"\x00\x00" and json.loads(report)["recalc"]["changedCells"] == []
    assert value(e, 3, 0) is None


def test_check_only_methods_compare_names_exactly():
    e = book()
    for call in (lambda n: e.compute_add_calculated_column(n, "C", "=1"),
                 lambda n: e.compute_update_calculated_column(n, 0, "=1"),
                 lambda n: e.compute_remove_calculated_column(n, 0)):
        assert json.loads(call("T"))["recalc"]["changedCells"] == []
        with pytest.raises(RuntimeError, match="^Evaluation error: Table not found: t$"):
            call("t")
    assert value(e, 1, 1) is None


def test_auto_expansion_never_grows():
    e = book()
    e.compute_set_cell(SID, json.dumps("00000000-0000-0000-0000-0000000000ff"), 6, 0, "5")
    assert json.loads(e.compute_detect_auto_expansion(SID, "T")) == {"shouldExpand": False, "newEndRow": 5,
                                                                     "newEndCol": 1}
    assert list(json.loads(e.compute_detect_auto_expansion(SID, "T"))) == ["shouldExpand", "newEndRow", "newEndCol"]
    assert json.loads(e.compute_apply_auto_expansion(SID, "T"))["recalc"]["changedCells"] == []
    assert json.loads(e.compute_get_table_by_name("T"))["range"]["endRow"] == 5
    for sid, name in ((SID2, "T"), (SID, "t")):
        for call in (e.compute_detect_auto_expansion, e.compute_apply_auto_expansion):
            with pytest.raises(RuntimeError, match=f"^Evaluation error: Table not found: {name} in sheet$"):
                call(sid, name)


def style(name, **extra):
    s = {"id": "s-" + name, "name": name, "createdAt": 1, "updatedAt": 2.5, "headerRow": {"fill": "#112233"},
         "totalRow": {}, "firstColumn": {"fontBold": True}, "lastColumn": {}, "rowStripes": {"stripeSize": 1},
         "columnStripes": {"stripeSize": 2, "stripe1Fill": "", "stripe2Fill": None}, "wholeTable": {}}
    s.update(extra)
    return json.dumps(s)


def test_custom_styles_replace_by_name_and_list_in_name_order():
    e = book()
    report = json.loads(e.compute_create_custom_table_style(style("beta", description="dropped")))
    assert report["tableChanges"] == [{"name": "beta", "sheetId": "", "kind": "Set"}] and report["data"] == "beta"
    e.compute_create_custom_table_style(style("Alpha"))
    e.compute_create_custom_table_style(style("alpha2"))
    e.compute_create_custom_table_style(style("beta", id="again"))
    listed = json.loads(e.compute_get_all_custom_table_styles())
    assert [s["name"] for s in listed] == ["Alpha", "alpha2", "beta"] and listed[2]["id"] == "again"
    text = e.compute_get_all_custom_table_styles()
    assert text.startswith('[{"id":"s-Alpha","name":"Alpha","createdAt":1.0,"updatedAt":2.5,'
                           '"headerRow":{"fill":"#112233"},"totalRow":{},"firstColumn":{"fontBold":true},'
                           '"lastColumn":{},"rowStripes":{"stripeSize":1},'
                           '"columnStripes":{"stripeSize":2,"stripe1Fill":""},"wholeTable":{}}')
    # Update stores under the key given, whatever the style's own name says.
    json.loads(e.compute_update_custom_table_style("gamma", style("other")))
    assert [s["name"] for s in json.loads(e.compute_get_all_custom_table_styles())][-1] == "other"
    e.compute_delete_custom_table_style("beta")
    e.compute_delete_custom_table_style("nothing")
    assert [s["name"] for s in json.loads(e.compute_get_all_custom_table_styles())] == ["Alpha", "alpha2", "other"]
    # Kept in engine memory: a new engine on the document has none.
    assert rebuilt(e).compute_get_all_custom_table_styles() == "[]"


@pytest.mark.parametrize("text, message", [
    (json.dumps({k: v for k, v in json.loads(style("x")).items() if k != "wholeTable"}), "missing field `wholeTable`"),
    (json.dumps({k: v for k, v in json.loads(style("x")).items() if k not in ("id", "wholeTable")}), "missing field `id`"),
    (style("x", createdAt="1"), "invalid type"),
    (style("x", headerRow=None), "invalid type"),
    (style("x", rowStripes={"stripeSize": 256}), "invalid value"),
    (style("x", rowStripes={"stripeSize": -1}), "invalid value"),
    (style("x", headerRow={"fontBold": 1}), "expected a boolean"),
    (style("x", headerRow=[None] * 6), "struct TableElementStyle with 7 elements"),
    ('["i", "n", 0, 0]', "struct CustomTableStyleConfig with 11 elements"),
])
def test_style_argument_refused(text, message):
    e = book()
    with pytest.raises(ValueError, match=message):
        e.compute_create_custom_table_style(text)
    assert e.compute_get_all_custom_table_styles() == "[]"


def test_table_format_follows_the_stored_style(node):
    e = built({"sheets": [{"id": S1, "name": "S", "rows": 10, "cols": 5, "cells": []}]})
    e.compute_create_table(SID, "T", 3, 1, 6, 3, "[]", True)

    def fmt(row, col):
        text = e.compute_resolve_table_format_at_cell(SID, row, col)
        return None if text == "null" else json.loads(text)

    def restyle(**members):
        node.edit_engine(e, [{"op": "map.set", "path": ["map", "workbook", "tables", "T"], "key": k, "value": v}
                             for k, v in members.items()])

    restyle(styleName="TableStyleLight9", showColumnStripes=True)
    assert fmt(3, 1) == {"fontColor": "#ed7d31", "bold": True, "backgroundColor": "#ffffff"}
    # Rows band from the first data row; with both bandings on, rows decide.
    assert fmt(4, 2) == {"fontColor": "#000000", "backgroundColor": "#ffffff"}
    assert fmt(5, 2) == {"fontColor": "#000000", "backgroundColor": "#fce4d6"}
    assert fmt(5, 3) == fmt(5, 2)
    restyle(showLastColumn=True)
    assert fmt(5, 3)["bold"] is True and fmt(5, 2).get("bold") is None
    # Just outside the table, and on another sheet: nothing.
    assert fmt(7, 2) is None and fmt(4, 4) is None and fmt(2, 1) is None
    assert e.compute_resolve_table_format_at_cell(SID2, 4, 2) == "null"
    restyle(styleName="MyCustom", showLastColumn=False)
    assert fmt(3, 1) == {"fontColor": "#ffffff", "bold": True, "backgroundColor": "#4472c4"}
