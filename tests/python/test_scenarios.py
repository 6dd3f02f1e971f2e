"""Scenarios: the stored list, its rules, the active scenario, and what peers,
rebuilds and undo see of them."""
import json

import pytest

from conftest import rebuilt


def create(e, **fields):
    body = {"name": "S", "changingCells": ["A1"], "values": [1]} | fields
    return json.loads(e.compute_create_scenario(json.dumps(body)))["data"]


def listed(e):
    return json.loads(e.compute_get_all_scenarios())


def errors(data):
    return [(x["field"], x["message"]) for x in data.get("errors", [])]


REQUIRED = ("name", "Scenario name is required")
NAME_LONG = ("name", "Scenario name cannot exceed 255 characters")
COMMENT_LONG = ("comment", "Scenario comment cannot exceed 255 characters")
NO_CELLS = ("changingCells", "At least one changing cell is required")
MANY_CELLS = ("changingCells", "Cannot exceed 32 changing cells per scenario")
DUPLICATE = ("changingCells", "Duplicate changing cells are not allowed")
COUNT = ("values", "Number of values must match number of changing cells")
TAKEN = ("name", "A scenario with this name already exists")
cells = [f"A{i}" for i in range(1, 40)]


@pytest.mark.parametrize("fields, expected", [
    ({"name": "x" * 255}, []),
    ({"name": "é" * 128}, [NAME_LONG]),  # 256 bytes, 128 characters
    ({"name": "x" * 256}, [NAME_LONG]),
    ({"name": "   "}, [REQUIRED]),
    ({"comment": "c" * 255}, []),
    ({"comment": "c" * 256}, [COMMENT_LONG]),
    ({"changingCells": cells[:32], "values": [0] * 32}, []),
    ({"changingCells": cells[:33], "values": [0] * 33}, [MANY_CELLS]),
    ({"changingCells": cells[:32] + ["A1"], "values": [0] * 32}, [MANY_CELLS, DUPLICATE, COUNT]),
    ({"changingCells": ["A1", "A1"], "values": [1, 2]}, [DUPLICATE]),
    ({"changingCells": ["A1", "$A$1"], "values": [1, 2]}, []),
    ({"changingCells": ["A1", "B1"], "values": [1]}, [COUNT]),
    ({"name": "", "changingCells": [], "values": []}, [REQUIRED, NO_CELLS]),
    ({"name": " base ", "comment": "c" * 300, "changingCells": [], "values": [1]}, [COMMENT_LONG, NO_CELLS, COUNT, TAKEN]),
])
def test_create_rules(engine, fields, expected):
    assert create(engine, name="Base")["success"]
    data = create(engine, **fields)
    assert errors(data) == expected
    assert data["success"] == (not expected) and ("scenarioId" in data) == (not expected)
    assert len(listed(engine)) == (1 if expected else 2)


def test_names_trimmed_and_compared_without_case(engine):
    assert create(engine, name="  Base  ")["success"]
    assert listed(engine)[0]["name"] == "Base"
    assert errors(create(engine, name="BASE")) == [TAKEN]
    # Renaming to blanks is refused like creating with them.
    first = listed(engine)[0]["id"]
    assert errors(json.loads(engine.compute_update_scenario(first, '{"name":"  "}'))["data"]) == [REQUIRED]


def test_listing_and_ids(engine):
    data = create(engine, name="A", values=["t"])
    sid = data["scenarioId"]
    assert len(sid) == 32 and all(c in "0123456789abcdef" for c in sid)
    [s] = listed(engine)
    assert list(s) == ["id", "name", "comment", "changingCells", "values", "createdBy", "createdAt", "modifiedAt"]
    assert (s["id"], s["comment"], s["changingCells"], s["values"], s["createdBy"]) == (sid, "", ["A1"], ["t"], None)
    assert s["createdAt"] > 1.6e12
    create(engine, name="B", createdBy="ann", changingCells=["B1", "B2"], values=[True, None])
    assert [x["name"] for x in listed(engine)] == ["A", "B"]
    assert listed(engine)[1]["createdBy"] == "ann" and listed(engine)[1]["values"] == [True, None]
    # Another id names a different scenario: taken as given, never parsed.
    assert create(engine, name="C")["scenarioId"] != sid


