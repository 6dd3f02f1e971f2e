"""The method frame: binding, conversion, identity texts, borrows and a dead worker."""
import pytest

import zuv._native as native
from conftest import SHEET, SNAPSHOT, is_panic

CELL = '"00000000-0000-0000-0000-0000000000ff"'
# The workbook of the fixture has no sheets: the call reached the engine.
NOT_YET = "Sheet not found: 00000000000000000000000000000001"
M = "ComputeEngine.compute_set_cell()"


def run(fn, *args, **kwargs):
    try:
        fn(*args, **kwargs)
    except BaseException as exc:  # noqa: B902
        return exc
    return None


def expect(exc, cls, text=None, prefix=None):
    assert type(exc) is cls, repr(exc)
    if text is not None:
        assert str(exc) == text
    if prefix is not None:
        assert str(exc).startswith(prefix), str(exc)


@pytest.mark.parametrize(
    "args, kwargs, text",
    [
        ((SHEET, CELL, 1, 2, "x", "extra"), {}, f"{M} takes 5 positional arguments but 6 were given"),
        ((SHEET, CELL, 1, 2, "x"), {"bogus": 1}, f"{M} got an unexpected keyword argument 'bogus'"),
        ((SHEET, CELL, 1, 2), {"row": 1, "input": "x"}, f"{M} got multiple values for argument 'row'"),
        ((SHEET, CELL, 1, 2), {}, f"{M} missing 1 required positional argument: 'input'"),
        ((SHEET, CELL), {"input": "x"}, f"{M} missing 2 required positional arguments: 'row' and 'col'"),
        ((SHEET, CELL), {}, f"{M} missing 3 required positional arguments: 'row', 'col', and 'input'"),
        ((), {}, f"{M} missing 5 required positional arguments: 'sheet_id', 'cell_id', 'row', 'col', and 'input'"),
    ],
)
def test_binding_errors(engine, args, kwargs, text):
    expect(run(engine.compute_set_cell, *args, **kwargs), TypeError, text)


def test_keywords_in_any_order_bind_like_positions(engine):
    expect(run(engine.compute_set_cell, input="x", col=2, row=1, cell_id=CELL, sheet_id=SHEET), RuntimeError, NOT_YET)
    expect(run(engine.compute_set_cell, SHEET, CELL, 1, col=2, input="x"), RuntimeError, NOT_YET)


def test_no_argument_method_refuses_arguments(engine):
    assert isinstance(run(engine.compute_undo, 1), TypeError)


def test_self_must_be_an_engine():
    # The descriptor's own check answers first; its text belongs to the host.
    assert isinstance(run(native.ComputeEngine.compute_can_undo, 5), TypeError)
    assert isinstance(run(native.ComputeEngine.compute_get_sheet_name, 5, SHEET), TypeError)


class Index:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


class Fraction:
    def __float__(self):
        return 0.25


def fake_numpy_bool(value):
    cls = type("bool_", (), {"__bool__": lambda self: value, "__module__": "numpy"})
    return cls()


class StrSub(str):
    pass


