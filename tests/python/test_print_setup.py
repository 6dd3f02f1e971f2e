"""Print area, print titles and print settings: stored in the sheet's meta
map, read back as stored, one undo step per change, and the same on every
replica."""
import json

import pytest

from conftest import S1, S2, built, rebuilt

SID = json.dumps(S1)
MISSING = json.dumps(S2)
SIX = {"gridlines": True, "headings": False, "hCentered": True, "vCentered": False, "blackAndWhite": False,
       "draft": True}
EMPTY_SETTINGS = {"paperSize": None, "orientation": None, "scale": None, "fitToWidth": None, "fitToHeight": None,
                  "gridlines": False, "headings": False, "hCentered": False, "vCentered": False, "margins": None,
                  "headerFooter": None, "blackAndWhite": False, "draft": False, "firstPageNumber": None,
                  "hasPrintOptions": False, "useFirstPageNumber": False, "hasPageSetup": False}


@pytest.fixture
def book():
    return built({"sheets": [{"id": S1, "name": "Sheet1", "rows": 10, "cols": 5, "cells": []}]})


def undo_depth(e):
    return json.loads(e.compute_get_undo_state())["undoDepth"]


def setup_of(e, sid=SID):
    return (e.compute_get_print_area(sid), e.compute_get_print_titles(sid),
            json.loads(e.compute_get_print_settings(sid)))


def sync(src, dst):
    dst.compute_apply_sync_update(src.compute_encode_diff(dst.compute_encode_state_vector()))


@pytest.mark.parametrize("area, stored", [
    # Inverted and past the used range: stored as given.
    ('{"startRow": 5, "startCol": 2, "endRow": 1, "endCol": 0}', '{"startRow":5,"startCol":2,"endRow":1,"endCol":0}'),
    ('{"endCol": 300, "startRow": 0, "startCol": 0, "endRow": 99999, "x": 1}',
     '{"startRow":0,"startCol":0,"endRow":99999,"endCol":300}'),
    ("[1, 2, 3, 4]", '{"startRow":1,"startCol":2,"endRow":3,"endCol":4}'),
    ("null", "null"),
])
def test_print_area_is_stored_as_given(book, area, stored):
    assert json.loads(book.compute_set_print_area(SID, area)) == json.loads(book.compute_set_print_area(SID, area))
    assert book.compute_get_print_area(SID) == stored
    assert rebuilt(book).compute_get_print_area(SID) == stored


@pytest.mark.parametrize("area, error, message", [
    ('{"startRow": 0, "startCol": 0, "endRow": 1}', ValueError, "missing field `endCol`"),
    ('{"startRow": -1, "startCol": 0, "endRow": 1, "endCol": 1}', ValueError, "invalid value: integer `-1`"),
    ("[1, 2, 3]", ValueError, "invalid length 3"),
    ('{"startRow": 0, "startCol": 0, "endRow": 1048576, "endCol": 1}', RuntimeError, "Invalid input: "),
    ('{"startRow": 0, "startCol": 16384, "endRow": 1, "endCol": 1}', RuntimeError, "Invalid input: "),
])
def test_bad_print_area_writes_nothing(book, area, error, message):
    book.compute_set_print_area(SID, "[1, 1, 2, 2]")
    with pytest.raises(error) as exc:
        book.compute_set_print_area(SID, area)
    assert message in str(exc.value)
    assert book.compute_get_print_area(SID) == '{"startRow":1,"startCol":1,"endRow":2,"endCol":2}'
    assert undo_depth(book) == 1


@pytest.mark.parametrize("titles, stored", [
    ('{"repeatRows": [0, 1]}', '{"repeatRows":[0,1]}'),
    ('{"repeatCols": [0, 1], "repeatRows": null}', '{"repeatCols":[0,1]}'),
    ('{"repeatRows": [2, 3], "repeatCols": [4, 4]}', '{"repeatRows":[2,3],"repeatCols":[4,4]}'),
    ("[[1, 0], null]", '{"repeatRows":[1,0]}'),
    ("{}", "{}"),
])
def test_print_titles(book, titles, stored):
    book.compute_set_print_titles(SID, '{"repeatRows": [7, 8]}')
    book.compute_set_print_titles(SID, titles)
    assert book.compute_get_print_titles(SID) == stored
    assert rebuilt(book).compute_get_print_titles(SID) == stored


