"""The method catalogue as seen from Python: names, text signatures, parameter
types, borrow kinds and dead-worker groups, each observed through the frame."""
import collections
import re

import pytest

import zuv._native as native
from conftest import SHEET, SNAPSHOT, is_panic

CLS = native.ComputeEngine
NAMES = sorted(n for n in vars(CLS) if not n.startswith("_"))
VALID = {"text": "x", "id": SHEET, "json": "[]", "u32": 1, "i32": 1, "i64": 1, "f64": 1.0, "bool": True, "bytes": b""}
# Text parameters read as a JSON record before any job runs: a valid one.
RECORD_TEXT = {
    ("compute_to_a1_display", "formula"): '{"template":"1","refs":[],"is_dynamic_array":false,"is_volatile":false}',
    ("compute_full_recalc", "options"): "{}",
    ("compute_create_named_range", "input"): '{"name":"Probe","refersTo":"1"}',
    ("compute_update_named_range", "updates"): "{}",
    ("compute_set_named_range", "def"): '{"name":"Probe","scope":"Workbook","refers_to":{"template":"1","refs":[],'
                                        '"is_dynamic_array":false,"is_volatile":false}}',
    ("compute_remove_named_ranges_by_scope", "scope"): "null",
    ("compute_import_named_ranges", "names"): "[]",
    ("compute_structure_change", "change"): '{"RemapPositions":{"updates":[]}}',
    ("compute_set_workbook_settings", "settings"): "{}",
    ("compute_set_workbook_setting", "value"): "1",
    ("compute_set_calculation_settings", "settings"): "{}",
    ("compute_set_document_properties", "props"): '{"custom":[]}',
    ("compute_set_custom_setting", "value"): "null",
    ("compute_set_calculation_mode", "mode"): "auto",
    ("compute_protect_workbook", "password_hash"): "null",
    ("compute_protect_workbook", "options"): "{}",
    ("compute_unprotect_workbook", "password_hash"): "null",
    ("compute_is_workbook_operation_allowed", "operation"): '"addSheet"',
    **{(m, p): "null" for m, p in [
        ("compute_get_named_range_by_name", "scope"), ("compute_get_named_ranges_by_scope", "scope"),
        ("compute_named_range_exists", "scope"), ("compute_validate_named_range_name", "scope"),
        ("compute_validate_named_range_name", "exclude_id"), ("compute_resolve_named_range", "current_sheet"),
        ("compute_get_named_range_display_value", "current_sheet"),
        ("compute_get_named_range_typed_value", "current_sheet"),
        ("compute_get_named_range_type", "current_sheet"), ("compute_get_named_range_array_values", "current_sheet"),
        ("compute_set_tab_color", "color"), ("compute_protect_sheet", "password_hash"),
        ("compute_unprotect_sheet", "password_hash"), ("compute_set_split_config", "config")]},
    ("compute_add_compute_sheet", "snapshot"): '{"id":"00000000-0000-0000-0000-0000000000aa","name":"Probe",'
                                               '"rows":1,"cols":1,"cells":[]}',
    ("compute_clear_range_with_mode", "mode"): "contents",
    ("compute_regex_search", "options"): '{"patterns":[]}',
    ("compute_regex_search_all_sheets", "options"): '{"patterns":[]}',
    ("compute_find_in_range", "options"): '{"text":""}',
    ("compute_find_all_in_range", "options"): '{"text":""}',
    **{("compute_find_cells_by_value", p): "null" for p in ("start_row", "start_col", "end_row", "end_col")},
}
RECORD_TEXT |= {("compute_sign_check", "options"): "{}", ("compute_sign_check_a1", "options"): "{}",
                ("compute_sign_check_a1", "range_a1"): "null"}
RECORD_TEXT |= {("compute_set_workbook_theme", "theme"): '{"colors":[]}'}
RECORD_TEXT |= {("compute_stringify_cell_ref", "cell"): "[0,0,false,false]",
                ("compute_stringify_range_ref", "range"): "[[0,0,false,false],[0,0,false,false],null]"}
RECORD_TEXT |= {("compute_format_values", "entries"): "[]"}

# Shared-borrow methods that report a dead worker as a runtime error, and
# exclusive ones that report it as the panic exception.
SHARED_ERROR_GROUP = {
    "compute_export_to_xlsx_bytes", "compute_is_workbook_operation_allowed", "compute_evaluate_expression",
    "compute_get_sheet_visibility", "compute_map_slicer_invalidation_reason",
    "compute_map_slicer_disconnection_reason", "compute_text_to_columns", "compute_text_to_columns_simple",
    "compute_get_outline_gutter_dimensions", "compute_detect_auto_expansion", "compute_get_floating_object",
    "compute_get_floating_objects_in_sheet", "compute_get_floating_object_group",
    "compute_get_floating_object_groups_in_sheet", "compute_pivot_compute_from_source",
    "compute_pivot_get_all_items", "compute_get_workbook_theme", "compute_encode_diff",
    "compute_query_range_properties", "compute_get_displayed_range_properties",
}
EXCLUSIVE_FAULT_GROUP = {
    "compute_set_schema_map", "compute_update_schema", "compute_remove_schema", "compute_get_viewport_binary",
    "compute_get_viewport_binary_delta",
}


def params_of(name):
    sig = getattr(CLS, name).__text_signature__
    inner = sig[1:-1]
    parts = [p.strip() for p in inner.split(",") if p.strip()]
    return [p for p in parts if p != "$self"]


