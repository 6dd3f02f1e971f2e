"""Texts of the method layer's errors (sample values built in the test hooks)."""
import zuv._native as native

EXPECTED = {
    "SheetNotFound": "sheet not found: s1",
    "InvalidAddress": "invalid address: A0 \u2014 row 0",
    # Empty payloads keep both spaces around the dash.
    "InvalidRange": "invalid range:  \u2014 ",
    "InvalidOperation": "invalid operation: no",
    # The kind's name, never its cell display text.
    "CellError": "cell error: Circ",
    "EngineShutdown": "engine shut down",
    "Compute": "Sheet not found: s2",
    "EngineShutdown.debug": "EngineShutdown",
    "SheetNotFound.debug": 'SheetNotFound { id: "s1" }',
    "DecodeStateVector": "Failed to decode state vector: m",
    "DecodeUpdate": "Failed to decode update: m",
    "EncodeDiff": "Failed to encode diff: m",
    "ApplyUpdate": "Failed to apply update: m",
}


def test_error_texts():
    texts = native._test_error_texts()
    for key, text in EXPECTED.items():
        assert texts[key] == text, key
    spawn = texts["ThreadSpawn"]
    assert spawn.startswith("failed to spawn compute-engine thread: ") and spawn.endswith(" (os error 11)")