@pytest.mark.parametrize("titles, error, message", [
    ('{"repeatRows": [0]}', ValueError, "invalid length 1"),
    ('{"repeatRows": [0, 1, 2]}', ValueError, "trailing characters"),
    ('{"repeatRows": [0, 1], "repeatRows": [0, 1]}', ValueError, "duplicate field `repeatRows`"),
    ('{"repeatCols": [0, 16384]}', RuntimeError, "Invalid input: "),
    ('{"repeatRows": [1048576, 1]}', RuntimeError, "Invalid input: "),
])
def test_bad_print_titles_write_nothing(book, titles, error, message):
    with pytest.raises(error) as exc:
        book.compute_set_print_titles(SID, titles)
    assert message in str(exc.value)
    assert book.compute_get_print_titles(SID) == "{}"
    assert undo_depth(book) == 0


FULL = {**SIX, "paperSize": 9, "orientation": "sideways", "scale": 0, "fitToWidth": 4294967295, "fitToHeight": None,
        "margins": {"left": 0.7, "right": 0.7, "top": 0.75, "bottom": 0.75, "header": 0.3, "footer": 0},
        "headerFooter": {"oddHeader": "&CPage &P", "differentOddEven": False, "differentFirst": True,
                         "alignWithMargins": True},
        "firstPageNumber": 3, "pageOrder": "overThenDown", "usePrinterDefaults": False, "horizontalDpi": 600,
        "verticalDpi": 300, "rId": "rId1", "hasPrintOptions": True, "useFirstPageNumber": True,
        "hasPageSetup": True, "cellComments": "atEnd", "printErrors": "blank"}
FULL_READ = {**FULL, "margins": {"top": 0.75, "bottom": 0.75, "left": 0.7, "right": 0.7, "header": 0.3,
                                 "footer": 0.0},
             "headerFooter": {"oddHeader": "&CPage &P", "oddFooter": None, "evenHeader": None, "evenFooter": None,
                              "firstHeader": None, "firstFooter": None, "differentOddEven": False,
                              "differentFirst": True, "alignWithMargins": True}}
FULL_READ.pop("fitToHeight")


@pytest.mark.parametrize("settings, expected", [
    (SIX, {**EMPTY_SETTINGS, **SIX}),
    ({**SIX, "margins": None, "headerFooter": None, "usePrinterDefaults": None, "GRIDLINES": 1},
     {**EMPTY_SETTINGS, **SIX}),
    (FULL, {**EMPTY_SETTINGS, **FULL_READ}),
    # The array form: fourteen values in the reply's key order, the rest defaulted.
    ([None, "portrait", 100, None, None, True, True, False, False, None, None, False, True, 2],
     {**EMPTY_SETTINGS, "orientation": "portrait", "scale": 100, "gridlines": True, "headings": True, "draft": True,
      "firstPageNumber": 2}),
])
def test_print_settings_round_trip(book, settings, expected):
    book.compute_set_print_settings(SID, json.dumps(FULL))
    book.compute_set_print_settings(SID, json.dumps(settings))  # the whole record is replaced
    got = book.compute_get_print_settings(SID)
    assert json.loads(got) == expected
    assert rebuilt(book).compute_get_print_settings(SID) == got


def test_print_settings_key_order(book):
    book.compute_set_print_settings(SID, json.dumps(FULL))
    assert list(json.loads(book.compute_get_print_settings(SID))) == [
        "paperSize", "orientation", "scale", "fitToWidth", "fitToHeight", "gridlines", "headings", "hCentered",
        "vCentered", "margins", "headerFooter", "blackAndWhite", "draft", "firstPageNumber", "pageOrder",
        "usePrinterDefaults", "horizontalDpi", "verticalDpi", "rId", "hasPrintOptions", "useFirstPageNumber",
        "hasPageSetup", "cellComments", "printErrors"]