# (method, arguments with the probe in place, expected exception, text or prefix)
SYNC_DECODE = "Evaluation error: sync update failed: Failed to decode update: "
CONVERSIONS = [
    # unsigned 32-bit
    ("compute_set_row_height", (SHEET, -1, 1.0), OverflowError, "out of range integral type conversion attempted"),
    ("compute_set_row_height", (SHEET, 2**32, 1.0), OverflowError, "out of range integral type conversion attempted"),
    ("compute_set_row_height", (SHEET, 2**32 - 1, 1.0), RuntimeError, None),
    ("compute_set_row_height", (SHEET, Index(7), 1.0), RuntimeError, None),
    ("compute_set_row_height", (SHEET, True, 1.0), RuntimeError, None),
    ("compute_set_row_height", (SHEET, "1", 1.0), TypeError, "argument 'row': "),
    ("compute_set_row_height", (SHEET, 1.0, 1.0), TypeError, "argument 'row': "),
    ("compute_set_row_height", (SHEET, 2**64, 1.0), OverflowError, None),
    # float
    ("compute_set_row_height", (SHEET, 1, 3), RuntimeError, None),
    ("compute_set_row_height", (SHEET, 1, Fraction()), RuntimeError, None),
    ("compute_set_row_height", (SHEET, 1, "1.0"), TypeError, "argument 'height_px': "),
    # signed 32-bit and 64-bit
    ("compute_set_date_value", (SHEET, 0, 0, -2**31, 1, 1), RuntimeError, None),
    ("compute_set_date_value", (SHEET, 0, 0, 2**31, 1, 1), OverflowError, "out of range integral type conversion attempted"),
    ("compute_update_refresh_metadata", (SHEET, "b", -2**63, 0), RuntimeError, None),
    ("compute_update_refresh_metadata", (SHEET, "b", 2**63, 0), OverflowError, None),
    # bool
    ("compute_set_iterative_calculation", (1,), TypeError, "argument 'enabled': 'int' object is not an instance of 'bool'"),
    ("compute_set_iterative_calculation", (None,), TypeError, "argument 'enabled': 'None' is not an instance of 'bool'"),
    ("compute_set_iterative_calculation", (False,), type(None), None),
    ("compute_set_iterative_calculation", (fake_numpy_bool(True),), type(None), None),
    # text
    ("compute_set_culture", (5,), TypeError, "argument 'culture': 'int' object is not an instance of 'str'"),
    ("compute_set_culture", (None,), TypeError, "argument 'culture': 'None' is not an instance of 'str'"),
    ("compute_set_culture", (StrSub("en"),), type(None), None),
    ("compute_set_culture", ("\ud800",), UnicodeEncodeError, None),
    ("compute_set_culture", ("a\0b",), type(None), None),
    # bytes-like
    ("compute_apply_sync_update", (b"\x00\x01",), RuntimeError, SYNC_DECODE),
    ("compute_apply_sync_update", (bytearray(b"ab"),), RuntimeError, SYNC_DECODE),
    ("compute_apply_sync_update", ([0, 255, Index(3)],), RuntimeError, SYNC_DECODE),
    ("compute_apply_sync_update", ("ab",), TypeError, "argument 'update': Can't extract `str` to `Vec`"),
    ("compute_apply_sync_update", ([1, 256],), OverflowError, "out of range integral type conversion attempted"),
    ("compute_apply_sync_update", ([1, -1],), OverflowError, "out of range integral type conversion attempted"),
    ("compute_apply_sync_update", ([1, "a"],), TypeError, "argument 'update': "),
    ("compute_apply_sync_update", (5,), TypeError, "argument 'update': "),
]


# What the engine without sheets answers once the arguments converted.
ENGINE_ANSWERS = {"compute_set_row_height": "Sheet not found: "}
ENGINE_ANSWERS["compute_set_date_value"] = "Invalid input: Invalid date: "
ENGINE_ANSWERS["compute_update_refresh_metadata"] = "Sheet not found: "


@pytest.mark.parametrize("name, args, cls, text", CONVERSIONS)
def test_argument_conversion(engine, name, args, cls, text):
    exc = run(getattr(engine, name), *args)
    if cls is RuntimeError and text is None and name in ENGINE_ANSWERS:
        expect(exc, RuntimeError, prefix=ENGINE_ANSWERS[name])
    elif cls is RuntimeError and text is None:
        expect(exc, RuntimeError, f"Evaluation error: {name} is not available yet")
    elif text is not None and text.endswith(": "):
        expect(exc, cls, prefix=text)
    else:
        expect(exc, cls, text)