def method(engine, name):
    return getattr(CLS, name) if name == "init_from_yrs_state" else getattr(engine, name)


def outcome(fn, args):
    try:
        fn(*args)
    except BaseException as exc:  # noqa: B902 - the panic exception is a BaseException
        return exc
    return None


def accepted(fn, params, i, value, prefix):
    """Whether parameter i converts `value`; the parameters after it hold an
    object no converter takes, so getting past i means naming i + 1."""
    args = prefix + [value] + [object()] * (len(params) - i - 1)
    exc = outcome(fn, args)
    if isinstance(exc, OverflowError):
        return False
    if isinstance(exc, TypeError):
        msg = str(exc)
        if msg.startswith(f"argument '{params[i]}'"):
            return False
        assert i + 1 < len(params) and msg.startswith(f"argument '{params[i + 1]}'"), msg
        return True
    return True


def classify(fn, params, i, prefix):
    ok = {k: accepted(fn, params, i, v, prefix) for k, v in
          {"str": "x", "int": 5, "neg": -1, "big": 2**40, "frac": 1.5, "true": True, "bytes": b""}.items()}
    if ok["str"]:
        return "text"
    for kind, key in (("f64", "frac"), ("i64", "big"), ("i32", "neg"), ("u32", "int"), ("bytes", "bytes"), ("bool", "true")):
        if ok[key]:
            return kind
    raise AssertionError(f"parameter {params[i]} takes nothing")


@pytest.fixture(scope="module")
def table():
    """name -> list of (parameter, type), types probed through the converters."""
    engine = CLS(SNAPSHOT)
    result = {}
    for name in NAMES:
        fn = method(engine, name)
        params = params_of(name)
        types = []
        for i in range(len(params)):
            prefix = [VALID[t] for t in types]
            types.append(classify(fn, params, i, prefix))
        # A text parameter is decoded on the calling thread when a plain word
        # fails there: an identity when an empty JSON array fails too, else a
        # JSON list.
        for i, t in enumerate(types):
            if t != "text" or (name, params[i]) in RECORD_TEXT:
                continue
            args = [RECORD_TEXT.get((name, params[j]), VALID["id"] if tt == "text" else VALID[tt])
                    for j, tt in enumerate(types)]
            args[i] = "x"
            if isinstance(outcome(fn, args), ValueError):
                args[i] = "[]"
                types[i] = "id" if isinstance(outcome(fn, args), ValueError) else "json"
        result[name] = list(zip(params, types))
    return result


def valid_args(table, name):
    return [RECORD_TEXT.get((name, p), VALID[t]) for p, t in table[name]]


def test_names_and_shapes():
    assert len(NAMES) == 548
    assert all(re.fullmatch(r"compute_[a-z0-9_]+", n) for n in NAMES if n not in ("init_from_yrs_state", "take_lifecycle_result"))
    sigs = {n: getattr(CLS, n).__text_signature__ for n in NAMES}
    assert sum(1 for s in sigs.values() if s == "($self)") == 47
    assert sum(1 for s in sigs.values() if not s.startswith("($self")) == 1
    assert isinstance(vars(CLS)["init_from_yrs_state"], staticmethod)
    # The class lists the methods block by block, in catalogue order.
    in_order = [n for n in vars(CLS) if not n.startswith("_")]
    assert in_order[:4] == ["compute_export_to_xlsx_bytes", "compute_find_cells_by_value",
                            "compute_find_cells_by_formula", "compute_get_all_tables_workbook"]
    assert in_order[-1] == "compute_reset_viewport_state"


@pytest.mark.parametrize(
    "name, signature",
    [
        ("compute_set_cell", "($self, sheet_id, cell_id, row, col, input)"),
        ("compute_copy_range", "($self, source_sheet_id, src_start_row, src_start_col, src_end_row, src_end_col, "
                               "target_sheet_id, target_row, target_col, copy_type, skip_blanks, transpose)"),
        ("compute_undo", "($self)"),
        ("take_lifecycle_result", "($self)"),
        ("compute_full_recalc", "($self, options)"),
        ("init_from_yrs_state", "(state)"),
        ("compute_set_schema_map", "($self, entries, version)"),
        ("compute_get_formula", "($self, cell_id)"),
    ],
)
def test_text_signatures(name, signature):
    assert getattr(CLS, name).__text_signature__ == signature
    assert getattr(CLS, name).__doc__ is None or getattr(CLS, name).__doc__ == ""


def test_parameter_types(table):
    counts = collections.Counter(t for params in table.values() for _, t in params)
    assert counts == {"text": 362, "id": 391, "json": 23, "u32": 384, "bool": 27, "f64": 12, "bytes": 5, "i32": 1, "i64": 1}
    # Identity parameters follow their names, with the listed exceptions.
    id_names = {"sheet_id", "_sheet_id", "source_sheet_id", "target_sheet_id"}
    cell_id_methods = {"compute_set_cell", "compute_set_cell_binary", "compute_get_cell_format",
                       "compute_get_cell_format_with_cf", "compute_set_cell_format", "compute_clear_cell_format",
                       "compute_get_active_cell", "compute_get_formula"}
    for name, params in table.items():
        for p, t in params:
            expect_id = (p in id_names and name not in ("compute_update_schema", "compute_remove_schema")) or (
                p == "cell_id" and name in cell_id_methods)
            assert (t == "id") == expect_id, (name, p)