@pytest.mark.parametrize("settings, message", [
    ({k: v for k, v in SIX.items() if k != "draft"}, "missing field `draft`"),
    ({k: v for k, v in SIX.items() if k not in ("draft", "gridlines")}, "missing field `gridlines`"),
    ({**SIX, "draft": None}, "invalid type: null, expected a boolean"),
    ({**SIX, "scale": 100.0}, "invalid type: floating point `100.0`"),
    ({**SIX, "scale": 4294967296}, "invalid value: integer `4294967296`, expected u32"),
    ({**SIX, "margins": {"top": 1}}, "missing field `bottom`"),
    ({**SIX, "headerFooter": {"differentOddEven": True}}, "missing field `differentFirst`"),
    ({**SIX, "draft": True, "headings": True, "headings ": 1, "gridlines": True, "orientation": None,
      "orientation ": 2, "hCentered": False, "vCentered": False, "blackAndWhite": False, "rId": "a", "x": [],
      "paperSize": 1, "scale": 1, "fitToWidth": 1, "fitToHeight": 1, "firstPageNumber": 1, "horizontalDpi": 1,
      "verticalDpi": -1}, "invalid value: integer `-1`"),
    ([None, None, None, None, None, True, True, False, False, None, None, False, True],
     "invalid length 13, expected struct PrintSettings with 24 elements"),
])
def test_bad_print_settings_write_nothing(book, settings, message):
    with pytest.raises(ValueError) as exc:
        book.compute_set_print_settings(SID, json.dumps(settings))
    assert message in str(exc.value)
    assert json.loads(book.compute_get_print_settings(SID)) == EMPTY_SETTINGS
    assert undo_depth(book) == 0


def test_duplicate_setting_key_is_refused(book):
    with pytest.raises(ValueError, match="duplicate field `scale`"):
        book.compute_set_print_settings(SID, '{"scale": null, "draft": true, "scale": 1}')


def test_an_unknown_sheet_reads_empty_and_refuses_writes(book):
    assert setup_of(book, MISSING) == ("null", "{}", EMPTY_SETTINGS)
    for write in (lambda: book.compute_set_print_area(MISSING, "[0, 0, 1, 1]"),
                  lambda: book.compute_set_print_area(MISSING, "null"),
                  lambda: book.compute_set_print_titles(MISSING, "{}"),
                  lambda: book.compute_set_print_settings(MISSING, json.dumps(SIX))):
        with pytest.raises(RuntimeError, match="^Sheet not found: "):
            write()
    assert undo_depth(book) == 0
    assert book.compute_sync_full_state() == rebuilt(book).compute_sync_full_state()


def test_each_change_is_one_undo_step_on_every_replica(book):
    other = rebuilt(book)
    steps = [lambda: book.compute_set_print_area(SID, "[0, 0, 4, 2]"),
             lambda: book.compute_set_print_titles(SID, '{"repeatRows": [0, 0]}'),
             lambda: book.compute_set_print_settings(SID, json.dumps(FULL)),
             lambda: book.compute_set_print_area(SID, "null")]
    seen = [setup_of(book)]
    for step in steps:
        step()
        seen.append(setup_of(book))
        sync(book, other)
        assert setup_of(other) == seen[-1]
        assert setup_of(rebuilt(book)) == seen[-1]
    assert undo_depth(book) == len(steps)
    for want in reversed(seen[:-1]):
        book.compute_undo()
        sync(book, other)
        assert setup_of(book) == setup_of(other) == want
    for want in seen[1:]:
        book.compute_redo()
        assert setup_of(book) == want
    sync(book, other)
    assert setup_of(other) == seen[-1]


def test_the_setter_reply_is_empty(book):
    reply = json.loads(book.compute_set_print_area(SID, "[0, 0, 1, 1]"))
    assert reply == json.loads(book.compute_set_print_titles(SID, "{}"))
    assert reply == json.loads(book.compute_set_print_settings(SID, json.dumps(SIX)))
    assert not any(v for k, v in reply.items() if k.endswith("Changes"))


