"""Cell hyperlinks: set, read, remove and clear by rectangle, each edit one
undo step that a synced engine, a rebuilt one and a Yjs peer read alike;
links written by a peer (with imported keys) are kept as the file needs."""
import json

import pytest

from conftest import S1, S2, cell, native, rebuilt, replicas_agree, sync, undo_depth

SID, SID2 = json.dumps(S1), json.dumps(S2)
S1_HEX = S1.replace("-", "")
HEX = "{:032x}".format


CLIENT = 7000
DOCS = [None]  # the peer document the last doc() call made


def plain(v):
    if isinstance(v, dict) and len(v) == 1 and ("$map" in v or "$array" in v):
        return plain(next(iter(v.values())))
    if isinstance(v, dict):
        return {k: plain(x) for k, x in v.items()}
    return [plain(x) for x in v] if isinstance(v, list) else v


def doc(node, e, name="d"):
    """The engine's sheet S1 as a Yjs peer reads it."""
    global CLIENT
    CLIENT += 1
    name = f"{name}{CLIENT}"
    node.new_doc(name, CLIENT)
    node.apply(name, e.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc=name, roots={"sheets": "map"})).decode())
    DOCS[0] = name
    return plain(dump)["sheets"][S1_HEX]


def links(e, rows=6, cols=4):
    return {(r, c): json.loads(e.compute_get_hyperlink(SID, r, c)) for r in range(rows) for c in range(cols)
            if e.compute_get_hyperlink(SID, r, c) != "null"}


def storage_empty_result():
    """The empty report: no recalculation, no changes, no data."""
    e = native.ComputeEngine(json.dumps({"sheets": [{"id": S1, "name": "S", "rows": 1, "cols": 1, "cells": []}]}))
    e.take_lifecycle_result()
    return e.compute_remove_hyperlink(SID, 0, 0)


def set_value(e, row, col, text):
    """Types a value; the patch bytes of the reply."""
    return e.compute_batch_set_cells_by_position(json.dumps([[S1, row, col, text]]), False)[0]


@pytest.fixture
def book(node):
    # A1 = 1; B2 an empty cell with a stored format (placed, no cell entry).
    snap = {"sheets": [{"id": S1, "name": "S", "rows": 4, "cols": 4, "cells": [cell(0x11, 0, 0, 1)]}]}
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    sheet = doc(node, e, "p")
    path = ["map", "sheets", S1_HEX]
    # C1 an empty cell with a comment, placed likewise.
    place = lambda n, r, c: [
        {"op": "map.set", "path": path + ["cellGrid"], "key": sheet["rowOrder"][r] + ":" + sheet["colOrder"][c],
         "value": HEX(n)},
        {"op": "map.set", "path": path + ["cellPos"], "key": HEX(n),
         "value": sheet["rowOrder"][r] + ":" + sheet["colOrder"][c]}]
    e.compute_apply_sync_update(node.edit(DOCS[0], place(0x22, 1, 1) + place(0x33, 0, 2) + [
        {"op": "map.set", "path": path + ["properties"], "key": HEX(0x22), "value": {"$map": [["bo", True]]}},
        {"op": "map.set", "path": path + ["comments"], "key": "c1", "value": {"$map": [["id", "c1"], ["cellRef", HEX(0x33)]]}},
    ]))
    return e


def check_replicas(e, change, node):
    """Runs the change: one undo step that every replica reads alike; it
    answers the empty report. The links after it."""
    assert json.loads(replicas_agree(e, change, links, node)) == json.loads(storage_empty_result())
    return links(e)


@pytest.mark.parametrize("url", ["https://example.com/a?b=1", 'say "hi" \\ there', "", "#Sheet2!A1", "ü ☃"])
def test_set_then_get(book, node, url):
    after = check_replicas(book, lambda e: e.compute_set_hyperlink(SID, 0, 0, url), node)
    assert after == {(0, 0): url}
    if url.isascii():
        assert book.compute_get_hyperlink(SID, 0, 0) == json.dumps(url)