def borrow_kinds(table):
    """Each method called while a shared borrow is held (from inside __index__)."""
    engine = CLS(SNAPSHOT)
    kinds = {}

    class Hook:
        def __init__(self, name):
            self.name = name

        def __index__(self):
            exc = outcome(method(engine, self.name), valid_args(table, self.name))
            kinds[self.name] = "X" if isinstance(exc, RuntimeError) and str(exc) == "Already borrowed" else "S"
            return 0

    for name in NAMES:
        if name != "init_from_yrs_state":
            assert engine.compute_is_row_hidden_query(SHEET, Hook(name)) is False
    return kinds


def dead_worker_groups(table):
    engine = CLS(SNAPSHOT)
    assert engine.take_lifecycle_result() is not None
    native._test_fault_worker(engine)
    groups = {}
    for name in NAMES:
        if name in ("init_from_yrs_state", "take_lifecycle_result"):
            continue
        exc = outcome(method(engine, name), valid_args(table, name))
        if isinstance(exc, RuntimeError) and str(exc) == "Evaluation error: engine shut down":
            groups[name] = "E"
        elif is_panic(exc) and str(exc) == "bridge delegate: engine dispatch failed: EngineShutdown":
            groups[name] = "F"
        else:
            raise AssertionError((name, exc))
    # Every failure gave its borrow back.
    assert engine.take_lifecycle_result() is None
    return groups


def test_borrow_kinds_and_dead_worker_groups(table):
    kinds = borrow_kinds(table)
    assert collections.Counter(kinds.values()) == {"X": 272, "S": 275}
    groups = dead_worker_groups(table)
    assert collections.Counter(groups.values()) == {"E": 286, "F": 260}
    assert {n for n, g in groups.items() if g == "E" and kinds[n] == "S"} == SHARED_ERROR_GROUP
    assert {n for n, g in groups.items() if g == "F" and kinds[n] == "X"} == EXCLUSIVE_FAULT_GROUP


# Methods whose engine side answers for real: with no value, or with the
# error the engine gives for the workbook without sheets.
BUILT = {"compute_sync_full_state", "compute_set_cell_values_parsed", "compute_import_values",
         "compute_batch_clear_cells", "compute_undo", "compute_redo", "compute_can_undo",
         "compute_can_redo", "compute_get_undo_state", "compute_begin_undo_group", "compute_end_undo_group",
         "compute_encode_state_vector", "compute_to_a1_display",
         "compute_full_recalc", "compute_get_row_position", "compute_get_col_position",
         "compute_get_row_at_pixel", "compute_get_col_at_pixel", "compute_get_row_height_from_index",
         "compute_get_col_width_from_index", "compute_is_merge_origin", "compute_check_merge_data_loss",
         "compute_can_do_structure_op",
         "compute_get_viewport_binary", "compute_get_viewport_binary_delta",
         "compute_reset_viewport_state", "compute_reset_sheet_viewports", "compute_create_named_range",
         "compute_set_named_range", "compute_remove_named_range", "compute_remove_named_ranges_by_scope",
         "compute_import_named_ranges",
         "compute_get_cell_data", "compute_get_cell_data_by_id_hex", "compute_get_raw_value",
         "compute_get_display_value", "compute_format_cell_value_for_display", "compute_get_effective_value",
         "compute_get_cell_count", "compute_get_cells_in_range", "compute_get_cells_in_range_yrs",
         "compute_get_all_cells_yrs", "compute_query_range", "compute_query_ranges",
         "compute_get_range_with_identity", "compute_get_current_region", "compute_get_range_values_2d",
         "compute_get_display_text_2d", "compute_get_value_types_2d", "compute_get_format_categories_2d",
         "compute_get_selection_aggregates"}
BUILT |= {"compute_create_sheet", "compute_add_compute_sheet",
          "compute_remove_compute_sheet"}
BUILT |= {"compute_register_viewport", "compute_update_viewport_bounds", "compute_unregister_viewport",
          "compute_get_registered_viewports"}
BUILT |= {"compute_get_all_named_ranges_wire", "compute_get_named_range_by_id",
         "compute_get_named_range_by_name", "compute_get_named_ranges_by_scope", "compute_get_visible_named_ranges",
         "compute_named_range_exists", "compute_named_range_count", "compute_validate_named_range_name",
         "compute_resolve_named_range", "compute_get_named_range_display_value", "compute_get_named_range_typed_value",
         "compute_get_named_range_type", "compute_get_named_range_array_values"}
# Where the data lies.
BUILT |= {"compute_get_data_bounds", "compute_find_data_edge", "compute_find_last_row", "compute_find_last_column",
          "compute_get_data_bounds_for_range"}
# Searches.
BUILT |= {"compute_regex_search", "compute_regex_search_all_sheets", "compute_find_in_range",
          "compute_find_all_in_range", "compute_find_cells_by_value", "compute_find_cells_by_formula"}
# The sheet list, metadata, view and protection queries.
BUILT |= {"compute_get_all_sheet_ids", "compute_get_sheet_name", "compute_is_sheet_hidden", "compute_is_sheet_protected",
          "compute_get_sheet_index", "compute_get_frozen_panes_query", "compute_get_view_options_query",
          "compute_get_scroll_position_query", "compute_get_tab_color_query", "compute_get_sheet_protection_config",
          "compute_get_visible_sheet_ids", "compute_get_hidden_sheet_ids", "compute_count_visible_sheets",
          "compute_get_sheet_order", "compute_get_first_sheet_id", "compute_get_sheet_meta",
          "compute_has_sheet_protection_password"}