def test_a_copied_sheet_keeps_its_print_setup(book):
    book.compute_set_print_area(SID, "[1, 0, 8, 3]")
    book.compute_set_print_titles(SID, '{"repeatCols": [0, 1]}')
    book.compute_set_print_settings(SID, json.dumps(FULL))
    copy = json.dumps(json.loads(book.compute_copy_sheet(SID, "Copy"))[0])
    assert setup_of(book, copy) == setup_of(book)
    assert setup_of(rebuilt(book), copy) == setup_of(book)
    # The copy's setup is its own.
    book.compute_set_print_area(copy, "null")
    assert book.compute_get_print_area(SID) != "null"
    book.compute_undo()
    book.compute_undo()
    assert setup_of(book, copy) == ("null", "{}", EMPTY_SETTINGS)


def test_a_peer_stored_setup_reads_through_its_rules(book, node):
    meta = ["map", "sheets", S1.replace("-", ""), "meta"]
    node.edit_engine(book, [
        {"op": "map.set", "path": meta, "key": "printArea", "value": '{"startRow":1,"startCol":2,"endRow":3}'},
        {"op": "map.set", "path": meta, "key": "printTitles", "value": '{"repeatCols":[3,4]}'},
        {"op": "map.set", "path": meta, "key": "printSettings", "value": {"$map": [
            ["scale", 79.9], ["fitToWidth", "2"], ["draft", True], ["gridlines", 1], ["orientation", "landscape"],
            ["margins", '{"top":1,"bottom":1,"left":1,"right":1,"header":1}'],
            ["headerFooter", '{"differentOddEven":true,"differentFirst":false}']]}},
    ])
    area, titles, settings = setup_of(book)
    assert (area, titles) == ("null", '{"repeatCols":[3,4]}')
    assert settings == {**EMPTY_SETTINGS, "scale": 79, "draft": True, "orientation": "landscape",
                        "headerFooter": {"oddHeader": None, "oddFooter": None, "evenHeader": None,
                                         "evenFooter": None, "firstHeader": None, "firstFooter": None,
                                         "differentOddEven": True, "differentFirst": False}}
    assert setup_of(rebuilt(book)) == (area, titles, settings)


def breaks_of(e, sid=SID):
    return json.loads(e.compute_get_page_breaks(sid))


def brk(i):
    return {"id": i, "max": 16383, "manual": True}


def test_page_breaks_are_sorted_unique_and_span_the_sheet(book):
    assert book.compute_get_page_breaks(SID) == '{"rowBreaks":[],"colBreaks":[]}'
    for row in (10, 2, 7, 7):
        book.compute_add_horizontal_page_break(SID, row)
    book.compute_add_vertical_page_break(SID, 16383)
    book.compute_add_vertical_page_break(SID, 2)
    assert undo_depth(book) == 5  # the second 7 wrote nothing
    want = {"rowBreaks": [brk(2), brk(7), brk(10)], "colBreaks": [brk(2), brk(16383)]}
    assert breaks_of(book) == want and breaks_of(rebuilt(book)) == want
    book.compute_remove_horizontal_page_break(SID, 7)
    book.compute_remove_vertical_page_break(SID, 5)  # not there: nothing written
    assert undo_depth(book) == 6
    assert breaks_of(book)["rowBreaks"] == [brk(2), brk(10)]
    book.compute_remove_vertical_page_break(SID, 2)
    book.compute_remove_vertical_page_break(SID, 16383)
    assert book.compute_get_page_breaks(SID) == '{"rowBreaks":[{"id":2,"max":16383,"manual":true},' \
                                                 '{"id":10,"max":16383,"manual":true}],"colBreaks":[]}'
    book.compute_clear_all_page_breaks(SID)
    book.compute_clear_all_page_breaks(SID)  # clearing again still writes
    assert breaks_of(book) == {"rowBreaks": [], "colBreaks": []}
    assert undo_depth(book) == 10