def test_first_conversion_failure_wins_before_identity_decoding(engine):
    # sheet_id is no JSON string, but the bad row is found first.
    expect(run(engine.compute_set_row_height, "nope", -1, 1.0), OverflowError)
    expect(run(engine.compute_set_row_height, "nope", 1, "x"), TypeError, prefix="argument 'height_px': ")


def test_converter_type_error_keeps_the_cause_only(engine):
    class Bad:
        def __index__(self):
            raise TypeError("no index") from KeyError("k")

    exc = run(engine.compute_set_row_height, SHEET, Bad(), 1.0)
    expect(exc, TypeError, "argument 'row': no index")
    assert isinstance(exc.__cause__, KeyError)

    class Worse:
        def __index__(self):
            raise ValueError("kept")

    expect(run(engine.compute_set_row_height, SHEET, Worse(), 1.0), ValueError, "kept")


@pytest.mark.parametrize(
    "sheet_id",
    [
        '"0123456789abcdef0123456789ABCDEF"',
        '"01234567-89ab-cdef-0123-456789abcdef"',
        '"{01234567-89ab-cdef-0123-456789abcdef}"',
        '"urn:uuid:01234567-89ab-cdef-0123-456789abcdef"',
        ' \t"0123456789abcdef0123456789abcdef"\n ',
    ],
)
def test_identity_texts_accepted(engine, sheet_id):
    # Every form names the same sheet.
    expect(run(engine.compute_set_cell, sheet_id, CELL, 1, 2, "x"), RuntimeError,
           "Sheet not found: 0123456789abcdef0123456789abcdef")


@pytest.mark.parametrize(
    "sheet_id, text",
    [
        ('"0123456789abcdef0123456789abcdef" "x"', "trailing characters at line 1 column 36"),
        ("", "EOF while parsing a value at line 1 column 0"),
        ("zz", "expected value at line 1 column 1"),
    ],
)
def test_identity_text_reader_errors(engine, sheet_id, text):
    expect(run(engine.compute_set_cell, sheet_id, CELL, 1, 2, "x"), ValueError, text)


def test_identity_text_without_quotes_or_not_uuid(engine):
    exc = run(engine.compute_set_cell, "0123456789abcdef0123456789abcdef", CELL, 1, 2, "x")
    expect(exc, ValueError)
    assert " at line 1 column " in str(exc)
    # The UUID reader's message has no position.
    exc = run(engine.compute_set_cell, SHEET, '"not-a-uuid"', 1, 2, "x")
    expect(exc, ValueError)
    assert " at line " not in str(exc)
    # An identity-looking parameter that is plain text is not decoded.
    exc = run(engine.compute_update_cell_position, SHEET, "not json", 1, 1)
    expect(exc, RuntimeError, "Evaluation error: Invalid cell ID hex: not json")


def test_borrow_conflicts_through_reentrancy(engine):
    seen = []

    class Reenter:
        def __init__(self, call):
            self.call = call

        def __index__(self):
            seen.append(run(self.call))
            return 0

    # Inside a shared borrow: exclusive fails at once, shared proceeds.
    assert run(engine.compute_is_row_hidden_query, SHEET, Reenter(lambda: engine.compute_undo())) is None
    expect(seen.pop(), RuntimeError, "Already borrowed")
    run(engine.compute_is_row_hidden_query, SHEET, Reenter(lambda: engine.compute_can_undo()))
    assert seen.pop() is None
    # Inside an exclusive borrow: both kinds fail.
    run(engine.compute_set_row_height, SHEET, Reenter(lambda: engine.compute_can_undo()), 1.0)
    expect(seen.pop(), RuntimeError, "Already mutably borrowed")
    run(engine.compute_set_row_height, SHEET, Reenter(lambda: engine.take_lifecycle_result()), 1.0)
    expect(seen.pop(), RuntimeError, "Already borrowed")
    # A conversion error inside the outer call still gives the borrow back.
    expect(run(engine.compute_set_row_height, SHEET, Reenter(lambda: None), "bad"), TypeError)
    assert engine.take_lifecycle_result() is None
    # Re-entrancy on another instance is independent.
    other = native.ComputeEngine(SNAPSHOT)
    run(engine.compute_set_row_height, SHEET, Reenter(lambda: other.compute_undo()), 1.0)
    assert seen.pop() is None