# Row and column size and visibility queries.
BUILT |= {"compute_is_row_hidden_query", "compute_is_col_hidden_query", "compute_get_hidden_rows",
          "compute_get_hidden_columns", "compute_get_row_height_query", "compute_get_col_width_query",
          "compute_get_default_row_height", "compute_get_default_col_width", "compute_get_row_heights_batch",
          "compute_get_col_widths_batch", "compute_get_col_width_chars_query", "compute_get_default_col_width_chars",
          "compute_get_col_widths_batch_chars"}
BUILT |= {"compute_batch_set_cells", "compute_batch_set_cells_by_position", "compute_apply_changes"}
# Workbook settings and the default font.
BUILT |= {"compute_get_workbook_settings", "compute_set_workbook_settings", "compute_get_workbook_setting",
          "compute_set_workbook_setting", "compute_reset_workbook_settings", "compute_get_default_font"}
# Calculation settings, document properties and custom settings.
BUILT |= {"compute_set_calculation_mode", "compute_set_max_iterations", "compute_set_iterative_calculation",
          "compute_set_convergence_threshold", "compute_set_use_precision_as_displayed", "compute_get_calc_mode",
          "compute_get_calculation_settings", "compute_set_calculation_settings",
          "compute_is_iterative_calculation_enabled", "compute_set_iterative_calculation_enabled",
          "compute_get_document_properties", "compute_set_document_properties", "compute_get_custom_setting",
          "compute_set_custom_setting", "compute_list_custom_settings"}
# Workbook protection.
BUILT |= {"compute_protect_workbook", "compute_unprotect_workbook", "compute_get_workbook_protection_options",
          "compute_has_workbook_protection_password", "compute_is_workbook_protected",
          "compute_is_workbook_operation_allowed"}
# The sign check.
BUILT |= {"compute_sign_check", "compute_sign_check_a1"}
# Culture and workbook theme.
BUILT |= {"compute_set_culture", "compute_set_workbook_theme", "compute_get_workbook_theme"}
# Reference texts.
BUILT |= {"compute_parse_cell_ref", "compute_parse_range_ref", "compute_stringify_cell_ref",
          "compute_stringify_range_ref"}
# Expression evaluation and editor helpers.
BUILT |= {"compute_evaluate_expression", "compute_get_formula", "compute_parse_date_input", "compute_format_values",
          "compute_get_active_cell"}
# Built, and finding no defined name under the probe's id.
BUILT_NAME_NOT_FOUND = {"compute_update_named_range", "compute_remove_named_range_by_id"}
# Built, and refusing the empty bytes as a state vector or an update.
BUILT_SYNC = {"compute_encode_diff", "compute_apply_sync_update"}
BUILT_REFUSING = {"compute_auto_fit_rows_and_set", "compute_auto_fit_column_and_set", "compute_auto_fit_columns_and_set",
                  "compute_set_cell", "compute_set_cell_value_parsed", "compute_set_cell_value_as_text", "compute_get_cell_value", "compute_get_value_for_editing",
                  "compute_to_identity_formula", "compute_set_row_height", "compute_set_col_width",
                  "compute_set_col_width_chars", "compute_hide_rows", "compute_unhide_rows", "compute_hide_columns",
                  "compute_unhide_columns", "compute_merge_range", "compute_unmerge_range", "compute_merge_across",
                  "compute_merge_and_center", "compute_clear_all_merges", "compute_validate_and_clean_merges",
                  "compute_move_sheet", "compute_copy_sheet", "compute_rename_compute_sheet",
                  "compute_structure_change", "compute_insert_cells_with_shift", "compute_delete_cells_with_shift"}
# Built, and refusing what the probe asks of the one sheet created before.
BUILT_LAST_SHEET = {"compute_delete_sheet": "Evaluation error: Cannot delete the last sheet",
                    "compute_reorder_sheets": "Evaluation error: reorder: new order length (0) must match current (1)"}
BUILT_REFUSING |= {"compute_set_cells_batch", "compute_clear_range", "compute_clear_range_with_mode"}
BUILT |= {"compute_get_sheet_visibility", "compute_get_sheet_settings", "compute_get_split_config",
          "compute_can_edit_cell"}
BUILT |= {"compute_get_cell_id_at", "compute_get_cell_id_at_yrs", "compute_get_cell_position",
          "compute_resolve_cell_positions", "compute_get_dependents", "compute_get_precedents",
          "compute_get_merge_at_cell_query", "compute_get_merge_at_cell_spatial", "compute_get_all_merges_in_sheet",
          "compute_get_merges_in_viewport_spatial", "compute_is_projection_source", "compute_is_projected_position",
          "compute_get_projection_range", "compute_get_projection_source", "compute_get_viewport_projection_data"}
BUILT_REFUSING |= {"compute_set_sheet_hidden", "compute_set_sheet_visibility", "compute_set_tab_color",
                   "compute_set_sheet_setting", "compute_protect_sheet", "compute_unprotect_sheet",
                   "compute_set_frozen_panes", "compute_freeze_rows", "compute_freeze_columns",
                   "compute_set_view_option", "compute_set_scroll_position", "compute_set_split_config"}
# Moving cells and cell identities: the empty workbook has no sheet to find.
BUILT_REFUSING |= {"compute_relocate_cells", "compute_relocate_cells_yrs"}
BUILT_LAST_SHEET |= {"compute_update_cell_position": "Evaluation error: Invalid cell ID hex: x",
                     "compute_get_or_create_cell_id":
                         "Evaluation error: No GridIndex for sheet 00000000-0000-0000-0000-000000000001"}