@pytest.mark.parametrize("call, index, error", [
    ("compute_add_horizontal_page_break", 1048576, RuntimeError),
    ("compute_add_horizontal_page_break", 4294967295, RuntimeError),
    ("compute_remove_horizontal_page_break", 1048576, RuntimeError),
    ("compute_add_vertical_page_break", 16384, RuntimeError),
    ("compute_remove_vertical_page_break", 16384, RuntimeError),
    ("compute_add_horizontal_page_break", -1, OverflowError),
    ("compute_add_vertical_page_break", 4294967296, OverflowError),
])
def test_page_breaks_beyond_the_grid_are_refused(book, call, index, error):
    with pytest.raises(error) as exc:
        getattr(book, call)(SID, index)
    if error is RuntimeError:
        assert str(exc.value).startswith("Invalid input: ")
    assert breaks_of(book) == {"rowBreaks": [], "colBreaks": []} and undo_depth(book) == 0


def test_stored_break_attributes_and_duplicates_survive_an_addition(book, node):
    meta = ["map", "sheets", S1.replace("-", ""), "meta"]
    stored = [{"id": 3, "min": 5, "max": 20, "manual": False, "pt": True}, {"id": 3, "max": 9, "manual": True}]
    node.edit_engine(book, [{"op": "map.set", "path": meta, "key": "rowBreaks", "value": json.dumps(stored)},
                            {"op": "map.set", "path": meta, "key": "colBreaks", "value": "[{"}])
    assert breaks_of(book) == {"rowBreaks": stored, "colBreaks": []}
    book.compute_add_horizontal_page_break(SID, 3)  # already there
    book.compute_add_horizontal_page_break(SID, 1)
    book.compute_add_vertical_page_break(SID, 0)  # the unreadable list counts as empty
    assert breaks_of(book) == {"rowBreaks": [brk(1), *stored], "colBreaks": [brk(0)]}
    book.compute_remove_horizontal_page_break(SID, 3)
    assert breaks_of(book)["rowBreaks"] == [brk(1)]


def images_of(e, sid=SID):
    return json.loads(e.compute_get_hf_images(sid))


def pic(position, src="data:image/png;base64,AAAA", title="t", w=10.0, h=5.0):
    return {"position": position, "src": src, "title": title, "widthPt": w, "heightPt": h}


def test_header_footer_pictures_one_per_section(book):
    assert book.compute_get_hf_images(SID) == "[]"
    book.compute_set_hf_image(SID, json.dumps(pic("centerHeader")))
    book.compute_set_hf_image(SID, json.dumps(pic("leftFooter")))
    # The source is data: a path or address is stored as text, never opened.
    second = pic("centerHeader", src="file:///etc/passwd", title="", w=-1, h=0)
    book.compute_set_hf_image(SID, json.dumps(second))
    assert images_of(book) == [second, pic("leftFooter")]
    assert images_of(rebuilt(book)) == images_of(book)
    book.compute_remove_hf_image(SID, '"rightFooter"')  # nothing there: the list is rewritten as it was
    book.compute_remove_hf_image(SID, '{"centerHeader": null}')
    assert images_of(book) == [pic("leftFooter")]
    book.compute_remove_hf_image(SID, ' "leftFooter" ')
    assert book.compute_get_hf_images(SID) == "[]"
    assert undo_depth(book) == 6


def test_a_stored_list_with_two_pictures_in_one_section(book, node):
    meta = ["map", "sheets", S1.replace("-", ""), "meta"]
    two = [pic("leftHeader", title="a"), pic("rightHeader"), pic("leftHeader", title="b")]
    node.edit_engine(book, [{"op": "map.set", "path": meta, "key": "hfImages",
                             "value": json.dumps([{**two[0], "extra": 1}, *two[1:]])}])
    assert images_of(book) == two
    book.compute_set_hf_image(SID, json.dumps(pic("leftHeader", title="c")))
    assert [i["title"] for i in images_of(book)] == ["c", "t", "b"]
    book.compute_remove_hf_image(SID, '"leftHeader"')
    assert images_of(book) == [pic("rightHeader")]