@pytest.mark.parametrize("sheet, row, col", [(SID, 2, 2), (SID, 40, 0), (SID, 0, 40), (SID, 4_294_967_295, 0),
                                             (SID2, 0, 0)])
def test_get_where_no_link_is(book, sheet, row, col):
    assert book.compute_get_hyperlink(sheet, row, col) == "null"


def test_a_link_on_an_empty_position_makes_a_placed_cell_and_removal_takes_it(book, node):
    assert check_replicas(book, lambda e: e.compute_set_hyperlink(SID, 2, 3, "u"), node) == {(2, 3): "u"}
    sheet = doc(node, book)
    key = sheet["rowOrder"][2] + ":" + sheet["colOrder"][3]
    cid = sheet["cellGrid"][key]
    assert sheet["cells"][cid] == {"v": None, "h": "u"} and sheet["cellPos"][cid] == key
    check_replicas(book, lambda e: e.compute_remove_hyperlink(SID, 2, 3), node)
    sheet = doc(node, book)
    assert cid not in sheet["cells"] and key not in sheet["cellGrid"] and cid not in sheet["cellPos"]
    assert book.compute_get_cell_id_at(SID, 2, 3) == rebuilt(book).compute_get_cell_id_at(SID, 2, 3) == "null"
    # The position takes a value afterwards like any empty one.
    set_value(book, 2, 3, "5")
    assert json.loads(book.compute_get_cell_value(SID, 2, 3)) == 5.0


def test_removal_on_a_cell_with_a_value_takes_only_the_link_keys(book, node):
    path = ["map", "sheets", S1_HEX, "cells", HEX(0x11)]
    doc(node, book, "p")
    book.compute_apply_sync_update(node.edit(DOCS[0], [
        {"op": "map.set", "path": path, "key": k, "value": v}
        for k, v in [("h", "x"), ("hl", "S!A1"), ("hd", "shown"), ("ht", "tip"), ("hu", "{U}"), ("hr", "A1:B2"),
                     ("ho", 3)]]))
    assert links(book) == {(0, 0): "x"}
    check_replicas(book, lambda e: e.compute_remove_hyperlink(SID, 0, 0), node)
    entry = doc(node, book)["cells"][HEX(0x11)]
    assert entry["v"] == 1 and not {"h", "hl", "hd", "ht"} & entry.keys()
    assert (entry["hu"], entry["hr"], entry["ho"]) == ("{U}", "A1:B2", 3)
    # Setting again replaces the target and leaves the imported keys.
    book.compute_set_hyperlink(SID, 0, 0, "y")
    assert doc(node, book)["cells"][HEX(0x11)]["hu"] == "{U}"


def bold(e, row, col):
    return json.loads(e.compute_query_range(SID, row, col, row, col))["cells"][0].get("format", {}).get("bold")


def test_a_formatted_or_commented_empty_cell_keeps_its_identity(book, node):
    check_replicas(book, lambda e: e.compute_set_hyperlink(SID, 1, 1, "f"), node)
    sheet = doc(node, book)
    assert sheet["cells"][HEX(0x22)] == {"v": None, "h": "f"}
    book.compute_remove_hyperlink(SID, 1, 1)
    sheet = doc(node, book)
    assert HEX(0x22) not in sheet["cells"] and sheet["cellPos"][HEX(0x22)]
    assert bold(book, 1, 1) and bold(rebuilt(book), 1, 1)
    # A comment keeps its cell's place the same way.
    book.compute_set_hyperlink(SID, 0, 2, "c")
    book.compute_remove_hyperlink(SID, 0, 2)
    sheet = doc(node, book)
    assert HEX(0x33) not in sheet["cells"] and sheet["cellPos"][HEX(0x33)]
    for e in (book, rebuilt(book)):
        assert [json.loads(e.compute_get_cell_id_at(SID, r, c)) for r, c in [(1, 1), (0, 2)]] == [HEX(0x22), HEX(0x33)]