def test_every_method_reaches_the_worker(table):
    engine = CLS(SNAPSHOT)
    for name in NAMES:
        if name in ("init_from_yrs_state", "take_lifecycle_result"):
            continue
        exc = outcome(method(engine, name), valid_args(table, name))
        if name in BUILT:
            assert exc is None, name
            continue
        if name in BUILT_SYNC:
            assert isinstance(exc, RuntimeError) and str(exc).startswith("Evaluation error: sync "), name
            continue
        if name in BUILT_NAME_NOT_FOUND:
            assert isinstance(exc, RuntimeError) and str(exc).startswith("Evaluation error: Defined name with ID "), name
            continue
        if name in BUILT_LAST_SHEET:
            assert isinstance(exc, RuntimeError) and str(exc) == BUILT_LAST_SHEET[name], name
            continue
        if name in BUILT_REFUSING:
            assert isinstance(exc, RuntimeError) and str(exc).startswith("Sheet not found: "), name
            continue
        assert isinstance(exc, RuntimeError) and str(exc) == f"Evaluation error: {name} is not available yet", name
# Print area, print titles and print settings.
BUILT |= {"compute_get_print_area", "compute_get_print_titles", "compute_get_print_settings"}
BUILT_REFUSING |= {"compute_set_print_area", "compute_set_print_titles", "compute_set_print_settings"}
RECORD_TEXT |= {("compute_set_print_area", "area"): "null", ("compute_set_print_titles", "titles"): "{}",
                ("compute_set_print_settings", "settings"): '[null,null,null,null,null,true,true,true,true,null,null,true,true,null]'}
# Page breaks and header and footer pictures.
BUILT |= {"compute_get_page_breaks", "compute_get_hf_images"}
BUILT_REFUSING |= {"compute_add_horizontal_page_break", "compute_remove_horizontal_page_break",
                   "compute_add_vertical_page_break", "compute_remove_vertical_page_break",
                   "compute_clear_all_page_breaks", "compute_set_hf_image", "compute_remove_hf_image"}
RECORD_TEXT |= {("compute_set_hf_image", "info"): '["leftHeader","s","t",1,1]',
                ("compute_remove_hf_image", "position"): '"leftHeader"'}
BUILT |= {"compute_create_scenario", "compute_update_scenario", "compute_remove_scenario",
          "compute_get_all_scenarios", "compute_set_active_scenario"}
RECORD_TEXT |= {("compute_create_scenario", "input"): '{"name":"s","changingCells":["A1"],"values":[1]}',
                ("compute_update_scenario", "input"): "{}", ("compute_set_active_scenario", "scenario_id"): "null"}
# Outline group editing and the automatic outline.
BUILT_REFUSING |= {"compute_group_rows", "compute_ungroup_rows", "compute_group_columns", "compute_ungroup_columns",
                   "compute_set_group_collapsed", "compute_toggle_group_collapsed", "compute_expand_all_groups",
                   "compute_collapse_all_groups", "compute_auto_outline", "compute_set_level_collapsed",
                   "compute_set_outline_settings", "compute_clear_row_grouping", "compute_clear_column_grouping",
                   "compute_clear_all_grouping"}
RECORD_TEXT |= {("compute_set_outline_settings", "settings"): "{}"}
# Cell hyperlinks.
BUILT |= {"compute_get_hyperlink"}
BUILT_REFUSING |= {"compute_set_hyperlink", "compute_remove_hyperlink", "compute_clear_hyperlinks_in_range"}
# Outline queries and rendering.
BUILT |= {"compute_get_sheet_grouping_config", "compute_get_groups", "compute_get_subtotal_config",
          "compute_get_group_in_sheet", "compute_get_row_outline_levels", "compute_get_column_outline_levels",
          "compute_get_max_outline_level", "compute_get_outline_gutter_dimensions",
          "compute_get_outline_level_buttons", "compute_get_outline_render_data", "compute_get_outline_symbols",
          "compute_should_render_outlines", "compute_get_affected_rows_by_group",
          "compute_get_affected_columns_by_group", "compute_is_row_visible_by_groups",
          "compute_is_column_visible_by_groups"}
RECORD_TEXT |= {(name, "viewport"): '{"startRow":0,"endRow":1,"startCol":0,"endCol":1}'
                for name in ("compute_get_outline_render_data", "compute_get_outline_symbols")}
BUILT |= {"compute_resolve_table_format_at_cell"}
# Dates and times by their parts, rectangle clears and replace-all.
BUILT_REFUSING |= {"compute_set_date_value", "compute_set_time_value", "compute_replace_all_in_range",
                   "compute_clear_range_by_position", "compute_clear_range_and_return_ids"}
RECORD_TEXT |= {("compute_replace_all_in_range", "options"): '{"text":""}'}
# Sorting, copying, filling and the merge check.
BUILT |= {"compute_check_sort_range_merges"}
BUILT_REFUSING |= {"compute_sort_range", "compute_copy_range", "compute_auto_fill"}
RECORD_TEXT |= {("compute_sort_range", "options"): '{"criteria":[[0,"asc","value",false]],"hasHeaders":false}',
                ("compute_copy_range", "copy_type"): '"all"',
                ("compute_auto_fill", "request"): '[[0,0,0,0],[1,0,1,0],"down","copy",true,true,true]'}