@pytest.mark.parametrize("call, arg, message", [
    ("compute_remove_hf_image", "leftHeader", "expected value at line 1 column 1"),
    ("compute_remove_hf_image", '"LeftHeader"', "unknown variant `LeftHeader`, expected one of `leftHeader`"),
    ("compute_remove_hf_image", '{"leftHeader": 1}', "invalid type"),
    ("compute_set_hf_image", json.dumps({**pic("leftHeader"), "widthPt": "10"}), "invalid type: string"),
    ("compute_set_hf_image", json.dumps({k: v for k, v in pic("leftHeader").items() if k != "title"}),
     "missing field `title`"),
    ("compute_set_hf_image", json.dumps(pic("middle")), "unknown variant `middle`"),
])
def test_bad_picture_arguments(book, call, arg, message):
    with pytest.raises(ValueError) as exc:
        getattr(book, call)(SID, arg)
    assert message in str(exc.value)
    assert undo_depth(book) == 0


def test_picture_arguments_in_other_forms(book):
    book.compute_set_hf_image(SID, '["rightFooter", "s", "t", 3, 4]')
    book.compute_set_hf_image(SID, json.dumps({**pic("leftHeader"), "widthPt": 7}))
    assert images_of(book) == [pic("rightFooter", src="s", w=3.0, h=4.0), pic("leftHeader", w=7.0)]


def test_an_oversized_picture_source_is_refused(book):
    with pytest.raises(RuntimeError, match="^Invalid input: .*exceeds the limit"):
        book.compute_set_hf_image(SID, json.dumps(pic("leftHeader", src="A" * ((16 << 20) + 1))))
    assert images_of(book) == [] and undo_depth(book) == 0


def test_break_and_picture_writes_refuse_an_unknown_sheet(book):
    assert breaks_of(book, MISSING) == {"rowBreaks": [], "colBreaks": []} and images_of(book, MISSING) == []
    for call, arg in [("compute_add_horizontal_page_break", 1), ("compute_remove_horizontal_page_break", 1),
                      ("compute_add_vertical_page_break", 1), ("compute_remove_vertical_page_break", 1),
                      ("compute_set_hf_image", json.dumps(pic("leftHeader"))),
                      ("compute_remove_hf_image", '"leftHeader"')]:
        with pytest.raises(RuntimeError, match="^Sheet not found: "):
            getattr(book, call)(MISSING, arg)
    with pytest.raises(RuntimeError, match="^Sheet not found: "):
        book.compute_clear_all_page_breaks(MISSING)
    assert undo_depth(book) == 0


def test_breaks_and_pictures_undo_and_sync(book):
    other = rebuilt(book)

    def state(e):
        return breaks_of(e), images_of(e)
    steps = [lambda: book.compute_add_horizontal_page_break(SID, 4),
             lambda: book.compute_add_vertical_page_break(SID, 1),
             lambda: book.compute_set_hf_image(SID, json.dumps(pic("rightHeader"))),
             lambda: book.compute_remove_horizontal_page_break(SID, 4),
             lambda: book.compute_clear_all_page_breaks(SID),
             lambda: book.compute_remove_hf_image(SID, '"rightHeader"')]
    seen = [state(book)]
    for step in steps:
        step()
        seen.append(state(book))
        sync(book, other)
        assert state(other) == state(rebuilt(book)) == seen[-1]
    for want in reversed(seen[:-1]):
        book.compute_undo()
        sync(book, other)
        assert state(book) == state(other) == want
    for want in seen[1:]:
        book.compute_redo()
        assert state(book) == want


def test_a_copied_sheet_keeps_its_breaks_and_pictures(book):
    book.compute_add_horizontal_page_break(SID, 5)
    book.compute_add_vertical_page_break(SID, 3)
    book.compute_set_hf_image(SID, json.dumps(pic("centerFooter")))
    copy = json.dumps(json.loads(book.compute_copy_sheet(SID, "Copy"))[0])
    for e in (book, rebuilt(book)):
        assert breaks_of(e, copy) == breaks_of(book) and images_of(e, copy) == images_of(book)
    book.compute_clear_all_page_breaks(copy)
    assert breaks_of(book)["rowBreaks"] == [brk(5)]