def test_positions_past_the_sheet_grow_it_and_past_the_limits_are_refused(book, node):
    assert check_replicas(book, lambda e: e.compute_set_hyperlink(SID, 5, 3, "far"), node) == {(5, 3): "far"}
    assert doc(node, book)["rowOrder"][5]
    for args in [(1_048_576, 0), (0, 16_384)]:
        with pytest.raises(RuntimeError, match="^Invalid input: "):
            book.compute_set_hyperlink(SID, *args, "x")
        with pytest.raises(RuntimeError):
            book.compute_remove_hyperlink(SID, *args)
    for call in [lambda: book.compute_set_hyperlink(SID2, 0, 0, "x"), lambda: book.compute_remove_hyperlink(SID2, 0, 0),
                 lambda: book.compute_clear_hyperlinks_in_range(SID2, 0, 0, 1, 1)]:
        with pytest.raises(RuntimeError, match="^Sheet not found: "):
            call()
    with pytest.raises(OverflowError):
        book.compute_set_hyperlink(SID, -1, 0, "x")
    assert links(book) == {(5, 3): "far"}


def test_removing_or_clearing_nothing_changes_nothing(book):
    depth = undo_depth(book)
    assert json.loads(book.compute_remove_hyperlink(SID, 0, 0)) == json.loads(book.compute_set_hyperlink(SID, 0, 0, "z"))
    book.compute_clear_hyperlinks_in_range(SID, 3, 0, 0, 3)  # end row before start
    book.compute_clear_hyperlinks_in_range(SID, 0, 3, 3, 0)
    assert links(book) == {(0, 0): "z"} and undo_depth(book) == depth + 1


def test_clearing_a_whole_column_is_one_undo_step(book, node):
    for r in range(3):
        book.compute_set_hyperlink(SID, r, 0, f"l{r}")
    book.compute_set_hyperlink(SID, 0, 1, "other column")
    after = check_replicas(book, lambda e: e.compute_clear_hyperlinks_in_range(SID, 0, 0, 1_048_575, 0), node)
    assert after == {(0, 1): "other column"}
    assert json.loads(book.compute_get_cell_value(SID, 0, 0)) == 1.0


def test_a_registered_viewport_sees_the_hyperlink_flag(book):
    from test_viewport_patches import decode_set
    book.compute_register_viewport("v", SID, 0, 0, 10, 5)
    book.compute_set_hyperlink(SID, 2, 2, "u")
    patches = set_value(book, 3, 3, "1")
    [(key, patch)] = decode_set(patches)
    flags = {(c["row"], c["col"]): c["flags"] for c in patch["cells"]}
    assert flags[(2, 2)] & 0x40 and not flags[(3, 3)] & 0x40
    book.compute_remove_hyperlink(SID, 2, 2)
    patches = set_value(book, 3, 3, "2")
    [(key, patch)] = decode_set(patches)
    assert (2, 2) in {(c["row"], c["col"]) for c in patch["cells"]}


def test_a_copied_sheet_keeps_its_links_apart_from_the_source(book):
    book.compute_set_hyperlink(SID, 0, 0, "src")
    book.compute_set_hyperlink(SID, 2, 2, "empty one")
    copy = json.dumps(json.loads(book.compute_copy_sheet(SID, "Copy"))[0])
    read = lambda e, s: {(r, c): e.compute_get_hyperlink(s, r, c) for r, c in [(0, 0), (2, 2)]}
    assert read(book, copy) == read(book, SID) == {(0, 0): '"src"', (2, 2): '"empty one"'}
    book.compute_remove_hyperlink(copy, 2, 2)
    book.compute_set_hyperlink(copy, 0, 0, "copy")
    assert read(book, SID) == {(0, 0): '"src"', (2, 2): '"empty one"'}
    assert read(book, copy) == read(rebuilt(book), copy) == {(0, 0): '"copy"', (2, 2): "null"}