# Subtotals.
BUILT_REFUSING |= {"compute_create_subtotals", "compute_remove_subtotals"}
RECORD_TEXT |= {("compute_create_subtotals", "options"): '[0,[1],"sum"]'}
# Filters: edits, applying, and the queries.
BUILT |= {"compute_get_filter", "compute_get_filters_in_sheet", "compute_get_filter_count", "compute_get_table_filter",
          "compute_get_active_filters", "compute_get_active_filter_count", "compute_get_filter_sort_state",
          "compute_get_unique_column_values", "compute_get_filtered_record_count"}
BUILT_REFUSING |= {"compute_create_filter", "compute_delete_filter", "compute_apply_filter", "compute_set_column_filter",
                   "compute_clear_column_filter", "compute_clear_all_column_filters", "compute_clear_all_filters",
                   "compute_set_filter_sort_state"}
RECORD_TEXT |= {("compute_set_column_filter", "criteria"): '{"type":"dynamic","rule":"today"}',
                ("compute_set_filter_sort_state", "sort_state"): "null"}
# Sparklines and sparkline groups.
BUILT |= {"compute_get_sparklines_in_sheet", "compute_get_sparkline", "compute_get_sparkline_at_cell",
          "compute_get_sparkline_group", "compute_get_sparkline_groups_in_sheet", "compute_has_sparkline"}
BUILT_REFUSING |= {"compute_add_sparkline", "compute_update_sparkline", "compute_delete_sparkline",
                   "compute_add_sparkline_group", "compute_delete_sparkline_group",
                   "compute_clear_sparklines_in_range", "compute_clear_sparklines_for_sheet"}
RECORD_TEXT |= {("compute_add_sparkline", "sparkline"): '["p","s",["s",0,0],[0,0,0,0],"line"]',
                ("compute_add_sparkline_group", "group"): '["g","s",[],"line"]',
                ("compute_update_sparkline", "updates"): "{}"}
# Comments and notes.
BUILT |= {"compute_get_all_comments_workbook", "compute_get_comment", "compute_get_all_comments",
          "compute_get_all_notes", "compute_get_comment_count", "compute_get_note_count",
          "compute_get_comment_thread", "compute_get_comments_for_cell", "compute_has_comments",
          "compute_get_comments_for_cell_by_position", "compute_has_comments_by_position"}
BUILT_REFUSING |= {"compute_add_comment", "compute_update_comment", "compute_delete_comment",
                   "compute_set_thread_resolved", "compute_set_note_visible", "compute_set_note_dimensions",
                   "compute_delete_comments_for_cell", "compute_clear_all_comments",
                   "compute_validate_and_clean_comments", "compute_update_comment_mentions",
                   "compute_add_comment_by_position", "compute_delete_comments_for_cell_by_position"}
RECORD_TEXT |= {(name, p): "null" for name in ("compute_add_comment", "compute_add_comment_by_position")
                for p in ("author_id", "parent_id")}
RECORD_TEXT |= {("compute_set_note_dimensions", "height"): "null", ("compute_set_note_dimensions", "width"): "null",
                ("compute_update_comment_mentions", "mentions"): "[]"}
# Cell formats, row and column formats.
BUILT |= {"compute_get_cell_format", "compute_get_row_formats", "compute_get_col_formats"}
BUILT_REFUSING |= {"compute_set_cell_format", "compute_clear_cell_format", "compute_set_row_format",
                   "compute_set_col_format", "compute_set_row_formats", "compute_set_col_formats"}
RECORD_TEXT |= {**{(m, "format"): "{}" for m in ("compute_set_cell_format", "compute_set_row_format",
                                                 "compute_set_col_format")},
                **{(m, p): "[]" for m, p in [("compute_set_row_formats", "updates"), ("compute_set_col_formats", "updates"),
                                             ("compute_get_row_formats", "rows"), ("compute_get_col_formats", "cols")]}}


def test_format_method_rows(table):
    """The 56 format, conditional-format, schema and style methods: borrow and
    how each reports a stopped engine (E runtime error, F panic exception)."""
    rows = {
        "X E": "compute_add_cf_rule compute_add_rule_to_cf compute_update_cf_rule compute_update_rule_in_cf "
               "compute_update_cf_ranges compute_reorder_cf_rules compute_delete_cf_rule compute_delete_rule_from_cf "
               "compute_clear_cf_formats_for_sheet compute_clear_schemas compute_set_column_schema "
               "compute_clear_column_schema compute_set_range_schema compute_update_range_schema "
               "compute_delete_range_schema compute_set_cell_format compute_clear_cell_format compute_set_col_format "
               "compute_set_row_format compute_set_col_formats compute_set_row_formats "
               "compute_set_cell_properties_batch compute_set_format_for_ranges compute_clear_format_for_ranges "
               "compute_toggle_format_property compute_create_custom_cell_style compute_update_custom_cell_style "
               "compute_delete_custom_cell_style",
        "X F": "compute_remove_schema compute_update_schema compute_set_schema_map",
        "S F": "compute_cf_is_valid_range compute_cf_range_contains compute_cf_ranges_overlap "
               "compute_cf_subtract_range compute_cf_intersect_ranges compute_has_cf_for_cell compute_get_all_cf_rules "
               "compute_get_conditional_format compute_get_cf_rules_for_cell compute_get_cell_format_with_cf "
               "compute_get_cf_preset_by_id compute_get_icon_set_presets compute_get_column_schema "
               "compute_get_all_column_schemas compute_get_range_schema compute_get_range_schemas_for_sheet "
               "compute_validate_cell_value compute_get_cell_format compute_get_col_formats compute_get_row_formats "
               "compute_get_resolved_format compute_get_displayed_cell_properties compute_get_all_custom_cell_styles",
        "S E": "compute_query_range_properties compute_get_displayed_range_properties",
    }
    expected = {name: kind for kind, names in rows.items() for name in names.split()}
    assert len(expected) == 56 and sum(k.startswith("X") for k in expected.values()) == 31
    kinds = borrow_kinds(table)
    groups = dead_worker_groups(table)
    assert {n: f"{kinds[n]} {groups[n]}" for n in expected} == expected
