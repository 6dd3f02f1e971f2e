import zuv._native as native


def test_module_exports_compute_engine():
    assert native.__all__ == ["ComputeEngine"]
    assert native.ComputeEngine.__module__ == "zuv._native"
    assert native.ComputeEngine.__name__ == "ComputeEngine"
