import gc
import importlib.util
import weakref

import pytest

import zuv
import zuv._native as native
from conftest import SNAPSHOT


def test_module_publishes_the_class():
    assert native.__all__[-1] == "ComputeEngine"
    assert native.ComputeEngine is zuv.ComputeEngine
    assert native.__doc__ == ""
    cls = native.ComputeEngine
    assert (cls.__module__, cls.__name__) == ("builtins", "ComputeEngine")
    assert cls.__text_signature__ == "(snapshot)"


def fresh_module(all_value=None):
    spec = importlib.util.find_spec("zuv._native")
    module = importlib.util.module_from_spec(spec)
    if all_value is not None:
        module.__all__ = all_value
    spec.loader.exec_module(module)
    return module


def test_second_module_object_shares_the_class_and_keeps_all():
    module = fresh_module(["first"])
    assert module.__all__ == ["first", "ComputeEngine"]
    assert module.ComputeEngine is native.ComputeEngine


def test_all_that_is_not_a_list_fails_the_exec_step():
    with pytest.raises(TypeError):
        fresh_module(("first",))


def test_class_is_closed():
    with pytest.raises(TypeError):
        type("Sub", (native.ComputeEngine,), {})
    e = native.ComputeEngine(SNAPSHOT)
    with pytest.raises(AttributeError):
        e.extra = 1
    with pytest.raises(TypeError):
        weakref.ref(e)


@pytest.mark.parametrize(
    "args, kwargs, exc, text",
    [
        ((), {}, TypeError, "ComputeEngine.__new__() missing 1 required positional argument: 'snapshot'"),
        ((SNAPSHOT, SNAPSHOT), {}, TypeError, "ComputeEngine.__new__() takes 1 positional arguments but 2 were given"),
        ((), {"snap": SNAPSHOT}, TypeError, "ComputeEngine.__new__() got an unexpected keyword argument 'snap'"),
        ((SNAPSHOT,), {"snapshot": SNAPSHOT}, TypeError, "ComputeEngine.__new__() got multiple values for argument 'snapshot'"),
        ((1,), {}, TypeError, "argument 'snapshot': 'int' object is not an instance of 'str'"),
        ((None,), {}, TypeError, "argument 'snapshot': 'None' is not an instance of 'str'"),
    ],
)
def test_constructor_argument_errors(args, kwargs, exc, text):
    with pytest.raises(exc) as info:
        native.ComputeEngine(*args, **kwargs)
    assert str(info.value) == text


def test_constructor_takes_keyword_and_frees_cleanly():
    engines = [native.ComputeEngine(snapshot=SNAPSHOT) for _ in range(50)]
    del engines
    gc.collect()


def test_lifecycle_result_is_taken_once_and_needs_no_worker():
    e = native.ComputeEngine(SNAPSHOT)
    assert e.take_lifecycle_result() is not None
    native._test_fault_worker(e)
    assert e.take_lifecycle_result() is None


def test_init_from_yrs_state_is_static_and_converts_its_argument():
    cls = native.ComputeEngine
    assert cls.init_from_yrs_state.__text_signature__ == "(state)"
    with pytest.raises(TypeError) as info:
        cls.init_from_yrs_state("abc")
    assert str(info.value) == "argument 'state': Can't extract `str` to `Vec`"
    with pytest.raises(OverflowError):
        cls.init_from_yrs_state([1, 256])
    with pytest.raises(RuntimeError):
        cls.init_from_yrs_state(state=[1, 2, 3])