# Default styles and the named slicer style catalogue.
BUILT |= {"compute_set_default_table_style_id", "compute_get_default_table_style_id",
          "compute_set_default_pivot_table_style", "compute_get_default_pivot_table_style",
          "compute_set_default_slicer_style", "compute_get_default_slicer_style", "compute_get_slicer_style_count",
          "compute_get_slicer_style", "compute_list_slicer_styles", "compute_add_slicer_style",
          "compute_delete_slicer_style"}
BUILT_LAST_SHEET |= {"compute_duplicate_slicer_style": "Invalid input: Named slicer style not found: x"}
RECORD_TEXT |= {("compute_add_slicer_style", "style"): "{}"}
RECORD_TEXT |= {(name, "style_id"): "null" for name in ("compute_set_default_table_style_id",
                                                        "compute_set_default_pivot_table_style",
                                                        "compute_set_default_slicer_style")}
# Custom cell styles.
BUILT |= {"compute_get_all_custom_cell_styles", "compute_create_custom_cell_style",
          "compute_update_custom_cell_style", "compute_delete_custom_cell_style"}
RECORD_TEXT |= {(m, "style"): '{"id":"probe","name":"Probe","format":{}}'
                for m in ("compute_create_custom_cell_style", "compute_update_custom_cell_style")}
# Slicer lifecycle, selection, connection and cache queries.
BUILT |= {"compute_delete_slicer", "compute_update_slicer_config", "compute_get_all_slicers",
          "compute_get_all_slicers_workbook", "compute_get_slicer_state", "compute_toggle_slicer_item",
          "compute_clear_slicer_selection", "compute_get_slicer_items_from_cache", "compute_is_slicer_column_connected",
          "compute_find_slicers_for_table", "compute_find_disconnected_slicers",
          "compute_map_slicer_invalidation_reason", "compute_map_slicer_disconnection_reason"}
BUILT_REFUSING |= {"compute_create_slicer"}
RECORD_TEXT |= {("compute_create_slicer", "config"): '{"id":"","sheetId":"","source":{"type":"table","tableId":"t",'
                                                     '"columnCellId":"c"},"caption":"c","style":[null,null,1,20,true,'
                                                     '"showItemsWithDataAtTop",false,false,"ascending"]}',
                ("compute_update_slicer_config", "update"): "{}", ("compute_toggle_slicer_item", "value"): "1",
                ("compute_get_slicer_items_from_cache", "cache"): '{"items":[],"totalCount":0,"selectedCount":0}',
                ("compute_is_slicer_column_connected", "table_columns"): "[]",
                ("compute_find_slicers_for_table", "slicer_list"): "[]",
                ("compute_find_disconnected_slicers", "slicer_list"): "[]",
                ("compute_find_disconnected_slicers", "existing_table_ids"): "[]",
                ("compute_map_slicer_invalidation_reason", "reason"): "data-changed",
                ("compute_map_slicer_disconnection_reason", "reason"): "table-deleted"}
BUILT |= {"compute_get_table_at_cell", "compute_get_table_by_name", "compute_get_all_tables_in_sheet",
          "compute_get_table_hit_region", "compute_get_all_tables_workbook"}
BUILT_REFUSING |= {"compute_create_table"}
BUILT_LAST_SHEET |= {name: "Evaluation error: Table not found: x" for name in (
    "compute_delete_table", "compute_convert_table_to_range", "compute_rename_table", "compute_resize_table")}
RECORD_TEXT |= {("compute_create_table", "columns"): "[]"}
# Calculated columns, automatic expansion and custom table styles.
BUILT |= {"compute_create_custom_table_style", "compute_update_custom_table_style", "compute_delete_custom_table_style",
          "compute_get_all_custom_table_styles"}
BUILT_LAST_SHEET |= {name: "Evaluation error: Table not found: x" for name in (
    "compute_set_calculated_column_formula", "compute_apply_calculated_formulas_to_row",
    "compute_add_calculated_column", "compute_update_calculated_column", "compute_remove_calculated_column")}
BUILT_LAST_SHEET |= {name: "Evaluation error: Table not found: x in sheet" for name in (
    "compute_detect_auto_expansion", "compute_apply_auto_expansion")}
RECORD_TEXT |= {("compute_apply_calculated_formulas_to_row", "formulas"): "[]"}
RECORD_TEXT |= {(name, "style"): '["i","n",0,0,{},{},{},{},{"stripeSize":1},{"stripeSize":1},{}]'
                for name in ("compute_create_custom_table_style", "compute_update_custom_table_style")}
# Duplicate removal and text to columns.
BUILT |= {"compute_preview_text_to_columns"}
BUILT_REFUSING |= {"compute_remove_duplicates", "compute_text_to_columns", "compute_text_to_columns_simple"}
RECORD_TEXT |= {("compute_remove_duplicates", "columns"): "[]", ("compute_text_to_columns", "options"): "null",
                ("compute_text_to_columns_simple", "custom_delimiter"): "null",
                ("compute_preview_text_to_columns", "options"):
                    '{"splitType":"delimited","delimiters":{"tab":false,"semicolon":false,"comma":true,"space":false},'
                    '"treatConsecutiveAsOne":false,"textQualifier":"none","fixedWidthBreaks":[]}'}