def test_update(engine):
    a = create(engine, name="A", createdBy="ann")["scenarioId"]
    b = create(engine, name="B")["scenarioId"]
    before = listed(engine)[0]
    ok = json.loads(engine.compute_update_scenario(a, '{"comment":"new"}'))
    assert ok["data"] == {"success": True}
    after = listed(engine)[0]
    assert after["comment"] == "new" and after["modifiedAt"] >= before["modifiedAt"]
    assert {k: v for k, v in after.items() if k not in ("comment", "modifiedAt")} == \
           {k: v for k, v in before.items() if k not in ("comment", "modifiedAt")}
    assert json.loads(engine.compute_update_scenario(a, '{"name":" a "}'))["data"]["success"]
    assert listed(engine)[0]["name"] == "a"
    assert errors(json.loads(engine.compute_update_scenario(a, '{"name":"b"}'))["data"]) == [TAKEN]
    assert errors(json.loads(engine.compute_update_scenario(a, '{"values":[1,2]}'))["data"]) == [COUNT]
    assert json.loads(engine.compute_update_scenario(a, '{"changingCells":["X1","X2"],"values":[1,2],"name":null}'))[
        "data"]["success"]
    assert [x["id"] for x in listed(engine)] == [a, b]
    assert listed(engine)[0]["changingCells"] == ["X1", "X2"] and listed(engine)[0]["name"] == "a"
    # An id of digits only reads the same upper-cased.
    for unknown in ("nope",) + ((a.upper(),) if a.upper() != a else ()):
        assert errors(json.loads(engine.compute_update_scenario(unknown, "{}"))["data"]) == [("general", "Scenario not found")]


def test_remove_and_active(engine):
    a = create(engine, name="A")["scenarioId"]
    b = create(engine, name="B")["scenarioId"]
    assert "data" not in json.loads(engine.compute_set_active_scenario(json.dumps(a)))
    assert "data" not in json.loads(engine.compute_remove_scenario(b))
    assert "data" not in json.loads(engine.compute_remove_scenario("nope"))
    again = rebuilt(engine)
    assert [x["id"] for x in listed(again)] == [a]
    engine.compute_remove_scenario(a)
    assert listed(engine) == []
    with pytest.raises(ValueError):
        engine.compute_set_active_scenario("not json")
    engine.compute_set_active_scenario("null")


def test_limit_of_scenarios(engine):
    for i in range(251):
        assert create(engine, name=f"s{i}")["success"]
    assert errors(create(engine, name="last")) == [("general", "Maximum of 251 scenarios allowed")]
    engine.compute_remove_scenario(listed(engine)[0]["id"])
    assert create(engine, name="last")["success"]


@pytest.mark.parametrize("text, message", [
    ('{"changingCells":["A1"],"values":[1]}', "missing field `name`"),
    ('{"name":"a","name":"b","changingCells":[],"values":[]}', "duplicate field `name`"),
    ('["a"]', "invalid length 1, expected struct ScenarioCreateInput with 5 elements"),
    ('{"name":1,"changingCells":[],"values":[]}', "invalid type"),
])
def test_bad_input_is_refused(engine, text, message):
    with pytest.raises(ValueError, match=message):
        engine.compute_create_scenario(text)
    assert listed(engine) == []


def test_peers_rebuilds_and_undo(engine):
    peer = rebuilt(engine)
    a = create(engine, name="A", comment="c")["scenarioId"]
    engine.compute_set_active_scenario(json.dumps(a))
    # An undo leaves the scenario: scenario writes are not undo steps.
    engine.compute_undo()
    assert [x["id"] for x in listed(engine)] == [a]
    assert listed(rebuilt(engine)) == listed(engine)
    peer.compute_apply_sync_update(engine.compute_encode_diff(peer.compute_encode_state_vector()))
    assert listed(peer) == listed(engine)
    # The peer's edits come back the same way.
    assert json.loads(peer.compute_update_scenario(a, '{"name":"P"}'))["data"]["success"]
    peer.compute_remove_scenario(a)
    engine.compute_apply_sync_update(peer.compute_encode_diff(engine.compute_encode_state_vector()))
    assert listed(engine) == listed(peer) == []