def test_worker_fault_ends_only_that_engine():
    engine = native.ComputeEngine(SNAPSHOT)
    other = native.ComputeEngine(SNAPSHOT)
    assert engine.take_lifecycle_result() is not None
    assert native._test_fault_worker(engine) is False  # the faulting job never replied
    expect(run(engine.compute_undo), RuntimeError, "Evaluation error: engine shut down")
    exc = run(engine.compute_can_undo)
    assert is_panic(exc) and str(exc) == "bridge delegate: engine dispatch failed: EngineShutdown"
    exc = run(engine.compute_get_viewport_binary, SHEET, 0, 0, 1, 1, False)
    assert is_panic(exc)
    expect(run(engine.compute_encode_diff, b""), RuntimeError, "Evaluation error: engine shut down")
    # Argument errors still come first, and the borrow is free after each call.
    expect(run(engine.compute_undo, 1), TypeError)
    assert engine.take_lifecycle_result() is None
    assert run(other.compute_undo) is None
    del engine  # freeing a handle whose worker is gone does not fail


def test_round_trip_hook(engine):
    for _ in range(100):
        assert native._test_round_trip(engine) is None


# The typed path: sample jobs built into the test hooks take decoded
# identities and records and reply with a pair or a record.
def test_typed_job_receives_decoded_arguments(engine):
    got = native._test_typed_set_cell(engine, SHEET, '"{00000000-0000-0000-0000-0000000000FF}"', 3, col=4, input="hi")
    assert got == (b"\x01\x02\x03", "00000000000000000000000000000001|000000000000000000000000000000ff|3|4|hi")
    expect(run(native._test_typed_set_cell, engine, SHEET, '"x"', 3, 4, "hi"), ValueError)


@pytest.mark.parametrize(
    "options, cls, text",
    [
        ('{"a": 1.5, "b": true}', None, '{"echo":"1.5 true"}'),
        ('{"b": true}', ValueError, "missing field `a` at line 1 column 11. Provided fields: [b]"),
        ("{}", ValueError, "missing field `a` at line 1 column 2. No fields were provided"),
        ('{"b": 1, "c": 2}', ValueError, "invalid type: integer `1`, expected a boolean at line 1 column 7"),
        ('{"a": 1} x', ValueError, "trailing characters at line 1 column 10"),
        ('{"a": -1}', RuntimeError, "Invalid input: negative"),
    ],
)
def test_typed_job_records(engine, options, cls, text):
    if cls is None:
        assert native._test_typed_full_recalc(engine, options) == text
    else:
        expect(run(native._test_typed_full_recalc, engine, options), cls, text)


def worker_threads():
    import pathlib

    def name(task):
        try:
            return (task / "comm").read_text().strip()
        except OSError:  # a worker of a freed engine ended while we looked
            return None

    return [t for t in pathlib.Path("/proc/self/task").iterdir() if name(t) == "compute-engine"]


def test_each_engine_has_its_own_named_worker():
    engines = [native.ComputeEngine(SNAPSHOT) for _ in range(3)]
    for e in engines:
        native._test_round_trip(e)  # the worker has named itself by now
    assert len(worker_threads()) >= 3
    assert native._test_worker_stack_size(engines[0]) == 16 * 1024 * 1024


def test_bytes_sequence_with_a_lying_length(engine):
    class Liar:
        def __len__(self):
            return 2**62

        def __getitem__(self, i):
            if i >= 3:
                raise IndexError
            return i

    # The three elements are copied and reach the decoder, which refuses them.
    expect(run(engine.compute_apply_sync_update, Liar()), RuntimeError, prefix=SYNC_DECODE)