# Table columns, data rows, options and style.
BUILT_LAST_SHEET |= {name: "Evaluation error: Table not found: x" for name in (
    "compute_add_table_column", "compute_remove_table_column", "compute_rename_table_column",
    "compute_add_table_data_row", "compute_remove_table_data_row", "compute_toggle_header_row",
    "compute_toggle_totals_row", "compute_toggle_banded_rows", "compute_toggle_banded_cols",
    "compute_set_table_bool_option", "compute_set_table_style")}
RECORD_TEXT |= {("compute_add_table_data_row", "relative_row"): "null"}
# Data bindings: the writers refuse the probe's unknown sheet.
BUILT |= {"compute_get_binding", "compute_get_all_bindings", "compute_get_bindings_for_connection",
          "compute_remove_bindings_for_connection"}
BUILT_REFUSING |= {"compute_create_binding", "compute_update_binding", "compute_remove_binding",
                   "compute_update_refresh_metadata"}
RECORD_TEXT |= {("compute_create_binding", "binding"): '{"connectionId":"c"}', ("compute_update_binding", "updates"): "{}"}
# Schema map, column and range schemas, cell validation.
BUILT |= {"compute_set_schema_map", "compute_update_schema", "compute_remove_schema", "compute_clear_schemas",
          "compute_get_column_schema", "compute_get_all_column_schemas", "compute_get_range_schema",
          "compute_get_range_schemas_for_sheet", "compute_validate_cell_value"}
BUILT_REFUSING |= {"compute_set_column_schema", "compute_clear_column_schema", "compute_set_range_schema",
                   "compute_update_range_schema", "compute_delete_range_schema"}
RECORD_TEXT |= {**{(m, "sheet_id"): "00000000-0000-0000-0000-000000000001"
                   for m in ("compute_update_schema", "compute_remove_schema")},
                ("compute_set_schema_map", "entries"): "[]",
                **{(m, "schema"): '{"id":"","name":"","type":"any"}'
                   for m in ("compute_update_schema", "compute_set_column_schema")},
                ("compute_set_range_schema", "schema"): '{"id":"r","ranges":[],"schema":{},"createdAt":0}',
                ("compute_update_range_schema", "updates"): '{"id":"r","ranges":[],"schema":{},"createdAt":0}'}
BUILT |= {"compute_eval_cf"}
BUILT_LAST_SHEET |= {n: "Evaluation error: Sheet not found: SheetId(00000000-0000-0000-0000-000000000001)" for n in (
    "compute_set_format_for_ranges", "compute_clear_format_for_ranges", "compute_toggle_format_property",
    "compute_set_cell_properties_batch")}
BUILT |= {"compute_get_resolved_format", "compute_get_displayed_cell_properties", "compute_query_range_properties",
          "compute_get_displayed_range_properties"}
RECORD_TEXT |= {("compute_set_format_for_ranges", "format"): "{}"}
# Conditional-format editing.
RECORD_TEXT |= {("compute_add_cf_rule", "rule"): '{"id":"x","sheetId":"00000000-0000-0000-0000-000000000001",'
                                                 '"ranges":[],"rules":[]}',
                ("compute_add_rule_to_cf", "rule"): '{"type":"containsBlanks","id":"r","priority":1,"blanks":true,'
                                                    '"style":{}}',
                ("compute_update_cf_rule", "updates"): "{}", ("compute_update_rule_in_cf", "updates"): "{}",
                ("compute_update_cf_ranges", "new_ranges"): "[]", ("compute_reorder_cf_rules", "rule_ids"): "[]"}
BUILT |= {"compute_reorder_cf_rules", "compute_clear_cf_formats_for_sheet"}
BUILT_LAST_SHEET |= {
    "compute_add_cf_rule": "Invalid input: conditional format sheetId names no sheet: "
                           "00000000-0000-0000-0000-000000000001",
    "compute_add_rule_to_cf": "Evaluation error: CF format not found: x",
    "compute_update_cf_ranges": "Evaluation error: CF format not found: x",
    "compute_update_cf_rule": "Evaluation error: CF rule not found: x",
    "compute_delete_cf_rule": "Evaluation error: CF rule not found: x",
    "compute_update_rule_in_cf": "Evaluation error: CF rule 'x' not found in format 'x'",
    "compute_delete_rule_from_cf": "Evaluation error: CF rule 'x' not found in format 'x'"}
BUILT |= {"compute_get_all_cf_rules", "compute_get_conditional_format", "compute_get_cf_rules_for_cell",
          "compute_has_cf_for_cell", "compute_get_cell_format_with_cf"}
RECORD_TEXT |= {(m, p): "[0,0,1,1]" for m, ps in [
    ("compute_cf_ranges_overlap", ("a", "b")), ("compute_cf_range_contains", ("outer", "inner")),
    ("compute_cf_subtract_range", ("original", "subtract")), ("compute_cf_intersect_ranges", ("a", "b")),
    ("compute_cf_is_valid_range", ("range",))] for p in ps}
BUILT |= {"compute_cf_ranges_overlap", "compute_cf_range_contains", "compute_cf_subtract_range",
          "compute_cf_intersect_ranges", "compute_cf_is_valid_range", "compute_get_icon_set_presets",
          "compute_get_cf_preset_by_id"}
